// SPDX-License-Identifier: GPL-2.0-or-later
// scanlist end to end under the kernel stand-in: options and help, the
// identity probe and the table walk, the program name and the exit-time
// check of standard output.

#include "harness.h"
#include "keyboard.h"
#include "vttools_cases.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

using namespace harness;
using namespace vttools_cases;

namespace {

using harness::PrintTo; // NOLINT(misc-unused-using-decls): gtest prints through it

// The constants from here on are initialised in the order they stand, and later ones and the case
// tables are built from earlier ones, so a definition has to stay above its first use.
const std::string help = help_text("scanlist", "scanlist");
const std::string version = version_line("scanlist");
const std::string write_error = write_error_line("scanlist");

// Stands alone as the header when the probe stops at scancode 1, since print_header adds a second
// line only for an end of 2 or more.
const std::string title = "Plain scancodes xx (hex) versus keycodes (dec)\n";
// Goes with a probe result of 89, which comes about in two ways: scancode 0 is refused, or 1 to 88
// all answer their own number. The output is the same for both, so only the list of requests tells
// them apart.
const std::string full_prefix = "0 is an error; for 1-88 (0x01-0x58) scancode equals keycode\n";

// Rows of a table where every scancode answers its own number, which most
// cases share; each case writes out the rows where it differs.
const std::string rows_0x18_to_0x50 = " 0x18:   24  25  26  27  28  29  30  31\n"
                                      " 0x20:   32  33  34  35  36  37  38  39\n"
                                      " 0x28:   40  41  42  43  44  45  46  47\n"
                                      " 0x30:   48  49  50  51  52  53  54  55\n"
                                      " 0x38:   56  57  58  59  60  61  62  63\n"
                                      " 0x40:   64  65  66  67  68  69  70  71\n"
                                      " 0x48:   72  73  74  75  76  77  78  79\n"
                                      " 0x50:   80  81  82  83  84  85  86  87\n";
// The first row when the probe ends at 89, because the walk starts at 89 & ~7 = 88. The 88 in it
// is printed without a request. The program puts the newline before a row, while these strings
// carry it at the end; the "\n" that cases add after the header is the one that opens the first
// row.
const std::string row_0x58 = " 0x58:   88  89  90  91  92  93  94  95\n";
// The worked example's rows 0x60 to 0x78 and its escaped part answer as
// their own numbers.
const std::string example = worked_example_table;
// The cut ends at the newline just before "Escaped", so these rows keep the newline that ends row
// 0x78, and the blank line goes to the escaped part. Both markers must occur in the example: with
// " 0x60:" missing, find gives npos and substr throws while the constants are being initialised.
const std::string rows_0x60_to_0x78 =
    example.substr(example.find(" 0x60:"), example.find("\nEscaped") - example.find(" 0x60:"));
// Starts with the newline that makes the blank line above the heading, so it can be appended
// directly to rows_0x60_to_0x78.
const std::string escaped = example.substr(example.find("\nEscaped"));
// Stops short of the last row but keeps the newline that ends row "e0 70", so that a case can
// write out the row of scancodes 248 to 255 itself.
const std::string escaped_to_e0_70 = escaped.substr(0, escaped.find("e0 78:"));
// The whole output when the probe ends at 89 and 89 to 255 answer their own numbers: two header
// lines, a blank line, five plain rows, the heading between two blank lines and sixteen escaped
// rows, 27 lines in all.
const std::string plain_table = title + full_prefix + "\n" + row_0x58 + rows_0x60_to_0x78 + escaped;
// Both ends are included, so span(89, 255) holds 167 scancodes; with the request for scancode 0 in
// front that makes 168.
std::vector<unsigned> span(unsigned from, unsigned to)
{
    std::vector<unsigned> all;
    for (unsigned i = from; i <= to; i++)
        all.push_back(i);
    return all;
}

// The scancodes asked for, in order; every request must go out with the
// keycode field cleared.
std::vector<unsigned> asked(const std::vector<std::string> &log)
{
    // Repeats are kept, because a scancode that stops the probe is asked a second time by the walk
    // and the cases check for that.
    std::vector<unsigned> scancodes;
    for (const auto &line : log) {
        unsigned scancode = 0, keycode = 0;
        // The %*d skips the descriptor number without storing or counting it, so a complete match
        // returns 2. Log lines of other calls match fewer fields and are passed over.
        if (sscanf(line.c_str(), "ioctl %*d KDGETKEYCODE sc=%u kc=%u", &scancode, &keycode) != 2)
            continue;
        // The program uses one record for all its requests, so an answer left over from the
        // previous scancode would show up here. EXPECT rather than ASSERT, because ASSERT can only
        // be used in a function that returns void.
        EXPECT_EQ(keycode, 0u) << line;
        scancodes.push_back(scancode);
    }
    return scancodes;
}

// The scancode is passed as the text the program prints, which is hexadecimal without padding:
// scancode 10 is "0xa", although the header line writes 0x0a. The program name is fixed, so a run
// under another name needs its message written out.
std::string failed_at(const std::string &scancode, const std::string &reason)
{
    return "scanlist: failed to get keycode for scancode " + scancode +
           ": ioctl KDGETKEYCODE: " + reason + "\n";
}

// Scancode 0 is answered here, so the probe goes through all of 1 to 88 before the table is
// printed.
const std::string identity = keyboard::identity().script();

// The identity probe and the table walk: what scanlist prints for a
// keyboard, written out, and the scancodes it asked for; every request must
// go out with the keycode field cleared.
struct table_case {
    const char *label = "";
    keyboard keys{};
    // A case that leaves these out demands that the stream stays empty.
    std::string out{}, err{};
    int status = 0;
    // Compared in order and with repeats, so a request too many, too few or out of turn fails the
    // case.
    std::vector<unsigned> asked{};
};

class ScanlistTable : public ::testing::TestWithParam<table_case> {};

TEST_P(ScanlistTable, ListsKeycodes)
{
    const table_case &c = GetParam();
    // No arguments are passed, so the run goes straight to the console and the probe. The checks
    // below all use EXPECT, so one failing run shows its output, messages, status and requests
    // together.
    result r = run_tool("scanlist", {}, c.keys.script());
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(asked(r.log), c.asked);
}

// To work out a case, find where the probe stops. With scancode 0 refused it asks nothing more and
// the walk starts asking at 89. Otherwise it stops at the first n that is refused or differs, and
// n is asked again: for 10 the requests are 0 to 10, then 10 to 255. The first row starts at n &
// ~7, here 8, with 8 and 9 printed unasked. In the walk EINVAL prints a dash and goes on; another
// error ends the run with status 1, leaving the row without a newline. Keycodes wider than three
// digits widen their row.
const std::vector<table_case> table_cases = {
    // The 27-line worked example. Scancode 0, then 89 to 255 once each:
    // 168 requests.
    {.label = "worked_example",
     .keys = worked_example(),
     .out = worked_example_table,
     .asked = join({{0}, span(89, 255)})},
    {.label = "failure_within_a_row",
     .keys = keyboard::identity().refuse(0, EINVAL).refuse(100, EIO),
     .out = "Plain scancodes xx (hex) versus keycodes (dec)\n"
            "0 is an error; for 1-88 (0x01-0x58) scancode equals keycode\n"
            "\n"
            " 0x58:   88  89  90  91  92  93  94  95\n"
            " 0x60:   96  97  98  99",
     .err = failed_at("0x64", "Input/output error"),
     .status = 1,
     .asked = join({{0}, span(89, 100)})},
    {.label = "failure_opening_escaped_rows",
     .keys = keyboard::identity().refuse(0, EINVAL).refuse(128, EIO),
     .out = title + full_prefix + "\n" + row_0x58 + rows_0x60_to_0x78 +
            "\nEscaped scancodes e0 xx (hex)\n\ne0 00: ",
     .err = failed_at("0x80", "Input/output error"),
     .status = 1,
     .asked = join({{0}, span(89, 128)})},
    // The keycode field read as a signed number, as the table prints it.
    {.label = "keycode_all_ones_as_minus_one",
     .keys = keyboard::identity().refuse(0, EINVAL).map(89, 0xffffffff).refuse(90, EIO),
     .out = "Plain scancodes xx (hex) versus keycodes (dec)\n"
            "0 is an error; for 1-88 (0x01-0x58) scancode equals keycode\n"
            "\n"
            " 0x58:   88  -1",
     .err = failed_at("0x5a", "Input/output error"),
     .status = 1,
     .asked = join({{0}, span(89, 90)})},

    // 0 to 88 probed, then 89 to 255: 256 requests, 88 not asked again.
    {.label = "whole_prefix_probed",
     .keys = keyboard::identity(),
     .out = plain_table,
     .asked = span(0, 255)},
    {.label = "scancode_zero_failing",
     .keys = keyboard::identity().refuse(0, EIO),
     .out = plain_table,
     .asked = join({{0}, span(89, 255)})},
    {.label = "identity_end_1",
     .keys = keyboard::identity().map(1, 200),
     .out = title + "\n" + " 0x00:    0 200   2   3   4   5   6   7\n" +
            " 0x08:    8   9  10  11  12  13  14  15\n" +
            " 0x10:   16  17  18  19  20  21  22  23\n" + rows_0x18_to_0x50 + row_0x58 +
            rows_0x60_to_0x78 + escaped,
     .asked = join({{0, 1}, span(1, 255)})},
    {.label = "identity_end_1_by_refusal",
     .keys = keyboard::identity().refuse(1, EINVAL),
     .out = title + "\n" + " 0x00:    0   -   2   3   4   5   6   7\n" +
            " 0x08:    8   9  10  11  12  13  14  15\n" +
            " 0x10:   16  17  18  19  20  21  22  23\n" + rows_0x18_to_0x50 + row_0x58 +
            rows_0x60_to_0x78 + escaped,
     .asked = join({{0, 1}, span(1, 255)})},
    {.label = "identity_end_10",
     .keys = keyboard::identity().map(10, 0),
     .out = title + "for 1-9 (0x01-0x09) scancode equals keycode\n\n" +
            " 0x08:    8   9   0  11  12  13  14  15\n" +
            " 0x10:   16  17  18  19  20  21  22  23\n" + rows_0x18_to_0x50 + row_0x58 +
            rows_0x60_to_0x78 + escaped,
     .asked = join({span(0, 10), span(10, 255)})},
    {.label = "identity_end_16",
     .keys = keyboard::identity().refuse(16, EINVAL),
     .out = title + "for 1-15 (0x01-0x0f) scancode equals keycode\n\n" +
            " 0x10:    -  17  18  19  20  21  22  23\n" + rows_0x18_to_0x50 + row_0x58 +
            rows_0x60_to_0x78 + escaped,
     .asked = join({span(0, 16), span(16, 255)})},
    {.label = "identity_end_88",
     .keys = keyboard::identity().map(88, 99),
     .out = title + "for 1-87 (0x01-0x57) scancode equals keycode\n\n" +
            " 0x58:   99  89  90  91  92  93  94  95\n" + rows_0x60_to_0x78 + escaped,
     .asked = join({span(0, 88), span(88, 255)})},
    {.label = "every_scancode_unknown",
     .keys = keyboard::refusing(EINVAL),
     .out =
         title + full_prefix + "\n" + " 0x58:   88   -   -   -   -   -   -   -\n" +
         std::string(" 0x60:    -   -   -   -   -   -   -   -\n") +
         " 0x68:    -   -   -   -   -   -   -   -\n" + " 0x70:    -   -   -   -   -   -   -   -\n" +
         " 0x78:    -   -   -   -   -   -   -   -\n" + "\nEscaped scancodes e0 xx (hex)\n\n" +
         "e0 00:    -   -   -   -   -   -   -   -\n" + "e0 08:    -   -   -   -   -   -   -   -\n" +
         "e0 10:    -   -   -   -   -   -   -   -\n" + "e0 18:    -   -   -   -   -   -   -   -\n" +
         "e0 20:    -   -   -   -   -   -   -   -\n" + "e0 28:    -   -   -   -   -   -   -   -\n" +
         "e0 30:    -   -   -   -   -   -   -   -\n" + "e0 38:    -   -   -   -   -   -   -   -\n" +
         "e0 40:    -   -   -   -   -   -   -   -\n" + "e0 48:    -   -   -   -   -   -   -   -\n" +
         "e0 50:    -   -   -   -   -   -   -   -\n" + "e0 58:    -   -   -   -   -   -   -   -\n" +
         "e0 60:    -   -   -   -   -   -   -   -\n" + "e0 68:    -   -   -   -   -   -   -   -\n" +
         "e0 70:    -   -   -   -   -   -   -   -\n" + "e0 78:    -   -   -   -   -   -   -   -\n",
     .asked = join({{0}, span(89, 255)})},
    {.label = "wide_keycodes",
     .keys = keyboard::identity()
                 .refuse(0, EINVAL)
                 .map(89, 1234)
                 .map(128, 9999)
                 .map(200, 65535)
                 .map(255, 1000),
     .out =
         title + full_prefix + "\n" + " 0x58:   88 1234  90  91  92  93  94  95\n" +
         rows_0x60_to_0x78 + "\nEscaped scancodes e0 xx (hex)\n\n" +
         "e0 00:  9999 129 130 131 132 133 134 135\n" +
         "e0 08:  136 137 138 139 140 141 142 143\n" + "e0 10:  144 145 146 147 148 149 150 151\n" +
         "e0 18:  152 153 154 155 156 157 158 159\n" + "e0 20:  160 161 162 163 164 165 166 167\n" +
         "e0 28:  168 169 170 171 172 173 174 175\n" + "e0 30:  176 177 178 179 180 181 182 183\n" +
         "e0 38:  184 185 186 187 188 189 190 191\n" + "e0 40:  192 193 194 195 196 197 198 199\n" +
         "e0 48:  65535 201 202 203 204 205 206 207\n" +
         "e0 50:  208 209 210 211 212 213 214 215\n" + "e0 58:  216 217 218 219 220 221 222 223\n" +
         "e0 60:  224 225 226 227 228 229 230 231\n" + "e0 68:  232 233 234 235 236 237 238 239\n" +
         "e0 70:  240 241 242 243 244 245 246 247\n" + "e0 78:  248 249 250 251 252 253 254 1000\n",
     .asked = join({{0}, span(89, 255)})},
    {.label = "failure_at_first_listed",
     .keys = keyboard::refusing(ENODEV),
     .out = title + full_prefix + "\n 0x58:   88",
     .err = failed_at("0x59", "No such device"),
     .status = 1,
     .asked = {0, 89}},
    {.label = "failure_at_last",
     .keys = keyboard::identity().refuse(0, EINVAL).refuse(255, EBUSY),
     .out = title + full_prefix + "\n" + row_0x58 + rows_0x60_to_0x78 + escaped_to_e0_70 +
            "e0 78:  248 249 250 251 252 253 254",
     .err = failed_at("0xff", "Device or resource busy"),
     .status = 1,
     .asked = join({{0}, span(89, 255)})},
    // The probe's own failure goes unreported; the walk asks again.
    {.label = "failure_after_probe_stopped_there",
     .keys = keyboard::identity().refuse(10, EIO),
     .out = title + "for 1-9 (0x01-0x09) scancode equals keycode\n\n 0x08:    8   9",
     .err = failed_at("0xa", "Input/output error"),
     .status = 1,
     .asked = join({span(0, 10), {10}})},
};

// case_name supplies the last part of each test's name, which gtest requires to be unique within a
// suite. The prefix Table can be used again below because the suites differ.
INSTANTIATE_TEST_SUITE_P(Table, ScanlistTable, ::testing::ValuesIn(table_cases), case_name);

// Options: help, version and rejected options end the run where they stand.

class ScanlistOptions : public ::testing::TestWithParam<option_case> {};

TEST_P(ScanlistOptions, EndsAsExpected)
{
    expect_option_case("scanlist", GetParam());
}

// The searches flag is set in just those cases that get past the option loop to
// acquire_console_fd. An unknown option never gets there. Operands do, since main does not look at
// what getopt_long leaves over, and the full table follows. Without a console no output is
// expected, because the header is printed only once the descriptor is there.
const std::vector<option_case> option_cases = {
    {.label = "console_option_not_taken",
     .args = {"-C", "/dev/tty0"},
     .err = "scanlist: invalid option -- 'C'\n" + help,
     .status = 64},
    {.label = "operands_ignored", .args = {"foo", "bar"}, .out = plain_table, .searches = true},
    {.label = "no_console", .script = "", .err = no_console, .status = 1, .searches = true},
};

INSTANTIATE_TEST_SUITE_P(Table, ScanlistOptions, ::testing::ValuesIn(option_cases), case_name);

// The name under which the program was started.

class ScanlistName : public ::testing::TestWithParam<name_case> {};

TEST_P(ScanlistName, ShowsNameAsStarted)
{
    expect_name_case("scanlist", GetParam());
}

// A failing walk is used because the table itself does not contain the program's name. With every
// scancode refused, the probe ends at 89, 88 is printed unasked and 89 (0x59) fails. The message
// is spelled out since failed_at always begins with "scanlist: ".
INSTANTIATE_TEST_SUITE_P(Table, ScanlistName,
                         ::testing::Values(name_case{
                             .label = "walk_failure",
                             .argv0 = "keys",
                             .script = keyboard::refusing(ENODEV).script(),
                             .out = title + full_prefix + "\n 0x58:   88",
                             .err = "keys: failed to get keycode for scancode 0x59: ioctl "
                                    "KDGETKEYCODE: No such device\n",
                             .status = 1}),
                         case_name);

// At exit, standard output must show that the table left the process;
// standard error is never checked.

class ScanlistStreams : public ::testing::TestWithParam<stream_case> {};

TEST_P(ScanlistStreams, ChecksStandardOutput)
{
    expect_stream_case("scanlist", GetParam());
}

// Refusing scancode 0 skips the rest of the probe, and the walk then fails at 100 (0x64), after 96
// to 99 have been printed. So there is table text to be written out as well as an error to report.
const std::string eio_at_100 = keyboard::identity().refuse(0, EINVAL).refuse(100, EIO).script();

// Status 1 stands both for a failed request and for a failed write, so expected_err has to tell
// them apart. When both happen, the request's message comes first, as the output is checked only
// at exit. A broken pipe kills the program by SIGPIPE unless the signal is ignored, and then the
// case expects neither a message nor a failing status. In the last case standard error cannot take
// the message, and the status still has to be 1.
const std::vector<stream_case> stream_cases = {
    {.label = "table_to_full",
     .script = identity,
     .out = full,
     .expected_err = write_error,
     .status = 1},
    {.label = "failure_with_full_output",
     .script = eio_at_100,
     .out = full,
     .expected_err = failed_at("0x64", "Input/output error") + write_error,
     .status = 1},
    {.label = "table_to_broken_pipe_ignored",
     .script = identity,
     .out = broken,
     .ignore_sigpipe = true},
    {.label = "table_to_broken_pipe",
     .script = identity,
     .out = broken,
     .status = -1,
     .signal = SIGPIPE},
    {.label = "failure_to_full_error", .script = eio_at_100, .err = full, .status = 1},
};

INSTANTIATE_TEST_SUITE_P(Table, ScanlistStreams, ::testing::ValuesIn(stream_cases), case_name);

} // namespace
