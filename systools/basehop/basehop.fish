# fish completion for basehop
# SPDX-License-Identifier: GPL-2.0-or-later

# new_root and put_old, by position: both are directories. basehop takes
# exactly two words, whatever they are: a "--" is one of them. Before a
# "--", a name that begins with "-" would be taken for options, so it is
# offered behind "./" (which fish shows once a dot is typed).
function __basehop_directories
    set -l token (commandline -ct)
    set -l after_marker false
    set -l operands 0
    for word in (commandline -opc)[2..]
        set operands (math $operands + 1)
        test $word = --; and set after_marker true
    end
    test $operands -lt 2; or return
    if not $after_marker
        string match -q -- '-*' $token; and return
    end
    # The names come from fish's own file completion of the word, which
    # understands its quotes, escapes and a leading "~" as on any line.
    for path in (complete -C"__basehop_files $token" | string replace -r '\t.*' '' | string match -- '*/')
        $after_marker; or set path (string replace -r -- '^-' ./- $path)
        echo $path
    end
end

complete -c basehop -f -a '(__basehop_directories)'
complete -c basehop -s h -l help -d 'display this help'
complete -c basehop -s V -l version -d 'display version'
