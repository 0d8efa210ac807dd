// SPDX-License-Identifier: GPL-2.0-or-later
// Cases and test scaffolding of the console tools' command-line frame: help,
// version and rejected options, the name started under and the exit-time
// check of standard output. Each tool's test program defines its profile and
// runs these tables next to its own cases.
#pragma once

#include "harness.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace frame_cases {

struct profile {
    const char *name;    // the built program's name
    const char *options; // the option lines of its help text
};

// Defined by each tool's test program.
extern const profile program;

inline std::string help_text(const std::string &name)
{
    return "Usage: " + name + " [option...]\n\nOptions:\n" + program.options +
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

// Standard input is a console that answers as given, so the console search
// ends at its first candidate.
inline std::string stdin_console(const std::string &answers)
{
    return "path /proc/self/fd/0 kbtype=2 " + answers + "\n";
}

template <typename T> std::vector<T> join(std::initializer_list<std::vector<T>> parts)
{
    std::vector<T> all;
    for (const auto &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

inline std::vector<std::string> with_name(const std::string &argv0,
                                          const std::vector<std::string> &args)
{
    std::vector<std::string> argv = {argv0};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

// The program started under its own name, against the given script.
inline harness::result run_tool(const std::vector<std::string> &args, const std::string &script,
                                harness::options o = {})
{
    o.standin = script;
    return harness::run(harness::tool(program.name), with_name(program.name, args), o);
}

// Options: help, version and rejected options end the run where they stand.

struct option_case {
    const char *name;
    std::vector<std::string> args;
    std::string script;
    std::string out, err;
    int status;
    bool searches = false; // whether the run gets as far as the console search
};

inline void PrintTo(const option_case &c, std::ostream *os)
{
    *os << c.name;
}

inline void expect_option_case(const option_case &c)
{
    harness::result r = run_tool(c.args, c.script);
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

// The option cases every console tool answers alike, run against the given
// script (which they must never reach).
inline std::vector<option_case> frame_option_cases(const std::string &script)
{
    const std::string help = help_text(program.name);
    const std::string version = version_line(program.name);
    const std::string invalid_x = invalid_x_line(program.name);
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
         std::string(program.name) + ": unrecognized option '--bogus'\n" + help,
         64},
    };
}

// The name under which the program was started.

struct name_case {
    const char *name;
    std::string argv0;
    std::vector<std::string> args;
    std::string script;
    std::string out, err;
    int status;
};

inline void PrintTo(const name_case &c, std::ostream *os)
{
    *os << c.name;
}

inline void expect_name_case(const name_case &c)
{
    harness::options o;
    o.standin = c.script;
    harness::result r = harness::run(harness::tool(program.name), with_name(c.argv0, c.args), o);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
}

// At exit, standard output must show that what was printed left the
// process; standard error is never checked.

struct stream_case {
    const char *name;
    std::vector<std::string> args;
    std::string script;
    harness::stream out, err;
    bool ignore_sigpipe;
    std::string expected_err; // when standard error is captured
    int status;
    int signal;
};

inline void PrintTo(const stream_case &c, std::ostream *os)
{
    *os << c.name;
}

inline void expect_stream_case(const stream_case &c)
{
    harness::options o;
    o.out = c.out;
    o.err = c.err;
    o.ignore_sigpipe = c.ignore_sigpipe;
    harness::result r = run_tool(c.args, c.script, o);
    EXPECT_EQ(r.err, c.expected_err);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.signal, c.signal);
}

inline const harness::stream captured = harness::stream::of(harness::stream::capture);
inline const harness::stream full = harness::stream::of(harness::stream::full);
inline const harness::stream closed = harness::stream::of(harness::stream::closed);
inline const harness::stream broken = harness::stream::of(harness::stream::broken_pipe);

// Help, version and a rejected option with a full or closed standard
// output or a full standard error, alike in every console tool.
inline std::vector<stream_case> frame_stream_cases(const std::string &script)
{
    const std::string help = help_text(program.name);
    const std::string invalid_x = invalid_x_line(program.name);
    const std::string write_error = write_error_line(program.name);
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

} // namespace frame_cases
