// SPDX-License-Identifier: GPL-2.0-or-later
#include "keytable.h"

#include <sstream>

namespace vm {

std::vector<key_answer> parse_probe(const std::string &text)
{
    std::vector<key_answer> answers;
    std::istringstream lines(text);
    int rc, error;
    unsigned keycode;
    while (lines >> rc >> error >> keycode)
        answers.push_back({rc == 0, error, keycode});
    return answers;
}

} // namespace vm
