// SPDX-License-Identifier: GPL-2.0-or-later
#include "frame.h"

#include <err.h>
#include <errno.h>
#include <stdio.h>
#include <unistd.h>

namespace {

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

} // namespace

void close_stdout()
{
    // A closed output or a reader that went away is the caller's choice.
    if (stream_fails(stdout) && errno != EBADF && errno != EPIPE) {
        if (errno == 0)
            // TRANSLATORS: printed after the program's name and ": "; most
            // often ": " and the system's error text follow.
            warnx("%s", _("write error"));
        else
            warn("%s", _("write error"));
        _exit(1);
    }
    if (stream_fails(stderr) && errno != EBADF)
        _exit(1);
}
