# bash completion for twinmove                             -*- shell-script -*-
# SPDX-License-Identifier: GPL-2.0-or-later

_twinmove()
{
    local cur prev words cword
    _init_completion || return

    # Options may stand anywhere before a "--"; after it every word is a path.
    local i operands=0 after_marker=false
    for ((i = 1; i < cword; i++)); do
        if $after_marker || [[ ${words[i]} != -?* ]]; then
            ((operands++))
        elif [[ ${words[i]} == -- ]]; then
            after_marker=true
        fi
    done

    if ! $after_marker && [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '-h --help -V --version' -- "$cur"))
        return
    fi

    ((operands < 2)) || return
    _filedir
    # Before a "--" the option scanner would take a name that begins with
    # "-" for options; behind "./" it is a path.
    $after_marker || COMPREPLY=("${COMPREPLY[@]/#-/./-}")
} &&
    complete -F _twinmove twinmove

# ex: filetype=sh
