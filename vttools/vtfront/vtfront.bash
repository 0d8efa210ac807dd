# bash completion for vtfront                              -*- shell-script -*-
# SPDX-License-Identifier: GPL-2.0-or-later

# The devices that can be a console with a keyboard: the virtual terminals
# and the names that lead to one.
_vtfront_consoles()
{
    local -a devices=()
    local device
    for device in /dev/tty /dev/tty[0-9]* /dev/console /dev/systty /dev/vc/[0-9]*; do
        [[ -e $device ]] && devices+=("$device")
    done
    COMPREPLY=($(compgen -W '${devices[@]}' -- "$cur"))
}

_vtfront()
{
    local cur prev words cword split
    _init_completion -s || return

    case $prev in
        -C | --console)
            _vtfront_consoles
            return
            ;;
    esac
    $split && return

    # Operands are ignored, so only options are worth offering.
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '-C --console= -n --next-available -V --version
            -h --help' -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
    fi
} &&
    complete -F _vtfront vtfront

# ex: filetype=sh
