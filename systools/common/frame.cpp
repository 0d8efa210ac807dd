// SPDX-License-Identifier: GPL-2.0-or-later
#include "frame.h"

#include <err.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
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
        print_help(_(help.usage_line), _(help.description), help.option_width, help.manual);
    case -1:
        return;
    default:
        exit_try_help();
    }
}

void print_version()
{
    printf(_("%s from %s\n"), program_invocation_short_name, package);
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
    printf(_("\nFor more details see %s.\n"), manual);
    exit(0);
}

void exit_try_help()
{
    // TRANSLATORS: %s is the program's name; quote the command as your
    // language quotes a command the user types.
    fprintf(stderr, _("Try '%s --help' for more information.\n"), program_invocation_short_name);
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
