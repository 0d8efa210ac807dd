#compdef slicedrop
# SPDX-License-Identifier: GPL-2.0-or-later

# True when the kernel lists disk $1 with no size: a loop device with no
# file behind it, a drive with no medium. Such a disk holds no partition.
_slicedrop_empty()
{
    local name=${${1:A}#/dev/} size=0
    name=/sys/block/${name//\//!}/size
    [[ -r $name ]] && size=$(<$name)
    [[ $size == 0 ]]
}

# Whole disks, as the kernel lists them; partitions are not offered, nor
# disks of no size. Failing those, other names of a disk
# (/dev/disk/by-id/...): directories and block devices under what was typed.
_slicedrop_disks()
{
    local -a disks directories
    local entry name
    for entry in /sys/block/*(N); do
        name=/dev/${${entry:t}//!//}
        [[ -b $name ]] && ! _slicedrop_empty $name && disks+=($name)
    done
    _wanted disks expl disk compadd -a disks && return
    [[ -n $PREFIX && $PREFIX != -* ]] || return 1
    disks=()
    for entry in ${(Q)PREFIX}*(N); do
        if [[ -d $entry ]]; then
            directories+=($entry/)
        elif [[ -b $entry ]] && ! _slicedrop_empty $entry; then
            disks+=($entry)
        fi
    done
    compadd -f -- $disks
    compadd -f -S '' -- $directories
}

# The numbers of the partitions that the kernel knows on the disk named
# first.
_slicedrop_partitions()
{
    local disk=${(Q)line[1]} entry name
    local -a numbers
    [[ -b $disk ]] || return 1
    name=${${disk:A}#/dev/}
    for entry in /sys/block/${name//\//!}/*/partition(N); do
        numbers+=($(<$entry))
    done
    _wanted partitions expl 'partition number' compadd -a numbers
}

_arguments -s \
    '(- *)'{-h,--help}'[display this help]' \
    '(- *)'{-V,--version}'[display version]' \
    '1:disk device:_slicedrop_disks' \
    '2:partition number:_slicedrop_partitions' \
    '*: :_nothing'
