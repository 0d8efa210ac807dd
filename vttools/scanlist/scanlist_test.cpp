// SPDX-License-Identifier: GPL-2.0-or-later
// scanlist end to end under the kernel stand-in: options and help, the
// identity probe and the table walk, the program name and the exit-time
// check of standard output.

#include "harness.h"
#include "vttools_cases.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

using namespace harness;
using namespace vttools_cases;

namespace {

using harness::PrintTo;

const std::string help = help_text("scanlist", "scanlist");
const std::string version = version_line("scanlist");
const std::string write_error = write_error_line("scanlist");

const std::string title = "Plain scancodes xx (hex) versus keycodes (dec)\n";
const std::string full_prefix = "0 is an error; for 1-88 (0x01-0x58) scancode equals keycode\n";
const std::string escaped_title = "Escaped scancodes e0 xx (hex)\n";
const std::string dash = "   -";

std::string entry(unsigned keycode)
{
    char text[16];
    snprintf(text, sizeof text, " %3u", keycode);
    return text;
}

// The table from scancode first up to, not including, end: a label where a
// row begins, and each scancode's own number unless entries says otherwise.
std::string rows(unsigned first, unsigned end, const std::map<unsigned, std::string> &entries = {})
{
    std::string text;
    for (unsigned i = first; i < end; i++) {
        char label[16] = "";
        if (i == 128)
            text += "\n\n" + escaped_title;
        if (i % 8 == 0 && i < 128)
            snprintf(label, sizeof label, "\n 0x%02x: ", i);
        else if (i % 8 == 0)
            snprintf(label, sizeof label, "\ne0 %02x: ", i - 128);
        text += label;
        auto given = entries.find(i);
        text += given != entries.end() ? given->second : entry(i);
    }
    return text;
}

// A complete table: every row up to scancode 255, then the final line feed.
std::string table(unsigned first, const std::map<unsigned, std::string> &entries = {})
{
    return rows(first, 256, entries) + "\n";
}

std::map<unsigned, std::string> dashes(unsigned from, unsigned to)
{
    std::map<unsigned, std::string> entries;
    for (unsigned i = from; i <= to; i++)
        entries[i] = dash;
    return entries;
}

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
    std::vector<unsigned> scancodes;
    for (const auto &line : log) {
        unsigned scancode = 0, keycode = 0;
        if (sscanf(line.c_str(), "ioctl %*d KDGETKEYCODE sc=%u kc=%u", &scancode, &keycode) != 2)
            continue;
        EXPECT_EQ(keycode, 0u) << line;
        scancodes.push_back(scancode);
    }
    return scancodes;
}

std::string failed_at(const std::string &scancode, const std::string &reason)
{
    return "scanlist: failed to get keycode for scancode " + scancode +
           ": ioctl KDGETKEYCODE: " + reason + "\n";
}

const std::string identity = stdin_console("keycode=identity");

// The example table: scancode 0 refused, so the prefix 1 to 88 is taken
// for granted; 89 answers 124, 90 to 94 answer 0, 95 is unknown.
const std::string example_keyboard =
    stdin_console("keycode=identity sc0=EINVAL sc89=124 sc90-94=0 sc95=EINVAL");
const std::string example_table = "Plain scancodes xx (hex) versus keycodes (dec)\n"
                                  "0 is an error; for 1-88 (0x01-0x58) scancode equals keycode\n"
                                  "\n"
                                  " 0x58:   88 124   0   0   0   0   0   -\n"
                                  " 0x60:   96  97  98  99 100 101 102 103\n"
                                  " 0x68:  104 105 106 107 108 109 110 111\n"
                                  " 0x70:  112 113 114 115 116 117 118 119\n"
                                  " 0x78:  120 121 122 123 124 125 126 127\n"
                                  "\n"
                                  "Escaped scancodes e0 xx (hex)\n"
                                  "\n"
                                  "e0 00:  128 129 130 131 132 133 134 135\n"
                                  "e0 08:  136 137 138 139 140 141 142 143\n"
                                  "e0 10:  144 145 146 147 148 149 150 151\n"
                                  "e0 18:  152 153 154 155 156 157 158 159\n"
                                  "e0 20:  160 161 162 163 164 165 166 167\n"
                                  "e0 28:  168 169 170 171 172 173 174 175\n"
                                  "e0 30:  176 177 178 179 180 181 182 183\n"
                                  "e0 38:  184 185 186 187 188 189 190 191\n"
                                  "e0 40:  192 193 194 195 196 197 198 199\n"
                                  "e0 48:  200 201 202 203 204 205 206 207\n"
                                  "e0 50:  208 209 210 211 212 213 214 215\n"
                                  "e0 58:  216 217 218 219 220 221 222 223\n"
                                  "e0 60:  224 225 226 227 228 229 230 231\n"
                                  "e0 68:  232 233 234 235 236 237 238 239\n"
                                  "e0 70:  240 241 242 243 244 245 246 247\n"
                                  "e0 78:  248 249 250 251 252 253 254 255\n";

TEST(ScanlistExample, TwentySevenLines)
{
    result r = run_tool("scanlist", {}, example_keyboard);
    EXPECT_EQ(r.out, example_table);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    // Scancode 0, then 89 to 255 once each: 168 requests.
    EXPECT_EQ(asked(r.log), join({{0}, span(89, 255)}));
}

// The identity probe and the table walk.

struct table_case {
    const char *label;
    std::string script;
    std::string out, err;
    int status;
    std::vector<unsigned> asked;
};

class ScanlistTable : public ::testing::TestWithParam<table_case> {};

TEST_P(ScanlistTable, ListsKeycodes)
{
    const table_case &c = GetParam();
    result r = run_tool("scanlist", {}, c.script);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(asked(r.log), c.asked);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScanlistTable,
    ::testing::Values(
        // 0 to 88 probed, then 89 to 255: 256 requests, 88 not asked again.
        table_case{"whole_prefix_probed", identity, title + full_prefix + table(88), "", 0,
                   span(0, 255)},
        table_case{"scancode_zero_failing", stdin_console("keycode=identity sc0=EIO"),
                   title + full_prefix + table(88), "", 0, join({{0}, span(89, 255)})},
        table_case{"identity_end_1", stdin_console("keycode=identity sc1=200"),
                   title + table(0, {{1, " 200"}}), "", 0, join({{0, 1}, span(1, 255)})},
        table_case{"identity_end_1_by_refusal", stdin_console("keycode=identity sc1=EINVAL"),
                   title + table(0, {{1, dash}}), "", 0, join({{0, 1}, span(1, 255)})},
        table_case{"identity_end_10", stdin_console("keycode=identity sc10=0"),
                   title + "for 1-9 (0x01-0x09) scancode equals keycode\n" +
                       table(8, {{10, "   0"}}),
                   "", 0, join({span(0, 10), span(10, 255)})},
        table_case{"identity_end_16", stdin_console("keycode=identity sc16=EINVAL"),
                   title + "for 1-15 (0x01-0x0f) scancode equals keycode\n" +
                       table(16, {{16, dash}}),
                   "", 0, join({span(0, 16), span(16, 255)})},
        table_case{"identity_end_88", stdin_console("keycode=identity sc88=99"),
                   title + "for 1-87 (0x01-0x57) scancode equals keycode\n" +
                       table(88, {{88, "  99"}}),
                   "", 0, join({span(0, 88), span(88, 255)})},
        table_case{"every_scancode_unknown", stdin_console("keycode=EINVAL"),
                   title + full_prefix + table(88, dashes(89, 255)), "", 0,
                   join({{0}, span(89, 255)})},
        table_case{"wide_keycodes",
                   stdin_console("keycode=identity sc0=EINVAL sc89=1234 sc128=9999 sc200=65535 "
                                 "sc255=1000"),
                   title + full_prefix +
                       table(88, {{89, " 1234"}, {128, " 9999"}, {200, " 65535"}, {255, " 1000"}}),
                   "", 0, join({{0}, span(89, 255)})},
        table_case{"failure_within_a_row", stdin_console("keycode=identity sc0=EINVAL sc100=EIO"),
                   "Plain scancodes xx (hex) versus keycodes (dec)\n"
                   "0 is an error; for 1-88 (0x01-0x58) scancode equals keycode\n"
                   "\n"
                   " 0x58:   88  89  90  91  92  93  94  95\n"
                   " 0x60:   96  97  98  99",
                   failed_at("0x64", "Input/output error"), 1, join({{0}, span(89, 100)})},
        table_case{"failure_at_first_listed",
                   stdin_console("keycode=ENODEV"),
                   title + full_prefix + "\n 0x58:   88",
                   failed_at("0x59", "No such device"),
                   1,
                   {0, 89}},
        table_case{
            "failure_opening_escaped_rows", stdin_console("keycode=identity sc0=EINVAL sc128=EIO"),
            title + full_prefix + rows(88, 128) + "\n\nEscaped scancodes e0 xx (hex)\n\ne0 00: ",
            failed_at("0x80", "Input/output error"), 1, join({{0}, span(89, 128)})},
        table_case{"failure_at_last", stdin_console("keycode=identity sc0=EINVAL sc255=EBUSY"),
                   title + full_prefix + rows(88, 255),
                   failed_at("0xff", "Device or resource busy"), 1, join({{0}, span(89, 255)})},
        // The probe's own failure goes unreported; the walk asks again.
        table_case{"failure_after_probe_stopped_there", stdin_console("keycode=identity sc10=EIO"),
                   title + "for 1-9 (0x01-0x09) scancode equals keycode\n" + "\n 0x08:    8   9",
                   failed_at("0xa", "Input/output error"), 1, join({span(0, 10), {10}})}),
    case_name);

// Options: help, version and rejected options end the run where they stand.

class ScanlistOptions : public ::testing::TestWithParam<option_case> {};

TEST_P(ScanlistOptions, EndsAsExpected)
{
    expect_option_case("scanlist", GetParam());
}

const std::vector<option_case> option_cases = {
    {"long_help_prefix", {"--h"}, identity, "", help, 0},
    {"long_version_prefix", {"--v"}, identity, version, "", 0},
    {"console_option_not_taken",
     {"-C", "/dev/tty0"},
     identity,
     "",
     "scanlist: invalid option -- 'C'\n" + help,
     64},
    {"help_with_argument",
     {"--help=all"},
     identity,
     "",
     "scanlist: option '--help' doesn't allow an argument\n" + help,
     64},
    {"operands_ignored", {"foo", "bar"}, identity, title + full_prefix + table(88), "", 0, true},
    {"no_console", {}, "", "", no_console, 1, true},
};

INSTANTIATE_TEST_SUITE_P(Table, ScanlistOptions, ::testing::ValuesIn(option_cases), case_name);

// The name under which the program was started.

class ScanlistName : public ::testing::TestWithParam<name_case> {};

TEST_P(ScanlistName, ShowsNameAsStarted)
{
    expect_name_case("scanlist", GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScanlistName,
    ::testing::Values(
        name_case{"help", "keys", {"-h"}, identity, "", help_text("scanlist", "keys"), 0},
        name_case{"version", "keys", {"-V"}, identity, "keys from trivok 2.7.1\n", "", 0},
        name_case{"rejected",
                  "keys",
                  {"-x"},
                  identity,
                  "",
                  "keys: invalid option -- 'x'\n" + help_text("scanlist", "keys"),
                  64},
        name_case{"walk_failure",
                  "keys",
                  {},
                  stdin_console("keycode=ENODEV"),
                  title + full_prefix + "\n 0x58:   88",
                  "keys: failed to get keycode for scancode 0x59: ioctl "
                  "KDGETKEYCODE: No such device\n",
                  1}),
    case_name);

// At exit, standard output must show that the table left the process;
// standard error is never checked.

class ScanlistStreams : public ::testing::TestWithParam<stream_case> {};

TEST_P(ScanlistStreams, ChecksStandardOutput)
{
    expect_stream_case("scanlist", GetParam());
}

const std::string eio_at_100 = stdin_console("keycode=identity sc0=EINVAL sc100=EIO");

const std::vector<stream_case> stream_cases = {
    {"table_to_full", {}, identity, full, captured, false, write_error, 1, 0},
    {"failure_with_full_output",
     {},
     eio_at_100,
     full,
     captured,
     false,
     failed_at("0x64", "Input/output error") + write_error,
     1,
     0},
    {"table_to_broken_pipe_ignored", {}, identity, broken, captured, true, "", 0, 0},
    {"table_to_broken_pipe", {}, identity, broken, captured, false, "", -1, SIGPIPE},
    {"failure_to_full_error", {}, eio_at_100, captured, full, false, "", 1, 0},
};

INSTANTIATE_TEST_SUITE_P(Table, ScanlistStreams, ::testing::ValuesIn(stream_cases), case_name);

} // namespace
