// SPDX-License-Identifier: GPL-2.0-or-later
// vtfront: print the foreground virtual terminal, "serial" for a serial
// console, or with -n the first virtual terminal not yet allocated.

#include "console.h"
#include "frame.h"

#include <errno.h>
#include <getopt.h>
#include <linux/serial.h>
#include <linux/vt.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/ioctl.h>

// Three unsigned shorts on every architecture, which a 64-bit kernel
// fills for a 32-bit program unchanged.
static_assert(sizeof(vt_stat) == 6 && offsetof(vt_stat, v_active) == 0 &&
              offsetof(vt_stat, v_signal) == 2 && offsetof(vt_stat, v_state) == 4);

int main(int argc, char **argv)
{
    trivok_start();

    const option_help help[] = {
        // TRANSLATORS: a help row. The descriptions of vtfront start in
        // column 26 and those of scanlist in column 19; keep each within 55
        // columns so that no row wraps on an 80-column console.
        {"-C, --console=DEV", _("the console device to be used.")},
        // TRANSLATORS: a help row, within 55 columns; VT is a virtual
        // terminal.
        {"-n, --next-available", _("print number of next unallocated VT.")},
        // TRANSLATORS: a help row, within 55 columns.
        {"-V, --version", _("print version number.")},
        // TRANSLATORS: a help row, within 55 columns.
        {"-h, --help", _("print this usage message.")},
        {nullptr, nullptr},
    };
    static constexpr option long_options[] = {
        {"console", required_argument, nullptr, 'C'},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'V'},
        {"next-available", no_argument, nullptr, 'n'},
        {nullptr, 0, nullptr, 0},
    };

    const char *console = nullptr;
    bool next_available = false;
    int c;
    while ((c = getopt_long(argc, argv, "C:Vhn", long_options, nullptr)) != -1) {
        switch (c) {
        case 'C':
            console = optarg;
            break;
        case 'n':
            next_available = true;
            break;
        default:
            handle_frame_option(c, help);
        }
    }

    int fd = acquire_console_fd(console);

    if (next_available) {
        int vtno = -1;
        // A successful query that finds no free terminal must not show
        // the error of some earlier, unrelated call.
        errno = 0;
        if (ioctl(fd, VT_OPENQRY, &vtno) < 0 || vtno == -1) {
            // TRANSLATORS: the number of the first free virtual terminal,
            // asked for with -n. Printed after "vtfront: "; when the system
            // gives a reason, ": " and its text follow directly, otherwise
            // nothing does. End it as your language needs before that
            // colon (the English blank is not required; French ends with a
            // no-break space), add no colon of your own, and stay within
            // 45 columns.
            trivok_error(2, errno, F_("Couldn't read VTNO: "));
        }
        printf("%d\n", vtno);
        return 0;
    }

    serial_struct serial{};
    if (ioctl(fd, TIOCGSERIAL, &serial) == 0) {
        puts("serial");
        return 0;
    }

    vt_stat state{};
    if (ioctl(fd, VT_GETSTATE, &state) != 0)
        trivok_error(1, errno, "vtfront: VT_GETSTATE");
    printf("%d\n", state.v_active);
    return 0;
}
