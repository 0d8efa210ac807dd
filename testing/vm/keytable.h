// SPDX-License-Identifier: GPL-2.0-or-later
// The scancode table as scanlist must print it, formatted on the host from
// the answers the guest's own KDGETKEYCODE requests got.
#pragma once

#include <string>
#include <vector>

namespace vm {

struct key_answer {
    bool ok;
    int error;
    unsigned keycode;
};

// Parses the guest's probe: one "rc errno keycode" line per scancode 0-255.
std::vector<key_answer> parse_probe(const std::string &text);

struct expected_run {
    std::string out, err;
    int status;
};

// What scanlist prints for a keyboard that answers as `answers` says.
expected_run scancode_table(const std::vector<key_answer> &answers);

} // namespace vm
