# fish completion for slicedrop
# SPDX-License-Identifier: GPL-2.0-or-later

# True when the kernel lists disk $argv[1] with no size: a loop device with
# no file behind it, a drive with no medium. Such a disk holds no partition.
function __slicedrop_empty
    set -l name (string replace -r '^/dev/' '' (path resolve $argv[1]))
    set -l size 0
    set name /sys/block/(string replace -a / ! $name)/size
    test -r $name; and read size <$name
    test "$size" = 0
end

# Whole disks, as the kernel lists them; partitions are not offered, nor
# disks of no size. Failing those, other names of a disk
# (/dev/disk/by-id/...): directories and block devices under what was typed.
function __slicedrop_disks
    set -l token (commandline -ct)
    string match -q -- '-*' $token; and return
    set -l disks
    for entry in /sys/block/*
        set -l name /dev/(string replace -a ! / (path basename $entry))
        test -b $name; and not __slicedrop_empty $name; and set -a disks $name
    end
    if string match -q -- "$token*" $disks; or test -z "$token"
        printf '%s\n' $disks
        return
    end
    for entry in $token*
        if test -d $entry
            echo $entry/
        else if test -b $entry; and not __slicedrop_empty $entry
            echo $entry
        end
    end
end

# The numbers of the partitions that the kernel knows on disk $argv[1].
function __slicedrop_partitions
    test -b "$argv[1]"; or return
    set -l name (string replace -r '^/dev/' '' (path resolve $argv[1]))
    for entry in /sys/block/(string replace -a / ! $name)/*/partition
        cat $entry
    end
end

# The operands are taken by position, right after the name.
complete -c slicedrop -f
complete -c slicedrop -n 'test (count (commandline -opc)) -eq 1' -a '(__slicedrop_disks)'
complete -c slicedrop -n 'test (count (commandline -opc)) -eq 2' \
    -a '(__slicedrop_partitions (commandline -opc)[2])'
complete -c slicedrop -s h -l help -d 'display this help'
complete -c slicedrop -s V -l version -d 'display version'
