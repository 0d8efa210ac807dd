# SPDX-License-Identifier: GPL-2.0-or-later
# Lays out a translated page as the English ones are: no blanks at the end
# of a line, and running text broken at a blank into lines of at most 80
# bytes as mandoc counts them, a character beyond ASCII as its eight-byte
# escape; the date of .TH as written in the English page; hyphenation off,
# since groff would break the words by English patterns (also in HY, which
# the end of an example restores). A language written
# without blanks between words (macros names groff's file for it) has that
# file loaded and its text unjustified. Run it in the C
# locale, where awk sees bytes. Requests, the tag line after .TP or .TQ,
# and text between .EX and .EE or .nf and .fi stay as they are.
{
    sub(/[ \t]+$/, "")
    # The date of .TH as the English page writes it.
    if (/^\.TH /)
        gsub(/\\-/, "-")
    tag = after_tp
    after_tp = /^\.T[PQ]([ \t]|$)/
}
/^\.(EX|nf)([ \t]|$)/ { fill = 0 }
/^\.(EE|fi)([ \t]|$)/ { fill = 1; emit($0); next }
/^\.TH / {
    emit($0)
    emit(".nr HY 0")
    emit(".nh")
    if (macros != "") {
        emit(".mso " macros ".tmac")
        emit(".na")
    }
    next
}
!fill || tag || /^[.']/ || width($0) <= 80 { emit($0); next }
{
    line = $0
    while (width(line) > 80) {
        cut = 0
        for (i = 81; i > 1; i--)
            if (substr(line, i, 1) == " " && substr(line, i - 1, 1) != "\\" &&
                width(substr(line, 1, i - 1)) <= 80) {
                cut = i
                break
            }
        if (!cut)
            break
        head = substr(line, 1, cut - 1)
        sub(/ +$/, "", head)
        emit(head)
        line = substr(line, cut + 1)
        sub(/^ +/, "", line)
        # A piece that now begins a line must not read as a request.
        if (line ~ /^[.']/)
            line = "\\&" line
    }
    emit(line)
}
BEGIN {
    fill = 1
    if (out == "")
        out = "/dev/stdout"
}

# Lines go to the file named by the variable out, else standard output.
function emit(text) {
    print text > out
}

# The bytes of text once each character beyond ASCII is written \[uXXXX].
function width(text,    copy, two, three, four) {
    copy = text
    two = gsub(/[\300-\337]/, "", copy)
    three = gsub(/[\340-\357]/, "", copy)
    four = gsub(/[\360-\367]/, "", copy)
    return length(text) + 6 * two + 5 * three + 4 * four
}
