// SPDX-License-Identifier: GPL-2.0-or-later
// scanlist against the machine's own console, without the stand-in. No
// keyboard is attached here, so the kernel refuses every scancode with
// ENODEV: the probe takes the prefix 1 to 88 for granted and the walk stops
// at the first scancode it asks.

#include "harness.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <linux/kd.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

using namespace harness;

namespace {

TEST(RealKeyboard, StopsAtFirstListedScancode)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to open /dev/tty0";
    int tty0 = open("/dev/tty0", O_RDWR | O_CLOEXEC);
    if (tty0 < 0)
        GTEST_SKIP() << "no virtual terminal: /dev/tty0: " << strerror(errno);
    kbkeycode record = {.scancode = 0x59, .keycode = 0};
    int answer = ioctl(tty0, KDGETKEYCODE, &record);
    int error = errno;
    close(tty0);
    if (answer == 0 || error != ENODEV)
        GTEST_SKIP() << "a keyboard answers KDGETKEYCODE here ("
                     << (answer == 0 ? "success" : strerror(error)) << ")";

    result r = run(tool("scanlist"), {"scanlist"});
    EXPECT_EQ(r.out, "Plain scancodes xx (hex) versus keycodes (dec)\n"
                     "0 is an error; for 1-88 (0x01-0x58) scancode equals keycode\n"
                     "\n"
                     " 0x58:   88");
    EXPECT_EQ(r.err, "scanlist: failed to get keycode for scancode 0x59: ioctl KDGETKEYCODE: " +
                         error_text(ENODEV) + "\n");
    EXPECT_EQ(r.status, 1);
}

} // namespace
