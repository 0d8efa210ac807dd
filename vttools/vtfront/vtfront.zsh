#compdef vtfront
# SPDX-License-Identifier: GPL-2.0-or-later

# The devices that can be a console with a keyboard: the virtual terminals
# and the names that lead to one.
_vtfront_consoles()
{
    local -a devices=(/dev/tty(N) /dev/tty[0-9]*(N) /dev/console(N) /dev/systty(N)
        /dev/vc/[0-9]*(N))
    _wanted devices expl 'console device' compadd -a devices
}

# Operands are ignored, so only options are worth offering.
_arguments -s \
    '(-C --console)'{-C+,--console=}'[the console device to be used]:console device:_vtfront_consoles' \
    '(-n --next-available)'{-n,--next-available}'[print number of next unallocated VT]' \
    '(- *)'{-V,--version}'[print version number]' \
    '(- *)'{-h,--help}'[print this usage message]' \
    '*: :_nothing'
