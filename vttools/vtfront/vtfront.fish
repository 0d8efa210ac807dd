# fish completion for vtfront
# SPDX-License-Identifier: GPL-2.0-or-later

# The devices that can be a console with a keyboard: the virtual terminals
# and the names that lead to one.
function __vtfront_consoles
    for device in /dev/tty /dev/tty* /dev/console /dev/systty /dev/vc/*
        string match -qr '^/dev/(tty|tty[0-9].*|console|systty|vc/[0-9].*)$' -- $device
        and test -e $device
        and echo $device
    end
end

# Operands are ignored, so only options are worth offering.
complete -c vtfront -f
complete -c vtfront -s C -l console -x -a '(__vtfront_consoles)' -d 'the console device to be used'
complete -c vtfront -s n -l next-available -d 'print number of next unallocated VT'
complete -c vtfront -s V -l version -d 'print version number'
complete -c vtfront -s h -l help -d 'print this usage message'
