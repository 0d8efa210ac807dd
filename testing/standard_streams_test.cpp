// SPDX-License-Identifier: GPL-2.0-or-later
// The standard descriptors across the tools: every tool started with
// standard descriptors closed, under the kernel stand-in.

#include "harness.h"
#include "log.h"
#include "profiles.h"
#include "script.h"

#include <gtest/gtest.h>

#include <errno.h>

#include <sys/resource.h>

#include <string>
#include <utility>
#include <vector>

using namespace harness;

namespace {

using harness::PrintTo; // NOLINT(misc-unused-using-decls): gtest prints through it

// A run of a tool under the stand-in, started with some standard
// descriptors closed. Whatever was meant for a closed one is lost, the rest
// is as in a run with all three open, and nothing the tool opens takes a
// standard descriptor's number, where that output would have gone instead.
struct run_case {
    std::string label{};
    std::string tool{};
    std::vector<std::string> args{};
    std::string script{};
};

// The console: standard input is not one, /dev/tty0 is.
script::target &console(script &&s = script())
{
    return s.path("/dev/tty0").kbtype(2).serial(fails(ENOTTY)).vtstate(5).openqry(9);
}

// A tool of the list in a plain run, with the operands and the kernel's
// answers of its profile.
run_case plain_run(const tool_entry &t)
{
    const std::string name(t.name);
    const profile *found = find_profile(name);
    const profile p = found ? *found : profile{};
    return {.label = name, .tool = name, .args = p.plain_args, .script = p.plain_script};
}

std::vector<run_case> plain_runs()
{
    std::vector<run_case> runs;
    for (const auto &t : tools)
        runs.push_back(plain_run(t));
    return runs;
}

// Every tool of the list in a plain run, asked for its version and its
// help, and given an option it does not know, under its plain run's answers.
std::vector<run_case> every_tool_cases()
{
    std::vector<run_case> cases;
    for (const auto &plain : plain_runs()) {
        cases.push_back({.label = plain.tool + "_plain",
                         .tool = plain.tool,
                         .args = plain.args,
                         .script = plain.script});
        for (const auto &[word, option] : {std::pair{"version", "-V"}, std::pair{"help", "-h"},
                                           std::pair{"rejected_option", "-x"}})
            cases.push_back({.label = plain.tool + "_" + word,
                             .tool = plain.tool,
                             .args = {option},
                             .script = plain.script});
    }
    return cases;
}

// What is the tools' own: other ways to the console, refusals by the kernel,
// a refused operand.
const std::vector<run_case> own_cases = {
    {.label = "vtfront_active", .tool = "vtfront", .script = console().text()},
    {.label = "vtfront_next_free", .tool = "vtfront", .args = {"-n"}, .script = console().text()},
    {.label = "vtfront_named_console",
     .tool = "vtfront",
     .args = {"-C", "/dev/tty0"},
     .script = console().text()},
    {.label = "vtfront_no_console", .tool = "vtfront"},
    {.label = "scanlist_table",
     .tool = "scanlist",
     .script = console().keycode(answer::identity()).scancodes(200, 255, fails(EINVAL)).text()},
    {.label = "scanlist_refused_scancode",
     .tool = "scanlist",
     .script = console().keycode(answer::identity()).scancodes(100, 100, fails(EIO)).text()},
    {.label = "scanlist_no_console", .tool = "scanlist"},
    {.label = "slicedrop_refused",
     .tool = "slicedrop",
     .args = {"/nonexistent/sdz", "7"},
     .script = script().path("/nonexistent/sdz").blkpg(fails(ENXIO)).text()},
    {.label = "slicedrop_bad_number",
     .tool = "slicedrop",
     .args = {"/nonexistent/sdz", "x"},
     .script = script().path("/nonexistent/sdz").blkpg(0).text()},
    {.label = "basehop_refused",
     .tool = "basehop",
     .args = {"/new", "/old"},
     .script = script().pivot_root(fails(EINVAL)).text()},
    {.label = "twinmove_refused",
     .tool = "twinmove",
     .args = {"a", "b"},
     .script = script().renameat2(fails(EXDEV)).text()},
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
        for (const auto &open : calls_to(read_log(r.log), "open")) {
            if (open.error.empty()) {
                EXPECT_GT(open.result, 2) << "an open took a standard descriptor's number";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(every_tool, ClosedAtStart, testing::ValuesIn(every_tool_cases()),
                         case_name);
INSTANTIATE_TEST_SUITE_P(streams, ClosedAtStart, testing::ValuesIn(own_cases), case_name);

// The console search still looks at the standard descriptors as given: a
// console among them is found when the others were closed.
struct search_case {
    const char *label = "";
    unsigned closed_set = 0;
    std::string script{};
    std::string out{};
    record query{}; // the state request, on the descriptor found
};

const std::vector<search_case> search_cases = {
    {.label = "error_stream_is_the_console",
     .closed_set = 3,
     .script = script().fd(2).kbtype(2).vtstate(4).text(),
     .query = logged::ioctl(2, "VT_GETSTATE", 0).shows(4)},
    {.label = "output_is_the_console",
     .closed_set = 5,
     .script = script().fd(1).kbtype(2).vtstate(6).text(),
     .out = "6\n",
     .query = logged::ioctl(1, "VT_GETSTATE", 0).shows(6)},
    {.label = "input_is_the_console",
     .closed_set = 6,
     .script = script().path("/proc/self/fd/0").kbtype(2).vtstate(8).text(),
     .query = logged::ioctl(3, "VT_GETSTATE", 0).shows(8)},
};

class SearchAsGiven : public testing::TestWithParam<search_case> {};

TEST_P(SearchAsGiven, FindsTheGivenConsole)
{
    const search_case &c = GetParam();
    result r = run_closed({.label = c.label, .tool = "vtfront", .script = c.script}, c.closed_set);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, 0);
    records queries = calls_to(read_log(r.log), "ioctl");
    ASSERT_FALSE(queries.empty());
    EXPECT_EQ(queries.back(), c.query);
}

INSTANTIATE_TEST_SUITE_P(streams, SearchAsGiven, testing::ValuesIn(search_cases), case_name);

// With too few descriptors left for the pipe, and the null device not
// there either, a closed standard descriptor cannot be filled: the tool
// refuses to run rather than let its next open take that number.
class Unfillable : public testing::TestWithParam<run_case> {};

TEST_P(Unfillable, RefusesToRun)
{
    // The sanitizers' run-time takes descriptors before the tool starts.
    if (sanitized_build())
        GTEST_SKIP() << "no descriptor is left for the sanitizers' run-time";
    const run_case &c = GetParam();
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
    EXPECT_EQ(r.err, c.tool + ": /dev/null: No such file or directory\n");
    EXPECT_EQ(r.status, 1);
    // Nothing asked of the kernel but the null device; the exit-time
    // check's copy of the output aside.
    records asked;
    for (const auto &request : read_log(r.log))
        if (request.call != "dup" && request.call != "close")
            asked.push_back(request);
    EXPECT_EQ(asked, (records{logged::open("/dev/null", "O_RDONLY|O_NOCTTY", fails(ENOENT))}));
}

INSTANTIATE_TEST_SUITE_P(streams, Unfillable, testing::ValuesIn(plain_runs()), case_name);

} // namespace
