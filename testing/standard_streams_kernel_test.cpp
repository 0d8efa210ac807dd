// SPDX-License-Identifier: GPL-2.0-or-later
// The five tools on the machine's own console, started with standard
// descriptors closed: the system-call trace shows that nothing is written
// into a descriptor the tool opened itself. And each tool at the limit of
// its descriptors, where the exit-time check cannot copy one.

#include "harness.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <linux/kd.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace harness;

namespace {

using harness::PrintTo; // NOLINT(misc-unused-using-decls): gtest prints through it

constexpr const char *tracer = "/usr/bin/strace";

struct console_case {
    const char *label = "";
    const char *tool = "";
    std::vector<std::string> args{};
};

// Each console tool meets the console: by the search, by name, or as the
// device.
const std::vector<console_case> console_cases = {
    {.label = "vtfront_search", .tool = "vtfront"},
    {.label = "vtfront_next_free", .tool = "vtfront", .args = {"-n"}},
    {.label = "vtfront_named", .tool = "vtfront", .args = {"-C", "/dev/tty0"}},
    {.label = "scanlist_search", .tool = "scanlist"},
    {.label = "slicedrop_console_as_disk", .tool = "slicedrop", .args = {"/dev/tty0", "1"}},
    // These two open no device; their messages must reach nothing either.
    {.label = "basehop_usage", .tool = "basehop", .args = {"/dev/tty0"}},
    {.label = "twinmove_refused", .tool = "twinmove", .args = {"/nonexistent/a", "/nonexistent/b"}},
};

// The redirections that close the given standard descriptors.
std::string closing(unsigned closed_set)
{
    std::string words;
    for (int fd = 0; fd <= 2; fd++)
        if (closed_set & (1U << fd))
            words.append(" ").append(std::to_string(fd)).append("<&-");
    return words;
}

// Descriptors that a traced open returned, and descriptors written to,
// from lines such as: openat(AT_FDCWD, "/dev/tty0", O_RDWR) = 3
struct trace {
    std::set<int> opened;
    std::vector<std::string> writes_to_opened;
};

trace read_trace(const std::string &text)
{
    trace t;
    for (const auto &line : split_lines(text)) {
        size_t at = line.rfind(" = ");
        if (at == std::string::npos)
            continue;
        bool success = line.compare(at + 3, 1, "-") != 0;
        if (line.starts_with("openat(") || line.starts_with("open(")) {
            if (success)
                t.opened.insert(std::stoi(line.substr(at + 3)));
        } else if (line.starts_with("write(") || line.starts_with("writev(")) {
            int fd = std::stoi(line.substr(line.find('(') + 1));
            if (t.opened.count(fd))
                t.writes_to_opened.push_back(line);
        } else if (line.starts_with("close(") && success) {
            t.opened.erase(std::stoi(line.substr(6)));
        }
    }
    return t;
}

class RealConsoleClosed : public testing::TestWithParam<console_case> {
  protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root to open /dev/tty0";
        if (access(tracer, X_OK) != 0)
            GTEST_SKIP() << "no system-call tracer at " << tracer;
        if (run(tracer, {tracer, "-qq", "-o", "/dev/null", "/bin/true"}).status != 0)
            GTEST_SKIP() << "processes cannot be traced here";
        int tty0 = open("/dev/tty0", O_RDWR | O_CLOEXEC);
        if (tty0 < 0)
            GTEST_SKIP() << "no virtual terminal: /dev/tty0: " << strerror(errno);
        char type = 0;
        int answer = ioctl(tty0, KDGKBTYPE, &type);
        close(tty0);
        if (answer != 0)
            GTEST_SKIP() << "/dev/tty0 is no console";
    }
};

TEST_P(RealConsoleClosed, NothingWrittenIntoOpenedDescriptors)
{
    const console_case &c = GetParam();
    for (unsigned set = 1; set <= 7; set++) {
        SCOPED_TRACE("closed:" + closing(set));
        temp_dir dir;
        const std::string log = dir.path + "/trace";
        // The shell closes the descriptors and becomes the tool; only the
        // tool's own requests are traced.
        std::vector<std::string> argv = {tracer,      "-qq", "-o",
                                         log,         "-e",  "trace=open,openat,close,write,writev",
                                         "/bin/sh",   "-c",  "exec \"$0\" \"$@\"" + closing(set),
                                         tool(c.tool)};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        options o;
        // The leak checker cannot work in a traced process.
        o.env.push_back("ASAN_OPTIONS=detect_leaks=0");
        result r = run(tracer, argv, o);
        trace t = read_trace(read_file(log));
        EXPECT_EQ(t.writes_to_opened, std::vector<std::string>{});
        if (set & 2) {
            EXPECT_EQ(r.out, "");
        }
        if (set & 4) {
            EXPECT_EQ(r.err, "");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(streams, RealConsoleClosed, testing::ValuesIn(console_cases), case_name);

// At the descriptor limit the exit-time check's copy of standard output
// fails with "Too many open files"; what was printed has left all the same,
// so the run ends as it would anywhere else. The console tools hold their
// console's descriptor, so the limit is one above the standard three; a
// dynamic administration tool could not even load its C library there, so
// the static ones run.
struct limit_case {
    const char *label = "";
    const char *program = ""; // a dynamic tool's name, or "static/" and its name
    std::vector<std::string> args{};
    rlim_t limit = 3;
};

const std::string static_dir = STATIC_PROGRAM_DIR;

const std::vector<limit_case> limit_cases = {
    {.label = "vtfront_named", .program = "vtfront", .args = {"-C", "/dev/tty0"}, .limit = 4},
    {.label = "vtfront_next_free", .program = "vtfront", .args = {"-n"}, .limit = 4},
    // The table, or as much of it as a console without a keyboard gives.
    {.label = "scanlist_search", .program = "scanlist", .args = {}, .limit = 4},
    {.label = "slicedrop_refused_on_held_device",
     .program = "static/slicedrop",
     .args = {"/dev/null", "1"},
     .limit = 4},
    {.label = "slicedrop_version", .program = "static/slicedrop", .args = {"-V"}},
    {.label = "basehop_version", .program = "static/basehop", .args = {"-V"}},
    {.label = "basehop_refused",
     .program = "static/basehop",
     .args = {"/nonexistent/new", "/nonexistent/old"}},
    {.label = "twinmove_version", .program = "static/twinmove", .args = {"-V"}},
};

result run_limited(const std::string &name, const std::vector<std::string> &args,
                   std::optional<rlim_t> limit, options o = {})
{
    if (limit)
        o.before_exec = [n = *limit] {
            rlimit r = {.rlim_cur = n, .rlim_max = n};
            return setrlimit(RLIMIT_NOFILE, &r) == 0;
        };
    std::string path = name.starts_with("static/") ? static_dir + name.substr(6) : tool(name);
    std::vector<std::string> argv = {path.substr(path.rfind('/') + 1)};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(path, argv, o);
}

class AtDescriptorLimit : public testing::TestWithParam<limit_case> {};

TEST_P(AtDescriptorLimit, EndsAsWithoutTheLimit)
{
    const limit_case &c = GetParam();
    bool dynamic = !std::string(c.program).starts_with("static/");
    if (dynamic && sanitized_build())
        GTEST_SKIP() << "the sanitizers' run-time needs descriptors of its own";
    if (dynamic && (geteuid() != 0 || access("/dev/tty0", R_OK | W_OK) != 0))
        GTEST_SKIP() << "needs root and a virtual terminal at /dev/tty0";
    result free = run_limited(c.program, c.args, std::nullopt);
    result limited = run_limited(c.program, c.args, c.limit);
    EXPECT_EQ(limited.out, free.out);
    EXPECT_EQ(limited.err, free.err);
    EXPECT_EQ(limited.status, free.status);
    EXPECT_EQ(limited.err.find("write error"), std::string::npos) << limited.err;
}

INSTANTIATE_TEST_SUITE_P(streams, AtDescriptorLimit, testing::ValuesIn(limit_cases), case_name);

// The exchange itself, at the limit: done once, and reported as done.
TEST(AtDescriptorLimitExchange, SwapsOnceAndSucceeds)
{
    temp_dir dir;
    write_file(dir.path + "/a", "first\n");
    write_file(dir.path + "/b", "second\n");
    options o;
    o.cwd = dir.path;
    result r = run_limited("static/twinmove", {"a", "b"}, rlim_t{3}, o);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(dir.path + "/a"), "second\n");
    EXPECT_EQ(read_file(dir.path + "/b"), "first\n");
}

} // namespace
