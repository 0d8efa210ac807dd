// SPDX-License-Identifier: GPL-2.0-or-later
#include "keytable.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <sstream>

namespace vm {

namespace {

// Formats with a single conversion leave b unread, which printf allows; text past 127 characters
// would be cut.
std::string format(const char *fmt, unsigned a, unsigned b = 0)
{
    char buf[128];
    snprintf(buf, sizeof buf, fmt, a, b);
    return buf;
}

// A keycode as the table shows it: the signed number the kernel's field
// holds, so 0xffffffff is -1.
std::string entry(int keycode)
{
    char buf[16];
    snprintf(buf, sizeof buf, " %3d", keycode);
    return buf;
}

} // namespace

expected_run scancode_table(const std::vector<key_answer> &answers)
{
    expected_run r{"Plain scancodes xx (hex) versus keycodes (dec)\n", "", 0};
    // The identity prefix is probed from scancode 1 while scancode 0 answers.
    unsigned end = 89;
    // When scancode 0 is refused, end stays 89 without looking at the answers for 1 to 88.
    if (answers.at(0).ok) {
        for (unsigned s = 1; s < 89; s++) {
            if (!answers.at(s).ok || answers.at(s).keycode != s) {
                end = s;
                break;
            }
        }
    }
    if (end == 89)
        r.out += "0 is an error; for 1-88 (0x01-0x58) scancode equals keycode\n";
    else if (end >= 2)
        r.out += format("for 1-%u (0x01-0x%02x) scancode equals keycode\n", end - 1, end - 1);

    // Rounding down to a multiple of 8 starts on a whole row: an end of 10 starts at 8, so 8 and 9
    // are printed from the prefix and 10 is the first answer read.
    for (unsigned i = end & ~7U; i < 256; i++) {
        // 128 is also a multiple of 8, so it has to be tested before the ordinary row label.
        if (i == 128)
            r.out += "\n\nEscaped scancodes e0 xx (hex)\n\ne0 00: ";
        else if (i % 8 == 0)
            r.out += i < 128 ? format("\n 0x%02x: ", i) : format("\ne0 %02x: ", i - 128);
        if (i < end) {
            r.out += entry(static_cast<int>(i));
        } else if (answers.at(i).ok) {
            r.out += entry(static_cast<int>(answers.at(i).keycode));
        } else if (answers.at(i).error == EINVAL) {
            r.out += "   -";
        } else {
            // Any error but EINVAL ends the run: out keeps the unfinished row, with no closing
            // newline.
            r.err =
                format("scanlist: failed to get keycode for scancode 0x%x: ioctl KDGETKEYCODE", i) +
                ": " + strerror(answers.at(i).error) + "\n";
            r.status = 1;
            return r;
        }
    }
    r.out += "\n";
    return r;
}

std::vector<key_answer> parse_probe(const std::string &text)
{
    std::vector<key_answer> answers;
    std::istringstream lines(text);
    int rc, error;
    unsigned keycode;
    // A line's position is its scancode. Reading stops at the first malformed line, and a list
    // left too short makes at() throw in scancode_table.
    while (lines >> rc >> error >> keycode)
        answers.push_back({rc == 0, error, keycode});
    return answers;
}

} // namespace vm
