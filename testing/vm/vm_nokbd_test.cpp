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

    std::string row;
    for (int i = 0; i < 8; i++)
        row += "   -";
    std::string want = std::string(header) + "\n 0x58:   88" + row.substr(4);
    for (int r = 0x60; r < 0x80; r += 8) {
        char label[16];
        snprintf(label, sizeof label, "\n 0x%02x: ", r);
        want += label + row;
    }
    want += "\n\nEscaped scancodes e0 xx (hex)\n";
    for (int r = 0; r < 0x80; r += 8) {
        char label[16];
        snprintf(label, sizeof label, "\ne0 %02x: ", r);
        want += label + row;
    }
    want += "\n";

    ASSERT_EQ(vm::scancode_table(vm::parse_probe(vm::info(b, "keycodes_uinput"))).out, want);
    vm::expect_run(b, "scanlist_uinput", 0, want, "");
}

} // namespace
