// SPDX-License-Identifier: GPL-2.0-or-later
#include "frame.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

constexpr const char *package = "sefrax 2.40.4";

} // namespace

void bind_catalogue()
{
    setlocale(LC_ALL, "");
    bindtextdomain("sefrax", CATALOGUE_DIR);
    textdomain("sefrax");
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
