// SPDX-License-Identifier: GPL-2.0-or-later
// twinmove under the kernel stand-in: the frame, the operand count and the
// one exchange request it makes.

#include "harness.h"
#include "script.h"

#include <gtest/gtest.h>

#include <errno.h>

using namespace harness;

namespace {

using harness::PrintTo;

// The log without the closes of the exit-time check's descriptor copies,
// the only descriptors these tools ever close.
std::vector<std::string> requests(const result &r)
{
    return lines_without(r.log, "close ");
}

const std::string try_help = "Try 'twinmove --help' for more information.\n";
const std::string too_few = "twinmove: too few arguments\n" + try_help;
const std::string too_many = "twinmove: too many arguments\n" + try_help;

std::string exchange(const std::string &a, const std::string &b, const std::string &answer = "0")
{
    return "renameat2 -100 \"" + a + "\" -100 \"" + b + "\" 2 = " + answer;
}

struct operand_case {
    const char *label;
    std::vector<std::string> args;
    std::string script; // the kernel's answer to the exchange
    std::string err;
    int status;
    std::vector<std::string> requests; // exchange requests, in order
    bool posix_order = false;          // the scanner stops at the first operand
};

const std::vector<operand_case> operand_cases = {
    {"no_operand", {}, "", too_few, 1, {}},
    {"one_operand", {"a"}, "", too_few, 1, {}},
    {"marker_not_counted", {"--", "a"}, "", too_few, 1, {}},
    {"three_operands", {"a", "b", "c"}, "", too_many, 1, {}},
    {"marker_and_three_operands", {"--", "a", "b", "c"}, "", too_many, 1, {}},
    {"four_operands", {"a", "b", "c", "d"}, "", too_many, 1, {}},
    {"two_operands", {"a", "b"}, "", "", 0, {exchange("a", "b")}},
    {"marker_before_dashed_operands", {"--", "-a", "-b"}, "", "", 0, {exchange("-a", "-b")}},
    {"marker_before_option_names", {"--", "-h", "-V"}, "", "", 0, {exchange("-h", "-V")}},
    {"marker_between_operands", {"a", "--", "-b"}, "", "", 0, {exchange("a", "-b")}},
    {"lone_dash_is_an_operand", {"-", "b"}, "", "", 0, {exchange("-", "b")}},
    {"paths_as_typed", {"./x/../y/", "z//w"}, "", "", 0, {exchange("./x/../y/", "z//w")}},
    {"same_path_twice", {"a", "a"}, "", "", 0, {exchange("a", "a")}},
    {"refused_missing",
     {"a", "b"},
     script().renameat2(fails(ENOENT)).text(),
     "twinmove: failed to exchange \"a\" and \"b\": No such file or directory\n",
     1,
     {exchange("a", "b", "-1 ENOENT")}},
    {"refused_names_operands_in_order",
     {"second", "first"},
     script().renameat2(fails(EXDEV)).text(),
     "twinmove: failed to exchange \"second\" and \"first\": Invalid cross-device link\n",
     1,
     {exchange("second", "first", "-1 EXDEV")}},
    {"refused_operands_not_formats",
     {"%s%n", "100%"},
     script().renameat2(fails(EBUSY)).text(),
     "twinmove: failed to exchange \"%s%n\" and \"100%\": Device or resource busy\n",
     1,
     {exchange("%s%n", "100%", "-1 EBUSY")}},
    {"posix_order_option_is_operand", {"a", "-b"}, "", "", 0, {exchange("a", "-b")}, true},
    {"posix_order_trailing_help_counted", {"a", "b", "-h"}, "", too_many, 1, {}, true},
};

class TwinmoveOperands : public testing::TestWithParam<operand_case> {};

TEST_P(TwinmoveOperands, CountedFromFirstOperand)
{
    const operand_case &c = GetParam();
    options o = with_script(c.script);
    if (c.posix_order)
        o.env.push_back("POSIXLY_CORRECT=1");
    result r = run_tool("twinmove", c.args, o);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
    // The exchange is the only request, made once, never retried.
    EXPECT_EQ(requests(r), c.requests);
}

INSTANTIATE_TEST_SUITE_P(twinmove, TwinmoveOperands, testing::ValuesIn(operand_cases), case_name);

} // namespace
