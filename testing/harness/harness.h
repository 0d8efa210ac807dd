// SPDX-License-Identifier: GPL-2.0-or-later
// Runs a built program as its own process, with the argument vector, the
// standard descriptors and the environment a test chooses, and gives back
// what it wrote, how it ended and, under the kernel stand-in, its requests.
#pragma once

#include "files.h"
#include "protocol.h"
#include "tools.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace harness {

// Where one standard descriptor of the program points.
struct stream {
    enum kind { capture, closed, null, full, path, broken_pipe } how = capture;
    std::string file; // for path
    int flags = 0;    // for path: open flags

    static stream of(kind k)
    {
        stream s;
        s.how = k;
        return s;
    }
    static stream at(const std::string &file, int flags)
    {
        stream s;
        s.how = path;
        s.file = file;
        s.flags = flags;
        return s;
    }
};

struct options {
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "LC_ALL=C"};
    std::optional<std::string> standin; // the stand-in's script, if any
    std::string standin_library;        // another stand-in to preload (its own tests)
    // A test of the stand-in itself: a broken or unloaded script is told in
    // the result instead of failing the test.
    bool script_may_fail = false;
    stream in = stream::of(stream::null);
    stream out = stream::of(stream::capture);
    stream err = stream::of(stream::capture);
    bool ignore_sigpipe = false;
    std::string cwd;
    // Runs in the child just before exec; returns false to give up (status 126).
    std::function<bool()> before_exec;
};

struct result {
    std::string out, err;
    int status = -1; // exit status, or -1 when ended by a signal
    int signal = 0;
    std::vector<std::string> log; // the stand-in's lines, in order
    // Why the script was not followed: the stand-in's own reason, or that
    // it was never loaded. Unless the test allows it, this fails the test.
    std::string script_error;
    // Why the program could not be started (the call, the path, the error);
    // this always fails the test.
    std::string start_error;
};

// The exit status of a program that the stand-in stopped at a broken script.
inline constexpr int broken_script_status = standin::broken_script_status;

// Paths of the built programs and of the stand-in. A run fails its test
// when the program cannot be started, or when it was given a script that
// the stand-in did not load or could not follow.
std::string tool(const std::string &name);

// The size in bytes of a kernel record as the programs under test lay it
// out: here, this build's own, sizeof(TYPE); the programs of a cross build
// may differ (blkpg_partition is 148 bytes on i386, where 64-bit numbers
// align to 4 bytes, and 152 elsewhere).
size_t record_size(std::string_view type, size_t here);

// A tool's row in the list of tools; an unknown name throws.
const tool_entry &tool_named(std::string_view name);

result run(const std::string &program, const std::vector<std::string> &argv,
           const options &opts = {});

// A built tool started under its own name with the given arguments.
result run_tool(const std::string &name, const std::vector<std::string> &args,
                const options &opts = {});

// The default options, with the stand-in following script.
options with_script(const std::string &script);

// A fresh directory under /tmp, removed with everything in it at destruction.
struct temp_dir {
    std::string path;
    temp_dir();
    ~temp_dir();
    temp_dir(const temp_dir &) = delete;
    temp_dir &operator=(const temp_dir &) = delete;
};

std::string read_file(const std::string &path);
void write_file(const std::string &path, const std::string &text);

using files::split_lines;

// Lines of the log that begin with the given word ("open", "ioctl", ...),
// and the others.
std::vector<std::string> lines_with(const std::vector<std::string> &log, const std::string &prefix);
std::vector<std::string> lines_without(const std::vector<std::string> &log,
                                       const std::string &prefix);

// The log without the closes of the exit-time check's descriptor copies,
// the only descriptors the administration tools ever close.
inline std::vector<std::string> requests_made(const result &r)
{
    return lines_without(r.log, "close ");
}

// The C library's text for an error number.
std::string error_text(int number);

// Whether the programs were built with the sanitizers.
bool sanitized_build();

// Case tables: every row has a label, which names its test and is what
// gtest prints of it. A test file says `using harness::PrintTo;` beside its
// case structs and instantiates with `harness::case_name`. gtest's printer
// finds it by argument-dependent lookup, which clang-tidy does not see: the
// using-declaration carries a NOLINT, and removing it brings back byte dumps
// in the test names.
template <typename T>
requires requires(const T &c)
{
    std::string(c.label);
}
void PrintTo(const T &c, std::ostream *os)
{
    *os << c.label;
}

inline constexpr auto case_name = [](const auto &info) { return std::string(info.param.label); };

// For a family's cases run over a table of its tools: "TOOL_CASE".
inline constexpr auto tool_case_name = [](const auto &info) {
    return std::string(std::get<0>(info.param).label) + "_" + std::get<1>(info.param).label;
};

// A tool's manual page and bash completion, relative to the top of the
// sources.
inline std::string page_of(const tool_entry &t)
{
    return std::string(t.folder) + "/" + std::string(t.name) + "." + std::string(t.section);
}

inline std::string completion_of(const tool_entry &t)
{
    return std::string(t.folder) + "/" + std::string(t.name) + ".bash";
}

// Tests over the list of tools print and name each case by the tool.
inline void PrintTo(const tool_entry &t, std::ostream *os)
{
    *os << t.name;
}

inline constexpr auto tool_name = [](const auto &info) { return std::string(info.param.name); };

} // namespace harness
