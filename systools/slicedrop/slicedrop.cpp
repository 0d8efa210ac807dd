// SPDX-License-Identifier: GPL-2.0-or-later
// slicedrop: tell the kernel to forget one partition of a disk. The disk
// itself is only opened for reading; its partition table is not touched.

#include "frame.h"

#include <bit>
#include <err.h>
#include <errno.h>
#include <fcntl.h>
#include <inttypes.h>
#include <linux/blkpg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The request as the kernel reads it on each architecture. The pointer is
// 4 bytes on the 32-bit ones (armel, armhf, i386, mipsel), whose requests
// a 64-bit kernel widens in its compatibility layer; it copies the
// partition record as it stands, and only i386 aligns its 64-bit numbers
// to 4 bytes, leaving the record without its closing gap.
struct request_layout {
    size_t request, data, partition;
};
constexpr request_layout layout =
#if defined(__i386__)
    {.request = 16, .data = 12, .partition = 148};
#elif defined(__LP64__) // amd64, arm64, mips64el, ppc64el, riscv64, s390x
    {.request = 24, .data = 16, .partition = 152};
#else                   // armel, armhf, mipsel
    {.request = 16, .data = 12, .partition = 152};
#endif
static_assert(sizeof(blkpg_ioctl_arg) == layout.request && offsetof(blkpg_ioctl_arg, op) == 0 &&
              offsetof(blkpg_ioctl_arg, flags) == 4 && offsetof(blkpg_ioctl_arg, datalen) == 8 &&
              offsetof(blkpg_ioctl_arg, data) == layout.data);
static_assert(sizeof(blkpg_partition) == layout.partition &&
              offsetof(blkpg_partition, start) == 0 && offsetof(blkpg_partition, length) == 8 &&
              offsetof(blkpg_partition, pno) == 16 && offsetof(blkpg_partition, devname) == 20 &&
              offsetof(blkpg_partition, volname) == 84);

[[noreturn]] void reject_number(const char *what, const char *text)
{
    // Out of range is a system error; anything else is the user's typing.
    char buffer[shown_size];
    if (errno == ERANGE)
        err(1, "%s: '%s'", what, shown(text, buffer));
    errx(1, "%s: '%s'", what, shown(text, buffer));
}

uint32_t parse_u32_or_die(const char *text, const char *what)
{
    if (!text || !*text) {
        errno = EINVAL;
        reject_number(what, text ? text : "");
    }

    // strtoumax would quietly wrap a negative number around.
    errno = 0;
    if (strtoimax(text, nullptr, 10) < 0) {
        errno = ERANGE;
        reject_number(what, text);
    }

    errno = 0;
    char *end = nullptr;
    uintmax_t value = strtoumax(text, &end, 10);
    if (errno != 0)
        reject_number(what, text);
    if (end == text || *end != '\0') {
        errno = EINVAL;
        reject_number(what, text);
    }
    if (value > UINT32_MAX) {
        errno = ERANGE;
        reject_number(what, text);
    }
    return static_cast<uint32_t>(value);
}

[[noreturn]] void cannot_open(const char *path)
{
    // TRANSLATORS: %s is the device path; ": " and the system's error
    // text follow.
    char buffer[shown_size];
    err(1, F_("cannot open %s"), shown(path, buffer));
}

// A block device opened without blocking skips its driver's check for a
// medium, and an empty drive would answer the request instead. The same
// file is opened again, blocking, through the descriptor, so that the path
// cannot meanwhile have become a FIFO; through the path only where /proc
// is absent. Gives the descriptor that stays open.
int reopen_blocking(int fd, const char *path)
{
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISBLK(st.st_mode))
        return fd;
    char own[32];
    snprintf(own, sizeof own, "/proc/self/fd/%d", fd);
    int again = open(own, O_RDONLY | O_NOCTTY);
    if (again < 0 && errno == ENOENT)
        again = open(path, O_RDONLY | O_NOCTTY);
    if (again < 0) {
        // No descriptor left for the second one: the first serves.
        if (errno == EMFILE || errno == ENFILE)
            return fd;
        cannot_open(path);
    }
    close(fd);
    return again;
}

} // namespace

int main(int argc, char **argv)
{
    sefrax_start();

    static constexpr option long_options[] = {
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'V'},
        {nullptr, 0, nullptr, 0},
    };
    scan_options(argc, argv, long_options,
                 {
                     // TRANSLATORS: %s is the program's name. The words in
                     // angle brackets name the two operands and are
                     // translated, as are those of the other tools.
                     .usage_line = N_(" %s <disk device> <partition number>\n"),
                     .description = N_("Tell the kernel to forget about a specified partition.\n"),
                     .option_width = 16,
                     .manual = "slicedrop(8)",
                 });

    // The raw count: a "--" is one of the three words.
    if (argc != 3) {
        // TRANSLATORS: printed for any number of operands but two.
        warnx("%s", _("not enough arguments"));
        exit_try_help();
    }

    // The device comes first: when it cannot be opened, the number is
    // never looked at. The open must not wait, as it would on a FIFO, nor
    // make a terminal the controlling one.
    int fd = open(argv[1], O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        cannot_open(argv[1]);
    fd = reopen_blocking(fd, argv[1]);

    // TRANSLATORS: followed by ": '", the number as typed and "'", and for a
    // number out of range by ": " and the system's error text; within 31
    // columns.
    uint32_t number = parse_u32_or_die(argv[2], _("invalid partition number argument"));

    blkpg_partition partition = {
        .start = 0,
        .length = 0,
        .pno = std::bit_cast<int32_t>(number),
        .devname = {},
        .volname = {},
    };
    blkpg_ioctl_arg request = {
        .op = BLKPG_DEL_PARTITION,
        .flags = 0,
        .datalen = sizeof partition,
        .data = &partition,
    };
    if (ioctl(fd, BLKPG, &request) != 0)
        // TRANSLATORS: ": " and the system's error text follow.
        err(1, "%s", _("failed to remove partition"));
    return 0;
}
