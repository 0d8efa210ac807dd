// SPDX-License-Identifier: GPL-2.0-or-later
// twinmove under the kernel stand-in: the frame, the operand count and the
// one exchange request it makes.

#include "harness.h"
#include "log.h"
#include "profiles.h"
#include "script.h"

#include <gtest/gtest.h>

#include <errno.h>

using namespace harness;

namespace {

using harness::PrintTo; // NOLINT(misc-unused-using-decls): gtest prints through it

// These strings are built at start-up in the order they are defined, and operand_cases copies them
// into its rows, so all three have to stay above that table.
const std::string try_help = try_help_line("twinmove");
// Zero and one operand share this message because the program tests for operands <= 1 before it
// tests for != 2; three or more reach the other one.
const std::string too_few = "twinmove: too few arguments\n" + try_help;
const std::string too_many = "twinmove: too many arguments\n" + try_help;

// The defaults describe a quiet success, so a row names only what differs from that. Designated
// initializers must follow declaration order, so moving a field here means reordering the rows
// that name it.
struct operand_case {
    const char *label = "";
    std::vector<std::string> args{};
    std::string script{}; // the kernel's answer to the exchange
    // The whole of standard error, compared exactly; left empty, it requires that nothing is
    // printed there.
    std::string err{};
    int status = 0;
    // Left empty, this asserts that no exchange was attempted, which is how the rows with a wrong
    // operand count show that they end before the system call.
    records requests{};       // exchange requests, in order
    bool posix_order = false; // the scanner stops at the first operand
};

// A refusal row carries its error three times, and the three must agree: as the scripted answer,
// as the system's text in err, and in the logged request. The count is argc - optind: for "--",
// "a" argc is 3 and optind ends at 2, leaving one operand, too few. With posix_order, "a", "b",
// "-h" leaves optind at 1 and argc at 4, so three operands are counted and "-h" prints no help.
const std::vector<operand_case> operand_cases = {
    {.label = "no_operand", .err = too_few, .status = 1},
    {.label = "one_operand", .args = {"a"}, .err = too_few, .status = 1},
    {.label = "marker_not_counted", .args = {"--", "a"}, .err = too_few, .status = 1},
    {.label = "three_operands", .args = {"a", "b", "c"}, .err = too_many, .status = 1},
    {.label = "marker_and_three_operands",
     .args = {"--", "a", "b", "c"},
     .err = too_many,
     .status = 1},
    {.label = "four_operands", .args = {"a", "b", "c", "d"}, .err = too_many, .status = 1},
    {.label = "two_operands", .args = {"a", "b"}, .requests = {logged::renameat2("a", "b", 0)}},
    {.label = "marker_before_dashed_operands",
     .args = {"--", "-a", "-b"},
     .requests = {logged::renameat2("-a", "-b", 0)}},
    {.label = "marker_before_option_names",
     .args = {"--", "-h", "-V"},
     .requests = {logged::renameat2("-h", "-V", 0)}},
    {.label = "marker_between_operands",
     .args = {"a", "--", "-b"},
     .requests = {logged::renameat2("a", "-b", 0)}},
    {.label = "lone_dash_is_an_operand",
     .args = {"-", "b"},
     .requests = {logged::renameat2("-", "b", 0)}},
    {.label = "paths_as_typed",
     .args = {"./x/../y/", "z//w"},
     .requests = {logged::renameat2("./x/../y/", "z//w", 0)}},
    {.label = "same_path_twice", .args = {"a", "a"}, .requests = {logged::renameat2("a", "a", 0)}},
    {.label = "refused_missing",
     .args = {"a", "b"},
     .script = script().renameat2(fails(ENOENT)).text(),
     .err = "twinmove: failed to exchange \"a\" and \"b\": No such file or directory\n",
     .status = 1,
     .requests = {logged::renameat2("a", "b", fails(ENOENT))}},
    {.label = "refused_names_operands_in_order",
     .args = {"second", "first"},
     .script = script().renameat2(fails(EXDEV)).text(),
     .err = "twinmove: failed to exchange \"second\" and \"first\": Invalid cross-device link\n",
     .status = 1,
     .requests = {logged::renameat2("second", "first", fails(EXDEV))}},
    // The kernel's own answer, not the C library's wrapper's.
    {.label = "refused_without_the_call",
     .args = {"a", "b"},
     .script = script().renameat2(fails(ENOSYS)).text(),
     .err = "twinmove: failed to exchange \"a\" and \"b\": Function not implemented\n",
     .status = 1,
     .requests = {logged::renameat2("a", "b", fails(ENOSYS))}},
    {.label = "refused_operands_not_formats",
     .args = {"%s%n", "100%"},
     .script = script().renameat2(fails(EBUSY)).text(),
     .err = "twinmove: failed to exchange \"%s%n\" and \"100%\": Device or resource busy\n",
     .status = 1,
     .requests = {logged::renameat2("%s%n", "100%", fails(EBUSY))}},
    {.label = "posix_order_option_is_operand",
     .args = {"a", "-b"},
     .requests = {logged::renameat2("a", "-b", 0)},
     .posix_order = true},
    {.label = "posix_order_trailing_help_counted",
     .args = {"a", "b", "-h"},
     .err = too_many,
     .status = 1,
     .posix_order = true},
};

class TwinmoveOperands : public testing::TestWithParam<operand_case> {};

TEST_P(TwinmoveOperands, CountedFromFirstOperand)
{
    const operand_case &c = GetParam();
    options o = with_script(c.script);
    // The options object is local to each case, so the variable set for one row does not carry
    // over to the next.
    if (c.posix_order)
        o.env.push_back("POSIXLY_CORRECT=1");
    result r = run_tool("twinmove", c.args, o);
    // Standard output stays empty in failing rows too, since complaints about the operands go to
    // standard error.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
    // The exchange is the only request, made once, never retried.
    EXPECT_EQ(read_log(requests_made(r)), c.requests);
}

// gtest needs parameter names that are unique and made of letters, digits and underscores, and the
// labels in the table keep to that.
INSTANTIATE_TEST_SUITE_P(twinmove, TwinmoveOperands, testing::ValuesIn(operand_cases), case_name);

} // namespace
