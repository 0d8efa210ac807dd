// SPDX-License-Identifier: GPL-2.0-or-later
// The scancode table as scanlist prints it, rendered on the test side from
// the keyboard's answers: by the stand-in tests from the keyboard they
// script, by the VM tier from the answers the guest's own requests got.
// scanlist_test anchors it to the worked example and its other literal
// tables, so a misreading of the layout cannot pass on both sides.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace harness {

// One KDGETKEYCODE answer: a keycode, or a refusal with an error number.
struct key_answer {
    bool ok = false;
    int error = 0;
    unsigned keycode = 0;
};

struct scancode_run {
    std::string out{}, err{};
    int status = 0;
};

// What scanlist prints for a keyboard that answers scancodes 0 to 255 as
// answers says.
scancode_run scancode_table(const std::vector<key_answer> &answers);

// A console keyboard for the stand-in, named in C++: every scancode
// answers as the default (its own number, a keycode, or a refusal) unless
// a range says otherwise. script() is the stand-in's line for it on
// standard input, answers() what it answers, for scancode_table().
class keyboard {
  public:
    static keyboard identity();
    static keyboard all(unsigned keycode);
    static keyboard refusing(int error);

    keyboard &map(unsigned scancode, unsigned keycode)
    {
        return map(scancode, scancode, keycode);
    }
    keyboard &map(unsigned first, unsigned last, unsigned keycode);
    keyboard &refuse(unsigned scancode, int error)
    {
        return refuse(scancode, scancode, error);
    }
    keyboard &refuse(unsigned first, unsigned last, int error);

    std::string script() const;
    std::vector<key_answer> answers() const;

  private:
    struct range {
        unsigned first, last;
        key_answer answer;
    };
    bool same_as_scancode = false;
    key_answer rest{};
    std::vector<range> ranges;
};

} // namespace harness
