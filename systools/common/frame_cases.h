// SPDX-License-Identifier: GPL-2.0-or-later
// Cases of the administration tools' command-line frame. The frame is the
// same in every tool but for a few texts, so each tool's test program
// defines its profile and instantiates these cases with it.
#pragma once

#include "harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace frame_cases {

struct profile {
    std::string name; // the built program's name
    // The help text as printed when started under the given name.
    std::string (*help)(const std::string &name);
};

// Defined by each tool's test program.
extern const profile tool;

enum class outcome { help, version, rejected };

struct frame_case {
    const char *label;
    std::vector<std::string> args; // after the program name
    outcome expected;
    const char *diagnostic = ""; // the scanner's, after "NAME: "
};

inline const std::vector<frame_case> cases = {
    {"short_version", {"-V"}, outcome::version},
    {"long_version", {"--version"}, outcome::version},
    {"short_help", {"-h"}, outcome::help},
    {"long_help", {"--help"}, outcome::help},
    {"version_then_help", {"-V", "-h"}, outcome::version},
    {"help_then_version", {"-h", "-V"}, outcome::help},
    {"combined_version_first", {"-Vh"}, outcome::version},
    {"combined_help_first", {"-hV"}, outcome::help},
    {"combined_version_then_unknown", {"-Vx"}, outcome::version},
    {"combined_unknown_then_version", {"-xV"}, outcome::rejected, "invalid option -- 'x'"},
    {"abbreviated_help", {"--he"}, outcome::help},
    {"abbreviated_version", {"--vers"}, outcome::version},
    {"help_given_argument",
     {"--help=x"},
     outcome::rejected,
     "option '--help' doesn't allow an argument"},
    {"version_given_argument",
     {"--version=1"},
     outcome::rejected,
     "option '--version' doesn't allow an argument"},
    {"unknown_short", {"-x"}, outcome::rejected, "invalid option -- 'x'"},
    {"unknown_long", {"--bogus"}, outcome::rejected, "unrecognized option '--bogus'"},
    {"help_then_unknown", {"--help", "-x"}, outcome::help},
    {"unknown_then_help", {"-x", "--help"}, outcome::rejected, "invalid option -- 'x'"},
    {"help_after_operands", {"one", "two", "-h"}, outcome::help},
    {"version_after_operands", {"one", "two", "--version"}, outcome::version},
    {"version_among_wrong_operands", {"one", "-V", "two", "three"}, outcome::version},
    {"unknown_after_operands",
     {"one", "two", "--bogus"},
     outcome::rejected,
     "unrecognized option '--bogus'"},
};

inline std::string version_line(const std::string &name)
{
    return name + " from sefrax 2.40.4\n";
}

inline std::string try_help(const std::string &name)
{
    return "Try '" + name + " --help' for more information.\n";
}

// No request of any kind reaches the kernel (the exit-time check's own
// descriptor copies aside).
inline void expect_no_request(const harness::result &r)
{
    for (const char *kind : {"open", "ioctl", "pivot_root", "renameat2"})
        EXPECT_EQ(harness::lines_with(r.log, kind), std::vector<std::string>{}) << kind;
}

// The log without the closes of the exit-time check's descriptor copies,
// the only descriptors these tools ever close.
inline std::vector<std::string> requests(const harness::result &r)
{
    std::vector<std::string> kept;
    for (const auto &line : r.log)
        if (line.compare(0, 6, "close ") != 0)
            kept.push_back(line);
    return kept;
}

// The frame's outcome: the texts name the program by its short name, the
// scanner's own diagnostic by the name exactly as given.
inline void expect_outcome(const harness::result &r, outcome expected, const char *diagnostic,
                           const std::string &given, const std::string &name)
{
    switch (expected) {
    case outcome::help:
        EXPECT_EQ(r.out, tool.help(name));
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
        EXPECT_EQ(r.err, given + ": " + diagnostic + "\n" + try_help(name));
        EXPECT_EQ(r.status, 1);
        break;
    }
}

class Frame : public testing::TestWithParam<frame_case> {};

TEST_P(Frame, FirstOptionDecides)
{
    const frame_case &c = GetParam();
    std::vector<std::string> argv = {tool.name};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    harness::options o;
    o.standin = "";
    harness::result r = harness::run(harness::tool(tool.name), argv, o);
    expect_outcome(r, c.expected, c.diagnostic, tool.name, tool.name);
    expect_no_request(r);
}

// Started under another name; the manual reference stays.
struct name_case {
    const char *label;
    std::string option;
    outcome expected;
    const char *diagnostic = "";
};

inline const std::vector<name_case> name_cases = {
    {"help", "-h", outcome::help},
    {"version", "-V", outcome::version},
    {"unknown", "-x", outcome::rejected, "invalid option -- 'x'"},
    {"help_given_argument", "--help=x", outcome::rejected,
     "option '--help' doesn't allow an argument"},
};

class FrameName : public testing::TestWithParam<name_case> {};

TEST_P(FrameName, TextsFollowTheNameStartedUnder)
{
    const name_case &c = GetParam();
    const std::string given = "/opt/elsewhere/renamed";
    harness::result r = harness::run(harness::tool(tool.name), {given, c.option});
    expect_outcome(r, c.expected, c.diagnostic, given, "renamed");
}

template <typename T> std::string label(const testing::TestParamInfo<T> &info)
{
    return info.param.label;
}

// Instantiates every frame case for the tool whose profile is defined.
#define INSTANTIATE_FRAME_CASES(prefix)                                                            \
    INSTANTIATE_TEST_SUITE_P(prefix, Frame, testing::ValuesIn(cases), label<frame_case>);          \
    INSTANTIATE_TEST_SUITE_P(prefix, FrameName, testing::ValuesIn(name_cases), label<name_case>)

} // namespace frame_cases
