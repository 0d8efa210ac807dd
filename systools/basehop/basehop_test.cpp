// SPDX-License-Identifier: GPL-2.0-or-later
// basehop under the kernel stand-in: the frame, the raw argument count and
// the one root-pivot call it makes.

#include "harness.h"
#include "log.h"
#include "script.h"

#include <gtest/gtest.h>

#include <errno.h>

using namespace harness;

namespace {

using harness::PrintTo; // NOLINT(misc-unused-using-decls): gtest prints through it

// main's warnx gives the first line and exit_try_help the second, then exits with 1. The tests
// compare stderr whole, so a change to either text has to be made here too.
const std::string bad_usage = "basehop: bad usage\nTry 'basehop --help' for more information.\n";

// The defaults describe a pivot that succeeds in silence, so a row names only what differs. A
// usage error leaves calls empty, and that asserts the kernel was never asked.
struct pivot_case {
    const char *label = "";
    std::vector<std::string> args{};
    std::string script{}; // the kernel's answer to the pivot
    std::string err{};
    int status = 0;
    records calls{};          // pivot calls, in order
    // Without it getopt_long looks past the operands: in "new -h" it would find -h and print the
    // help. With it the scan ends at "new", argc is 3, and "-h" goes to the kernel as put_old.
    bool posix_order = false; // the scanner stops at the first operand
};

// main compares argc, which includes the program's name and any "--". So {"--", "new", "old"}
// makes 4 and is refused, while {"--", "old"} makes 3 and pivots with "--" as new_root.
const std::vector<pivot_case> pivot_cases = {
    {.label = "no_operand", .err = bad_usage, .status = 1},
    {.label = "one_operand", .args = {"new"}, .err = bad_usage, .status = 1},
    {.label = "three_operands", .args = {"new", "old", "more"}, .err = bad_usage, .status = 1},
    {.label = "marker_counts", .args = {"--", "new", "old"}, .err = bad_usage, .status = 1},
    {.label = "two_operands",
     .args = {"new", "old"},
     .calls = {logged::pivot_root("new", "old", 0)}},
    {.label = "absolute_paths",
     .args = {"/nonexistent/new", "/nonexistent/new/old"},
     .calls = {logged::pivot_root("/nonexistent/new", "/nonexistent/new/old", 0)}},
    {.label = "paths_as_typed",
     .args = {"./n/../x/", "x//old/"},
     .calls = {logged::pivot_root("./n/../x/", "x//old/", 0)}},
    {.label = "marker_is_new_root",
     .args = {"--", "old"},
     .calls = {logged::pivot_root("--", "old", 0)}},
    {.label = "refused",
     .args = {"new", "old"},
     .script = script().pivot_root(fails(EBUSY)).text(),
     .err = "basehop: failed to change root from `new' to `old': Device or resource busy\n",
     .status = 1,
     .calls = {logged::pivot_root("new", "old", fails(EBUSY))}},
    {.label = "refused_marker_as_new_root",
     .args = {"--", "old"},
     .script = script().pivot_root(fails(EINVAL)).text(),
     .err = "basehop: failed to change root from `--' to `old': Invalid argument\n",
     .status = 1,
     .calls = {logged::pivot_root("--", "old", fails(EINVAL))}},
    {.label = "refused_paths_not_formats",
     .args = {"%s", "%n"},
     .script = script().pivot_root(fails(EPERM)).text(),
     .err = "basehop: failed to change root from `%s' to `%n': Operation not permitted\n",
     .status = 1,
     .calls = {logged::pivot_root("%s", "%n", fails(EPERM))}},
    {.label = "posix_order_option_is_put_old",
     .args = {"new", "-h"},
     .calls = {logged::pivot_root("new", "-h", 0)},
     .posix_order = true},
    {.label = "posix_order_trailing_help_counted",
     .args = {"new", "old", "-h"},
     .err = bad_usage,
     .status = 1,
     .posix_order = true},
};

class BasehopPivot : public testing::TestWithParam<pivot_case> {};

TEST_P(BasehopPivot, RawCountThenOneCall)
{
    const pivot_case &c = GetParam();
    options o = with_script(c.script);
    // getopt_long takes its order from the environment, so the variable has to be in place before
    // the tool starts.
    if (c.posix_order)
        o.env.push_back("POSIXLY_CORRECT=1");
    result r = run_tool("basehop", c.args, o);
    // No row expects output; an option taken by mistake from among the operands would show up here
    // as help text.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(calls_to(read_log(r.log), "pivot_root"), c.calls);
    // The paths go to the kernel unopened. The frame's own open, of /dev/null, is reached only
    // when a standard descriptor is closed at start and no pipe can be made.
    EXPECT_EQ(lines_with(r.log, "open"), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(basehop, BasehopPivot, testing::ValuesIn(pivot_cases), case_name);

// The exit-time check after basehop's own request (the family's frame
// suite has the check step by step): the close of a standard descriptor's
// copy fails after the pivot was made or refused.
struct check_case {
    // There is no status field because each row ends with 1, whether the pivot was made or
    // refused.
    const char *label = "";
    std::string script{};
    std::string err{};
    std::string copy{}; // the scripted copy
};

// In the first row main returns 0, but close_stdout then finds stderr failing and calls _exit(1)
// without a message, so err stays empty. In the second, err() has already printed the refusal when
// the exit handler adds the write error for stdout.
const std::vector<check_case> check_cases = {
    {.label = "error_copy_close_fails_after_pivot",
     .script = script().close_copy(2, EIO).text(),
     .copy = "dup 2 = 3"},
    {.label = "output_copy_close_fails_after_refused_pivot",
     .script = script().pivot_root(fails(EINVAL)).close_copy(1, EIO).text(),
     .err = "basehop: failed to change root from `new' to `old': Invalid argument\n"
            "basehop: write error: Input/output error\n",
     .copy = "dup 1 = 3"},
};

class BasehopExitCheck : public testing::TestWithParam<check_case> {};

TEST_P(BasehopExitCheck, FailsAfterThePivot)
{
    const check_case &c = GetParam();
    result r = run_tool("basehop", {"new", "old"}, with_script(c.script));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, 1);
    // close_stdout copies descriptor 1 before 2, yet the log is expected to hold just the copy
    // whose close was scripted to fail.
    EXPECT_EQ(lines_with(r.log, "dup"), std::vector<std::string>{c.copy});
}

INSTANTIATE_TEST_SUITE_P(basehop, BasehopExitCheck, testing::ValuesIn(check_cases), case_name);

} // namespace
