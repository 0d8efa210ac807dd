// SPDX-License-Identifier: GPL-2.0-or-later
#include "frame.h"

#include <err.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

constexpr const char *package = "sefrax 2.40.4";

// A standard descriptor closed at start would be the number of the next
// file opened, and what is meant for the stream would go into that file.
// Each closed one gets the read end of an empty pipe instead: it is no
// terminal, and a write to it fails as on a closed descriptor.
void fill_closed_standard_descriptors()
{
    bool closed[3];
    bool any = false;
    for (int fd = 0; fd <= 2; fd++) {
        closed[fd] = fcntl(fd, F_GETFD) < 0 && errno == EBADF;
        any |= closed[fd];
    }
    if (!any)
        return;

    int ends[2];
    int source;
    if (pipe(ends) == 0) {
        // A write end on a standard number is replaced below.
        if (ends[1] > 2)
            close(ends[1]);
        source = ends[0];
    } else {
        // Too few descriptors left for a pipe; a read-only null device
        // does as well. Without either, the run cannot be made safe.
        source = open("/dev/null", O_RDONLY | O_NOCTTY);
        if (source < 0)
            err(1, "/dev/null");
    }
    for (int fd = 0; fd <= 2; fd++)
        if (closed[fd] && fd != source && dup2(source, fd) != fd)
            err(1, "dup2");
    if (source > 2)
        close(source);
}

} // namespace

void sefrax_start()
{
    fill_closed_standard_descriptors();
    setlocale(LC_ALL, "");
    bindtextdomain("sefrax", CATALOGUE_DIR);
    textdomain("sefrax");
    atexit(close_stdout);
}

void scan_options(int argc, char **argv, const option *long_options, const tool_help &help)
{
    // One call only: the first option decides the run.
    switch (getopt_long(argc, argv, "Vh", long_options, nullptr)) {
    case 'V':
        print_version();
    case 'h':
        print_help(F_(help.usage_line), _(help.description), help.option_width, help.manual);
    case -1:
        return;
    default:
        exit_try_help();
    }
}

void print_version()
{
    printf(F_("%s from %s\n"), program_invocation_short_name, package);
    exit(0);
}

void print_help(const char *usage_line, const char *description, int option_width,
                const char *manual)
{
    fputs(_("\nUsage:\n"), stdout);
    printf(usage_line, program_invocation_short_name);
    fputc('\n', stdout);
    fputs(description, stdout);
    fputs(_("\nOptions:\n"), stdout);
    // The help option comes first whatever the order of the option table.
    printf("%-*s%s\n%-*s%s\n", option_width, " -h, --help",
           // TRANSLATORS: a help row; twinmove starts its descriptions in
           // column 31, so keep each within 50 columns.
           _("display this help"), option_width, " -V, --version",
           // TRANSLATORS: a help row, within 50 columns.
           _("display version"));
    printf(F_("\nFor more details see %s.\n"), manual);
    exit(0);
}

void exit_try_help()
{
    // TRANSLATORS: %s is the program's name; quote the command as your
    // language quotes a command the user types.
    fprintf(stderr, F_("Try '%s --help' for more information.\n"), program_invocation_short_name);
    exit(1);
}

const char *shown(const char *text, char (&buffer)[shown_size])
{
    const char *p = text;
    while (*p && static_cast<unsigned char>(*p) >= 0x20 && *p != 0x7f)
        p++;
    if (!*p)
        return text;
    size_t at = 0;
    for (p = text; *p && at + 5 <= shown_size; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\n' || c == '\t') {
            buffer[at++] = '\\';
            buffer[at++] = c == '\n' ? 'n' : 't';
        } else if (c < 0x20 || c == 0x7f) {
            buffer[at++] = '\\';
            buffer[at++] = static_cast<char>('0' + (c >> 6));
            buffer[at++] = static_cast<char>('0' + ((c >> 3) & 7));
            buffer[at++] = static_cast<char>('0' + (c & 7));
        } else {
            buffer[at++] = static_cast<char>(c);
        }
    }
    buffer[at] = '\0';
    return buffer;
}

namespace {

// One conversion of a format: the argument it takes (counted from 1) and
// its length modifier and conversion letter.
struct conversion {
    int argument = 0;
    bool numbered = false;
    char type[4] = {};
};

// Moves p past the next conversion of a format and reads it; false at the
// end of the text, or for a conversion the programs never pass (%n, %p, a
// width or precision taken from the arguments, anything unknown), which
// marks the format as foreign.
bool next_conversion(const char *&p, int place, conversion &c, bool &foreign)
{
    for (; *p; p++) {
        if (*p != '%')
            continue;
        if (p[1] == '%') {
            p++;
            continue;
        }
        p++;
        c = {};
        const char *digits = p;
        int number = 0;
        while (*p >= '0' && *p <= '9' && number < 1000)
            number = number * 10 + (*p++ - '0');
        if (*p == '$' && p != digits) {
            c.argument = number;
            c.numbered = true;
            p++;
        } else {
            c.argument = place;
            p = digits;
        }
        while (*p && strchr("-+ #0'", *p))
            p++;
        while ((*p >= '0' && *p <= '9') || *p == '.')
            p++;
        size_t length = 0;
        while (*p && strchr("hlLjzt", *p) && length < 2)
            c.type[length++] = *p++;
        if (!*p || !strchr("cdiosuxX", *p)) {
            foreign = true;
            return false;
        }
        c.type[length] = *p++;
        return true;
    }
    return false;
}

// The C library takes numbered conversions only when all of them are.
bool same_conversions(const char *original, const char *translation)
{
    bool foreign = false;
    int numbered = 0;
    for (int place = 1;; place++) {
        conversion a, b;
        bool more_a = next_conversion(original, place, a, foreign);
        bool more_b = next_conversion(translation, place, b, foreign);
        if (foreign || more_a != more_b)
            return false;
        if (!more_a)
            return numbered == 0 || numbered == place - 1;
        if (a.argument != place || b.argument != place || strcmp(a.type, b.type) != 0)
            return false;
        numbered += b.numbered;
    }
}

} // namespace

const char *translated_format(const char *text)
{
    const char *translation = dcgettext(nullptr, text, LC_MESSAGES);
    return translation == text || same_conversions(text, translation) ? translation : text;
}
