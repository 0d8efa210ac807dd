// SPDX-License-Identifier: GPL-2.0-or-later
// basehop under the kernel stand-in: the frame, the raw argument count and
// the one root-pivot call it makes.

#include "harness.h"
#include "script.h"

#include <gtest/gtest.h>

#include <errno.h>

using namespace harness;

namespace {

using harness::PrintTo;

const std::string bad_usage = "basehop: bad usage\nTry 'basehop --help' for more information.\n";

std::string pivot(const std::string &new_root, const std::string &put_old,
                  const std::string &answer = "0")
{
    return "pivot_root \"" + new_root + "\" \"" + put_old + "\" = " + answer;
}

struct pivot_case {
    const char *label;
    std::vector<std::string> args;
    std::string script; // the kernel's answer to the pivot
    std::string err;
    int status;
    std::vector<std::string> calls; // pivot calls, in order
    bool posix_order = false;       // the scanner stops at the first operand
};

const std::vector<pivot_case> pivot_cases = {
    {"no_operand", {}, "", bad_usage, 1, {}},
    {"one_operand", {"new"}, "", bad_usage, 1, {}},
    {"three_operands", {"new", "old", "more"}, "", bad_usage, 1, {}},
    {"marker_counts", {"--", "new", "old"}, "", bad_usage, 1, {}},
    {"two_operands", {"new", "old"}, "", "", 0, {pivot("new", "old")}},
    {"absolute_paths",
     {"/mnt/new", "/mnt/new/old"},
     "",
     "",
     0,
     {pivot("/mnt/new", "/mnt/new/old")}},
    {"paths_as_typed", {"./n/../x/", "x//old/"}, "", "", 0, {pivot("./n/../x/", "x//old/")}},
    {"marker_is_new_root", {"--", "old"}, "", "", 0, {pivot("--", "old")}},
    {"refused",
     {"new", "old"},
     script().pivot_root(fails(EBUSY)).text(),
     "basehop: failed to change root from `new' to `old': Device or resource busy\n",
     1,
     {pivot("new", "old", "-1 EBUSY")}},
    {"refused_marker_as_new_root",
     {"--", "old"},
     script().pivot_root(fails(EINVAL)).text(),
     "basehop: failed to change root from `--' to `old': Invalid argument\n",
     1,
     {pivot("--", "old", "-1 EINVAL")}},
    {"refused_paths_not_formats",
     {"%s", "%n"},
     script().pivot_root(fails(EPERM)).text(),
     "basehop: failed to change root from `%s' to `%n': Operation not permitted\n",
     1,
     {pivot("%s", "%n", "-1 EPERM")}},
    {"posix_order_option_is_put_old", {"new", "-h"}, "", "", 0, {pivot("new", "-h")}, true},
    {"posix_order_trailing_help_counted", {"new", "old", "-h"}, "", bad_usage, 1, {}, true},
};

class BasehopPivot : public testing::TestWithParam<pivot_case> {};

TEST_P(BasehopPivot, RawCountThenOneCall)
{
    const pivot_case &c = GetParam();
    options o = with_script(c.script);
    if (c.posix_order)
        o.env.push_back("POSIXLY_CORRECT=1");
    result r = run_tool("basehop", c.args, o);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(lines_with(r.log, "pivot_root"), c.calls);
    EXPECT_EQ(lines_with(r.log, "open"), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(basehop, BasehopPivot, testing::ValuesIn(pivot_cases), case_name);

// The exit-time check, step by step: the stand-in makes the copy of one
// standard descriptor fail, with an error number no real device gives here.
struct check_case {
    const char *label;
    std::vector<std::string> args;
    std::string script;
    std::string out, err;
    int status;
    std::vector<std::string> copies; // the failed copies, in order
};

const std::string version = "basehop from sefrax 2.40.4\n";

const std::vector<check_case> check_cases = {
    {"output_copy_closed",
     {"-V"},
     script().dup(1, EBADF).text(),
     version,
     "",
     0,
     {"dup 1 = -1 EBADF"}},
    {"output_copy_broken_pipe",
     {"-V"},
     script().dup(1, EPIPE).text(),
     version,
     "",
     0,
     {"dup 1 = -1 EPIPE"}},
    {"output_copy_fails",
     {"-V"},
     script().dup(1, EIO).text(),
     version,
     "basehop: write error: Input/output error\n",
     1,
     {"dup 1 = -1 EIO"}},
    // Once standard output has failed, standard error is not tested.
    {"output_failure_ends_the_check",
     {"-V"},
     script().dup(1, EIO).dup(2, EBADF).text(),
     version,
     "basehop: write error: Input/output error\n",
     1,
     {"dup 1 = -1 EIO"}},
    {"error_copy_closed",
     {"-V"},
     script().dup(2, EBADF).text(),
     version,
     "",
     0,
     {"dup 2 = -1 EBADF"}},
    // Standard error has no exemption for a reader that went away.
    {"error_copy_broken_pipe",
     {"-V"},
     script().dup(2, EPIPE).text(),
     version,
     "",
     1,
     {"dup 2 = -1 EPIPE"}},
    {"error_copy_fails_after_pivot",
     {"new", "old"},
     script().dup(2, EIO).text(),
     "",
     "",
     1,
     {"dup 2 = -1 EIO"}},
    {"output_copy_fails_after_refused_pivot",
     {"new", "old"},
     script().pivot_root(fails(EINVAL)).dup(1, EIO).text(),
     "",
     "basehop: failed to change root from `new' to `old': Invalid argument\n"
     "basehop: write error: Input/output error\n",
     1,
     {"dup 1 = -1 EIO"}},
};

class BasehopExitCheck : public testing::TestWithParam<check_case> {};

TEST_P(BasehopExitCheck, DecidesByErrorNumber)
{
    const check_case &c = GetParam();
    options o = with_script(c.script);
    result r = run_tool("basehop", c.args, o);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(lines_with(r.log, "dup"), c.copies);
}

INSTANTIATE_TEST_SUITE_P(basehop, BasehopExitCheck, testing::ValuesIn(check_cases), case_name);

} // namespace
