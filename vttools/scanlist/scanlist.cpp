// SPDX-License-Identifier: GPL-2.0-or-later
// scanlist: print the kernel's scancode-to-keycode table of the console
// keyboard, leaving out the leading stretch where scancode equals keycode.

#include "console.h"
#include "frame.h"

#include <errno.h>
#include <getopt.h>
#include <linux/kd.h>
#include <stddef.h>
#include <stdio.h>
#include <sys/ioctl.h>

namespace {

// Two unsigned ints on every architecture, which a 64-bit kernel reads
// from a 32-bit program unchanged.
static_assert(sizeof(kbkeycode) == 8 && offsetof(kbkeycode, scancode) == 0 &&
              offsetof(kbkeycode, keycode) == 4);

// Scancodes 1 to 88 are the part of the table that is usually the identity.
constexpr unsigned fixed_prefix_end = 89;
constexpr unsigned escaped_base = 128;
constexpr unsigned last_scancode = 255;

int ask_keycode(int fd, kbkeycode &record, unsigned scancode)
{
    record = {.scancode = scancode, .keycode = 0};
    return ioctl(fd, KDGETKEYCODE, &record);
}

// The first scancode that the table lists with the kernel's answer.
unsigned probe_identity_end(int fd, kbkeycode &record)
{
    // A kernel that refuses scancode 0 is taken to hold the usual prefix.
    if (ask_keycode(fd, record, 0) != 0)
        return fixed_prefix_end;
    for (unsigned s = 1; s < fixed_prefix_end; s++)
        if (ask_keycode(fd, record, s) != 0 || record.keycode != s)
            return s;
    return fixed_prefix_end;
}

void print_header(unsigned identity_end)
{
    // TRANSLATORS: the first line of the table's header; "xx" stands for
    // the two hexadecimal digits of the row labels below it. Keep each
    // header line within 80 columns.
    fputs(_("Plain scancodes xx (hex) versus keycodes (dec)\n"), stdout);
    if (identity_end == fixed_prefix_end) {
        // TRANSLATORS: scancode 0 was refused, and the scancodes 1 to 88
        // are taken to have their own number as keycode, so the table
        // leaves them out. Within 80 columns.
        fputs(_("0 is an error; for 1-88 (0x01-0x58) scancode equals keycode\n"), stdout);
    } else if (identity_end >= 2) {
        // TRANSLATORS: the scancodes from 1 up to the number shown (at most
        // 87, 0x57) have their own number as keycode, so the table leaves
        // them out. Within 80 columns.
        printf(F_("for 1-%d (0x01-0x%02x) scancode equals keycode\n"),
               static_cast<int>(identity_end - 1), identity_end - 1);
    }
}

void print_table(int fd, kbkeycode &record, unsigned identity_end)
{
    for (unsigned i = identity_end & ~7U; i <= last_scancode; i++) {
        if (i == escaped_base) {
            fputs("\n\n", stdout);
            // TRANSLATORS: the title of the rows of the scancodes that come
            // with the prefix byte e0, labelled "e0 xx". Within 80 columns.
            fputs(_("Escaped scancodes e0 xx (hex)\n"), stdout);
            printf("\ne0 %02x: ", 0);
        } else if (i % 8 == 0) {
            if (i < escaped_base)
                printf("\n 0x%02x: ", i);
            else
                printf("\ne0 %02x: ", i - escaped_base);
        }

        // A keycode is shown as the signed number the kernel's field holds.
        if (i < identity_end)
            printf(" %3d", static_cast<int>(i));
        else if (ask_keycode(fd, record, i) == 0)
            printf(" %3d", static_cast<int>(record.keycode));
        else if (errno == EINVAL)
            fputs("   -", stdout);
        else
            // TRANSLATORS: printed after "scanlist: " and followed by ": "
            // and the system's error text; within 48 columns, so that the
            // line fits on an 80-column console. KDGETKEYCODE names the
            // request and stays as it is.
            trivok_error(1, errno,
                         F_("failed to get keycode for scancode 0x%x: ioctl KDGETKEYCODE"), i);
    }
    putchar('\n');
}

} // namespace

int main(int argc, char **argv)
{
    trivok_start();

    const option_help help[] = {
        {"-h, --help", _("print this usage message.")},
        {"-V, --version", _("print version number.")},
        {nullptr, nullptr},
    };
    static constexpr option long_options[] = {
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'V'},
        {nullptr, 0, nullptr, 0},
    };

    int c;
    while ((c = getopt_long(argc, argv, "hV", long_options, nullptr)) != -1)
        handle_frame_option(c, help);

    int fd = acquire_console_fd(nullptr);
    kbkeycode record{};
    unsigned identity_end = probe_identity_end(fd, record);
    print_header(identity_end);
    print_table(fd, record, identity_end);
    return 0;
}
