// SPDX-License-Identifier: GPL-2.0-or-later
// The console tools' command-line frame (frame.cpp), alike in both: help,
// version and rejected options end the run before the console search, the
// texts follow the name the program was started under (a link's name too),
// and the exit-time check of standard output holds for them. Every case
// runs for every tool in the profiles.

#include "vttools_cases.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

using namespace harness;
using namespace vttools_cases;

namespace {

using harness::PrintTo; // NOLINT(misc-unused-using-decls): gtest prints through it

// A case of the frame for one tool, labelled "TOOL_CASE".
template <typename T> struct tool_case {
    std::string label;
    const char *tool;
    T c;
};

template <typename T, typename F> std::vector<tool_case<T>> for_every_tool(F cases_of)
{
    std::vector<tool_case<T>> all;
    for (const auto &p : console_tools)
        for (const T &c : cases_of(p))
            all.push_back({std::string(p.label) + "_" + c.label, p.label, c});
    return all;
}

std::vector<option_case> option_cases(const profile &p)
{
    const std::string name = p.label;
    const std::string help = help_text(name, name);
    const std::string version = version_line(name);
    const std::string invalid_x = invalid_x_line(name);
    return {
        {.label = "short_help", .args = {"-h"}, .err = help},
        {.label = "long_help", .args = {"--help"}, .err = help},
        {.label = "short_version", .args = {"-V"}, .out = version},
        {.label = "long_version", .args = {"--version"}, .out = version},
        {.label = "help_before_version", .args = {"-h", "-V"}, .err = help},
        {.label = "version_before_help", .args = {"-V", "-h"}, .out = version},
        {.label = "help_before_rejected", .args = {"-h", "-x"}, .err = help},
        {.label = "unknown_short", .args = {"-x"}, .err = invalid_x + help, .status = 64},
        {.label = "unknown_before_help",
         .args = {"-x", "-h"},
         .err = invalid_x + help,
         .status = 64},
        {.label = "long_help_prefix", .args = {"--h"}, .err = help},
        {.label = "long_version_prefix", .args = {"--v"}, .out = version},
        {.label = "version_before_rejected", .args = {"-V", "-x"}, .out = version},
        {.label = "unknown_before_version",
         .args = {"-x", "-V"},
         .err = invalid_x + help,
         .status = 64},
        {.label = "help_given_argument",
         .args = {"--help=all"},
         .err = name + ": option '--help' doesn't allow an argument\n" + help,
         .status = 64},
        {.label = "unknown_long",
         .args = {"--bogus"},
         .err = name + ": unrecognized option '--bogus'\n" + help,
         .status = 64},
    };
}

class Options : public testing::TestWithParam<tool_case<option_case>> {};

TEST_P(Options, EndBeforeTheSearch)
{
    expect_option_case(GetParam().tool, GetParam().c);
}

TEST(Profiles, EveryConsoleToolHasOne)
{
    expect_profiles("vttools");
}

INSTANTIATE_TEST_SUITE_P(Tools, Options,
                         testing::ValuesIn(for_every_tool<option_case>(option_cases)), case_name);

// Help, version and a rejected option with a full or closed standard
// output or a full standard error.
std::vector<stream_case> stream_cases(const profile &p)
{
    const std::string name = p.label;
    const std::string &script = p.plain_script;
    const std::string help = help_text(name, name);
    const std::string invalid_x = invalid_x_line(name);
    const std::string write_error = write_error_line(name);
    return {
        {.label = "version_to_full",
         .args = {"-V"},
         .script = script,
         .out = full,
         .expected_err = write_error,
         .status = 1},
        {.label = "help_with_full_output",
         .args = {"-h"},
         .script = script,
         .out = full,
         .expected_err = help},
        {.label = "rejected_with_full_output",
         .args = {"-x"},
         .script = script,
         .out = full,
         .expected_err = invalid_x + help,
         .status = 64},
        {.label = "version_to_closed", .args = {"-V"}, .script = script, .out = closed},
        // The copy of the descriptor says nothing of the stream unless
        // closing it fails.
        {.label = "version_copy_without_descriptor",
         .args = {"-V"},
         .script = script + harness::script().dup(1, EMFILE).text()},
        {.label = "version_copy_refused",
         .args = {"-V"},
         .script = script + harness::script().dup(1, EPERM).text()},
        {.label = "version_copy_close_fails",
         .args = {"-V"},
         .script = script + harness::script().close_copy(1, EIO).text(),
         .expected_err = name + ": write error: Input/output error\n",
         .status = 1},
        // A write that failed before the check leaves only the stream's
        // error indicator: the short form, even for a reader gone away.
        {.label = "version_failed_earlier",
         .args = {"-V"},
         .script = script + harness::script().linebuffered().text(),
         .out = full,
         .expected_err = name + ": write error\n",
         .status = 1},
        {.label = "version_failed_earlier_by_broken_pipe",
         .args = {"-V"},
         .script = script + harness::script().linebuffered().text(),
         .out = broken,
         .ignore_sigpipe = true,
         .expected_err = name + ": write error\n",
         .status = 1},
        {.label = "version_to_broken_pipe_ignored",
         .args = {"-V"},
         .script = script,
         .out = broken,
         .ignore_sigpipe = true},
        {.label = "version_to_broken_pipe",
         .args = {"-V"},
         .script = script,
         .out = broken,
         .status = -1,
         .signal = SIGPIPE},
        {.label = "help_to_full_error", .args = {"-h"}, .script = script, .err = full},
        {.label = "rejected_to_full_error",
         .args = {"-x"},
         .script = script,
         .err = full,
         .status = 64},
    };
}

class Streams : public testing::TestWithParam<tool_case<stream_case>> {};

TEST_P(Streams, ChecksStandardOutput)
{
    expect_stream_case(GetParam().tool, GetParam().c);
}

INSTANTIATE_TEST_SUITE_P(Tools, Streams,
                         testing::ValuesIn(for_every_tool<stream_case>(stream_cases)), case_name);

// Started under another name, a tool names itself by it: in its help, its
// version and its errors.
std::vector<name_case> name_cases(const profile &p)
{
    const std::string &script = p.plain_script;
    const std::string help = help_text(p.label, "othername");
    return {
        {.label = "help", .argv0 = "othername", .args = {"-h"}, .script = script, .err = help},
        {.label = "help_from_path",
         .argv0 = "/usr/local/bin/othername",
         .args = {"-h"},
         .script = script,
         .err = help},
        {.label = "version",
         .argv0 = "othername",
         .args = {"-V"},
         .script = script,
         .out = version_line("othername")},
        {.label = "rejected",
         .argv0 = "othername",
         .args = {"-x"},
         .script = script,
         .err = invalid_x_line("othername") + help,
         .status = 64},
    };
}

class Name : public testing::TestWithParam<tool_case<name_case>> {};

TEST_P(Name, ShowsNameAsStarted)
{
    expect_name_case(GetParam().tool, GetParam().c);
}

INSTANTIATE_TEST_SUITE_P(Tools, Name, testing::ValuesIn(for_every_tool<name_case>(name_cases)),
                         case_name);

// Started through a link, a tool names itself by the link: in its help, its
// version and its errors.
struct link_case {
    const char *label = ""; // the tool
    std::string script{};
    // A plain run under the script: what it prints, and its error after
    // "NAME: ".
    std::string printed{}, failure{};
};

const std::vector<link_case> link_cases = {
    {.label = "vtfront",
     .script = stdin_console().text(),
     .failure = "vtfront: VT_GETSTATE: Inappropriate ioctl for device\n"},
    {.label = "scanlist",
     .script = keyboard::refusing(ENODEV).script(),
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
