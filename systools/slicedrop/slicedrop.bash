# bash completion for slicedrop                            -*- shell-script -*-
# SPDX-License-Identifier: GPL-2.0-or-later

# True when the kernel lists disk $1 with no size: a loop device with no
# file behind it, a drive with no medium. Such a disk holds no partition.
_slicedrop_empty()
{
    local name size=0
    name=$(readlink -f -- "$1")
    name=${name#/dev/}
    name=/sys/block/${name//\//!}/size
    [[ -r $name ]] && size=$(<"$name")
    [[ $size == 0 ]]
}

# Whole disks, as the kernel lists them; partitions are not offered, nor
# disks of no size.
_slicedrop_disks()
{
    local -a disks=()
    local entry name
    for entry in /sys/block/*; do
        name=${entry##*/}
        name=/dev/${name//!//}
        [[ -b $name ]] && ! _slicedrop_empty "$name" && disks+=("$name")
    done
    COMPREPLY=($(compgen -W '${disks[@]}' -- "$cur"))

    # Other names of a disk (/dev/disk/by-id/...): directories and block
    # devices under what was typed.
    if ((${#COMPREPLY[@]} == 0)) && [[ $cur ]]; then
        local path IFS=$'\n'
        for path in $(compgen -f -- "$cur"); do
            if [[ -d $path ]] || { [[ -b $path ]] && ! _slicedrop_empty "$path"; }; then
                COMPREPLY+=("$path")
            fi
        done
        compopt -o filenames
    fi
}

# The numbers of the partitions that the kernel knows on disk $1.
_slicedrop_partitions()
{
    local disk name entry
    local -a numbers=()
    [[ -b $1 ]] || return
    disk=$(readlink -f -- "$1")
    name=${disk#/dev/}
    name=${name//\//!}
    for entry in "/sys/block/$name"/*/partition; do
        [[ -r $entry ]] && numbers+=("$(<"$entry")")
    done
    COMPREPLY=($(compgen -W '${numbers[@]}' -- "$cur"))
}

_slicedrop()
{
    local cur prev words cword
    _init_completion || return

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '-h --help -V --version' -- "$cur"))
        return
    fi

    # The operands are taken by position, right after the name.
    case $cword in
        1) _slicedrop_disks ;;
        2) _slicedrop_partitions "${words[1]}" ;;
    esac
} &&
    complete -F _slicedrop slicedrop

# ex: filetype=sh
