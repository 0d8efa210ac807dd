// SPDX-License-Identifier: GPL-2.0-or-later
// The stand-in follows a script exactly or stops the program: a script it
// cannot follow, a table over its limit or a stand-in that was never loaded
// fails the test that ran it, with the script line named. twinmove is the
// program under test: its one request, the exchange, shows whether the
// script was followed.

#include "harness.h"
#include "log.h"
#include "profiles.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <fcntl.h>

#include <string>
#include <vector>

using namespace harness;

namespace {

using harness::PrintTo; // NOLINT(misc-unused-using-decls): gtest prints through it

std::string repeated(const std::string &line, int times)
{
    std::string text;
    for (int i = 0; i < times; i++)
        text += line;
    return text;
}

std::string many_ranges(int count)
{
    std::string line = "path /dev/tty0";
    for (int i = 0; i < count; i++)
        line += " sc" + std::to_string(i) + "=" + std::to_string(i);
    return line + "\n";
}

// The exchange under a script, run so that the test it fails is this one.
result exchange_under(const std::string &script, options o = {})
{
    o.standin = script;
    return run(tool("twinmove"), {"twinmove", "a", "b"}, o);
}

struct broken_case {
    const char *label = "";
    std::string script{};
    std::string reason{}; // what the stand-in says, after "line N: "
};

const std::vector<broken_case> broken_cases = {
    {.label = "misspelt_errno",
     .script = "renameat2 EXDEVV\n",
     .reason = "line 1: unknown errno name 'EXDEVV'"},
    {.label = "misspelt_attribute",
     .script = "# the console\n\npath /dev/tty0 kbtype=2 vtstat=7\n",
     .reason = "line 3: unknown attribute 'vtstat'"},
    {.label = "unknown_word",
     .script = "renameat 0\n",
     .reason = "line 1: unknown word 'renameat'"},
    {.label = "number_with_trailing_text",
     .script = "path /dev/tty0 vtstate=7x\n",
     .reason = "line 1: '7x' is neither a number nor an errno name"},
    {.label = "empty_answer",
     .script = "path /dev/tty0 openqry=\n",
     .reason = "line 1: '' is neither a number nor an errno name"},
    {.label = "identity_outside_keycodes",
     .script = "path /dev/tty0 kbtype=identity\n",
     .reason = "line 1: 'identity' is neither a number nor an errno name"},
    {.label = "number_as_open_errno",
     .script = "path /dev/tty0 open=none open_errno=13\n",
     .reason = "line 1: unknown errno name '13'"},
    {.label = "unknown_open_mode",
     .script = "path /dev/sda open=rw,x\n",
     .reason = "line 1: unknown open mode 'x'"},
    {.label = "tty_neither_0_nor_1",
     .script = "fd 0 tty=2\n",
     .reason = "line 1: tty=2 is neither 0 nor 1"},
    {.label = "pair_without_value",
     .script = "path /dev/tty0 kbtype\n",
     .reason = "line 1: 'kbtype' is not attribute=value"},
    {.label = "scancode_range_backwards",
     .script = "path /dev/tty0 sc9-3=1\n",
     .reason = "line 1: bad scancode range 'sc9-3'"},
    {.label = "scancode_range_unfinished",
     .script = "path /dev/tty0 sc3-=1\n",
     .reason = "line 1: bad scancode range 'sc3-'"},
    {.label = "attribute_like_a_scancode",
     .script = "path /dev/tty0 scx=1\n",
     .reason = "line 1: unknown attribute 'scx'"},
    {.label = "answer_missing",
     .script = "renameat2\n",
     .reason = "line 1: 'renameat2' wants an answer"},
    {.label = "word_after_answer",
     .script = "pivot_root 0 EBUSY\n",
     .reason = "line 1: unexpected 'EBUSY' after 'pivot_root'"},
    {.label = "dup_without_errno",
     .script = "dup 1\n",
     .reason = "line 1: 'dup' wants an errno name"},
    {.label = "dup_of_no_descriptor",
     .script = "dup one EIO\n",
     .reason = "line 1: bad descriptor 'one'"},
    {.label = "close_copy_without_errno",
     .script = "close_copy 1\n",
     .reason = "line 1: 'close_copy' wants an errno name"},
    {.label = "word_after_linebuffered",
     .script = "linebuffered 1\n",
     .reason = "line 1: unexpected '1' after 'linebuffered'"},
    {.label = "block_neither_0_nor_1",
     .script = "path /dev/sdz block=yes\n",
     .reason = "line 1: block=yes is neither 0 nor 1"},
    {.label = "number_as_blocking_errno",
     .script = "path /dev/sdz blocking_errno=123\n",
     .reason = "line 1: unknown errno name '123'"},
    {.label = "descriptor_out_of_range",
     .script = "fd 1024 tty=0\n",
     .reason = "line 1: bad descriptor '1024'"},
    {.label = "path_too_long",
     .script = "path /" + std::string(255, 'p') + "\n",
     .reason = "line 1: path longer than 255 bytes"},
    {.label = "one_target_too_many",
     .script = repeated("path /dev/tty0\n", 33),
     .reason = "line 33: more than 32 targets"},
    {.label = "one_range_too_many",
     .script = many_ranges(65),
     .reason = "line 1: more than 64 scancode ranges"},
    {.label = "script_too_long",
     .script = repeated("#" + std::string(1022, '-') + "\n", 64),
     .reason = "script longer than 65535 bytes"},
};

class StandinRejects : public testing::TestWithParam<broken_case> {};

TEST_P(StandinRejects, StopsTheProgramNamingTheLine)
{
    const broken_case &c = GetParam();
    result r;
    EXPECT_NONFATAL_FAILURE(r = exchange_under(c.script), c.reason);
    EXPECT_EQ(r.status, broken_script_status);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.reason.substr(c.reason.find(':') + 2)), std::string::npos) << r.err;
    EXPECT_EQ(lines_with(r.log, "renameat2"), std::vector<std::string>{});
    EXPECT_NE(r.script_error.find(c.reason), std::string::npos) << r.script_error;
}

INSTANTIATE_TEST_SUITE_P(Scripts, StandinRejects, testing::ValuesIn(broken_cases), case_name);

// The limits hold as many as they say: a full table, then the answer that
// shows the script was read to its end.
struct full_case {
    const char *label = "";
    std::string script{};
};

const std::vector<full_case> full_cases = {
    {.label = "targets", .script = repeated("path /dev/tty0\n", 32)},
    {.label = "ranges", .script = many_ranges(64)},
    {.label = "script_bytes",
     .script = repeated("#" + std::string(1022, '-') + "\n", 63) + "#" + std::string(1005, '-') +
               "\n"}, // 65535 bytes with the answer
};

class StandinHolds : public testing::TestWithParam<full_case> {};

TEST_P(StandinHolds, ATableAtItsLimit)
{
    const std::string script = GetParam().script + "renameat2 EXDEV\n";
    ASSERT_LE(script.size(), 65535u);
    result r = exchange_under(script);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lines_with(r.log, "renameat2"),
              std::vector<std::string>{"renameat2 -100 \"a\" -100 \"b\" 2 = -1 EXDEV"});
}

INSTANTIATE_TEST_SUITE_P(Limits, StandinHolds, testing::ValuesIn(full_cases), case_name);

TEST(Standin, NotLoadedFailsTheRun)
{
    temp_dir dir;
    options o;
    o.standin_library = dir.path + "/libstandin.so";
    o.cwd = dir.path; // the real exchange, of paths that are not there
    result r;
    EXPECT_NONFATAL_FAILURE(r = exchange_under("renameat2 0\n", o), "stand-in was not loaded");
    EXPECT_EQ(r.log, std::vector<std::string>{});
}

TEST(Standin, FollowedScriptLeavesOnlyRequestsInTheLog)
{
    result r = exchange_under("# nothing but the exchange\n\nrenameat2 EBUSY\n");
    EXPECT_EQ(r.script_error, "");
    // The exchange, then the exit-time check's copies of standard output
    // and error, closed again.
    EXPECT_EQ(r.log, (std::vector<std::string>{"renameat2 -100 \"a\" -100 \"b\" 2 = -1 EBUSY",
                                               "close 3 = 0", "close 3 = 0"}));
}

// A log that cannot be written in full fails the run, whichever line is
// lost: the first, or one too long to hold.
TEST(Standin, LogThatCannotBeOpenedFailsTheRun)
{
    options o;
    o.env.push_back("STANDIN_LOG=/nonexistent/log");
    result r;
    EXPECT_NONFATAL_FAILURE(r = exchange_under("renameat2 0\n", o),
                            "standin: log lost: No such file or directory: /nonexistent/log");
    EXPECT_EQ(r.status, broken_script_status);
}

TEST(Standin, LineTooLongForTheLogFailsTheRun)
{
    options o;
    o.standin = "renameat2 0\n";
    result r;
    EXPECT_NONFATAL_FAILURE(r = run(tool("twinmove"), {"twinmove", "a", std::string(9000, 'b')}, o),
                            "standin: log lost: a request longer than its line takes");
    EXPECT_EQ(r.status, broken_script_status);
    EXPECT_EQ(lines_with(r.log, "renameat2"), std::vector<std::string>{});
}

// A program that starts the tool could start it without the preload: env
// -i, prlimit and the like clear LD_PRELOAD or load the stand-in in their
// own place.
TEST(Harness, RefusesToStartAWrapperUnderTheStandin)
{
    options o;
    o.standin = "renameat2 0\n";
    result r;
    EXPECT_NONFATAL_FAILURE(r = run("/usr/bin/env", {"env", "-i", tool("twinmove"), "a", "b"}, o),
                            "under the stand-in only a built tool is started");
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(r.log, std::vector<std::string>{});
}

TEST(Harness, FailedExecFailsTheRun)
{
    temp_dir dir;
    const std::string missing = dir.path + "/no-such-program";
    result r;
    EXPECT_NONFATAL_FAILURE(r = run(missing, {"no-such-program"}),
                            "execve " + missing + ": No such file or directory");
    EXPECT_EQ(r.status, 127);
}

TEST(Harness, MissingStreamFileFailsTheRun)
{
    temp_dir dir;
    options o;
    o.out = stream::at(dir.path + "/no/such/dir", O_WRONLY | O_CREAT);
    result r;
    EXPECT_NONFATAL_FAILURE(r = run(tool("twinmove"), {"twinmove", "-V"}, o),
                            "open " + dir.path + "/no/such/dir: No such file or directory");
}

// The typed reader takes apart every line the stand-in writes, and puts
// it together again as it was: a line it misread would fail here first.
TEST(Log, ReaderReadsEveryLineOfEveryTool)
{
    for (const auto &p : profiles) {
        SCOPED_TRACE(p.label);
        result r = run_tool(p.label, p.plain_args, with_script(p.plain_script));
        ASSERT_FALSE(r.log.empty());
        EXPECT_EQ(read_log(r.log).size(), r.log.size());
    }
}

TEST(Log, RecordsCompareAsTheirLines)
{
    result r = exchange_under(script().renameat2(fails(EBUSY)).text());
    records got = read_log(r.log);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(line_of(got.front()), "renameat2 -100 \"a\" -100 \"b\" 2 = -1 EBUSY");
    EXPECT_EQ(calls_to(got, "close"), (records{logged::close(3), logged::close(3)}));
}

} // namespace
