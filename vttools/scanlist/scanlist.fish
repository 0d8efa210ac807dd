# fish completion for scanlist
# SPDX-License-Identifier: GPL-2.0-or-later

# Operands are ignored, so only options are worth offering.
complete -c scanlist -f
complete -c scanlist -s h -l help -d 'print this usage message'
complete -c scanlist -s V -l version -d 'print version number'
