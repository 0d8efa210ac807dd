// SPDX-License-Identifier: GPL-2.0-or-later
// The console tools' test scaffolding: what each tool's frame prints (its
// help, version and error lines), the kinds of case every console tool's
// table holds (options, the name started under, the streams at exit), and
// how each is run and checked. The frame suite runs the cases common to both
// tools over their profiles (profiles.h); each tool's own test adds its cases.
#pragma once

#include "harness.h"
#include "keyboard.h"
#include "profiles.h"
#include "script.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vttools_cases {

using harness::PrintTo; // NOLINT(misc-unused-using-decls): gtest prints through it

// Standard input is a console, so the console search ends at its first
// candidate; chain its answers and end with text():
//     stdin_console().vtstate(7).openqry(3).text()
inline harness::script::target &stdin_console(harness::script &&s = harness::script())
{
    return s.path("/proc/self/fd/0").kbtype(2);
}

using harness::profile;

inline const profile &profile_of(std::string_view tool)
{
    if (const profile *p = harness::find_profile(tool))
        return *p;
    throw std::runtime_error("no profile of " + std::string(tool));
}

// The console tools, each with its profile.
inline const std::vector<profile> console_tools = harness::profiles_of("vttools");

// The help text of tool as printed when started under name.
inline std::string help_text(std::string_view tool, const std::string &name)
{
    return "Usage: " + name + " [option...]\n\nOptions:\n" + profile_of(tool).options +
           "\nReport bugs to authors.\n\n";
}

inline std::string version_line(const std::string &name)
{
    return name + " from trivok 2.7.1\n";
}

inline std::string write_error_line(const std::string &name)
{
    return name + ": write error: No space left on device\n";
}

inline std::string invalid_x_line(const std::string &name)
{
    return name + ": invalid option -- 'x'\n";
}

inline const std::string no_console = "Couldn't get a file descriptor referring to the console.\n";

template <typename T> std::vector<T> join(std::initializer_list<std::vector<T>> parts)
{
    std::vector<T> all;
    for (const auto &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The tool started under its own name, against the given script.
inline harness::result run_tool(std::string_view tool, const std::vector<std::string> &args,
                                const std::string &script, harness::options o = {})
{
    o.standin = script;
    return harness::run_tool(std::string(tool), args, o);
}

// Options: help, version and rejected options end the run where they stand.
struct option_case {
    const char *label = "";
    std::vector<std::string> args{};
    std::optional<std::string> script{}; // unset: the answers of the tool's plain run
    std::string out{}, err{};
    int status = 0;
    bool searches = false; // whether the run gets as far as the console search
};

inline void expect_option_case(std::string_view tool, const option_case &c)
{
    harness::result r = run_tool(tool, c.args, c.script.value_or(profile_of(tool).plain_script));
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
    if (c.searches) {
        EXPECT_FALSE(harness::lines_with(r.log, "open ").empty());
    } else {
        EXPECT_EQ(harness::lines_with(r.log, "open "), std::vector<std::string>{});
        EXPECT_EQ(harness::lines_with(r.log, "isatty "), std::vector<std::string>{});
        EXPECT_EQ(harness::lines_with(r.log, "ioctl "), std::vector<std::string>{});
    }
}

// The name under which the program was started.
struct name_case {
    const char *label = "";
    std::string argv0{};
    std::vector<std::string> args{};
    std::string script{};
    std::string out{}, err{};
    int status = 0;
};

inline void expect_name_case(std::string_view tool, const name_case &c)
{
    std::vector<std::string> argv = {c.argv0};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    harness::result r =
        harness::run(harness::tool(std::string(tool)), argv, harness::with_script(c.script));
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
}

// At exit, standard output must show that what was printed left the
// process; standard error is never checked.
struct stream_case {
    const char *label = "";
    std::vector<std::string> args{};
    std::string script{};
    harness::stream out = harness::stream::of(harness::stream::capture);
    harness::stream err = harness::stream::of(harness::stream::capture);
    bool ignore_sigpipe = false;
    std::string expected_err{}; // when standard error is captured
    int status = 0;
    int signal = 0;
};

inline void expect_stream_case(std::string_view tool, const stream_case &c)
{
    harness::options o;
    o.out = c.out;
    o.err = c.err;
    o.ignore_sigpipe = c.ignore_sigpipe;
    harness::result r = run_tool(tool, c.args, c.script, o);
    EXPECT_EQ(r.err, c.expected_err);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.signal, c.signal);
}

inline const harness::stream captured = harness::stream::of(harness::stream::capture);
inline const harness::stream full = harness::stream::of(harness::stream::full);
inline const harness::stream closed = harness::stream::of(harness::stream::closed);
inline const harness::stream broken = harness::stream::of(harness::stream::broken_pipe);

} // namespace vttools_cases
