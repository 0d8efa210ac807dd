# bash completion for scanlist                             -*- shell-script -*-
# SPDX-License-Identifier: GPL-2.0-or-later

_scanlist()
{
    local cur prev words cword
    _init_completion || return

    # Operands are ignored, so only options are worth offering.
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '-h --help -V --version' -- "$cur"))
    fi
} &&
    complete -F _scanlist scanlist

# ex: filetype=sh
