// SPDX-License-Identifier: GPL-2.0-or-later
// Runs a built program as its own process, with the argument vector, the
// standard descriptors and the environment a test chooses, and gives back
// what it wrote, how it ended and, under the kernel stand-in, its requests.
#pragma once

#include <functional>
#include <optional>
#include <string>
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
};

// Paths of the built programs and of the stand-in.
std::string tool(const std::string &name);

result run(const std::string &program, const std::vector<std::string> &argv,
           const options &opts = {});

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

// Lines of the log that begin with the given word ("open", "ioctl", ...).
std::vector<std::string> lines_with(const std::vector<std::string> &log, const std::string &prefix);

// The C library's text for an error number.
std::string error_text(int number);

} // namespace harness
