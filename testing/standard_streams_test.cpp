// SPDX-License-Identifier: GPL-2.0-or-later
// The standard descriptors across the five tools: every tool started with
// standard descriptors closed, under the kernel stand-in.

#include "harness.h"
#include "script.h"

#include <gtest/gtest.h>

#include <errno.h>

#include <sys/resource.h>

#include <string>
#include <vector>

using namespace harness;

namespace {

using harness::PrintTo; // NOLINT(misc-unused-using-decls): gtest prints through it

// A run of a tool under the stand-in, started with some standard
// descriptors closed. Whatever was meant for a closed one is lost, the rest
// is as in a run with all three open, and nothing the tool opens takes a
// standard descriptor's number, where that output would have gone instead.
struct run_case {
    const char *label = "";
    const char *tool = "";
    std::vector<std::string> args{};
    std::string script{};
};

// The console: standard input is not one, /dev/tty0 is.
script::target &console(script &&s = script())
{
    return s.path("/dev/tty0").kbtype(2).serial(fails(ENOTTY)).vtstate(5).openqry(9);
}

const std::vector<run_case> run_cases = {
    {.label = "vtfront_active", .tool = "vtfront", .script = console().text()},
    {.label = "vtfront_next_free", .tool = "vtfront", .args = {"-n"}, .script = console().text()},
    {.label = "vtfront_named_console",
     .tool = "vtfront",
     .args = {"-C", "/dev/tty0"},
     .script = console().text()},
    {.label = "vtfront_no_console", .tool = "vtfront"},
    {.label = "vtfront_version", .tool = "vtfront", .args = {"-V"}, .script = console().text()},
    {.label = "vtfront_rejected_option",
     .tool = "vtfront",
     .args = {"-x"},
     .script = console().text()},
    {.label = "scanlist_table",
     .tool = "scanlist",
     .script = console().keycode(answer::identity()).scancodes(200, 255, fails(EINVAL)).text()},
    {.label = "scanlist_refused_scancode",
     .tool = "scanlist",
     .script = console().keycode(answer::identity()).scancodes(100, 100, fails(EIO)).text()},
    {.label = "scanlist_no_console", .tool = "scanlist"},
    {.label = "slicedrop_removes",
     .tool = "slicedrop",
     .args = {"/nonexistent/sdz", "1"},
     .script = script().path("/nonexistent/sdz").blkpg(0).text()},
    {.label = "slicedrop_refused",
     .tool = "slicedrop",
     .args = {"/nonexistent/sdz", "7"},
     .script = script().path("/nonexistent/sdz").blkpg(fails(ENXIO)).text()},
    {.label = "slicedrop_bad_number",
     .tool = "slicedrop",
     .args = {"/nonexistent/sdz", "x"},
     .script = script().path("/nonexistent/sdz").blkpg(0).text()},
    {.label = "slicedrop_help", .tool = "slicedrop", .args = {"-h"}},
    {.label = "basehop_pivots",
     .tool = "basehop",
     .args = {"/new", "/new/old"},
     .script = script().pivot_root(0).text()},
    {.label = "basehop_refused",
     .tool = "basehop",
     .args = {"/new", "/old"},
     .script = script().pivot_root(fails(EINVAL)).text()},
    {.label = "twinmove_exchanges",
     .tool = "twinmove",
     .args = {"a", "b"},
     .script = script().renameat2(0).text()},
    {.label = "twinmove_refused",
     .tool = "twinmove",
     .args = {"a", "b"},
     .script = script().renameat2(fails(EXDEV)).text()},
    {.label = "twinmove_version", .tool = "twinmove", .args = {"--version"}},
};

result run_closed(const run_case &c, unsigned closed_set)
{
    std::vector<std::string> argv = {c.tool};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    options o;
    o.standin = c.script;
    if (closed_set & 1)
        o.in = stream::of(stream::closed);
    if (closed_set & 2)
        o.out = stream::of(stream::closed);
    if (closed_set & 4)
        o.err = stream::of(stream::closed);
    return run(tool(c.tool), argv, o);
}

// The descriptor numbers that the tool's opens returned.
std::vector<int> opened_numbers(const result &r)
{
    std::vector<int> numbers;
    for (const auto &line : lines_with(r.log, "open ")) {
        size_t at = line.rfind(" = ");
        if (at != std::string::npos && line.compare(at + 3, 1, "-") != 0)
            numbers.push_back(std::stoi(line.substr(at + 3)));
    }
    return numbers;
}

class ClosedAtStart : public testing::TestWithParam<run_case> {};

TEST_P(ClosedAtStart, OutputLostNothingRedirected)
{
    const run_case &c = GetParam();
    const result given = run_closed(c, 0);
    ASSERT_EQ(given.signal, 0);
    for (unsigned set = 1; set <= 7; set++) {
        SCOPED_TRACE("closed:" + std::string(set & 1 ? " 0" : "") + (set & 2 ? " 1" : "") +
                     (set & 4 ? " 2" : ""));
        result r = run_closed(c, set);
        EXPECT_EQ(r.out, set & 2 ? "" : given.out);
        EXPECT_EQ(r.err, set & 4 ? "" : given.err);
        EXPECT_EQ(r.status, given.status);
        EXPECT_EQ(r.signal, 0);
        for (int fd : opened_numbers(r))
            EXPECT_GT(fd, 2) << "an open took a standard descriptor's number";
    }
}

INSTANTIATE_TEST_SUITE_P(streams, ClosedAtStart, testing::ValuesIn(run_cases), case_name);

// The console search still looks at the standard descriptors as given: a
// console among them is found when the others were closed.
struct search_case {
    const char *label = "";
    unsigned closed_set = 0;
    std::string script{};
    std::string out{};
    std::string query{}; // the state request, on the descriptor found
};

const std::vector<search_case> search_cases = {
    {.label = "error_stream_is_the_console",
     .closed_set = 3,
     .script = script().fd(2).kbtype(2).vtstate(4).text(),
     .query = "ioctl 2 VT_GETSTATE = 0 active=4"},
    {.label = "output_is_the_console",
     .closed_set = 5,
     .script = script().fd(1).kbtype(2).vtstate(6).text(),
     .out = "6\n",
     .query = "ioctl 1 VT_GETSTATE = 0 active=6"},
    {.label = "input_is_the_console",
     .closed_set = 6,
     .script = script().path("/proc/self/fd/0").kbtype(2).vtstate(8).text(),
     .query = "ioctl 3 VT_GETSTATE = 0 active=8"},
};

class SearchAsGiven : public testing::TestWithParam<search_case> {};

TEST_P(SearchAsGiven, FindsTheGivenConsole)
{
    const search_case &c = GetParam();
    result r = run_closed({c.label, "vtfront", {}, c.script}, c.closed_set);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(lines_with(r.log, "ioctl " + c.query.substr(6, 1)).back(), c.query);
}

INSTANTIATE_TEST_SUITE_P(streams, SearchAsGiven, testing::ValuesIn(search_cases), case_name);

// With too few descriptors left for the pipe, and the null device not
// there either, a closed standard descriptor cannot be filled: the tool
// refuses to run rather than let its next open take that number.
struct unfillable_case {
    const char *label = "";
    const char *tool = "";
    std::vector<std::string> args{};
    std::string script{};
    std::string err{};
};

const std::vector<unfillable_case> unfillable_cases = {
    {.label = "twinmove",
     .tool = "twinmove",
     .args = {"a", "b"},
     .script = script().renameat2(0).text(),
     .err = "twinmove: /dev/null: No such file or directory\n"},
    {.label = "slicedrop",
     .tool = "slicedrop",
     .args = {"/nonexistent/sdz", "1"},
     .script = script().path("/nonexistent/sdz").blkpg(0).text(),
     .err = "slicedrop: /dev/null: No such file or directory\n"},
    {.label = "vtfront",
     .tool = "vtfront",
     .script = script().path("/dev/tty0").kbtype(2).vtstate(5).text(),
     .err = "vtfront: /dev/null: No such file or directory\n"},
    {.label = "scanlist",
     .tool = "scanlist",
     .script = script().path("/dev/tty0").kbtype(2).keycode(answer::identity()).text(),
     .err = "scanlist: /dev/null: No such file or directory\n"},
};

class Unfillable : public testing::TestWithParam<unfillable_case> {};

TEST_P(Unfillable, RefusesToRun)
{
    // The sanitizers' run-time takes descriptors before the tool starts.
    if (sanitized_build())
        GTEST_SKIP() << "no descriptor is left for the sanitizers' run-time";
    const unfillable_case &c = GetParam();
    std::vector<std::string> argv = {c.tool};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    options o;
    o.standin = c.script;
    o.out = stream::of(stream::closed);
    // Standard input and error open, output closed: the pipe would need
    // descriptor 3 as well.
    o.before_exec = [] {
        rlimit two = {.rlim_cur = 2, .rlim_max = 2};
        return setrlimit(RLIMIT_NOFILE, &two) == 0;
    };
    result r = run(tool(c.tool), argv, o);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lines_with(r.log, "open "),
              std::vector<std::string>{"open \"/dev/null\" O_RDONLY|O_NOCTTY = -1 ENOENT"});
    EXPECT_EQ(lines_with(r.log, "ioctl "), std::vector<std::string>{});
    EXPECT_EQ(lines_with(r.log, "renameat2 "), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(streams, Unfillable, testing::ValuesIn(unfillable_cases), case_name);

} // namespace
