// SPDX-License-Identifier: GPL-2.0-or-later
// Command-line frame shared by the administration tools: catalogue set-up,
// the single option scan, help and version texts, and the exit-time check
// of the standard streams.
#pragma once

#include <getopt.h>
#include <libintl.h>
#include <locale.h>
#include <stddef.h>

// Looks a text up in the family's catalogue; N_ only marks it for extraction.
// F_ looks up a text that is used as a format: a catalogue comes from
// outside the program, and its translation is taken only when it has the
// original's conversions, in the same order and of the same types (a
// numbered one only in its own place); otherwise the original is used.
#define _(text) dcgettext(nullptr, text, LC_MESSAGES)
#define N_(text) text
#define F_(text) translated_format(text)

const char *translated_format(const char *text) __attribute__((format_arg(1)));

// What a tool's help text says of it; the texts are looked up when printed.
struct tool_help {
    const char *usage_line;  // translated; %s is the program name
    const char *description; // translated
    int option_width;        // column of the option block
    const char *manual;      // never translated
};

// Fills closed standard descriptors, binds the catalogue and registers the
// exit-time check; the first thing every tool does.
void sefrax_start();

// Scans for one option; help and version end the process there, as does
// anything the scanner rejects. Returns only when there is no option.
void scan_options(int argc, char **argv, const option *long_options, const tool_help &help);

[[noreturn]] void print_version();
[[noreturn]] void print_help(const char *usage_line, const char *description, int option_width,
                             const char *manual);
[[noreturn]] void exit_try_help();

// Exit handler: turns output that never left the process into status 1.
void close_stdout();

// An operand as a diagnostic shows it: each C0 control character and DEL
// escaped (\n, \t, else a backslash and three octal digits, \033 for
// escape), so that a name can neither forge a line nor drive the terminal;
// every other byte, UTF-8 included, as given. Gives text itself when
// nothing needs escaping, otherwise buffer (cut short at its end).
constexpr size_t shown_size = 4096;
const char *shown(const char *text, char (&buffer)[shown_size]);
