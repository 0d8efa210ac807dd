#compdef basehop
# SPDX-License-Identifier: GPL-2.0-or-later

# Both operands are directories. basehop takes exactly two words, whatever
# they are: a "--" is one of them. Before a "--", a name that begins with
# "-" would be taken for options, so it is offered behind "./".
_basehop_directories()
{
    ((CURRENT <= 3)) || return 1
    local marker=${words[(I)--]}
    if ((marker && marker < CURRENT)); then
        _files -/
    elif [[ -z $PREFIX ]]; then
        local -a dashed=(./-?*(N-/))
        compadd -f -- $dashed
        _files -/ -F '(-?*)'
    elif [[ $PREFIX != -* ]]; then
        _files -/
    else
        return 1
    fi
}

_arguments -s -S \
    '(- *)'{-h,--help}'[display this help]' \
    '(- *)'{-V,--version}'[display version]' \
    '1:new root:_basehop_directories' \
    '2:put old:_basehop_directories' \
    '*: :_nothing'
