// SPDX-License-Identifier: GPL-2.0-or-later
// twinmove on the real kernel, in a temporary directory: what the two names
// referred to really changes places, and nothing else moves.

#include "harness.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <vector>

using namespace harness;

namespace {

using harness::PrintTo; // NOLINT(misc-unused-using-decls): gtest prints through it

// What a name refers to: the inode, its type, and what it holds (a file's
// bytes, a link's target, a directory's names).
struct entry {
    ino_t inode{};
    mode_t type{};
    std::string body{};
    bool operator==(const entry &) const = default;
};

std::ostream &operator<<(std::ostream &os, const entry &e)
{
    return os << "{inode " << e.inode << ", type " << std::oct << e.type << std::dec << ", \""
              << e.body << "\"}";
}

std::string names_in(const std::string &dir)
{
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const auto &n : names)
        joined += n + " ";
    return joined;
}

entry describe(const std::string &path)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        throw std::runtime_error("lstat " + path);
    entry e{st.st_ino, st.st_mode & S_IFMT, ""};
    if (S_ISREG(st.st_mode)) {
        e.body = read_file(path);
    } else if (S_ISLNK(st.st_mode)) {
        char target[4096];
        ssize_t n = readlink(path.c_str(), target, sizeof target);
        e.body.assign(target, n > 0 ? static_cast<size_t>(n) : 0);
    } else if (S_ISDIR(st.st_mode)) {
        e.body = names_in(path);
    }
    return e;
}

// Every name directly in the directory, and what it refers to.
std::map<std::string, entry> snapshot(const std::string &dir)
{
    std::map<std::string, entry> all;
    const std::string prefix = dir + "/";
    std::string names = names_in(dir);
    for (size_t start = 0, end; (end = names.find(' ', start)) != std::string::npos;
         start = end + 1) {
        std::string name = names.substr(start, end - start);
        all.emplace(name, describe(prefix + name));
    }
    return all;
}

// The same small tree in every case: two files, a directory with a file in
// it, links to both files, and two files whose names begin with "-".
void make_tree(const std::string &dir)
{
    write_file(dir + "/a", "alpha\n");
    write_file(dir + "/b", "beta\n");
    if (mkdir((dir + "/d").c_str(), 0755) != 0 || mkdir((dir + "/d/sub").c_str(), 0755) != 0)
        throw std::runtime_error("mkdir in " + dir);
    write_file(dir + "/d/inner", "inner\n");
    if (symlink("a", (dir + "/to-a").c_str()) != 0 || symlink("b", (dir + "/to-b").c_str()) != 0)
        throw std::runtime_error("symlink in " + dir);
    write_file(dir + "/-x", "dash x\n");
    write_file(dir + "/-y", "dash y\n");
}

struct exchange_case {
    const char *label = "";
    std::vector<std::string> args{}; // names in the tree, "--" aside
    bool absolute = false;           // given with the directory in front, else relative to it
    std::string swapped_first{}, swapped_second{}; // names that change places, if any
    std::string refusal{};                         // the kernel's reason, if it refuses
    bool without_the_call = false;                 // run where renameat2 answers ENOSYS
};

const std::vector<exchange_case> exchange_cases = {
    {.label = "two_files",
     .args = {"a", "b"},
     .absolute = true,
     .swapped_first = "a",
     .swapped_second = "b"},
    {.label = "file_and_directory",
     .args = {"a", "d"},
     .absolute = true,
     .swapped_first = "a",
     .swapped_second = "d"},
    {.label = "directory_and_file",
     .args = {"d", "b"},
     .absolute = true,
     .swapped_first = "d",
     .swapped_second = "b"},
    // The links themselves change places; what they point to stays.
    {.label = "symbolic_links",
     .args = {"to-a", "to-b"},
     .absolute = true,
     .swapped_first = "to-a",
     .swapped_second = "to-b"},
    {.label = "link_and_its_target",
     .args = {"to-a", "a"},
     .absolute = true,
     .swapped_first = "to-a",
     .swapped_second = "a"},
    {.label = "relative_operands", .args = {"a", "b"}, .swapped_first = "a", .swapped_second = "b"},
    {.label = "dashed_operands_after_marker",
     .args = {"--", "-x", "-y"},
     .swapped_first = "-x",
     .swapped_second = "-y"},
    {.label = "second_missing",
     .args = {"a", "missing"},
     .swapped_first = "",
     .swapped_second = "",
     .refusal = "No such file or directory"},
    {.label = "first_missing",
     .args = {"missing", "b"},
     .absolute = true,
     .swapped_first = "",
     .swapped_second = "",
     .refusal = "No such file or directory"},
    {.label = "through_a_file",
     .args = {"a/inner", "b"},
     .swapped_first = "",
     .swapped_second = "",
     .refusal = "Not a directory"},
    {.label = "directory_and_its_own_subdirectory",
     .args = {"d", "d/sub"},
     .swapped_first = "",
     .swapped_second = "",
     .refusal = "Invalid argument"},
    // A kernel or sandbox without the call: its own answer, nothing moved.
    {.label = "kernel_without_the_call",
     .args = {"a", "b"},
     .refusal = "Function not implemented",
     .without_the_call = true},
    // The kernel accepts an exchange of a name with itself and changes nothing.
    {.label = "same_path_twice", .args = {"a", "a"}, .swapped_first = "", .swapped_second = ""},
};

// The call's number on each architecture the tool under test may be built
// for: this machine's, and the one its kernel also runs (i386 on x86-64).
struct call_number {
    __u32 arch;
    __u32 nr;
};
constexpr call_number renameat2_numbers[] = {
    {AUDIT_ARCH_X86_64, 316}, {AUDIT_ARCH_I386, 353}, {AUDIT_ARCH_AARCH64, 276},
    {AUDIT_ARCH_ARM, 382},
};

// In the child before exec: renameat2 answers ENOSYS from now on, as on a
// kernel older than the call; every other call goes through.
bool refuse_renameat2()
{
    std::vector<sock_filter> program;
    for (const auto &c : renameat2_numbers) {
        // When the architecture and then the number match, refuse; else
        // go on with the next pair.
        program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, c.arch, 0, 3));
        program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, c.nr, 0, 1));
        program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    sock_fprog filter = {.len = static_cast<unsigned short>(program.size()),
                         .filter = program.data()};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) == 0;
}

class TwinmoveKernel : public testing::TestWithParam<exchange_case> {};

TEST_P(TwinmoveKernel, NamesChangePlaces)
{
    const exchange_case &c = GetParam();
    temp_dir dir;
    make_tree(dir.path);
    const auto before = snapshot(dir.path);

    std::vector<std::string> argv = {"twinmove"};
    std::vector<std::string> operands;
    for (const auto &a : c.args) {
        argv.push_back(a == "--" || !c.absolute ? a : dir.path + "/" + a);
        if (a != "--")
            operands.push_back(argv.back());
    }
    options o;
    o.cwd = dir.path;
    if (c.without_the_call)
        o.before_exec = refuse_renameat2;
    result r = run(tool("twinmove"), argv, o);

    EXPECT_EQ(r.out, "");
    auto expected = before;
    if (c.refusal.empty()) {
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
        if (!c.swapped_first.empty())
            std::swap(expected.at(c.swapped_first), expected.at(c.swapped_second));
    } else {
        EXPECT_EQ(r.err, "twinmove: failed to exchange \"" + operands[0] + "\" and \"" +
                             operands[1] + "\": " + c.refusal + "\n");
        EXPECT_EQ(r.status, 1);
    }
    EXPECT_EQ(snapshot(dir.path), expected);
}

INSTANTIATE_TEST_SUITE_P(twinmove, TwinmoveKernel, testing::ValuesIn(exchange_cases),
                         [](const testing::TestParamInfo<exchange_case> &param) {
                             return std::string(param.param.label);
                         });

} // namespace
