// SPDX-License-Identifier: GPL-2.0-or-later
// The answers the guest's own KDGETKEYCODE requests got, read on the host,
// and the table scanlist must print for them: the guest's keyboard is the
// kernel's, so its table is not known before the boot. The stand-in tier's
// tables are written out; this renderer is held to the worked example.
#pragma once

#include "keyboard.h"

#include <string>
#include <vector>

namespace vm {

using harness::key_answer;

// Parses the guest's probe: one "rc errno keycode" line per scancode 0-255.
std::vector<key_answer> parse_probe(const std::string &text);

struct expected_run {
    std::string out{}, err{};
    int status = 0;
};

// What scanlist prints for a keyboard that answers scancodes 0 to 255 as
// answers says.
expected_run scancode_table(const std::vector<key_answer> &answers);

} // namespace vm
