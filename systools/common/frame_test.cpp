// SPDX-License-Identifier: GPL-2.0-or-later
// The administration tools' command-line frame (frame.cpp, close_stdout.cpp),
// alike in every one of them but for the help text: help, version and
// rejected options end the run before any request reaches the kernel, the
// texts follow the name the program was started under, and the exit-time
// check holds for every stream. Every case runs for every tool in the
// profiles.

#include "harness.h"
#include "profiles.h"
#include "script.h"

#include <gtest/gtest.h>

#include <errno.h>

#include <string>
#include <tuple>
#include <vector>

using namespace harness;

namespace {

using harness::PrintTo; // NOLINT(misc-unused-using-decls): gtest prints through it

// The administration tools, each with its profile.
const std::vector<profile> administration_tools = profiles_of("systools");

TEST(Profiles, EveryAdministrationToolHasOne)
{
    expect_profiles("systools");
}

// The help text as printed when started under the given name.
std::string help_text(const profile &tool, const std::string &name)
{
    return "\nUsage:\n " + name + " " + tool.operands + "\n\n" + tool.summary + "\n\nOptions:\n" +
           tool.options + "\nFor more details see " + tool.page + ".\n";
}

enum class outcome { help, version, rejected };

struct frame_case {
    const char *label = "";
    std::vector<std::string> args{}; // after the program name
    outcome expected{};
    const char *diagnostic = ""; // the scanner's, after "NAME: "
};

const std::vector<frame_case> frame_cases = {
    {.label = "short_version", .args = {"-V"}, .expected = outcome::version},
    {.label = "long_version", .args = {"--version"}, .expected = outcome::version},
    {.label = "short_help", .args = {"-h"}, .expected = outcome::help},
    {.label = "long_help", .args = {"--help"}, .expected = outcome::help},
    {.label = "version_then_help", .args = {"-V", "-h"}, .expected = outcome::version},
    {.label = "help_then_version", .args = {"-h", "-V"}, .expected = outcome::help},
    {.label = "combined_version_first", .args = {"-Vh"}, .expected = outcome::version},
    {.label = "combined_help_first", .args = {"-hV"}, .expected = outcome::help},
    {.label = "combined_version_then_unknown", .args = {"-Vx"}, .expected = outcome::version},
    {.label = "combined_unknown_then_version",
     .args = {"-xV"},
     .expected = outcome::rejected,
     .diagnostic = "invalid option -- 'x'"},
    {.label = "abbreviated_help", .args = {"--he"}, .expected = outcome::help},
    {.label = "abbreviated_version", .args = {"--vers"}, .expected = outcome::version},
    {.label = "help_given_argument",
     .args = {"--help=x"},
     .expected = outcome::rejected,
     .diagnostic = "option '--help' doesn't allow an argument"},
    {.label = "version_given_argument",
     .args = {"--version=1"},
     .expected = outcome::rejected,
     .diagnostic = "option '--version' doesn't allow an argument"},
    {.label = "unknown_short",
     .args = {"-x"},
     .expected = outcome::rejected,
     .diagnostic = "invalid option -- 'x'"},
    {.label = "unknown_long",
     .args = {"--bogus"},
     .expected = outcome::rejected,
     .diagnostic = "unrecognized option '--bogus'"},
    {.label = "help_then_unknown", .args = {"--help", "-x"}, .expected = outcome::help},
    {.label = "unknown_then_help",
     .args = {"-x", "--help"},
     .expected = outcome::rejected,
     .diagnostic = "invalid option -- 'x'"},
    {.label = "help_after_operands", .args = {"one", "two", "-h"}, .expected = outcome::help},
    {.label = "version_after_operands",
     .args = {"one", "two", "--version"},
     .expected = outcome::version},
    {.label = "version_among_wrong_operands",
     .args = {"one", "-V", "two", "three"},
     .expected = outcome::version},
    {.label = "unknown_after_operands",
     .args = {"one", "two", "--bogus"},
     .expected = outcome::rejected,
     .diagnostic = "unrecognized option '--bogus'"},
};

std::string version_line(const std::string &name)
{
    return name + " from sefrax 2.40.4\n";
}

// No request of any kind reaches the kernel (the exit-time check's own
// descriptor copies aside).
void expect_no_request(const result &r)
{
    for (const char *kind : {"open", "ioctl", "pivot_root", "renameat2"})
        EXPECT_EQ(lines_with(r.log, kind), std::vector<std::string>{}) << kind;
}

// The frame's outcome: the texts name the program by its short name, the
// scanner's own diagnostic by the name exactly as given.
void expect_outcome(const profile &tool, const result &r, outcome expected, const char *diagnostic,
                    const std::string &given, const std::string &name)
{
    switch (expected) {
    case outcome::help:
        EXPECT_EQ(r.out, help_text(tool, name));
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
        break;
    case outcome::version:
        EXPECT_EQ(r.out, version_line(name));
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
        break;
    case outcome::rejected:
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, given + ": " + diagnostic + "\n" + try_help_line(name));
        EXPECT_EQ(r.status, 1);
        break;
    }
}

class Frame : public testing::TestWithParam<std::tuple<profile, frame_case>> {};

TEST_P(Frame, FirstOptionDecides)
{
    const auto &[tool, c] = GetParam();
    std::vector<std::string> argv = {tool.label};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    options o;
    o.standin = "";
    result r = run(harness::tool(tool.label), argv, o);
    expect_outcome(tool, r, c.expected, c.diagnostic, tool.label, tool.label);
    expect_no_request(r);
}

INSTANTIATE_TEST_SUITE_P(Tools, Frame,
                         testing::Combine(testing::ValuesIn(administration_tools),
                                          testing::ValuesIn(frame_cases)),
                         tool_case_name);

// Started under another name; the manual reference stays.
struct name_case {
    const char *label = "";
    std::string option{};
    outcome expected{};
    const char *diagnostic = "";
};

const std::vector<name_case> name_cases = {
    {.label = "help", .option = "-h", .expected = outcome::help},
    {.label = "version", .option = "-V", .expected = outcome::version},
    {.label = "unknown",
     .option = "-x",
     .expected = outcome::rejected,
     .diagnostic = "invalid option -- 'x'"},
    {.label = "help_given_argument",
     .option = "--help=x",
     .expected = outcome::rejected,
     .diagnostic = "option '--help' doesn't allow an argument"},
};

class FrameName : public testing::TestWithParam<std::tuple<profile, name_case>> {};

TEST_P(FrameName, TextsFollowTheNameStartedUnder)
{
    const auto &[tool, c] = GetParam();
    const std::string given = "/opt/elsewhere/renamed";
    result r = run(harness::tool(tool.label), {given, c.option});
    expect_outcome(tool, r, c.expected, c.diagnostic, given, "renamed");
}

INSTANTIATE_TEST_SUITE_P(Tools, FrameName,
                         testing::Combine(testing::ValuesIn(administration_tools),
                                          testing::ValuesIn(name_cases)),
                         tool_case_name);

// The exit-time check (close_stdout.cpp): output that never left the
// process is a failure, a closed output or a reader that went away is the
// caller's choice, and the tool's own failures keep their status.
struct exit_case {
    const char *label = "";
    std::vector<std::string> args{}; // after the program name
    stream::kind out = stream::capture, err = stream::capture;
    bool ignore_sigpipe = false;
    std::string expected_err{}; // "%" stands for the tool's name
    int status = 0;
};

const std::string lost = "%: write error: No space left on device\n";

// Help and version, alike in every tool.
const std::vector<exit_case> exit_cases = {
    {.label = "version_to_full",
     .args = {"-V"},
     .out = stream::full,
     .expected_err = lost,
     .status = 1},
    {.label = "help_to_full",
     .args = {"--help"},
     .out = stream::full,
     .expected_err = lost,
     .status = 1},
    {.label = "version_to_closed", .args = {"--version"}, .out = stream::closed},
    {.label = "help_to_closed", .args = {"-h"}, .out = stream::closed},
    {.label = "help_to_gone_reader",
     .args = {"-h"},
     .out = stream::broken_pipe,
     .ignore_sigpipe = true},
    {.label = "version_to_gone_reader",
     .args = {"-V"},
     .out = stream::broken_pipe,
     .ignore_sigpipe = true},
    {.label = "version_with_full_error",
     .args = {"-V"},
     .out = stream::closed,
     .err = stream::full},
};

std::string named(std::string text, const std::string &name)
{
    for (size_t at; (at = text.find('%')) != std::string::npos;)
        text.replace(at, 1, name);
    return text;
}

void expect_exit_case(const std::string &tool, const exit_case &c)
{
    std::vector<std::string> argv = {tool};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    options o;
    o.out = stream::of(c.out);
    o.err = stream::of(c.err);
    o.ignore_sigpipe = c.ignore_sigpipe;
    result r = run(harness::tool(tool), argv, o);
    EXPECT_EQ(r.err, named(c.expected_err, tool));
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.signal, 0);
}

class ExitCheck : public testing::TestWithParam<std::tuple<profile, exit_case>> {};

TEST_P(ExitCheck, LostOutputFails)
{
    const auto &[tool, c] = GetParam();
    expect_exit_case(tool.label, c);
}

INSTANTIATE_TEST_SUITE_P(Tools, ExitCheck,
                         testing::Combine(testing::ValuesIn(administration_tools),
                                          testing::ValuesIn(exit_cases)),
                         tool_case_name);

// A tool's own failure or usage error keeps its status and its message
// when the output is lost too.
struct tool_exit_case {
    const char *label = "";
    const char *tool = "";
    exit_case c{};
};

const std::vector<tool_exit_case> tool_exit_cases = {
    {.label = "twinmove_failure_with_full_output",
     .tool = "twinmove",
     .c = {.args = {"/nonexistent/a", "/nonexistent/b"},
           .out = stream::full,
           .expected_err =
               "%: failed to exchange \"/nonexistent/a\" and \"/nonexistent/b\": No such file or "
               "directory\n",
           .status = 1}},
    {.label = "slicedrop_failure_with_full_output",
     .tool = "slicedrop",
     .c = {.args = {"/nonexistent", "1"},
           .out = stream::full,
           .expected_err = "%: cannot open /nonexistent: No such file or directory\n",
           .status = 1}},
    {.label = "slicedrop_usage_with_full_output",
     .tool = "slicedrop",
     .c = {.args = {"one"},
           .out = stream::full,
           .expected_err = "%: not enough arguments\nTry '% --help' for more information.\n",
           .status = 1}},
    {.label = "twinmove_usage_with_closed_error",
     .tool = "twinmove",
     .c = {.args = {"one"}, .err = stream::closed, .status = 1}},
};

class ToolExitCheck : public testing::TestWithParam<tool_exit_case> {};

TEST_P(ToolExitCheck, KeepsTheToolsStatus)
{
    expect_exit_case(GetParam().tool, GetParam().c);
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolExitCheck, testing::ValuesIn(tool_exit_cases), case_name);

// The exit-time check step by step, after a version line: the stand-in
// makes the copy of one standard descriptor, or the close of that copy,
// fail with an error number no real device gives here, or lets a write fail
// before the check. "%" stands for the tool's name.
struct check_case {
    const char *label = "";
    std::string script{};
    std::string out{}, err{};
    int status = 0;
    std::vector<std::string> copies{}; // the scripted copies, in order
    stream::kind out_to = stream::capture;
};

const std::vector<check_case> check_cases = {
    {.label = "output_copy_closed",
     .script = script().dup(1, EBADF).text(),
     .out = "% from sefrax 2.40.4\n",
     .copies = {"dup 1 = -1 EBADF"}},
    {.label = "output_copy_broken_pipe",
     .script = script().dup(1, EPIPE).text(),
     .out = "% from sefrax 2.40.4\n",
     .copies = {"dup 1 = -1 EPIPE"}},
    // A copy that cannot be made says nothing of the stream.
    {.label = "output_copy_without_descriptor",
     .script = script().dup(1, EMFILE).text(),
     .out = "% from sefrax 2.40.4\n",
     .copies = {"dup 1 = -1 EMFILE"}},
    {.label = "output_copy_refused",
     .script = script().dup(1, EPERM).text(),
     .out = "% from sefrax 2.40.4\n",
     .copies = {"dup 1 = -1 EPERM"}},
    {.label = "output_copy_close_fails",
     .script = script().close_copy(1, EIO).text(),
     .out = "% from sefrax 2.40.4\n",
     .err = "%: write error: Input/output error\n",
     .status = 1,
     .copies = {"dup 1 = 3"}},
    // Once standard output has failed, standard error is not tested.
    {.label = "output_failure_ends_the_check",
     .script = script().close_copy(1, EIO).dup(2, EBADF).text(),
     .out = "% from sefrax 2.40.4\n",
     .err = "%: write error: Input/output error\n",
     .status = 1,
     .copies = {"dup 1 = 3"}},
    {.label = "error_copy_closed",
     .script = script().dup(2, EBADF).text(),
     .out = "% from sefrax 2.40.4\n",
     .copies = {"dup 2 = -1 EBADF"}},
    // Standard error has no exemption for a reader that went away.
    {.label = "error_copy_close_broken_pipe",
     .script = script().close_copy(2, EPIPE).text(),
     .out = "% from sefrax 2.40.4\n",
     .status = 1,
     .copies = {"dup 2 = 3"}},
    // An earlier write failed and the stream recorded it: the short form,
    // whatever the failure was.
    {.label = "output_failed_earlier",
     .script = script().linebuffered().text(),
     .err = "%: write error\n",
     .status = 1,
     .out_to = stream::full},
    {.label = "output_failed_earlier_by_broken_pipe",
     .script = script().linebuffered().text(),
     .err = "%: write error\n",
     .status = 1,
     .out_to = stream::broken_pipe},
};

class CheckStepByStep : public testing::TestWithParam<std::tuple<profile, check_case>> {};

TEST_P(CheckStepByStep, DecidesByErrorNumber)
{
    const auto &[tool, c] = GetParam();
    options o = with_script(c.script);
    o.out = stream::of(c.out_to);
    o.ignore_sigpipe = true;
    result r = run_tool(tool.label, {"-V"}, o);
    EXPECT_EQ(r.out, named(c.out, tool.label));
    EXPECT_EQ(r.err, named(c.err, tool.label));
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(lines_with(r.log, "dup"), c.copies);
}

INSTANTIATE_TEST_SUITE_P(Tools, CheckStepByStep,
                         testing::Combine(testing::ValuesIn(administration_tools),
                                          testing::ValuesIn(check_cases)),
                         tool_case_name);

} // namespace
