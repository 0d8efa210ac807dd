// SPDX-License-Identifier: GPL-2.0-or-later
// Command-line frame shared by the console tools: catalogue set-up, the
// option help table, the error reporter and the version line.
#pragma once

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

struct option_help {
    const char *option;      // as the user types it; never translated
    const char *description; // translated when the table is built
};

// Fills closed standard descriptors, then sets the locale, binds the
// catalogue and registers the exit-time check of standard output.
void trivok_start();

[[noreturn]] void usage(int status, const option_help *table);

// Ends the run for the help and version options and for anything the
// option parser rejected; any other value is left to the caller.
void handle_frame_option(int option, const option_help *table);
[[noreturn]] void print_version();
[[noreturn]] void trivok_error(int status, int errnum, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

// An operand as a diagnostic shows it: each C0 control character and DEL
// escaped (\n, \t, else a backslash and three octal digits, \033 for
// escape), so that a name can neither forge a line nor drive the terminal;
// every other byte, UTF-8 included, as given. Gives text itself when
// nothing needs escaping, otherwise buffer (cut short at its end).
constexpr size_t shown_size = 4096;
const char *shown(const char *text, char (&buffer)[shown_size]);
