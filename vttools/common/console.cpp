// SPDX-License-Identifier: GPL-2.0-or-later
#include "console.h"

#include "frame.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>

namespace {

constexpr std::array<const char *, 7> console_candidates = {
    "/proc/self/fd/0", "/dev/tty", "/dev/tty0", "/dev/vc/0", "/dev/systty", "/dev/console", nullptr,
};

[[noreturn]] void cannot_open(const char *path)
{
    // TRANSLATORS: printed alone on its line, without the program's name;
    // %s is the device path.
    char buffer[shown_size];
    fprintf(stderr, F_("Couldn't open %s"), shown(path, buffer));
    fputc('\n', stderr);
    exit(1);
}

} // namespace

bool is_a_console(int fd)
{
    char kb_type = 0;
    if (!isatty(fd))
        return false;
    if (ioctl(fd, KDGKBTYPE, &kb_type) != 0)
        return false;
    return kb_type == KB_84 || kb_type == KB_101;
}

int open_console_path(const char *path)
{
    // A terminal opened by a session leader without one would become its
    // controlling terminal, hung up for everyone when the tool exits; and
    // an open must not wait, as on a FIFO without a reader or a serial
    // line without carrier.
    constexpr int flags = O_NOCTTY | O_NONBLOCK;
    int fd = open(path, O_RDWR | flags);
    if (fd < 0)
        fd = open(path, O_WRONLY | flags);
    if (fd < 0)
        fd = open(path, O_RDONLY | flags);
    return fd;
}

int acquire_console_fd(const char *path)
{
    if (path) {
        int fd = open_console_path(path);
        if (fd < 0)
            cannot_open(path);
        if (!is_a_console(fd)) {
            close(fd);
            cannot_open(path);
        }
        return fd;
    }

    for (const char *candidate : console_candidates) {
        if (!candidate)
            break;
        int fd = open_console_path(candidate);
        if (fd < 0)
            continue;
        if (is_a_console(fd))
            return fd;
        close(fd);
    }

    // The standard descriptors are used as they are, never reopened.
    for (int fd = 0; fd <= 2; fd++)
        if (is_a_console(fd))
            return fd;

    // TRANSLATORS: printed alone on its line, without the program's name.
    fputs(_("Couldn't get a file descriptor referring to the console."), stderr);
    fputc('\n', stderr);
    exit(1);
}
