// SPDX-License-Identifier: GPL-2.0-or-later
// twinmove: exchange two paths atomically, in one kernel request.

#include "frame.h"

#include <err.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    sefrax_start();

    static constexpr option long_options[] = {
        {"version", no_argument, nullptr, 'V'},
        {"help", no_argument, nullptr, 'h'},
        {nullptr, 0, nullptr, 0},
    };
    scan_options(argc, argv, long_options,
                 {
                     // TRANSLATORS: %s is the program's name. oldpath and
                     // newpath name the two paths to be swapped; translate
                     // both words.
                     .usage_line = N_(" %s [options] oldpath newpath\n"),
                     .description = N_("Atomically exchanges paths between two files.\n"),
                     .option_width = 30,
                     .manual = "twinmove(1)",
                 });

    int operands = argc - optind;
    if (operands <= 1) {
        warnx("%s", _("too few arguments"));
        exit_try_help();
    }
    if (operands != 2) {
        warnx("%s", _("too many arguments"));
        exit_try_help();
    }

    const char *oldpath = argv[optind];
    const char *newpath = argv[optind + 1];
    // The system call itself: the C library's wrapper turns the kernel's
    // ENOSYS into EINVAL when flags are given, and the message would then
    // blame the paths for a kernel or sandbox without the call.
    if (syscall(SYS_renameat2, AT_FDCWD, oldpath, AT_FDCWD, newpath, RENAME_EXCHANGE) != 0) {
        // TRANSLATORS: the two paths in the order given; ": " and the
        // system's error text follow. Quote the paths as your language
        // quotes.
        char first[shown_size], second[shown_size];
        warn(F_("failed to exchange \"%s\" and \"%s\""), shown(oldpath, first),
             shown(newpath, second));
        return 1;
    }
    return 0;
}
