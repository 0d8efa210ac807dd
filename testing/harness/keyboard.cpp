// SPDX-License-Identifier: GPL-2.0-or-later
#include "keyboard.h"

#include "script.h"

#include <errno.h>

namespace harness {

namespace {

answer script_answer(const key_answer &a)
{
    // The stand-in reads an answer as the signed number the field holds.
    return a.ok ? answer(static_cast<int>(a.keycode)) : fails(a.error);
}

} // namespace

keyboard keyboard::identity()
{
    // rest keeps its default here, a refusal with error 0, but it never shows: script() and
    // answers() both test same_as_scancode first.
    keyboard k;
    k.same_as_scancode = true;
    return k;
}

keyboard keyboard::all(unsigned keycode)
{
    keyboard k;
    k.rest = {true, 0, keycode};
    return k;
}

keyboard keyboard::refusing(int error)
{
    keyboard k;
    k.rest = {false, error, 0};
    return k;
}

// Both ends are inclusive. The range is appended without a check for overlap, so the order of
// calls decides which answer a scancode gets.
keyboard &keyboard::map(unsigned first, unsigned last, unsigned keycode)
{
    ranges.push_back({first, last, {true, 0, keycode}});
    return *this;
}

keyboard &keyboard::refuse(unsigned first, unsigned last, int error)
{
    ranges.push_back({first, last, {false, error, 0}});
    return *this;
}

std::string keyboard::script() const
{
    harness::script s;
    auto &console = s.path("/proc/self/fd/0")
                        .kbtype(2)
                        .keycode(same_as_scancode ? answer::identity() : script_answer(rest));
    for (const auto &r : ranges)
        console.scancodes(r.first, r.last, script_answer(r.answer));
    return console.text();
}

std::vector<key_answer> keyboard::answers() const
{
    std::vector<key_answer> all(256, rest);
    // For worked_example(), scancode 89 starts as 89 and ends as 124, while 96 lies in no range
    // and stays 96.
    for (unsigned s = 0; s < 256; s++) {
        if (same_as_scancode)
            all[s] = {true, 0, s};
        // A later range wins, as in the stand-in.
        for (const auto &r : ranges)
            if (s >= r.first && s <= r.last)
                all[s] = r.answer;
    }
    return all;
}

keyboard worked_example()
{
    return keyboard::identity().refuse(0, EINVAL).map(89, 124).map(90, 94, 0).refuse(95, EINVAL);
}

} // namespace harness
