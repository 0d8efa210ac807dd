// SPDX-License-Identifier: GPL-2.0-or-later
// What one boot of the test guest reported, as the boot fixture kept it.
#pragma once

#include <map>
#include <string>

namespace vm {

struct run {
    std::string status{}; // "exit:N" or "signal:N"
    std::string out{}, err{};
};

struct boot {
    std::string skip{};    // why the boot was skipped, if it was
    std::string problem{}; // why the results cannot be read, if they cannot
    std::map<std::string, run> runs{};
    std::map<std::string, std::string> infos{};
};

// The results of the boot written to `path`, read once per process.
const boot &results(const std::string &path);

std::string exit_status(int status);

// A text the guest reported, or a note that it reported none.
std::string info(const boot &b, const std::string &name);

// The scene's run ended with `status` and printed exactly `out` and `err`.
void expect_run(const boot &b, const std::string &scene, int status, const std::string &out,
                const std::string &err);

} // namespace vm

// Skips the case when the boot was skipped and fails it when the boot left
// nothing to read; otherwise `b` is the boot's results.
#define VM_BOOT(b, path)                                                                           \
    const vm::boot &b = vm::results(path);                                                         \
    if (!b.skip.empty())                                                                           \
        GTEST_SKIP() << b.skip;                                                                    \
    ASSERT_EQ(b.problem, "")
