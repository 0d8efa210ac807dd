// SPDX-License-Identifier: GPL-2.0-or-later
// basehop on the real kernel. The root pivot only ever runs inside a
// private mount namespace that the child makes for itself before it starts
// the tool, never on the test runner's own root. The exit-time check of
// the standard streams runs against real devices, pipes and terminals.

#include "harness.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace harness;

namespace {

using harness::PrintTo; // NOLINT(misc-unused-using-decls): gtest prints through it

// The child says what it saw in a file of the test's directory, opened
// before the namespace is made and kept open across the pivot.
void say(int report, const std::string &text)
{
    ssize_t ignored = ::write(report, text.data(), text.size());
    (void)ignored;
}

// What a pivot case sets up in its namespace, all relative to a fresh
// temporary directory that is also the working directory: the directories
// that get a tmpfs, in order, then directories made after the mounts.
struct pivot_case {
    const char *label = "";
    std::vector<std::string> mounts{}, dirs{};
    std::vector<std::string> args{}; // operands, as typed
    bool absolute = false;           // operands given with the directory in front
    std::string put_old{};           // where the old root lands, seen from the new root
    std::string refusal{};           // the kernel's reason, if it refuses
};

const std::string einval = "Invalid argument", ebusy = "Device or resource busy",
                  enoent = "No such file or directory", enotdir = "Not a directory";

const std::vector<pivot_case> pivot_cases = {
    {.label = "absolute_paths",
     .mounts = {"new"},
     .dirs = {"new/old"},
     .args = {"new", "new/old"},
     .absolute = true,
     .put_old = "/old"},
    {.label = "relative_paths",
     .mounts = {"new"},
     .dirs = {"new/old"},
     .args = {"new", "new/old"},
     .put_old = "/old"},
    {.label = "put_old_deeper",
     .mounts = {"new"},
     .dirs = {"new/a", "new/a/b"},
     .args = {"new/", "new/a/b/"},
     .put_old = "/a/b"},
    // "--" and one path make three words and no option: "--" is the new root.
    {.label = "marker_as_new_root",
     .mounts = {"--"},
     .dirs = {"--/old"},
     .args = {"--", "--/old"},
     .put_old = "/old"},
    {.label = "put_old_outside_new_root",
     .mounts = {"new", "other"},
     .dirs = {"new/old"},
     .args = {"new", "other"},
     .put_old = "",
     .refusal = einval},
    {.label = "new_root_not_a_mount_point",
     .mounts = {"fs"},
     .dirs = {"fs/sub", "fs/sub/old"},
     .args = {"fs/sub", "fs/sub/old"},
     .put_old = "",
     .refusal = einval},
    // Either path on the mount of the current root.
    {.label = "put_old_on_current_root",
     .mounts = {"new"},
     .dirs = {"elsewhere"},
     .args = {"new", "elsewhere"},
     .put_old = "",
     .refusal = ebusy},
    {.label = "new_root_on_current_root",
     .mounts = {},
     .dirs = {"plain", "plain/old"},
     .args = {"plain", "plain/old"},
     .put_old = "",
     .refusal = ebusy},
    {.label = "new_root_missing",
     .mounts = {"new"},
     .dirs = {"new/old"},
     .args = {"missing", "new/old"},
     .absolute = true,
     .put_old = "",
     .refusal = enoent},
    {.label = "put_old_missing",
     .mounts = {"new"},
     .dirs = {"new/old"},
     .args = {"new", "new/missing"},
     .put_old = "",
     .refusal = enoent},
    {.label = "marker_as_missing_new_root",
     .mounts = {"new"},
     .dirs = {"new/old"},
     .args = {"--", "new/old"},
     .put_old = "",
     .refusal = enoent},
    {.label = "put_old_a_file",
     .mounts = {"new"},
     .dirs = {"new/old"},
     .args = {"new", "new/file"},
     .put_old = "",
     .refusal = enotdir},
};

std::string under(const std::string &dir, const std::string &name)
{
    std::string path = dir;
    path += '/';
    path += name;
    return path;
}

// Runs in the child: a private mount namespace with the case's mounts.
// On any failure it says why and gives up, so the tool never starts.
bool enter_namespace(const pivot_case &c, const std::string &dir, int report)
{
    if (unshare(CLONE_NEWNS) != 0) {
        say(report, std::string("no namespace: unshare: ") + strerror(errno));
        return false;
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        say(report, std::string("set-up: private /: ") + strerror(errno));
        return false;
    }
    for (const auto &m : c.mounts) {
        std::string at = under(dir, m);
        if (mkdir(at.c_str(), 0755) != 0 ||
            mount("tmpfs", at.c_str(), "tmpfs", 0, "size=1m") != 0) {
            say(report, "set-up: tmpfs on " + m + ": " + strerror(errno));
            return false;
        }
        write_file(at + "/in-new-root", "new root\n");
        write_file(at + "/file", "");
    }
    for (const auto &d : c.dirs)
        if (mkdir(under(dir, d).c_str(), 0755) != 0) {
            say(report, "set-up: mkdir " + d + ": " + strerror(errno));
            return false;
        }
    if (chdir(dir.c_str()) != 0) {
        say(report, "set-up: chdir");
        return false;
    }
    return true;
}

// Runs in the namespace once the tool has ended: which root this process
// now has, and whether the old root is where the case says.
std::string look_around(const pivot_case &c, const std::string &dir)
{
    struct statfs root {};
    statfs("/", &root);
    std::string seen = root.f_type == TMPFS_MAGIC ? "root: tmpfs\n" : "root: as before\n";
    seen += "new root file: " + read_file("/in-new-root");
    if (!c.put_old.empty())
        seen += "marker under put_old: " + read_file(c.put_old + dir + "/marker");
    seen += "marker in place: " + read_file(dir + "/marker");
    return seen;
}

class BasehopKernel : public testing::TestWithParam<pivot_case> {};

TEST_P(BasehopKernel, PivotInPrivateNamespace)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "mount namespaces need root";
    const pivot_case &c = GetParam();
    temp_dir dir;
    write_file(dir.path + "/marker", "old root\n");

    std::vector<std::string> argv = {"basehop"};
    for (const auto &a : c.args)
        argv.push_back(c.absolute ? dir.path + "/" + a : a);

    options o;
    // In a sanitized build the leak checker would look for its process
    // under /proc at exit, which the new root does not have, and hang.
    o.env.push_back("ASAN_OPTIONS=detect_leaks=0");
    const std::string report_path = dir.path + "/report";
    o.before_exec = [&]() {
        int report = ::open(report_path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (report < 0 || !enter_namespace(c, dir.path, report))
            return false;
        // The tool runs in a child of its own; this process stays in the
        // namespace to look at it afterwards, and ends as the tool did.
        pid_t tool_pid = fork();
        if (tool_pid == 0)
            return true;
        int status = 0;
        if (tool_pid < 0 || waitpid(tool_pid, &status, 0) != tool_pid)
            _exit(125);
        say(report, look_around(c, dir.path));
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    };
    result r = run(tool("basehop"), argv, o);
    std::string seen = read_file(report_path);
    if (seen.starts_with("no namespace"))
        GTEST_SKIP() << seen;
    ASSERT_FALSE(seen.starts_with("set-up")) << seen;

    EXPECT_EQ(r.out, "");
    if (c.refusal.empty()) {
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(seen, "root: tmpfs\n"
                        "new root file: new root\n"
                        "marker under put_old: old root\n"
                        "marker in place: ");
    } else {
        EXPECT_EQ(r.err, "basehop: failed to change root from `" + argv[1] + "' to `" + argv[2] +
                             "': " + c.refusal + "\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(seen, "root: as before\n"
                        "new root file: "
                        "marker in place: old root\n");
    }
    // The runner's own root is untouched.
    EXPECT_EQ(read_file(dir.path + "/marker"), "old root\n");
}

INSTANTIATE_TEST_SUITE_P(basehop, BasehopKernel, testing::ValuesIn(pivot_cases),
                         [](const testing::TestParamInfo<pivot_case> &param) {
                             return std::string(param.param.label);
                         });

// Standard output on a terminal whose other side has gone: the stream is
// line-buffered, so the first line written fails at once and the stream
// records the failure before the process ends.
bool put_output_on_hung_up_terminal()
{
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return false;
    const char *name = ptsname(master);
    int slave = name ? ::open(name, O_WRONLY | O_NOCTTY) : -1;
    if (slave < 0)
        return false;
    ::close(master);
    return dup2(slave, 1) == 1 && ::close(slave) == 0;
}

// Where a standard stream of the tool points.
enum class where { capture, closed, full, gone_reader, gone_reader_ignored, hung_up_terminal };

struct stream_case {
    const char *label = "";
    const char *arg = "";
    where out{}, err{};
    std::string expected_out{}, expected_err{};
    int status = 0; // -1: ended by the broken-pipe signal
};

const std::string version = "basehop from sefrax 2.40.4\n";
const std::string bad_usage = "basehop: bad usage\nTry 'basehop --help' for more information.\n";
const std::string write_error = "basehop: write error: No space left on device\n";

using enum where;

const std::vector<stream_case> stream_cases = {
    {.label = "version_to_full_device",
     .arg = "-V",
     .out = full,
     .expected_out = "",
     .expected_err = write_error,
     .status = 1},
    {.label = "help_to_full_device",
     .arg = "-h",
     .out = full,
     .expected_out = "",
     .expected_err = write_error,
     .status = 1},
    {.label = "usage_error_with_nothing_to_flush",
     .arg = "one",
     .out = full,
     .expected_out = "",
     .expected_err = bad_usage,
     .status = 1},
    {.label = "version_to_closed_output", .arg = "-V", .out = closed, .expected_out = ""},
    {.label = "help_to_gone_reader_signal_ignored",
     .arg = "-h",
     .out = gone_reader_ignored,
     .expected_out = ""},
    {.label = "version_to_gone_reader_signal_default",
     .arg = "-V",
     .out = gone_reader,
     .expected_out = "",
     .status = -1},
    {.label = "version_with_closed_error_stream",
     .arg = "-V",
     .err = closed,
     .expected_out = version},
    {.label = "usage_error_with_closed_error_stream",
     .arg = "one",
     .err = closed,
     .expected_out = "",
     .status = 1},
    {.label = "both_streams_closed", .arg = "-V", .out = closed, .err = closed, .expected_out = ""},
    // Nothing was written to the error stream, so a full device there is
    // no failure.
    {.label = "version_with_full_error_device", .arg = "-V", .err = full, .expected_out = version},
    {.label = "usage_error_with_full_error_device",
     .arg = "one",
     .err = full,
     .expected_out = "",
     .status = 1},
    {.label = "unknown_option_with_full_error_device",
     .arg = "-x",
     .err = full,
     .expected_out = "",
     .status = 1},
    {.label = "write_error_with_closed_error_stream",
     .arg = "-V",
     .out = full,
     .err = closed,
     .expected_out = "",
     .status = 1},
    {.label = "gone_reader_with_full_error_device",
     .arg = "-V",
     .out = gone_reader_ignored,
     .err = full,
     .expected_out = ""},
    // The stream recorded the failure itself: no system text.
    {.label = "version_to_hung_up_terminal",
     .arg = "-V",
     .out = hung_up_terminal,
     .expected_out = "",
     .expected_err = "basehop: write error\n",
     .status = 1},
    {.label = "help_to_hung_up_terminal",
     .arg = "-h",
     .out = hung_up_terminal,
     .expected_out = "",
     .expected_err = "basehop: write error\n",
     .status = 1},
};

stream place(where w)
{
    switch (w) {
    case closed:
        return stream::of(stream::closed);
    case full:
        return stream::of(stream::full);
    case gone_reader:
    case gone_reader_ignored:
        return stream::of(stream::broken_pipe);
    default:
        return stream::of(stream::capture);
    }
}

class BasehopStreams : public testing::TestWithParam<stream_case> {};

TEST_P(BasehopStreams, CheckedAtExit)
{
    const stream_case &c = GetParam();
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no writable /dev/full on this machine";
    if (c.out == hung_up_terminal && access("/dev/ptmx", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no pseudo-terminals on this machine";
    options o;
    o.out = place(c.out);
    o.err = place(c.err);
    o.ignore_sigpipe = c.out == gone_reader_ignored;
    if (c.out == hung_up_terminal)
        o.before_exec = put_output_on_hung_up_terminal;
    result r = run(tool("basehop"), {"basehop", c.arg}, o);
    EXPECT_EQ(r.out, c.expected_out);
    EXPECT_EQ(r.err, c.expected_err);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.signal, c.status == -1 ? SIGPIPE : 0);
}

INSTANTIATE_TEST_SUITE_P(basehop, BasehopStreams, testing::ValuesIn(stream_cases),
                         [](const testing::TestParamInfo<stream_case> &param) {
                             return std::string(param.param.label);
                         });

} // namespace
