// SPDX-License-Identifier: GPL-2.0-or-later
// The console tools' command-line frame, alike in both: help, version and
// rejected options end the run before the console search, the texts follow
// the name the program was started under (a link's name too), and the
// exit-time check of standard output holds for them. Every case runs for
// every tool in the profiles.

#include "vttools_cases.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

using namespace harness;
using namespace vttools_cases;

namespace {

using harness::PrintTo;

// A case of the frame for one tool, labelled "TOOL_CASE".
template <typename T> struct tool_case {
    std::string label;
    const char *tool;
    T c;
};

template <typename T, typename F> std::vector<tool_case<T>> for_every_tool(F cases_of)
{
    std::vector<tool_case<T>> all;
    for (const auto &p : profiles)
        for (const T &c : cases_of(p))
            all.push_back({std::string(p.label) + "_" + c.label, p.label, c});
    return all;
}

std::vector<option_case> option_cases(const profile &p)
{
    const std::string name = p.label;
    const std::string &script = p.console;
    const std::string help = help_text(name, name);
    const std::string version = version_line(name);
    const std::string invalid_x = invalid_x_line(name);
    return {
        {"short_help", {"-h"}, script, "", help, 0},
        {"long_help", {"--help"}, script, "", help, 0},
        {"short_version", {"-V"}, script, version, "", 0},
        {"long_version", {"--version"}, script, version, "", 0},
        {"help_before_version", {"-h", "-V"}, script, "", help, 0},
        {"version_before_help", {"-V", "-h"}, script, version, "", 0},
        {"help_before_rejected", {"-h", "-x"}, script, "", help, 0},
        {"unknown_short", {"-x"}, script, "", invalid_x + help, 64},
        {"unknown_before_help", {"-x", "-h"}, script, "", invalid_x + help, 64},
        {"unknown_long",
         {"--bogus"},
         script,
         "",
         name + ": unrecognized option '--bogus'\n" + help,
         64},
    };
}

class Options : public testing::TestWithParam<tool_case<option_case>> {};

TEST_P(Options, EndBeforeTheSearch)
{
    expect_option_case(GetParam().tool, GetParam().c);
}

INSTANTIATE_TEST_SUITE_P(Tools, Options,
                         testing::ValuesIn(for_every_tool<option_case>(option_cases)), case_name);

// Help, version and a rejected option with a full or closed standard
// output or a full standard error.
std::vector<stream_case> stream_cases(const profile &p)
{
    const std::string name = p.label;
    const std::string &script = p.console;
    const std::string help = help_text(name, name);
    const std::string invalid_x = invalid_x_line(name);
    const std::string write_error = write_error_line(name);
    return {
        {"version_to_full", {"-V"}, script, full, captured, false, write_error, 1, 0},
        {"help_with_full_output", {"-h"}, script, full, captured, false, help, 0, 0},
        {"rejected_with_full_output",
         {"-x"},
         script,
         full,
         captured,
         false,
         invalid_x + help,
         64,
         0},
        {"version_to_closed", {"-V"}, script, closed, captured, false, "", 0, 0},
        {"help_to_full_error", {"-h"}, script, captured, full, false, "", 0, 0},
        {"rejected_to_full_error", {"-x"}, script, captured, full, false, "", 64, 0},
    };
}

class Streams : public testing::TestWithParam<tool_case<stream_case>> {};

TEST_P(Streams, ChecksStandardOutput)
{
    expect_stream_case(GetParam().tool, GetParam().c);
}

INSTANTIATE_TEST_SUITE_P(Tools, Streams,
                         testing::ValuesIn(for_every_tool<stream_case>(stream_cases)), case_name);

// Started through a link, a tool names itself by the link: in its help, its
// version and its errors.
struct link_case {
    const char *label; // the tool
    std::string script;
    // A plain run under the script: what it prints, and its error after
    // "NAME: ".
    std::string printed, failure;
};

const std::vector<link_case> link_cases = {
    {.label = "vtfront",
     .script = stdin_console(""),
     .printed = "",
     .failure = "vtfront: VT_GETSTATE: Inappropriate ioctl for device\n"},
    {.label = "scanlist",
     .script = stdin_console("keycode=ENODEV"),
     .printed = "Plain scancodes xx (hex) versus keycodes (dec)\n"
                "0 is an error; for 1-88 (0x01-0x58) scancode equals keycode\n"
                "\n 0x58:   88",
     .failure = "failed to get keycode for scancode 0x59: ioctl KDGETKEYCODE: No such device\n"},
};

class Link : public testing::TestWithParam<link_case> {};

TEST_P(Link, ShowsTheLinkName)
{
    const link_case &c = GetParam();
    temp_dir dir;
    std::string link = dir.path + "/linked";
    ASSERT_EQ(symlink(tool(c.label).c_str(), link.c_str()), 0);
    options o;
    o.standin = c.script;

    result r = run(link, {link, "-h"}, o);
    EXPECT_EQ(r.err, help_text(c.label, "linked"));
    EXPECT_EQ(r.status, 0);

    for (const char *version : {"-V", "--version"}) {
        r = run(link, {link, version}, o);
        EXPECT_EQ(r.out, version_line("linked"));
        EXPECT_EQ(r.status, 0);
    }

    r = run(link, {link}, o);
    EXPECT_EQ(r.out, c.printed);
    EXPECT_EQ(r.err, "linked: " + c.failure);
    EXPECT_EQ(r.status, 1);
}

INSTANTIATE_TEST_SUITE_P(Tools, Link, testing::ValuesIn(link_cases), case_name);

} // namespace
