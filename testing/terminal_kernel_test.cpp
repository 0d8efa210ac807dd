// SPDX-License-Identifier: GPL-2.0-or-later
// The tools on real terminals and FIFOs: a tool started as a session leader
// without a controlling terminal takes none, so the terminal it opened is
// not hung up for the others holding it when it exits; and no open waits
// for a reader that is not there.

#include "harness.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <linux/vt.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

using namespace harness;

namespace {

using harness::PrintTo; // NOLINT(misc-unused-using-decls): gtest prints through it

// Each tool's ways of opening a terminal it is given: "@" stands for the
// terminal's path.
struct holder_case {
    const char *label = "";
    const char *tool = "";
    std::vector<std::string> args{};
    bool terminal_on_stdin = false;
};

const std::vector<holder_case> holder_cases = {
    {.label = "vtfront_named", .tool = "vtfront", .args = {"-C", "@"}},
    {.label = "vtfront_next_free_named", .tool = "vtfront", .args = {"-n", "-C", "@"}},
    {.label = "vtfront_standard_input", .tool = "vtfront", .terminal_on_stdin = true},
    {.label = "scanlist_standard_input", .tool = "scanlist", .terminal_on_stdin = true},
    {.label = "slicedrop_terminal_as_disk", .tool = "slicedrop", .args = {"@", "1"}},
};

class TerminalHolder : public testing::TestWithParam<holder_case> {};

// The kernel hangs up a session leader's controlling terminal when it
// exits, pseudo-terminals excepted: the terminal is a virtual one that no
// one uses, found and freed again through /dev/tty0.
TEST_P(TerminalHolder, KeepsItsTerminalAfterTheToolExits)
{
    const holder_case &c = GetParam();
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to open a virtual terminal";
    int tty0 = open("/dev/tty0", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty0 < 0)
        GTEST_SKIP() << "no virtual terminal: /dev/tty0: " << strerror(errno);
    int number = -1;
    if (ioctl(tty0, VT_OPENQRY, &number) != 0 || number < 1) {
        close(tty0);
        GTEST_SKIP() << "no free virtual terminal";
    }
    const std::string terminal = "/dev/tty" + std::to_string(number);
    int held = open(terminal.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(held, 0) << terminal << ": " << strerror(errno);
    ASSERT_EQ(write(held, "x", 1), 1) << strerror(errno);

    std::vector<std::string> args;
    for (const auto &a : c.args)
        args.push_back(a == "@" ? terminal : a);
    options o;
    if (c.terminal_on_stdin)
        o.in = stream::at(terminal, O_RDWR | O_NOCTTY);
    // A session leader without a controlling terminal, as a service is.
    o.before_exec = [] { return setsid() >= 0; };
    result r = run_tool(c.tool, args, o);
    EXPECT_NE(r.status, -1) << "ended by signal " << r.signal;

    EXPECT_EQ(write(held, "y", 1), 1) << terminal << " was hung up: " << strerror(errno);
    close(held);
    ioctl(tty0, VT_DISALLOCATE, number);
    close(tty0);
}

INSTANTIATE_TEST_SUITE_P(tools, TerminalHolder, testing::ValuesIn(holder_cases), case_name);

// A FIFO that the user may only write to: the read-write and read-only
// opens are refused, and the write-only one would wait for a reader.
TEST(FifoWithoutReader, RefusedAtOnce)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run the tool as another user";
    temp_dir dir;
    ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0) << strerror(errno);
    const std::string fifo = dir.path + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0622), 0) << strerror(errno);
    ASSERT_EQ(chmod(fifo.c_str(), 0622), 0) << strerror(errno);

    options o;
    o.before_exec = [] {
        // A tool that waits is ended by the alarm instead of hanging the test.
        alarm(10);
        return setgid(65534) == 0 && setuid(65534) == 0;
    };
    result r = run_tool("vtfront", {"-C", fifo}, o);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Couldn't open " + fifo + "\n");
    EXPECT_EQ(r.status, 1);
}

} // namespace
