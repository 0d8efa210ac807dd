#compdef twinmove
# SPDX-License-Identifier: GPL-2.0-or-later

# Options may stand anywhere before a "--"; after it every word is a path.
# Before it, a name that begins with "-" would be taken for options, so it
# is offered behind "./".
_twinmove_paths()
{
    local marker=${words[(I)--]}
    if ((marker && marker < CURRENT)); then
        _files
    elif [[ -z $PREFIX ]]; then
        local -a dashed=(./-?*(N))
        compadd -f -- $dashed
        _files -F '(-?*)'
    elif [[ $PREFIX != -* ]]; then
        _files
    else
        return 1
    fi
}

_arguments -s -S \
    '(- *)'{-h,--help}'[display this help]' \
    '(- *)'{-V,--version}'[display version]' \
    '1:path:_twinmove_paths' \
    '2:path:_twinmove_paths' \
    '*: :_nothing'
