// SPDX-License-Identifier: GPL-2.0-or-later
// The bash completions: each tool's completion function, driven as bash
// drives it on a Tab (COMP_WORDS, COMP_CWORD, COMP_LINE, COMP_POINT), offers
// exactly the expected candidates. Devices come from a /dev and a /sys of
// the test's own, mounted in a private mount namespace, so the candidates
// do not depend on the machine.

#include "harness.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

using namespace harness;

namespace {

struct completion_case {
    std::vector<std::string> words; // as bash splits the line; the last is completed
    std::vector<std::string> candidates;
    std::vector<std::string> options = {}; // what the function set with compopt
    bool devices = false;                  // needs the test's /dev and /sys
};

void PrintTo(const completion_case &c, std::ostream *os)
{
    for (const auto &w : c.words)
        *os << "[" << w << "]";
}

// Sources bash-completion and the tool's script, sets the completion
// variables from the arguments, calls the function as complete -F would,
// then prints each candidate on a line of its own, the marker, and each
// compopt call. compopt answers only inside a real completion, so it is recorded.
const char *driver = R"(
source "$BASH_COMPLETION" || exit 90
source "$SCRIPT" || exit 91
options=()
compopt() { local IFS=" "; options+=("$*"); }
COMP_WORDS=("$@")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
COMP_LINE=$LINE
COMP_POINT=${#COMP_LINE}
COMPREPLY=()
"_${COMP_WORDS[0]}" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}"
echo @@options@@
((${#options[@]})) && printf '%s\n' "${options[@]}"
exit 0
)";

const std::string marker = "@@options@@";

std::string script_of(const std::string &tool)
{
    return std::string(SOURCE_DIR) + "/" + completion_of(tool_named(tool));
}

// The line as typed: words joined by blanks, except around a "=" that bash
// split off an option.
std::string line_of(const std::vector<std::string> &words)
{
    std::string line;
    for (size_t i = 0; i < words.size(); i++) {
        bool glued = words[i] == "=" || (i > 0 && words[i - 1] == "=");
        if (i > 0 && !glued)
            line += " ";
        line += words[i];
    }
    return line;
}

bool write_text(const std::string &path, const std::string &text)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return close(fd) == 0 && ok;
}

// In the child: a /dev with a few consoles, a serial line, a disk with
// partitions 1, 2 and 10 and another name for it, a loop device without
// partitions; a /sys that lists the disk, the loop device and a disk that
// has no device node.
bool fake_devices()
{
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr))
        return false;
    if (mount("none", "/dev", "tmpfs", 0, "mode=755") != 0 ||
        mount("none", "/sys", "tmpfs", 0, "mode=755") != 0)
        return false;
    struct node {
        const char *path;
        mode_t type;
        unsigned major, minor;
    };
    const node nodes[] = {
        {"/dev/null", S_IFCHR, 1, 3},    {"/dev/tty", S_IFCHR, 5, 0},
        {"/dev/console", S_IFCHR, 5, 1}, {"/dev/tty0", S_IFCHR, 4, 0},
        {"/dev/tty1", S_IFCHR, 4, 1},    {"/dev/tty12", S_IFCHR, 4, 12},
        {"/dev/ttyS0", S_IFCHR, 4, 64},  {"/dev/sda", S_IFBLK, 8, 0},
        {"/dev/sda1", S_IFBLK, 8, 1},    {"/dev/sda2", S_IFBLK, 8, 2},
        {"/dev/sda10", S_IFBLK, 8, 10},  {"/dev/loop0", S_IFBLK, 7, 0},
    };
    for (const node &n : nodes)
        if (mknod(n.path, n.type | 0600, makedev(n.major, n.minor)) != 0)
            return false;
    const char *dirs[] = {
        "/dev/disk",           "/dev/disk/by-id",     "/sys/block",           "/sys/block/sda",
        "/sys/block/sda/sda1", "/sys/block/sda/sda2", "/sys/block/sda/sda10", "/sys/block/loop0",
        "/sys/block/nvme0n1",
    };
    for (const char *d : dirs)
        if (mkdir(d, 0755) != 0)
            return false;
    return symlink("/proc/self/fd", "/dev/fd") == 0 &&
           symlink("../../sda", "/dev/disk/by-id/disk-x") == 0 &&
           write_text("/sys/block/sda/sda1/partition", "1\n") &&
           write_text("/sys/block/sda/sda2/partition", "2\n") &&
           write_text("/sys/block/sda/sda10/partition", "10\n") &&
           write_text("/sys/block/sda/size", "2048\n");
}

// Paths for basehop and twinmove: two directories, a file, a link to it
// and a file whose name begins with a minus sign.
struct path_fixture {
    temp_dir dir;
    path_fixture()
    {
        mkdir((dir.path + "/alpha").c_str(), 0755);
        mkdir((dir.path + "/beta").c_str(), 0755);
        write_file(dir.path + "/notes", "notes\n");
        write_file(dir.path + "/-draft", "draft\n");
        if (symlink("notes", (dir.path + "/link").c_str()) != 0)
            ADD_FAILURE() << "symlink";
    }
};

const std::vector<std::string> no_candidates;
const std::vector<std::string> filenames = {"-o filenames"};

const std::vector<completion_case> cases = {
    // vtfront: options, and console devices for -C in both spellings.
    {{"vtfront", "-"},
     {"-C", "--console=", "-n", "--next-available", "-V", "--version", "-h", "--help"}},
    {{"vtfront", "--c"}, {"--console="}, {"-o nospace"}},
    {{"vtfront", "-C", ""},
     {"/dev/console", "/dev/tty", "/dev/tty0", "/dev/tty1", "/dev/tty12"},
     {},
     true},
    {{"vtfront", "-n", "-C", "/dev/tty1"}, {"/dev/tty1", "/dev/tty12"}, {}, true},
    {{"vtfront", "--console", "=", "/dev/tty0"}, {"/dev/tty0"}, {}, true},
    {{"vtfront", "--console", "/dev/c"}, {"/dev/console"}, {}, true},
    {{"vtfront", "-n", ""}, no_candidates},
    // scanlist: options only.
    {{"scanlist", "--"}, {"--help", "--version"}},
    {{"scanlist", ""}, no_candidates},
    // slicedrop: whole disks, then the partitions the kernel knows on it.
    {{"slicedrop", ""}, {"/dev/loop0", "/dev/sda"}, {}, true},
    {{"slicedrop", "/dev/s"}, {"/dev/sda"}, {}, true},
    {{"slicedrop", "/dev/disk/by-id/"}, {"/dev/disk/by-id/disk-x"}, filenames, true},
    {{"slicedrop", "/dev/sda", ""}, {"1", "10", "2"}, {}, true},
    {{"slicedrop", "/dev/sda", "1"}, {"1", "10"}, {}, true},
    {{"slicedrop", "/dev/disk/by-id/disk-x", ""}, {"1", "10", "2"}, {}, true},
    {{"slicedrop", "/dev/loop0", ""}, no_candidates, {}, true},
    {{"slicedrop", "/dev/sda", "2", ""}, no_candidates, {}, true},
    {{"slicedrop", "-"}, {"-h", "--help", "-V", "--version"}},
    // basehop: directories for both operands.
    {{"basehop", ""}, {"alpha", "beta"}, filenames},
    {{"basehop", "alpha", "b"}, {"beta"}, filenames},
    {{"basehop", "alpha", "beta", ""}, no_candidates},
    {{"basehop", "--v"}, {"--version"}},
    // twinmove: any path, two of them; after "--" a leading minus is a path.
    {{"twinmove", ""}, {"-draft", "alpha", "beta", "link", "notes"}, filenames},
    {{"twinmove", "notes", "l"}, {"link"}, filenames},
    {{"twinmove", "-"}, {"-h", "--help", "-V", "--version"}},
    {{"twinmove", "--", "-"}, {"-draft"}, filenames},
    {{"twinmove", "--", "-draft", ""}, {"-draft", "alpha", "beta", "link", "notes"}, filenames},
    {{"twinmove", "notes", "link", ""}, no_candidates},
};

class Completion : public testing::TestWithParam<completion_case> {};

TEST_P(Completion, OffersExactlyTheCandidates)
{
    const completion_case &c = GetParam();
    if (std::string(BASH_COMPLETION).empty())
        GTEST_SKIP() << "bash-completion is not installed";
    if (c.devices && geteuid() != 0)
        GTEST_SKIP() << "the test's own /dev and /sys need root";

    path_fixture paths;
    options o;
    o.env.push_back("BASH_COMPLETION=" + std::string(BASH_COMPLETION));
    o.env.push_back("SCRIPT=" + script_of(c.words[0]));
    o.env.push_back("LINE=" + line_of(c.words));
    // No completions of the user's own.
    o.env.push_back("BASH_COMPLETION_USER_FILE=/dev/null");
    o.cwd = paths.dir.path;
    if (c.devices)
        o.before_exec = fake_devices;

    std::vector<std::string> argv = {"bash", "--norc", "--noprofile", "-c", driver, "driver"};
    argv.insert(argv.end(), c.words.begin(), c.words.end());
    result r = run("/bin/bash", argv, o);
    ASSERT_EQ(r.status, 0) << r.err;

    std::vector<std::string> offered, set;
    bool in_options = false;
    for (const auto &item : split_lines(r.out)) {
        if (item == marker)
            in_options = true;
        else
            (in_options ? set : offered).push_back(item);
    }
    EXPECT_TRUE(in_options) << r.out;
    std::vector<std::string> expected = c.candidates;
    std::sort(offered.begin(), offered.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(offered, expected);
    EXPECT_EQ(set, c.options);
}

INSTANTIATE_TEST_SUITE_P(Tools, Completion, testing::ValuesIn(cases));

} // namespace
