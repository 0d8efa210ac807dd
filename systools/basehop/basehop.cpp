// SPDX-License-Identifier: GPL-2.0-or-later
// basehop: make new_root the root filesystem and put the old root at put_old.

#include "frame.h"

#include <err.h>
#include <stdlib.h>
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
                     // TRANSLATORS: %s is the program's name. new_root is
                     // the directory that becomes the root, put_old the one
                     // where the old root is put; translate both words.
                     .usage_line = N_(" %s [options] new_root put_old\n"),
                     .description = N_("Change the root filesystem.\n"),
                     .option_width = 16,
                     .manual = "basehop(8)",
                 });

    // The raw count: a "--" is one of the three words.
    if (argc != 3) {
        warnx("%s", _("bad usage"));
        exit_try_help();
    }

    // The C library has no wrapper for this call; the paths go as typed.
    if (syscall(SYS_pivot_root, argv[1], argv[2]) < 0) {
        char new_root[shown_size], put_old[shown_size];
        // TRANSLATORS: the first %s is the directory that was to become the
        // root, the second the one where the old root was to be put. ": "
        // and the system's error text follow. Quote the paths as your
        // language quotes, and keep the words around them within 45
        // columns.
        err(1, F_("failed to change root from `%s' to `%s'"), shown(argv[1], new_root),
            shown(argv[2], put_old));
    }
    return 0;
}
