// SPDX-License-Identifier: GPL-2.0-or-later
// Operands in diagnostics: control characters and DEL are shown escaped,
// so that a name can neither forge a second message nor drive the
// terminal; every other byte, UTF-8 included, is shown as given.

#include "harness.h"
#include "script.h"

#include <gtest/gtest.h>

#include <errno.h>

#include <string>
#include <vector>

using namespace harness;

namespace {

using harness::PrintTo; // NOLINT(misc-unused-using-decls): gtest prints through it

// Runs the tools on operands holding control bytes and compares their complaint byte for byte.
// Each row of the table becomes one test: its script and arguments go to run_tool, and the result
// must be the row's error text, no output and status 1.
struct escape_case {
    const char *label = "";
    const char *tool = "";
    std::vector<std::string> args{};
    // Rows that leave this empty expect the tool to fail at opening its path.
    std::string script{};
    std::string err{};
};

// Stands above the table because the rows append it while they are being initialized, and a file's
// globals are built in order of definition.
const std::string missing = ": No such file or directory\n";

// In the expected text a doubled backslash is one printed backslash: newline and tab become \n and
// \t, other controls three octal digits, so 0x7f (127) shows as \177. The c of \x63ole is spelled
// in hex because \xa9c would be read as one overlong escape.
const std::vector<escape_case> escape_cases = {
    {.label = "vtfront_newline",
     .tool = "vtfront",
     .args = {"-C", "/nonexistent/a\nCouldn't open b"},
     .err = "Couldn't open /nonexistent/a\\nCouldn't open b\n"},
    {.label = "vtfront_escape_sequence",
     .tool = "vtfront",
     .args = {"-C", "/nonexistent/\033[31m"},
     .err = "Couldn't open /nonexistent/\\033[31m\n"},
    {.label = "vtfront_tab_del_and_utf8",
     .tool = "vtfront",
     .args = {"-C", "/nonexistent/\tt\x7f\xc3\xa9"},
     .err = "Couldn't open /nonexistent/\\tt\\177\xc3\xa9\n"},
    {.label = "slicedrop_device",
     .tool = "slicedrop",
     .args = {"/nonexistent/sd\nz\x01", "1"},
     .err = "slicedrop: cannot open /nonexistent/sd\\nz\\001" + missing},
    {.label = "slicedrop_number",
     .tool = "slicedrop",
     .args = {"/nonexistent/sdz", "1\t\033"},
     .script = script().path("/nonexistent/sdz").text(),
     .err = "slicedrop: invalid partition number argument: '1\\t\\033'\n"},
    {.label = "basehop_both_paths",
     .tool = "basehop",
     .args = {"new\n", "old\x7f"},
     .script = script().pivot_root(fails(EINVAL)).text(),
     .err = "basehop: failed to change root from `new\\n' to `old\\177': Invalid argument\n"},
    {.label = "twinmove_forged_line",
     .tool = "twinmove",
     .args = {"x\ntwinmove: done", "y\033]0;t\007"},
     .script = script().renameat2(fails(ENOENT)).text(),
     .err = "twinmove: failed to exchange \"x\\ntwinmove: done\" and \"y\\033]0;t\\007\"" + missing},
    {.label = "twinmove_utf8_and_backslash_as_given",
     .tool = "twinmove",
     .args = {"\xc3\xa9\x63ole", "\xe6\x97\xa5\\n"},
     .script = script().renameat2(fails(ENOENT)).text(),
     .err = "twinmove: failed to exchange \"\xc3\xa9\x63ole\" and \"\xe6\x97\xa5\\n\"" + missing},
};

class OperandShown : public testing::TestWithParam<escape_case> {};

TEST_P(OperandShown, ControlsEscapedTheRestAsGiven)
{
    const escape_case &c = GetParam();
    result r = run_tool(c.tool, c.args, with_script(c.script));
    EXPECT_EQ(r.out, "");
    // Compared whole, final newline included, so a raw control byte or an additional line fails
    // the test.
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, 1);
}

INSTANTIATE_TEST_SUITE_P(tools, OperandShown, testing::ValuesIn(escape_cases), case_name);

} // namespace
