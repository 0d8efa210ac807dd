// SPDX-License-Identifier: GPL-2.0-or-later
// vtfront end to end under the kernel stand-in: options and help, the
// console search, the two queries, the program name and the exit-time check
// of standard output.

#include "harness.h"
#include "log.h"
#include "vttools_cases.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

using namespace harness;
using namespace vttools_cases;

namespace {

using harness::PrintTo; // NOLINT(misc-unused-using-decls): gtest prints through it

// Runs vtfront against scripted terminals and compares its output, its exit status and, in the
// search and query tables, the log of requests it made. A row's script decides what the terminals
// answer, and small helpers such as refused, accepted and state_shown build the records that are
// joined into the expected sequence. The search tests compare that sequence up to the exit-time
// close, the query tests just the ioctls other than the keyboard-type test. These constants are
// initialised from top to bottom, so one that a later table copies, such as help in option_cases,
// must stay above it.
const std::string help = help_text("vtfront", "vtfront");
const std::string version = version_line("vtfront");
const std::string write_error = write_error_line("vtfront");

// The two numbers differ so that the output shows which query ran: 7 comes from VT_GETSTATE and 3
// from VT_OPENQRY under -n. No serial answer is scripted, so TIOCGSERIAL fails with ENOTTY and the
// run goes on to VT_GETSTATE.
const std::string usual = stdin_console().vtstate(7).openqry(3).text();

// The order is part of what is tested: all_candidates_refused walks this list from front to back,
// and its records are compared in sequence with the log. A path added to the search or moved
// within it has to change here too.
const std::vector<std::string> candidates = {
    "/proc/self/fd/0", "/dev/tty", "/dev/tty0", "/dev/vc/0", "/dev/systty", "/dev/console",
};

// A path that opens in none of the three access modes.
records refused(const std::string &path, int error = ENOENT)
{
    // A failed open makes the search try the next mode, whatever the error: the same three
    // attempts are expected for ENOENT and for EACCES. No isatty or close follows, since no
    // descriptor was obtained.
    records found;
    // Read-write comes first and read-only last, and the log must show them in that order.
    // O_NOCTTY keeps an opened terminal from becoming the controlling one, and O_NONBLOCK keeps
    // the open from waiting on the device.
    for (const char *mode : {"O_RDWR", "O_WRONLY", "O_RDONLY"})
        found.push_back(
            logged::open(path, std::string(mode) + "|O_NONBLOCK|O_NOCTTY", fails(error)));
    return found;
}

records all_candidates_refused()
{
    records found;
    // Six paths with three modes make 18 failed opens, with ENOENT as the error in each. Rows that
    // reach the standard descriptors, or find no console, start with this block.
    for (const auto &path : candidates)
        found = join({found, refused(path)});
    return found;
}

// The first request on a scripted console: the test of its keyboard type.
records accepted(const std::string &path, int fd = 3, int type = 2)
{
    // The read-write open succeeds, so the other two modes are not tried. The search accepts
    // keyboard types 1 and 2 and passes over 0, 3 and 4, as the rows below show. No close is
    // expected here, because the descriptor stays in use for the queries that follow. It is 3 by
    // default, the lowest number free after the standard streams.
    return {logged::open(path, "O_RDWR|O_NONBLOCK|O_NOCTTY", fd), logged::isatty(fd, 1),
            logged::ioctl(fd, "KDGKBTYPE", 0).shows(type)};
}

// A terminal passed over after its keyboard-type test, and closed again.
records passed_over(const std::string &path, const record &keyboard_test)
{
    // The descriptor is 3 for one rejected path after another, because the close at the end frees
    // that number before the next open. The caller supplies the keyboard test, which may be a
    // failed request or a successful one with an unwanted type.
    return {logged::open(path, "O_RDWR|O_NONBLOCK|O_NOCTTY", 3), logged::isatty(3, 1),
            keyboard_test, logged::close(3)};
}

// A keyboard type that is not a console's.
record keyboard_type(int type)
{
    // The request itself returns 0 here, so the terminal is turned down for the value it reports.
    // That is a different path from fails(ENOTTY), where there is no keyboard type to look at.
    return logged::ioctl(3, "KDGKBTYPE", 0).shows(type);
}

// The log less its last record, where the exit-time check closes its
// duplicate of standard output.
records before_exit_check(const std::vector<std::string> &log)
{
    records found = read_log(log);
    // An EXPECT does not leave the function, so the test below is still needed: back and pop_back
    // on an empty vector are undefined.
    EXPECT_FALSE(found.empty());
    if (!found.empty()) {
        // Just the name of the call is checked, not the descriptor, so the rows need not know
        // which number the duplicate got. The record is dropped even when the name is wrong; the
        // failure is then reported with the offending line.
        EXPECT_EQ(found.back().call, "close") << line_of(found.back());
        found.pop_back();
    }
    return found;
}

// The console requests after the keyboard-type test.
records queries(const std::vector<std::string> &log)
{
    records found;
    // Operand 0 is the descriptor and operand 1 the request. KDGKBTYPE belongs to the search,
    // which may send it to several terminals before one is accepted; dropping it leaves what main
    // asks of the console it was given. Opens, isatty calls and closes are gone already, as
    // calls_to keeps the ioctls alone.
    for (const auto &r : calls_to(read_log(log), "ioctl"))
        if (r.operands.at(1) != "KDGKBTYPE")
            found.push_back(r);
    return found;
}

// The search closes every descriptor it rejects before it opens the next.
void expect_one_open_at_a_time(const std::vector<std::string> &log)
{
    // Holds the descriptors that a logged open returned and no close has released yet. The
    // standard descriptors 0 to 2 are inherited, not opened, so they never count against the limit
    // when the search tries them as they are.
    std::set<int> open;
    for (const auto &line : log) {
        // The last " = " is taken, so one inside a path is not mistaken for the start of the
        // result.
        size_t result = line.rfind(" = ");
        // Calling rfind with position 0 tests for a prefix without searching the rest of the line.
        // An open line with no result is left out, as it names no descriptor.
        if (line.rfind("open ", 0) == 0 && result != std::string::npos) {
            // Skips the three characters of " = " and reads the number there; stoi stops at the
            // first character that is not part of it. A line ending in " = 3" enters 3, and a
            // negative result is a failed open that holds nothing.
            int fd = std::stoi(line.substr(result + 3));
            if (fd >= 0)
                open.insert(fd);
        } else if (line.rfind("close ", 0) == 0) {
            // The number starts after the six characters of "close ". Erasing one that is not in
            // the set does nothing, so closing a descriptor that no open line produced, such as
            // the duplicate of standard output, is harmless.
            open.erase(std::stoi(line.substr(6)));
        }
        // Checked after every line and not just at the end, so a rejected terminal that is closed
        // too late is caught at the open that overlaps it. One is allowed because the accepted
        // console stays open.
        EXPECT_LE(open.size(), 1u) << "after: " << line;
    }
}

// Options: help, version and rejected options end the run where they stand.

class VtfrontOptions : public ::testing::TestWithParam<option_case> {};

// Options are parsed in full before main looks for a console, so a row that ends in help or a
// usage error never gets as far as the search.
TEST_P(VtfrontOptions, EndsAsExpected)
{
    expect_option_case("vtfront", GetParam());
}

const std::string invalid_x = invalid_x_line("vtfront");

// Rows with searches set get past the options and reach the console. In "-C -h" getopt takes -h as
// the argument of -C, so the run fails with "Couldn't open -h" instead of printing help. In "-h
// -C" help ends the run before the missing argument is noticed. After "--" the -h is a mere
// operand and 7 is printed, while "foo -n" prints 3 because getopt_long also finds options behind
// operands. "--next" works as an unambiguous prefix of --next-available.
const std::vector<option_case> option_cases = {
    {.label = "trailing_console",
     .args = {"-C"},
     .err = "vtfront: option requires an argument -- 'C'\n" + help,
     .status = 64},
    {.label = "trailing_console_after_next",
     .args = {"-n", "-C"},
     .err = "vtfront: option requires an argument -- 'C'\n" + help,
     .status = 64},
    {.label = "trailing_long_console",
     .args = {"--console"},
     .err = "vtfront: option '--console' requires an argument\n" + help,
     .status = 64},
    {.label = "help_after_console", .args = {"-C", "/dev/tty0", "-h"}, .err = help},
    {.label = "help_before_trailing_console", .args = {"-h", "-C"}, .err = help},
    {.label = "help_after_next", .args = {"-n", "-h"}, .err = help},
    {.label = "console_takes_help_as_path",
     .args = {"-C", "-h"},
     .err = "Couldn't open -h\n",
     .status = 1,
     .searches = true},
    {.label = "console_takes_version_as_path",
     .args = {"--console", "-V"},
     .err = "Couldn't open -V\n",
     .status = 1,
     .searches = true},
    {.label = "operands_ignored", .args = {"foo", "-", "bar"}, .out = "7\n", .searches = true},
    {.label = "operand_before_option", .args = {"foo", "-n"}, .out = "3\n", .searches = true},
    {.label = "help_after_double_dash", .args = {"--", "-h"}, .out = "7\n", .searches = true},
    {.label = "next_twice", .args = {"-n", "--next-available"}, .out = "3\n", .searches = true},
    {.label = "next_prefix", .args = {"--next"}, .out = "3\n", .searches = true},
};

// gtest takes the generated names only if they are unique within the suite and made of letters,
// digits and underscores, so labels should keep to that form.
INSTANTIATE_TEST_SUITE_P(Table, VtfrontOptions, ::testing::ValuesIn(option_cases), case_name);

// Runs that reach the console, and the requests they make there.
struct logged_case {
    // The rows use designated initialisers, which must follow the order of these members, and
    // named_tty7 fills them by position. Moving or inserting a member therefore affects both.
    const char *label = "";
    std::vector<std::string> args{};
    // Left empty, it describes a machine without a console: the row nothing_anywhere relies on
    // that to see the whole search fail.
    std::string script{};
    // Compared as whole strings, final newline included. A row that leaves one out asserts that
    // the stream stayed empty.
    std::string out{}, err{};
    int status = 0;
    // The meaning depends on the suite. VtfrontSearch expects the full log less its last close,
    // VtfrontQuery just the ioctls that queries lets through.
    records requests{}; // those the test compares
};

// Output and status checked; the log is left to each test.
result run_logged(const logged_case &c)
{
    result r = run_tool("vtfront", c.args, c.script);
    // These are EXPECTs, so a wrong output does not hide a wrong status, and the caller still gets
    // the result and can compare its log.
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
    return r;
}

// The console search: named path, candidate paths in order, then the
// standard descriptors as they are.

class VtfrontSearch : public ::testing::TestWithParam<logged_case> {};

TEST_P(VtfrontSearch, FindsConsole)
{
    const logged_case &c = GetParam();
    result r = run_logged(c);
    // Both the calls and their order must match, so an extra open or a missing close fails the row
    // even when the output is right.
    EXPECT_EQ(before_exit_check(r.log), c.requests);
    // Works on the raw log, without regard to the row's records. A row whose expected requests
    // were themselves written with a late close would still fail here.
    expect_one_open_at_a_time(r.log);
}

// A console that is no serial line, and its active terminal.
records state_shown(int fd, int active)
{
    // TIOCGSERIAL comes first because its success prints "serial" and ends the run. Only after it
    // fails does main ask VT_GETSTATE, and the active number given here is what it prints. With -n
    // neither request is made.
    return {logged::ioctl(fd, "TIOCGSERIAL", fails(ENOTTY)),
            logged::ioctl(fd, "VT_GETSTATE", 0).shows(active)};
}

// Matches the terminal in usual: descriptor 3, foreground 7.
const records no_serial_state_7 = state_shown(3, 7);

// The console named /dev/tty7, in one spelling of the option.
logged_case named_tty7(const char *label, const std::vector<std::string> &args)
{
    // The script also offers the console on standard input, and that one answers 7 as well, so the
    // output alone cannot tell whether the option was obeyed. The requests can: the first open
    // must be /dev/tty7, not /proc/self/fd/0.
    return {label,
            args,
            usual + script().path("/dev/tty7").kbtype(2).vtstate(7).text(),
            "7\n",
            "",
            0,
            join({accepted("/dev/tty7"), no_serial_state_7})};
}

// In rejected_candidates_closed, standard input is no terminal and is closed without a keyboard
// test, /dev/tty fails that test, and the next three report types 3, 0 and 4; /dev/console reports
// 1, is kept, and prints 2. A named console has no fallback: named_missing stops after three
// failed opens although usual offers a working one. With -C given twice only the last path is
// opened. Standard descriptors that are turned down stay open, so no close is expected for them.
INSTANTIATE_TEST_SUITE_P(
    Table, VtfrontSearch,
    ::testing::Values(
        logged_case{.label = "standard_input_first",
                    .script = usual,
                    .out = "7\n",
                    .requests = join({accepted("/proc/self/fd/0"), no_serial_state_7})},
        logged_case{
            .label = "nothing_anywhere",
            .err = no_console,
            .status = 1,
            .requests = join({all_candidates_refused(),
                              {logged::isatty(0, 0), logged::isatty(1, 0), logged::isatty(2, 0)}})},
        logged_case{
            .label = "rejected_candidates_closed",
            .script = script()
                          .path("/proc/self/fd/0")
                          .tty(false)
                          .kbtype(2)
                          .path("/dev/tty")
                          .path("/dev/tty0")
                          .kbtype(3)
                          .path("/dev/vc/0")
                          .kbtype(0)
                          .path("/dev/systty")
                          .kbtype(4)
                          .path("/dev/console")
                          .kbtype(1)
                          .vtstate(2)
                          .text(),
            .out = "2\n",
            .requests = join({{logged::open("/proc/self/fd/0", "O_RDWR|O_NONBLOCK|O_NOCTTY", 3),
                               logged::isatty(3, 0), logged::close(3)},
                              passed_over("/dev/tty", logged::ioctl(3, "KDGKBTYPE", fails(ENOTTY))),
                              passed_over("/dev/tty0", keyboard_type(3)),
                              passed_over("/dev/vc/0", keyboard_type(0)),
                              passed_over("/dev/systty", keyboard_type(4)),
                              accepted("/dev/console", 3, 1),
                              state_shown(3, 2)})},
        logged_case{.label = "write_only_console",
                    .script = script()
                                  .path("/dev/tty0")
                                  .opens("w")
                                  .open_errno(EACCES)
                                  .kbtype(2)
                                  .vtstate(7)
                                  .text(),
                    .out = "7\n",
                    .requests = join(
                        {refused("/proc/self/fd/0"),
                         refused("/dev/tty"),
                         {logged::open("/dev/tty0", "O_RDWR|O_NONBLOCK|O_NOCTTY", fails(EACCES)),
                          logged::open("/dev/tty0", "O_WRONLY|O_NONBLOCK|O_NOCTTY", 3),
                          logged::isatty(3, 1), logged::ioctl(3, "KDGKBTYPE", 0).shows(2)},
                         no_serial_state_7})},
        logged_case{.label = "read_only_named_console",
                    .args = {"-C", "/dev/tty5"},
                    .script = script()
                                  .path("/dev/tty5")
                                  .opens("r")
                                  .open_errno(EACCES)
                                  .kbtype(2)
                                  .vtstate(7)
                                  .text(),
                    .out = "7\n",
                    .requests = join(
                        {{logged::open("/dev/tty5", "O_RDWR|O_NONBLOCK|O_NOCTTY", fails(EACCES)),
                          logged::open("/dev/tty5", "O_WRONLY|O_NONBLOCK|O_NOCTTY", fails(EACCES)),
                          logged::open("/dev/tty5", "O_RDONLY|O_NONBLOCK|O_NOCTTY", 3),
                          logged::isatty(3, 1), logged::ioctl(3, "KDGKBTYPE", 0).shows(2)},
                         no_serial_state_7})},
        logged_case{.label = "standard_output_before_error",
                    .script = script().fd(1).kbtype(2).vtstate(4).fd(2).kbtype(2).vtstate(9).text(),
                    .out = "4\n",
                    .requests = join({all_candidates_refused(),
                                      {logged::isatty(0, 0), logged::isatty(1, 1),
                                       logged::ioctl(1, "KDGKBTYPE", 0).shows(2)},
                                      state_shown(1, 4)})},
        logged_case{
            .label = "standard_error_last",
            .script = script().fd(2).kbtype(2).vtstate(9).text(),
            .out = "9\n",
            .requests = join({all_candidates_refused(),
                              {logged::isatty(0, 0), logged::isatty(1, 0), logged::isatty(2, 1),
                               logged::ioctl(2, "KDGKBTYPE", 0).shows(2)},
                              state_shown(2, 9)})},
        logged_case{
            .label = "standard_input_as_it_is",
            .script = script().fd(0).kbtype(2).vtstate(6).text(),
            .out = "6\n",
            .requests = join({all_candidates_refused(),
                              {logged::isatty(0, 1), logged::ioctl(0, "KDGKBTYPE", 0).shows(2)},
                              state_shown(0, 6)})},
        logged_case{
            .label = "descriptors_of_other_kinds_passed_over",
            .script = script()
                          .fd(0)
                          .kbtype(3)
                          .fd(1)
                          .tty(false)
                          .kbtype(2)
                          .fd(2)
                          .kbtype(1)
                          .vtstate(8)
                          .text(),
            .out = "8\n",
            .requests = join({all_candidates_refused(),
                              {logged::isatty(0, 1), logged::ioctl(0, "KDGKBTYPE", 0).shows(3),
                               logged::isatty(1, 0), logged::isatty(2, 1),
                               logged::ioctl(2, "KDGKBTYPE", 0).shows(1)},
                              state_shown(2, 8)})},
        logged_case{.label = "named_regular_file",
                    .args = {"-C", "/srv/notes"},
                    .script = script().path("/srv/notes").tty(false).text(),
                    .err = "Couldn't open /srv/notes\n",
                    .status = 1,
                    .requests = {logged::open("/srv/notes", "O_RDWR|O_NONBLOCK|O_NOCTTY", 3),
                                 logged::isatty(3, 0), logged::close(3)}},
        logged_case{.label = "named_pseudo_terminal",
                    .args = {"-C", "/dev/pts/4"},
                    .script = script().path("/dev/pts/4").text(),
                    .err = "Couldn't open /dev/pts/4\n",
                    .status = 1,
                    .requests = {logged::open("/dev/pts/4", "O_RDWR|O_NONBLOCK|O_NOCTTY", 3),
                                 logged::isatty(3, 1), logged::ioctl(3, "KDGKBTYPE", fails(ENOTTY)),
                                 logged::close(3)}},
        logged_case{.label = "named_other_keyboard",
                    .args = {"-C", "/dev/tty2"},
                    .script = script().path("/dev/tty2").kbtype(3).vtstate(2).text(),
                    .err = "Couldn't open /dev/tty2\n",
                    .status = 1,
                    .requests = {logged::open("/dev/tty2", "O_RDWR|O_NONBLOCK|O_NOCTTY", 3),
                                 logged::isatty(3, 1), logged::ioctl(3, "KDGKBTYPE", 0).shows(3),
                                 logged::close(3)}},
        logged_case{.label = "named_missing",
                    .args = {"-C", "/dev/tty9"},
                    .script = usual,
                    .err = "Couldn't open /dev/tty9\n",
                    .status = 1,
                    .requests = refused("/dev/tty9")},
        logged_case{
            .label = "named_forbidden",
            .args = {"-C", "/dev/tty9"},
            .script = script().path("/dev/tty9").opens("none").open_errno(EACCES).kbtype(2).text(),
            .err = "Couldn't open /dev/tty9\n",
            .status = 1,
            .requests = refused("/dev/tty9", EACCES)},
        logged_case{.label = "named_empty",
                    .args = {"-C", ""},
                    .script = usual,
                    .err = "Couldn't open \n",
                    .status = 1,
                    .requests = refused("")},
        logged_case{.label = "named_last_wins",
                    .args = {"-C", "/dev/tty1", "-C", "/dev/tty7"},
                    .script = usual + script()
                                          .path("/dev/tty1")
                                          .kbtype(2)
                                          .vtstate(1)
                                          .path("/dev/tty7")
                                          .kbtype(2)
                                          .vtstate(7)
                                          .text(),
                    .out = "7\n",
                    .requests = join({accepted("/dev/tty7"), no_serial_state_7})},
        named_tty7("named_attached", {"-C/dev/tty7"}),
        named_tty7("named_long_equals", {"--console=/dev/tty7"}),
        named_tty7("named_long_prefix_separate", {"--cons", "/dev/tty7"})),
    case_name);

// The queries once a console is held.

class VtfrontQuery : public ::testing::TestWithParam<logged_case> {};

// How the console was found is left to VtfrontSearch. Rows here may reach it through failed opens
// or rejected candidates without listing those steps.
TEST_P(VtfrontQuery, Answers)
{
    const logged_case &c = GetParam();
    result r = run_logged(c);
    EXPECT_EQ(queries(r.log), c.requests);
}

// /dev/tty refuses to open, and /dev/tty0 then answers the query.
std::string after_failed_open(const answer &query)
{
    // The refused open leaves an errno value behind before the query runs, and main must set errno
    // to 0 for it not to show up in the message. With -1 as the answer the query succeeds, no
    // terminal is free and no reason may be printed; with fails(EIO) the reason must be that of
    // the query, not EACCES.
    return script()
        .path("/dev/tty")
        .opens("none")
        .open_errno(EACCES)
        .path("/dev/tty0")
        .kbtype(2)
        .openqry(query)
        .text();
}

// The first "vtfront: " is the name the program was started under, the second is part of the
// message text passed to trivok_error. Rows append the system's reason and a newline.
const std::string getstate_line = "vtfront: vtfront: VT_GETSTATE: ";
// The message itself ends in a colon and a blank, and a reason brings its own colon. EBUSY
// therefore gives "VTNO: : Device or resource busy", while an errno of 0 gives nothing but the
// newline.
const std::string vtno_line = "vtfront: Couldn't read VTNO: ";

// Only -1 means that no terminal is free, so 0, -2 and -4096 are printed as they come and end with
// status 0. The value 65535 is the largest that the unsigned short v_active can hold. A serial
// line answers "serial" after one request, yet with -n the same line is asked VT_OPENQRY alone and
// prints 2. A failed VT_GETSTATE ends with status 1, a failed or fruitless -n with 2.
INSTANTIATE_TEST_SUITE_P(
    Table, VtfrontQuery,
    ::testing::Values(
        logged_case{
            .label = "foreground", .script = usual, .out = "7\n", .requests = no_serial_state_7},
        logged_case{.label = "foreground_widest",
                    .script = stdin_console().vtstate(65535).text(),
                    .out = "65535\n",
                    .requests = state_shown(3, 65535)},
        logged_case{.label = "serial",
                    .script = stdin_console().serial(0).vtstate(7).text(),
                    .out = "serial\n",
                    .requests = {logged::ioctl(3, "TIOCGSERIAL", 0)}},
        logged_case{.label = "state_refused",
                    .script = stdin_console().text(),
                    .err = getstate_line + "Inappropriate ioctl for device\n",
                    .status = 1,
                    .requests = {logged::ioctl(3, "TIOCGSERIAL", fails(ENOTTY)),
                                 logged::ioctl(3, "VT_GETSTATE", fails(ENOTTY))}},
        logged_case{.label = "state_failed",
                    .script = stdin_console().vtstate(fails(EIO)).text(),
                    .err = getstate_line + "Input/output error\n",
                    .status = 1,
                    .requests = {logged::ioctl(3, "TIOCGSERIAL", fails(ENOTTY)),
                                 logged::ioctl(3, "VT_GETSTATE", fails(EIO))}},
        logged_case{.label = "next",
                    .args = {"-n"},
                    .script = usual,
                    .out = "3\n",
                    .requests = {logged::ioctl(3, "VT_OPENQRY", 0).shows(3)}},
        logged_case{.label = "next_on_serial_line",
                    .args = {"-n"},
                    .script = stdin_console().serial(0).openqry(2).text(),
                    .out = "2\n",
                    .requests = {logged::ioctl(3, "VT_OPENQRY", 0).shows(2)}},
        logged_case{.label = "next_on_named_console",
                    .args = {"-C", "/dev/tty3", "-n"},
                    .script = usual + script().path("/dev/tty3").kbtype(2).openqry(4).text(),
                    .out = "4\n",
                    .requests = {logged::ioctl(3, "VT_OPENQRY", 0).shows(4)}},
        logged_case{.label = "next_zero",
                    .args = {"-n"},
                    .script = stdin_console().openqry(0).text(),
                    .out = "0\n",
                    .requests = {logged::ioctl(3, "VT_OPENQRY", 0).shows(0)}},
        logged_case{.label = "next_minus_two",
                    .args = {"-n"},
                    .script = stdin_console().openqry(-2).text(),
                    .out = "-2\n",
                    .requests = {logged::ioctl(3, "VT_OPENQRY", 0).shows(-2)}},
        logged_case{.label = "next_far_negative",
                    .args = {"-n"},
                    .script = stdin_console().openqry(-4096).text(),
                    .out = "-4096\n",
                    .requests = {logged::ioctl(3, "VT_OPENQRY", 0).shows(-4096)}},
        logged_case{.label = "next_none_free",
                    .args = {"-n"},
                    .script = stdin_console().openqry(-1).text(),
                    .err = vtno_line + "\n",
                    .status = 2,
                    .requests = {logged::ioctl(3, "VT_OPENQRY", 0).shows(-1)}},
        logged_case{.label = "next_refused",
                    .args = {"-n"},
                    .script = stdin_console().text(),
                    .err = vtno_line + ": Inappropriate ioctl for device\n",
                    .status = 2,
                    .requests = {logged::ioctl(3, "VT_OPENQRY", fails(ENOTTY))}},
        logged_case{.label = "next_busy",
                    .args = {"-n"},
                    .script = stdin_console().openqry(fails(EBUSY)).text(),
                    .err = vtno_line + ": Device or resource busy\n",
                    .status = 2,
                    .requests = {logged::ioctl(3, "VT_OPENQRY", fails(EBUSY))}},
        // An earlier call that failed must not lend its reason to a query
        // that itself succeeded.
        logged_case{.label = "next_none_free_after_failed_open",
                    .args = {"-n"},
                    .script = after_failed_open(-1),
                    .err = vtno_line + "\n",
                    .status = 2,
                    .requests = {logged::ioctl(3, "VT_OPENQRY", 0).shows(-1)}},
        logged_case{
            .label = "next_none_free_after_rejected_candidate",
            .args = {"-n"},
            .script = script().path("/dev/tty").path("/dev/tty0").kbtype(2).openqry(-1).text(),
            .err = vtno_line + "\n",
            .status = 2,
            .requests = {logged::ioctl(3, "VT_OPENQRY", 0).shows(-1)}},
        logged_case{.label = "next_failed_after_failed_open",
                    .args = {"-n"},
                    .script = after_failed_open(fails(EIO)),
                    .err = vtno_line + ": Input/output error\n",
                    .status = 2,
                    .requests = {logged::ioctl(3, "VT_OPENQRY", fails(EIO))}}),
    case_name);

// The name under which the program was started.

class VtfrontName : public ::testing::TestWithParam<name_case> {};

TEST_P(VtfrontName, ShowsNameAsStarted)
{
    expect_name_case("vtfront", GetParam());
}

// Started as othername, the program changes just the leading name: "othername: vtfront:
// VT_GETSTATE" keeps the second one, which is fixed text. When no console is found the message has
// no name in front, so it stays the same under a different argv0.
INSTANTIATE_TEST_SUITE_P(
    Table, VtfrontName,
    ::testing::Values(
        name_case{.label = "state_error",
                  .argv0 = "othername",
                  .script = stdin_console().text(),
                  .err = "othername: vtfront: VT_GETSTATE: Inappropriate ioctl for device\n",
                  .status = 1},
        name_case{.label = "next_error",
                  .argv0 = "othername",
                  .args = {"-n"},
                  .script = stdin_console().openqry(fails(EIO)).text(),
                  .err = "othername: Couldn't read VTNO: : Input/output error\n",
                  .status = 2},
        name_case{.label = "search_messages_carry_no_name",
                  .argv0 = "othername",
                  .err = no_console,
                  .status = 1}),
    case_name);

// At exit, standard output must show that the result left the process;
// standard error is never checked.

class VtfrontStreams : public ::testing::TestWithParam<stream_case> {};

// Output that is not a terminal is normally buffered, so printf and puts can succeed and the loss
// shows only when the buffer is flushed at exit. By then main has returned 0, and the exit-time
// check has to turn that into a failure.
TEST_P(VtfrontStreams, ChecksStandardOutput)
{
    expect_stream_case("vtfront", GetParam());
}

// With -n this fails before a number is printed, so standard output has nothing to lose and only
// the error path is exercised.
const std::string busy = stdin_console().openqry(fails(EBUSY)).text();

// A result that cannot be written to a full output gives write_error and status 1, whichever of
// the three answers it was. If -n has failed already, its own message and status 2 stand and no
// write error is added. A standard error that takes no text leaves status 2 as it is. The
// broken-pipe row ignores SIGPIPE because the signal would otherwise kill the process at the
// write, before the exit-time check could act.
const std::vector<stream_case> stream_cases = {
    {.label = "foreground_to_full",
     .script = usual,
     .out = full,
     .expected_err = write_error,
     .status = 1},
    {.label = "serial_to_full",
     .script = stdin_console().serial(0).text(),
     .out = full,
     .expected_err = write_error,
     .status = 1},
    {.label = "next_to_full",
     .args = {"-n"},
     .script = usual,
     .out = full,
     .expected_err = write_error,
     .status = 1},
    {.label = "next_failure_with_full_output",
     .args = {"-n"},
     .script = busy,
     .out = full,
     .expected_err = vtno_line + ": Device or resource busy\n",
     .status = 2},
    {.label = "foreground_to_broken_pipe_ignored",
     .script = usual,
     .out = broken,
     .ignore_sigpipe = true},
    {.label = "next_failure_to_full_error",
     .args = {"-n"},
     .script = busy,
     .err = full,
     .status = 2},
};

// The suites share the prefix Table without a clash, since the suite name follows it in the full
// test name, as in Table/VtfrontStreams.
INSTANTIATE_TEST_SUITE_P(Table, VtfrontStreams, ::testing::ValuesIn(stream_cases), case_name);

} // namespace
