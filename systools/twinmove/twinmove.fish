# fish completion for twinmove
# SPDX-License-Identifier: GPL-2.0-or-later

# Two paths. Options may stand anywhere before a "--"; after it every word is
# a path. Before it, a name that begins with "-" would be taken for options,
# so it is offered behind "./" (which fish shows once a dot is typed).
function __twinmove_paths
    set -l token (commandline -ct)
    set -l after_marker false
    set -l operands 0
    for word in (commandline -opc)[2..]
        if $after_marker; or not string match -qr -- '^-.' $word
            set operands (math $operands + 1)
        else if test $word = --
            set after_marker true
        end
    end
    test $operands -lt 2; or return
    if not $after_marker
        string match -q -- '-*' $token; and return
    end
    # The names come from fish's own file completion of the word, which
    # understands its quotes, escapes and a leading "~" as on any line.
    for path in (complete -C"__twinmove_files $token" | string replace -r '\t.*' '')
        $after_marker; or set path (string replace -r -- '^-' ./- $path)
        echo $path
    end
end

complete -c twinmove -f -a '(__twinmove_paths)'
complete -c twinmove -s h -l help -d 'display this help'
complete -c twinmove -s V -l version -d 'display version'
