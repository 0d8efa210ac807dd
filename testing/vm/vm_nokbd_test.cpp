// SPDX-License-Identifier: GPL-2.0-or-later
// scanlist on a real kernel booted without a keyboard (i8042.nokbd), then
// with a keyboard made through uinput that has no scancode table.

#include "keytable.h"
#include "vm_results.h"

#include <errno.h>
#include <string.h>

#include <gtest/gtest.h>

namespace {

const char header[] = "Plain scancodes xx (hex) versus keycodes (dec)\n"
                      "0 is an error; for 1-88 (0x01-0x58) scancode equals keycode\n";

// Every scancode but the prefix unknown to the keyboard.
const char without_table[] = "Plain scancodes xx (hex) versus keycodes (dec)\n"
                             "0 is an error; for 1-88 (0x01-0x58) scancode equals keycode\n"
                             "\n"
                             " 0x58:   88   -   -   -   -   -   -   -\n"
                             " 0x60:    -   -   -   -   -   -   -   -\n"
                             " 0x68:    -   -   -   -   -   -   -   -\n"
                             " 0x70:    -   -   -   -   -   -   -   -\n"
                             " 0x78:    -   -   -   -   -   -   -   -\n"
                             "\n"
                             "Escaped scancodes e0 xx (hex)\n"
                             "\n"
                             "e0 00:    -   -   -   -   -   -   -   -\n"
                             "e0 08:    -   -   -   -   -   -   -   -\n"
                             "e0 10:    -   -   -   -   -   -   -   -\n"
                             "e0 18:    -   -   -   -   -   -   -   -\n"
                             "e0 20:    -   -   -   -   -   -   -   -\n"
                             "e0 28:    -   -   -   -   -   -   -   -\n"
                             "e0 30:    -   -   -   -   -   -   -   -\n"
                             "e0 38:    -   -   -   -   -   -   -   -\n"
                             "e0 40:    -   -   -   -   -   -   -   -\n"
                             "e0 48:    -   -   -   -   -   -   -   -\n"
                             "e0 50:    -   -   -   -   -   -   -   -\n"
                             "e0 58:    -   -   -   -   -   -   -   -\n"
                             "e0 60:    -   -   -   -   -   -   -   -\n"
                             "e0 68:    -   -   -   -   -   -   -   -\n"
                             "e0 70:    -   -   -   -   -   -   -   -\n"
                             "e0 78:    -   -   -   -   -   -   -   -\n";

void expect_every_answer(const std::string &probe, int error)
{
    auto answers = vm::parse_probe(probe);
    ASSERT_EQ(answers.size(), 256u);
    for (unsigned s = 0; s < 256; s++) {
        EXPECT_FALSE(answers[s].ok) << "scancode " << s;
        EXPECT_EQ(answers[s].error, error) << "scancode " << s;
    }
}

TEST(VmScanlistNoKeyboard, StopsAtTheFirstScancodeAsked)
{
    VM_BOOT(b, VM_RESULTS);
    expect_every_answer(vm::info(b, "keycodes"), ENODEV);
    vm::expect_run(b, "scanlist_nokbd", 1, std::string(header) + "\n 0x58:   88",
                   "scanlist: failed to get keycode for scancode 0x59: ioctl KDGETKEYCODE: " +
                       std::string(strerror(ENODEV)) + "\n");
}

TEST(VmScanlistNoKeyboard, KeyboardWithoutTableShowsDashes)
{
    VM_BOOT(b, VM_RESULTS);
    ASSERT_EQ(vm::info(b, "uinput"), "0") << "no uinput keyboard";
    expect_every_answer(vm::info(b, "keycodes_uinput"), EINVAL);

    ASSERT_EQ(vm::scancode_table(vm::parse_probe(vm::info(b, "keycodes_uinput"))).out,
              without_table);
    vm::expect_run(b, "scanlist_uinput", 0, without_table, "");
}

} // namespace
