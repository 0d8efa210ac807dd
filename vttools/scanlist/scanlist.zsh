#compdef scanlist
# SPDX-License-Identifier: GPL-2.0-or-later

# Operands are ignored, so only options are worth offering.
_arguments -s \
    '(- *)'{-h,--help}'[print this usage message]' \
    '(- *)'{-V,--version}'[print version number]' \
    '*: :_nothing'
