# bash completion for basehop                              -*- shell-script -*-
# SPDX-License-Identifier: GPL-2.0-or-later

_basehop()
{
    local cur prev words cword
    _init_completion || return

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '-h --help -V --version' -- "$cur"))
        return
    fi

    # new_root and put_old, by position: both are directories.
    ((cword <= 2)) && _filedir -d
} &&
    complete -F _basehop basehop

# ex: filetype=sh
