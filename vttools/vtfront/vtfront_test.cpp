// vtfront end to end under the kernel stand-in: options and help, the
// console search, the two queries, the program name and the exit-time check
// of standard output.

#include "harness.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <initializer_list>
#include <ostream>
#include <set>
#include <string>
#include <vector>

using namespace harness;

namespace {

std::string help_text(const std::string &name)
{
    return "Usage: " + name +
           " [option...]\n"
           "\n"
           "Options:\n"
           "  -C, --console=DEV      the console device to be used.\n"
           "  -n, --next-available   print number of next unallocated VT.\n"
           "  -V, --version          print version number.\n"
           "  -h, --help             print this usage message.\n"
           "\n"
           "Report bugs to authors.\n"
           "\n";
}

const std::string help = help_text("vtfront");
const std::string version = "vtfront from trivok 2.7.1\n";
const std::string no_console = "Couldn't get a file descriptor referring to the console.\n";
const std::string write_error = "vtfront: write error: No space left on device\n";

// Standard input is a console, so the search ends at its first candidate.
std::string stdin_console(const std::string &answers)
{
    return "path /proc/self/fd/0 kbtype=2 " + answers + "\n";
}
const std::string usual = stdin_console("vtstate=7 openqry=3");

const std::vector<std::string> candidates = {
    "/proc/self/fd/0", "/dev/tty", "/dev/tty0", "/dev/vc/0", "/dev/systty", "/dev/console",
};

std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A path that opens in none of the three access modes.
std::vector<std::string> refused(const std::string &path, const std::string &error = "ENOENT")
{
    std::vector<std::string> lines;
    for (const char *mode : {"O_RDWR", "O_WRONLY", "O_RDONLY"}) {
        lines.push_back("open \"" + path + "\" ");
        lines.back().append(mode).append(" = -1 ").append(error);
    }
    return lines;
}

std::vector<std::string> all_candidates_refused()
{
    std::vector<std::string> lines;
    for (const auto &path : candidates)
        lines = join({lines, refused(path)});
    return lines;
}

// The first request on a scripted console: the test of its keyboard type.
std::vector<std::string> accepted(const std::string &path, int fd = 3, int type = 2)
{
    std::string n = std::to_string(fd);
    return {"open \"" + path + "\" O_RDWR = " + n, "isatty " + n + " = 1",
            "ioctl " + n + " KDGKBTYPE = 0 type=" + std::to_string(type)};
}

// The log less its last line, where the exit-time check closes its
// duplicate of standard output.
std::vector<std::string> requests(std::vector<std::string> log)
{
    EXPECT_FALSE(log.empty());
    if (!log.empty()) {
        EXPECT_EQ(log.back().rfind("close ", 0), 0u) << log.back();
        log.pop_back();
    }
    return log;
}

// The console requests after the keyboard-type test.
std::vector<std::string> queries(const std::vector<std::string> &log)
{
    std::vector<std::string> found;
    for (const auto &line : lines_with(log, "ioctl "))
        if (line.find(" KDGKBTYPE ") == std::string::npos)
            found.push_back(line);
    return found;
}

// The search closes every descriptor it rejects before it opens the next.
void expect_one_open_at_a_time(const std::vector<std::string> &log)
{
    std::set<int> open;
    for (const auto &line : log) {
        size_t result = line.rfind(" = ");
        if (line.rfind("open ", 0) == 0 && result != std::string::npos) {
            int fd = std::stoi(line.substr(result + 3));
            if (fd >= 0)
                open.insert(fd);
        } else if (line.rfind("close ", 0) == 0) {
            open.erase(std::stoi(line.substr(6)));
        }
        EXPECT_LE(open.size(), 1u) << "after: " << line;
    }
}

std::vector<std::string> with_name(const std::string &argv0, const std::vector<std::string> &args)
{
    std::vector<std::string> argv = {argv0};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

result run_vtfront(const std::vector<std::string> &args, const std::string &script, options o = {})
{
    o.standin = script;
    return run(tool("vtfront"), with_name("vtfront", args), o);
}

// Options: help, version and rejected options end the run where they stand.

struct option_case {
    const char *name;
    std::vector<std::string> args;
    std::string out, err;
    int status;
    bool searches; // whether the run gets as far as the console search
};

void PrintTo(const option_case &c, std::ostream *os)
{
    *os << c.name;
}

class VtfrontOptions : public ::testing::TestWithParam<option_case> {};

TEST_P(VtfrontOptions, EndsAsExpected)
{
    const option_case &c = GetParam();
    result r = run_vtfront(c.args, usual);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
    if (c.searches) {
        EXPECT_FALSE(lines_with(r.log, "open ").empty());
    } else {
        EXPECT_EQ(lines_with(r.log, "open "), std::vector<std::string>{});
        EXPECT_EQ(lines_with(r.log, "isatty "), std::vector<std::string>{});
        EXPECT_EQ(lines_with(r.log, "ioctl "), std::vector<std::string>{});
    }
}

const std::string invalid_x = "vtfront: invalid option -- 'x'\n";

INSTANTIATE_TEST_SUITE_P(
    Table, VtfrontOptions,
    ::testing::Values(
        option_case{"short_help", {"-h"}, "", help, 0, false},
        option_case{"long_help", {"--help"}, "", help, 0, false},
        option_case{"long_help_prefix", {"--he"}, "", help, 0, false},
        option_case{"short_version", {"-V"}, version, "", 0, false},
        option_case{"long_version", {"--version"}, version, "", 0, false},
        option_case{"long_version_prefix", {"--vers"}, version, "", 0, false},
        option_case{"help_before_version", {"-h", "-V"}, "", help, 0, false},
        option_case{"version_before_help", {"-V", "-h"}, version, "", 0, false},
        option_case{"help_before_rejected", {"-h", "-x"}, "", help, 0, false},
        option_case{"version_before_rejected", {"-V", "-x"}, version, "", 0, false},
        option_case{"unknown_short", {"-x"}, "", invalid_x + help, 64, false},
        option_case{"unknown_before_help", {"-x", "-h"}, "", invalid_x + help, 64, false},
        option_case{"unknown_before_version", {"-x", "-V"}, "", invalid_x + help, 64, false},
        option_case{"unknown_long",
                    {"--bogus"},
                    "",
                    "vtfront: unrecognized option '--bogus'\n" + help,
                    64,
                    false},
        option_case{"trailing_console",
                    {"-C"},
                    "",
                    "vtfront: option requires an argument -- 'C'\n" + help,
                    64,
                    false},
        option_case{"trailing_console_after_next",
                    {"-n", "-C"},
                    "",
                    "vtfront: option requires an argument -- 'C'\n" + help,
                    64,
                    false},
        option_case{"trailing_long_console",
                    {"--console"},
                    "",
                    "vtfront: option '--console' requires an argument\n" + help,
                    64,
                    false},
        option_case{"help_after_console", {"-C", "/dev/tty0", "-h"}, "", help, 0, false},
        option_case{"help_before_trailing_console", {"-h", "-C"}, "", help, 0, false},
        option_case{"help_after_next", {"-n", "-h"}, "", help, 0, false},
        option_case{"console_takes_help_as_path", {"-C", "-h"}, "", "Couldn't open -h\n", 1, true},
        option_case{"console_takes_version_as_path",
                    {"--console", "-V"},
                    "",
                    "Couldn't open -V\n",
                    1,
                    true},
        option_case{"operands_ignored", {"foo", "-", "bar"}, "7\n", "", 0, true},
        option_case{"operand_before_option", {"foo", "-n"}, "3\n", "", 0, true},
        option_case{"help_after_double_dash", {"--", "-h"}, "7\n", "", 0, true},
        option_case{"next_twice", {"-n", "--next-available"}, "3\n", "", 0, true},
        option_case{"next_prefix", {"--next"}, "3\n", "", 0, true}),
    [](const auto &test) { return std::string(test.param.name); });

// The console search: named path, candidate paths in order, then the
// standard descriptors as they are.

struct search_case {
    const char *name;
    std::vector<std::string> args;
    std::string script;
    std::string out, err;
    int status;
    std::vector<std::string> requests;
};

void PrintTo(const search_case &c, std::ostream *os)
{
    *os << c.name;
}

class VtfrontSearch : public ::testing::TestWithParam<search_case> {};

TEST_P(VtfrontSearch, FindsConsole)
{
    const search_case &c = GetParam();
    result r = run_vtfront(c.args, c.script);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(requests(r.log), c.requests);
    expect_one_open_at_a_time(r.log);
}

const std::vector<std::string> no_serial_state_7 = {"ioctl 3 TIOCGSERIAL = -1 ENOTTY",
                                                    "ioctl 3 VT_GETSTATE = 0 active=7"};

INSTANTIATE_TEST_SUITE_P(
    Table, VtfrontSearch,
    ::testing::Values(
        search_case{"standard_input_first",
                    {},
                    usual,
                    "7\n",
                    "",
                    0,
                    join({accepted("/proc/self/fd/0"), no_serial_state_7})},
        search_case{
            "nothing_anywhere",
            {},
            "",
            "",
            no_console,
            1,
            join({all_candidates_refused(), {"isatty 0 = 0", "isatty 1 = 0", "isatty 2 = 0"}})},
        search_case{"rejected_candidates_closed",
                    {},
                    "path /proc/self/fd/0 tty=0 kbtype=2\n"
                    "path /dev/tty\n"
                    "path /dev/tty0 kbtype=3\n"
                    "path /dev/vc/0 kbtype=0\n"
                    "path /dev/systty kbtype=4\n"
                    "path /dev/console kbtype=1 vtstate=2\n",
                    "2\n",
                    "",
                    0,
                    {"open \"/proc/self/fd/0\" O_RDWR = 3",
                     "isatty 3 = 0",
                     "close 3 = 0",
                     "open \"/dev/tty\" O_RDWR = 3",
                     "isatty 3 = 1",
                     "ioctl 3 KDGKBTYPE = -1 ENOTTY",
                     "close 3 = 0",
                     "open \"/dev/tty0\" O_RDWR = 3",
                     "isatty 3 = 1",
                     "ioctl 3 KDGKBTYPE = 0 type=3",
                     "close 3 = 0",
                     "open \"/dev/vc/0\" O_RDWR = 3",
                     "isatty 3 = 1",
                     "ioctl 3 KDGKBTYPE = 0 type=0",
                     "close 3 = 0",
                     "open \"/dev/systty\" O_RDWR = 3",
                     "isatty 3 = 1",
                     "ioctl 3 KDGKBTYPE = 0 type=4",
                     "close 3 = 0",
                     "open \"/dev/console\" O_RDWR = 3",
                     "isatty 3 = 1",
                     "ioctl 3 KDGKBTYPE = 0 type=1",
                     "ioctl 3 TIOCGSERIAL = -1 ENOTTY",
                     "ioctl 3 VT_GETSTATE = 0 active=2"}},
        search_case{
            "write_only_console",
            {},
            "path /dev/tty0 open=w open_errno=EACCES kbtype=2 vtstate=7\n",
            "7\n",
            "",
            0,
            join({refused("/proc/self/fd/0"),
                  refused("/dev/tty"),
                  {"open \"/dev/tty0\" O_RDWR = -1 EACCES", "open \"/dev/tty0\" O_WRONLY = 3",
                   "isatty 3 = 1", "ioctl 3 KDGKBTYPE = 0 type=2"},
                  no_serial_state_7})},
        search_case{
            "read_only_named_console",
            {"-C", "/dev/tty5"},
            "path /dev/tty5 open=r open_errno=EACCES kbtype=2 vtstate=7\n",
            "7\n",
            "",
            0,
            join({{"open \"/dev/tty5\" O_RDWR = -1 EACCES",
                   "open \"/dev/tty5\" O_WRONLY = -1 EACCES", "open \"/dev/tty5\" O_RDONLY = 3",
                   "isatty 3 = 1", "ioctl 3 KDGKBTYPE = 0 type=2"},
                  no_serial_state_7})},
        search_case{
            "standard_output_before_error",
            {},
            "fd 1 kbtype=2 vtstate=4\nfd 2 kbtype=2 vtstate=9\n",
            "4\n",
            "",
            0,
            join({all_candidates_refused(),
                  {"isatty 0 = 0", "isatty 1 = 1", "ioctl 1 KDGKBTYPE = 0 type=2",
                   "ioctl 1 TIOCGSERIAL = -1 ENOTTY", "ioctl 1 VT_GETSTATE = 0 active=4"}})},
        search_case{
            "standard_error_last",
            {},
            "fd 2 kbtype=2 vtstate=9\n",
            "9\n",
            "",
            0,
            join({all_candidates_refused(),
                  {"isatty 0 = 0", "isatty 1 = 0", "isatty 2 = 1", "ioctl 2 KDGKBTYPE = 0 type=2",
                   "ioctl 2 TIOCGSERIAL = -1 ENOTTY", "ioctl 2 VT_GETSTATE = 0 active=9"}})},
        search_case{
            "standard_input_as_it_is",
            {},
            "fd 0 kbtype=2 vtstate=6\n",
            "6\n",
            "",
            0,
            join({all_candidates_refused(),
                  {"isatty 0 = 1", "ioctl 0 KDGKBTYPE = 0 type=2",
                   "ioctl 0 TIOCGSERIAL = -1 ENOTTY", "ioctl 0 VT_GETSTATE = 0 active=6"}})},
        search_case{
            "descriptors_of_other_kinds_passed_over",
            {},
            "fd 0 kbtype=3\nfd 1 tty=0 kbtype=2\nfd 2 kbtype=1 vtstate=8\n",
            "8\n",
            "",
            0,
            join({all_candidates_refused(),
                  {"isatty 0 = 1", "ioctl 0 KDGKBTYPE = 0 type=3", "isatty 1 = 0", "isatty 2 = 1",
                   "ioctl 2 KDGKBTYPE = 0 type=1", "ioctl 2 TIOCGSERIAL = -1 ENOTTY",
                   "ioctl 2 VT_GETSTATE = 0 active=8"}})},
        search_case{"named_regular_file",
                    {"-C", "/srv/notes"},
                    "path /srv/notes tty=0\n",
                    "",
                    "Couldn't open /srv/notes\n",
                    1,
                    {"open \"/srv/notes\" O_RDWR = 3", "isatty 3 = 0", "close 3 = 0"}},
        search_case{"named_pseudo_terminal",
                    {"-C", "/dev/pts/4"},
                    "path /dev/pts/4\n",
                    "",
                    "Couldn't open /dev/pts/4\n",
                    1,
                    {"open \"/dev/pts/4\" O_RDWR = 3", "isatty 3 = 1",
                     "ioctl 3 KDGKBTYPE = -1 ENOTTY", "close 3 = 0"}},
        search_case{"named_other_keyboard",
                    {"-C", "/dev/tty2"},
                    "path /dev/tty2 kbtype=3 vtstate=2\n",
                    "",
                    "Couldn't open /dev/tty2\n",
                    1,
                    {"open \"/dev/tty2\" O_RDWR = 3", "isatty 3 = 1",
                     "ioctl 3 KDGKBTYPE = 0 type=3", "close 3 = 0"}},
        search_case{"named_missing",
                    {"-C", "/dev/tty9"},
                    usual,
                    "",
                    "Couldn't open /dev/tty9\n",
                    1,
                    refused("/dev/tty9")},
        search_case{"named_forbidden",
                    {"-C", "/dev/tty9"},
                    "path /dev/tty9 open=none open_errno=EACCES kbtype=2\n",
                    "",
                    "Couldn't open /dev/tty9\n",
                    1,
                    refused("/dev/tty9", "EACCES")},
        search_case{"named_empty", {"-C", ""}, usual, "", "Couldn't open \n", 1, refused("")},
        search_case{"named_last_wins",
                    {"-C", "/dev/tty1", "-C", "/dev/tty7"},
                    usual +
                        "path /dev/tty1 kbtype=2 vtstate=1\npath /dev/tty7 kbtype=2 vtstate=7\n",
                    "7\n",
                    "",
                    0,
                    join({accepted("/dev/tty7"), no_serial_state_7})},
        search_case{"named_attached",
                    {"-C/dev/tty7"},
                    usual + "path /dev/tty7 kbtype=2 vtstate=7\n",
                    "7\n",
                    "",
                    0,
                    join({accepted("/dev/tty7"), no_serial_state_7})},
        search_case{"named_long_equals",
                    {"--console=/dev/tty7"},
                    usual + "path /dev/tty7 kbtype=2 vtstate=7\n",
                    "7\n",
                    "",
                    0,
                    join({accepted("/dev/tty7"), no_serial_state_7})},
        search_case{"named_long_prefix_separate",
                    {"--cons", "/dev/tty7"},
                    usual + "path /dev/tty7 kbtype=2 vtstate=7\n",
                    "7\n",
                    "",
                    0,
                    join({accepted("/dev/tty7"), no_serial_state_7})}),
    [](const auto &test) { return std::string(test.param.name); });

// The queries once a console is held.

struct query_case {
    const char *name;
    std::vector<std::string> args;
    std::string script;
    std::string out, err;
    int status;
    std::vector<std::string> queries;
};

void PrintTo(const query_case &c, std::ostream *os)
{
    *os << c.name;
}

class VtfrontQuery : public ::testing::TestWithParam<query_case> {};

TEST_P(VtfrontQuery, Answers)
{
    const query_case &c = GetParam();
    result r = run_vtfront(c.args, c.script);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(queries(r.log), c.queries);
}

const std::string getstate_line = "vtfront: vtfront: VT_GETSTATE: ";
const std::string vtno_line = "vtfront: Couldn't read VTNO: ";

INSTANTIATE_TEST_SUITE_P(
    Table, VtfrontQuery,
    ::testing::Values(
        query_case{"foreground", {}, usual, "7\n", "", 0, no_serial_state_7},
        query_case{"foreground_widest",
                   {},
                   stdin_console("vtstate=65535"),
                   "65535\n",
                   "",
                   0,
                   {"ioctl 3 TIOCGSERIAL = -1 ENOTTY", "ioctl 3 VT_GETSTATE = 0 active=65535"}},
        query_case{"serial",
                   {},
                   stdin_console("serial=0 vtstate=7"),
                   "serial\n",
                   "",
                   0,
                   {"ioctl 3 TIOCGSERIAL = 0"}},
        query_case{"state_refused",
                   {},
                   stdin_console(""),
                   "",
                   getstate_line + "Inappropriate ioctl for device\n",
                   1,
                   {"ioctl 3 TIOCGSERIAL = -1 ENOTTY", "ioctl 3 VT_GETSTATE = -1 ENOTTY"}},
        query_case{"state_failed",
                   {},
                   stdin_console("vtstate=EIO"),
                   "",
                   getstate_line + "Input/output error\n",
                   1,
                   {"ioctl 3 TIOCGSERIAL = -1 ENOTTY", "ioctl 3 VT_GETSTATE = -1 EIO"}},
        query_case{"next", {"-n"}, usual, "3\n", "", 0, {"ioctl 3 VT_OPENQRY = 0 vtno=3"}},
        query_case{"next_on_serial_line",
                   {"-n"},
                   stdin_console("serial=0 openqry=2"),
                   "2\n",
                   "",
                   0,
                   {"ioctl 3 VT_OPENQRY = 0 vtno=2"}},
        query_case{"next_on_named_console",
                   {"-C", "/dev/tty3", "-n"},
                   usual + "path /dev/tty3 kbtype=2 openqry=4\n",
                   "4\n",
                   "",
                   0,
                   {"ioctl 3 VT_OPENQRY = 0 vtno=4"}},
        query_case{"next_zero",
                   {"-n"},
                   stdin_console("openqry=0"),
                   "0\n",
                   "",
                   0,
                   {"ioctl 3 VT_OPENQRY = 0 vtno=0"}},
        query_case{"next_minus_two",
                   {"-n"},
                   stdin_console("openqry=-2"),
                   "-2\n",
                   "",
                   0,
                   {"ioctl 3 VT_OPENQRY = 0 vtno=-2"}},
        query_case{"next_far_negative",
                   {"-n"},
                   stdin_console("openqry=-4096"),
                   "-4096\n",
                   "",
                   0,
                   {"ioctl 3 VT_OPENQRY = 0 vtno=-4096"}},
        query_case{"next_none_free",
                   {"-n"},
                   stdin_console("openqry=-1"),
                   "",
                   vtno_line + "\n",
                   2,
                   {"ioctl 3 VT_OPENQRY = 0 vtno=-1"}},
        query_case{"next_refused",
                   {"-n"},
                   stdin_console(""),
                   "",
                   vtno_line + ": Inappropriate ioctl for device\n",
                   2,
                   {"ioctl 3 VT_OPENQRY = -1 ENOTTY"}},
        query_case{"next_busy",
                   {"-n"},
                   stdin_console("openqry=EBUSY"),
                   "",
                   vtno_line + ": Device or resource busy\n",
                   2,
                   {"ioctl 3 VT_OPENQRY = -1 EBUSY"}},
        // An earlier call that failed must not lend its reason to a query
        // that itself succeeded.
        query_case{
            "next_none_free_after_failed_open",
            {"-n"},
            "path /dev/tty open=none open_errno=EACCES\npath /dev/tty0 kbtype=2 openqry=-1\n",
            "",
            vtno_line + "\n",
            2,
            {"ioctl 3 VT_OPENQRY = 0 vtno=-1"}},
        query_case{"next_none_free_after_rejected_candidate",
                   {"-n"},
                   "path /dev/tty\npath /dev/tty0 kbtype=2 openqry=-1\n",
                   "",
                   vtno_line + "\n",
                   2,
                   {"ioctl 3 VT_OPENQRY = 0 vtno=-1"}},
        query_case{
            "next_failed_after_failed_open",
            {"-n"},
            "path /dev/tty open=none open_errno=EACCES\npath /dev/tty0 kbtype=2 openqry=EIO\n",
            "",
            vtno_line + ": Input/output error\n",
            2,
            {"ioctl 3 VT_OPENQRY = -1 EIO"}}),
    [](const auto &test) { return std::string(test.param.name); });

// The name under which the program was started.

struct name_case {
    const char *name;
    std::string argv0;
    std::vector<std::string> args;
    std::string script;
    std::string out, err;
    int status;
};

void PrintTo(const name_case &c, std::ostream *os)
{
    *os << c.name;
}

class VtfrontName : public ::testing::TestWithParam<name_case> {};

TEST_P(VtfrontName, ShowsNameAsStarted)
{
    const name_case &c = GetParam();
    options o;
    o.standin = c.script;
    result r = run(tool("vtfront"), with_name(c.argv0, c.args), o);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Table, VtfrontName,
    ::testing::Values(
        name_case{"help", "othername", {"-h"}, usual, "", help_text("othername"), 0},
        name_case{"help_from_path",
                  "/usr/local/bin/othername",
                  {"-h"},
                  usual,
                  "",
                  help_text("othername"),
                  0},
        name_case{"version", "othername", {"-V"}, usual, "othername from trivok 2.7.1\n", "", 0},
        name_case{"rejected",
                  "othername",
                  {"-x"},
                  usual,
                  "",
                  "othername: invalid option -- 'x'\n" + help_text("othername"),
                  64},
        name_case{"state_error",
                  "othername",
                  {},
                  stdin_console(""),
                  "",
                  "othername: vtfront: VT_GETSTATE: Inappropriate ioctl for device\n",
                  1},
        name_case{"next_error",
                  "othername",
                  {"-n"},
                  stdin_console("openqry=EIO"),
                  "",
                  "othername: Couldn't read VTNO: : Input/output error\n",
                  2},
        name_case{"search_messages_carry_no_name", "othername", {}, "", "", no_console, 1}),
    [](const auto &test) { return std::string(test.param.name); });

TEST(VtfrontLink, ShowsTheLinkName)
{
    temp_dir dir;
    std::string link = dir.path + "/vtlink";
    ASSERT_EQ(symlink(tool("vtfront").c_str(), link.c_str()), 0);
    options o;
    o.standin = stdin_console("");

    result r = run(link, {link, "-h"}, o);
    EXPECT_EQ(r.err, help_text("vtlink"));
    EXPECT_EQ(r.status, 0);

    r = run(link, {link, "-V"}, o);
    EXPECT_EQ(r.out, "vtlink from trivok 2.7.1\n");
    EXPECT_EQ(r.status, 0);

    r = run(link, {link}, o);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "vtlink: vtfront: VT_GETSTATE: Inappropriate ioctl for device\n");
    EXPECT_EQ(r.status, 1);
}

// At exit, standard output must show that the result left the process;
// standard error is never checked.

struct stream_case {
    const char *name;
    std::vector<std::string> args;
    std::string script;
    stream out, err;
    bool ignore_sigpipe;
    std::string expected_err; // when standard error is captured
    int status;
    int signal;
};

void PrintTo(const stream_case &c, std::ostream *os)
{
    *os << c.name;
}

class VtfrontStreams : public ::testing::TestWithParam<stream_case> {};

TEST_P(VtfrontStreams, ChecksStandardOutput)
{
    const stream_case &c = GetParam();
    options o;
    o.out = c.out;
    o.err = c.err;
    o.ignore_sigpipe = c.ignore_sigpipe;
    result r = run_vtfront(c.args, c.script, o);
    EXPECT_EQ(r.err, c.expected_err);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.signal, c.signal);
}

const stream captured = stream::of(stream::capture);
const stream full = stream::of(stream::full);
const stream closed = stream::of(stream::closed);
const stream broken = stream::of(stream::broken_pipe);
const std::string busy = "openqry=EBUSY";

INSTANTIATE_TEST_SUITE_P(
    Table, VtfrontStreams,
    ::testing::Values(
        stream_case{"version_to_full", {"-V"}, usual, full, captured, false, write_error, 1, 0},
        stream_case{"foreground_to_full", {}, usual, full, captured, false, write_error, 1, 0},
        stream_case{"serial_to_full",
                    {},
                    stdin_console("serial=0"),
                    full,
                    captured,
                    false,
                    write_error,
                    1,
                    0},
        stream_case{"next_to_full", {"-n"}, usual, full, captured, false, write_error, 1, 0},
        stream_case{"help_with_full_output", {"-h"}, usual, full, captured, false, help, 0, 0},
        stream_case{"rejected_with_full_output",
                    {"-x"},
                    usual,
                    full,
                    captured,
                    false,
                    invalid_x + help,
                    64,
                    0},
        stream_case{"next_failure_with_full_output",
                    {"-n"},
                    stdin_console(busy),
                    full,
                    captured,
                    false,
                    vtno_line + ": Device or resource busy\n",
                    2,
                    0},
        stream_case{"version_to_closed", {"-V"}, usual, closed, captured, false, "", 0, 0},
        stream_case{
            "version_to_broken_pipe_ignored", {"-V"}, usual, broken, captured, true, "", 0, 0},
        stream_case{
            "foreground_to_broken_pipe_ignored", {}, usual, broken, captured, true, "", 0, 0},
        stream_case{
            "version_to_broken_pipe", {"-V"}, usual, broken, captured, false, "", -1, SIGPIPE},
        stream_case{"help_to_full_error", {"-h"}, usual, captured, full, false, "", 0, 0},
        stream_case{"rejected_to_full_error", {"-x"}, usual, captured, full, false, "", 64, 0},
        stream_case{"next_failure_to_full_error",
                    {"-n"},
                    stdin_console(busy),
                    captured,
                    full,
                    false,
                    "",
                    2,
                    0}),
    [](const auto &test) { return std::string(test.param.name); });

} // namespace
