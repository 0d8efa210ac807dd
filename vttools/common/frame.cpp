// SPDX-License-Identifier: GPL-2.0-or-later
#include "frame.h"

#include <errno.h>
#include <fcntl.h>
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
    // A copy that cannot be made (no descriptor left, or a sandbox that
    // refuses the call) says nothing of the stream: what was flushed has
    // left. Only a descriptor that is not open fails here.
    int copy = dup(fd);
    if (copy < 0)
        return errno == EBADF;
    return close(copy) != 0;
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

// A standard descriptor closed at start would be the number of the next
// file opened, a console among them, and what is meant for the stream
// would go into that file. Each closed one gets the read end of an empty
// pipe instead: it is no console, and a write to it fails as on a closed
// descriptor.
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
            trivok_error(1, errno, "/dev/null");
    }
    for (int fd = 0; fd <= 2; fd++)
        if (closed[fd] && fd != source && dup2(source, fd) != fd)
            trivok_error(1, errno, "dup2");
    if (source > 2)
        close(source);
}

} // namespace

void trivok_start()
{
    fill_closed_standard_descriptors();
    setlocale(LC_ALL, "");
    bindtextdomain("trivok", CATALOGUE_DIR);
    textdomain("trivok");
    atexit(check_stdout);
}

void usage(int status, const option_help *table)
{
    // TRANSLATORS: %s is the program's name. "option" names what may be
    // given there and is translated; the options themselves are not.
    fprintf(stderr, F_("Usage: %s [option...]\n"), program_invocation_short_name);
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
    printf(F_("%s from %s\n"), program_invocation_short_name, package);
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
