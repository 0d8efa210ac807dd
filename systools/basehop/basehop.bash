# bash completion for basehop                              -*- shell-script -*-
# SPDX-License-Identifier: GPL-2.0-or-later

_basehop()
{
    local cur prev words cword
    _init_completion || return

    # new_root and put_old, by position: both are directories. basehop
    # takes exactly two words, whatever they are: a "--" is one of them.
    local i operands=$((cword - 1)) after_marker=false
    for ((i = 1; i < cword; i++)); do
        [[ ${words[i]} == -- ]] && after_marker=true
    done

    if ! $after_marker && [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '-h --help -V --version' -- "$cur"))
        return
    fi

    ((operands < 2)) || return
    _filedir -d
    # Before a "--" the option scanner would take a name that begins with
    # "-" for options; behind "./" it is a directory.
    $after_marker || COMPREPLY=("${COMPREPLY[@]/#-/./-}")
} &&
    complete -F _basehop basehop

# ex: filetype=sh
