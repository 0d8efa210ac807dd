// SPDX-License-Identifier: GPL-2.0-or-later
// vtfront against the machine's own console, without the stand-in. Opening
// a terminal changes what VT_OPENQRY answers, so these tests hold the
// console lock and read the kernel's answer right before each run.

#include "harness.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <linux/kd.h>
#include <linux/vt.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

using namespace harness;

namespace {

using harness::PrintTo; // NOLINT(misc-unused-using-decls): gtest prints through it

// Skips unless the test is root on a machine whose /dev/tty0 is a virtual
// terminal with a keyboard driver behind it.
class RealConsole : public ::testing::Test {
  protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root to open /dev/tty0";
        tty0 = open("/dev/tty0", O_RDWR | O_CLOEXEC);
        if (tty0 < 0)
            GTEST_SKIP() << "no virtual terminal: /dev/tty0: " << strerror(errno);
        char type = 0;
        if (ioctl(tty0, KDGKBTYPE, &type) != 0)
            GTEST_SKIP() << "/dev/tty0 is no console: KDGKBTYPE: " << strerror(errno);
    }
    void TearDown() override
    {
        if (tty0 >= 0)
            close(tty0);
    }

    std::string foreground() const
    {
        vt_stat state{};
        EXPECT_EQ(ioctl(tty0, VT_GETSTATE, &state), 0) << strerror(errno);
        return std::to_string(state.v_active) + "\n";
    }

    int tty0 = -1;
};

// The foreground terminal, however the console is found.
struct foreground_case {
    const char *label = "";
    std::vector<std::string> args{};
    bool console_on_stdin = false;
};

const std::vector<foreground_case> foreground_cases = {
    {.label = "searched", .console_on_stdin = false},
    {.label = "on_standard_input", .console_on_stdin = true},
    {.label = "named", .args = {"-C", "/dev/tty0"}, .console_on_stdin = false},
};

class RealForeground : public RealConsole, public ::testing::WithParamInterface<foreground_case> {};

TEST_P(RealForeground, PrintsIt)
{
    const foreground_case &c = GetParam();
    options o;
    if (c.console_on_stdin)
        o.in = stream::at("/dev/tty0", O_RDWR);
    std::string expected = foreground();
    result r = run_tool("vtfront", c.args, o);
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, RealForeground, ::testing::ValuesIn(foreground_cases), case_name);

TEST_F(RealConsole, PrintsNextFree)
{
    // The program holds /dev/tty0 open while it asks, as this test does.
    int next = -1;
    ASSERT_EQ(ioctl(tty0, VT_OPENQRY, &next), 0) << strerror(errno);
    result r = run(tool("vtfront"), {"vtfront", "-n"});
    if (next == -1) {
        EXPECT_EQ(r.err, "vtfront: Couldn't read VTNO: \n");
        EXPECT_EQ(r.status, 2);
    } else {
        EXPECT_EQ(r.out, std::to_string(next) + "\n");
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
}

TEST_F(RealConsole, RefusesSerialConsole)
{
    int console = open("/dev/console", O_RDWR | O_CLOEXEC);
    if (console < 0)
        GTEST_SKIP() << "/dev/console: " << strerror(errno);
    char type = 0;
    bool keyboard = ioctl(console, KDGKBTYPE, &type) == 0;
    close(console);
    if (keyboard)
        GTEST_SKIP() << "/dev/console is a virtual terminal here, not a serial line";

    result r = run(tool("vtfront"), {"vtfront", "-C", "/dev/console"});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Couldn't open /dev/console\n");
    EXPECT_EQ(r.status, 1);
}

// Terminals and files that open but have no keyboard behind them.
TEST(RealNotConsole, RefusesPseudoTerminalAndFile)
{
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0) << strerror(errno);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    std::string pts = ptsname(master);
    temp_dir dir;
    std::string file = dir.path + "/plain";
    write_file(file, "text\n");

    for (const std::string &path : {pts, file, std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        result r = run(tool("vtfront"), {"vtfront", "-C", path});
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "Couldn't open " + path + "\n");
        EXPECT_EQ(r.status, 1);
    }
    close(master);
}

} // namespace
