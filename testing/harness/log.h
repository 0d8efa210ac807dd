// SPDX-License-Identifier: GPL-2.0-or-later
// The stand-in's log read back into records, beside the script writer
// (script.h): a test compares what the program asked of the kernel as
// records built the way a script is written.
//
//     EXPECT_EQ(read_log(r.log), (records{
//                   logged::open("/dev/tty0", "O_RDWR|O_NONBLOCK|O_NOCTTY", 3),
//                   logged::isatty(3, 1),
//                   logged::ioctl(3, "KDGKBTYPE", 0).shows(2),
//                   logged::ioctl(3, "VT_GETSTATE", fails(ENOTTY))}));
//
// A line the reader cannot take apart and put together again as it was
// fails the test that read it.
#pragma once

#include "script.h"

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace harness {

struct record {
    std::string call{};                  // open, close, isatty, ioctl, dup, fstat, ...
    std::vector<std::string> operands{}; // as logged, a path in its quotes
    long result = 0;
    std::string error{}; // the errno name of a failed call
    std::string shown{}; // what a request stored, as KEY=VALUE, or another word
    bool operator==(const record &) const = default;

    // What an ioctl stored, under the key its row in the stand-in's table
    // shows it by.
    record &shows(long value);
};

using records = std::vector<record>;

// The record as the stand-in logs it.
std::string line_of(const record &r);

inline void PrintTo(const record &r, std::ostream *os)
{
    *os << line_of(r);
}

std::vector<record> read_log(const std::vector<std::string> &log);

// The records of one call.
std::vector<record> calls_to(const std::vector<record> &log, std::string_view call);

// Records as the stand-in writes them, the answer a number or fails(E).
namespace logged {
record open(const std::string &path, const std::string &flags, const answer &result);
record close(int fd, const answer &result = 0);
record isatty(int fd, int result);
record ioctl(int fd, std::string_view request, const answer &result);
record dup(int fd, const answer &result);
record pivot_root(const std::string &new_root, const std::string &put_old, const answer &result);
// An exchange of two paths relative to the working directory.
record renameat2(const std::string &from, const std::string &to, const answer &result);
} // namespace logged

} // namespace harness
