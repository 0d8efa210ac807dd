// SPDX-License-Identifier: GPL-2.0-or-later
#include "frame.h"

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

constexpr const char *package = "trivok 2.7.1";

// True when what was written to the stream cannot be shown to have left
// the process; errno then tells why (0 for an error recorded earlier).
bool stream_fails(FILE *stream)
{
    errno = 0;
    if (ferror(stream) || fflush(stream) != 0)
        return true;
    int fd = fileno(stream);
    if (fd < 0)
        return true;
    int copy = dup(fd);
    return copy < 0 || close(copy) != 0;
}

// A result that never reached standard output must not end in success.
// A closed output or a reader that went away is the caller's choice.
void check_stdout()
{
    if (!stream_fails(stdout) || errno == EBADF || errno == EPIPE)
        return;
    int saved = errno;
    // TRANSLATORS: printed after the program's name and ": "; ": " and the
    // system's error text follow.
    fprintf(stderr, "%s: %s", program_invocation_short_name, _("write error"));
    if (saved > 0)
        fprintf(stderr, ": %s", strerror(saved));
    fputc('\n', stderr);
    _exit(1);
}

} // namespace

void trivok_start()
{
    setlocale(LC_ALL, "");
    bindtextdomain("trivok", CATALOGUE_DIR);
    textdomain("trivok");
    atexit(check_stdout);
}

void usage(int status, const option_help *table)
{
    // TRANSLATORS: %s is the program's name. "option" names what may be
    // given there and is translated; the options themselves are not.
    fprintf(stderr, _("Usage: %s [option...]\n"), program_invocation_short_name);
    fputc('\n', stderr);
    fprintf(stderr, "%s\n", _("Options:"));

    // Only the untranslated option texts set the column.
    int width = 0;
    for (const option_help *row = table; row->option; row++) {
        int length = static_cast<int>(strlen(row->option));
        if (length > width)
            width = length;
    }
    width += 2;
    for (const option_help *row = table; row->option; row++)
        fprintf(stderr, "  %-*s %s\n", width, row->option, row->description);

    fputc('\n', stderr);
    fputs(_("Report bugs to authors.\n"), stderr);
    fputc('\n', stderr);
    exit(status);
}

void handle_frame_option(int option, const option_help *table)
{
    switch (option) {
    case 'h':
        usage(0, table);
    case 'V':
        print_version();
    case '?':
        usage(64, table);
    default:
        break;
    }
}

void print_version()
{
    printf(_("%s from %s\n"), program_invocation_short_name, package);
    exit(0);
}

void trivok_error(int status, int errnum, const char *format, ...)
{
    fprintf(stderr, "%s: ", program_invocation_short_name);
    va_list args;
    va_start(args, format);
    // NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized): started just above
    vfprintf(stderr, format, args);
    va_end(args);
    if (errnum > 0)
        fprintf(stderr, ": %s", strerror(errnum));
    fputc('\n', stderr);
    exit(status);
}
