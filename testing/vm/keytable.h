// SPDX-License-Identifier: GPL-2.0-or-later
// The answers the guest's own KDGETKEYCODE requests got, read on the host;
// the harness renders the table scanlist must print from them.
#pragma once

#include "scancode_table.h"

#include <string>
#include <vector>

namespace vm {

using harness::key_answer;

// Parses the guest's probe: one "rc errno keycode" line per scancode 0-255.
std::vector<key_answer> parse_probe(const std::string &text);

using expected_run = harness::scancode_run;
using harness::scancode_table;

} // namespace vm
