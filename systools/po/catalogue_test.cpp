// SPDX-License-Identifier: GPL-2.0-or-later
// The administration tools' catalogues: what the template holds, whether
// the translations are complete, and what the tools print in the locale
// of each language and in an untranslated one.
#include "catalogue_checks.h"
#include "harness.h"
#include "script.h"

#include <gtest/gtest.h>

#include <errno.h>

using namespace harness;

namespace {

// Every text of the family that is looked up in the catalogue.
const std::vector<std::string> translatable = {
    // the frame
    "\nUsage:\n",
    "\nOptions:\n",
    "display this help",
    "display version",
    "\nFor more details see %s.\n",
    "%s from %s\n",
    "Try '%s --help' for more information.\n",
    // the exit-time check
    "write error",
    // slicedrop
    " %s <disk device> <partition number>\n",
    "Tell the kernel to forget about a specified partition.\n",
    "not enough arguments",
    "cannot open %s",
    "invalid partition number argument",
    "failed to remove partition",
    // basehop
    " %s [options] new_root put_old\n",
    "Change the root filesystem.\n",
    "bad usage",
    "failed to change root from `%s' to `%s'",
    // twinmove
    " %s [options] oldpath newpath\n",
    "Atomically exchanges paths between two files.\n",
    "too few arguments",
    "too many arguments",
    "failed to exchange \"%s\" and \"%s\"",
};

// Texts that are printed as they are in every locale.
const std::vector<std::string> untranslated = {
    " -h, --help",
    " -V, --version",
    "sefrax 2.40.4",
    "slicedrop(8)",
    "basehop(8)",
    "twinmove(1)",
    "%-16s%s\n%-16s%s\n",
    "%-30s%s\n%-30s%s\n",
    "%-*s%s\n%-*s%s\n",
    "%s: '%s'",
    "%s",
    "Vh",
    "help",
    "version",
};

// Texts whose format directives msgfmt --check must compare.
const std::vector<std::string> formats = {
    "\nFor more details see %s.\n",
    "%s from %s\n",
    "Try '%s --help' for more information.\n",
    " %s <disk device> <partition number>\n",
    " %s [options] new_root put_old\n",
    " %s [options] oldpath newpath\n",
    "cannot open %s",
    "failed to change root from `%s' to `%s'",
    "failed to exchange \"%s\" and \"%s\"",
};

// The completeness test takes its languages from this list, while the runs over every language
// further down draw theirs from languages_and_english(), which adds the original English.
const std::vector<std::string> languages = message_language_list();

// Both lists take part: one names what the template has to hold, the other what is printed as it
// stands. The msgids are spelled out in full, so a changed blank, newline or quote in a tool's
// text has to be changed in translatable as well, or the two no longer agree.
TEST(SefraxTemplate, HoldsEveryTranslatableTextAndNoOther)
{
    expect_extracted_exactly(TEMPLATE, translatable, untranslated);
}

// formats is the part of translatable that carries a conversion, nine texts at present. A new
// translatable text with a %s in it belongs in both lists; one without, such as "bad usage",
// belongs in translatable alone.
TEST(SefraxTemplate, MarksEveryFormatForChecking)
{
    expect_marked_c_format(TEMPLATE, formats);
}

TEST(SefraxTranslations, FillInTheirHeaders)
{
    expect_headers_filled(TEMPLATE, PO_DIR);
}

// The ends matter because the help is put together from separate texts with little between them.
// "\nOptions:\n" is followed directly by the first option row, so a translation without its last
// newline would put the heading and the row on one line, and one without its first would lose the
// blank line above.
TEST(SefraxTranslations, TranslateEveryTextOfTheTemplateKeepingItsEnds)
{
    expect_translations_complete(TEMPLATE, PO_DIR, languages);
}

// An option text filled up to the tool's column, as the help prints it;
// twinmove's column (30) is the widest.
std::string option_column(const std::string &option)
{
    // " -h, --help" has 11 characters and gets 19 blanks, " -V, --version" has 14 and gets 16. The
    // option may be at most 30 characters long: the subtraction is unsigned, so a longer one would
    // wrap round to a huge count and the string constructor would throw.
    return option + std::string(30 - option.size(), ' ');
}

// How each text reaches the screen: filled with the widest values the
// program gives it and short typical paths where the user gives them (a
// path adds its own length in every language), and followed by a likely
// system error text where the program appends one.
const std::vector<printed_text> printed = {
    // the frame
    {.msgid = "\nUsage:\n"},
    {.msgid = "\nOptions:\n"},
    {.msgid = "display this help", .before = option_column(" -h, --help")},
    {.msgid = "display version", .before = option_column(" -V, --version")},
    {.msgid = "\nFor more details see %s.\n", .values = {"slicedrop(8)"}},
    {.msgid = "%s from %s\n", .values = {"slicedrop", "sefrax 2.40.4"}},
    {.msgid = "Try '%s --help' for more information.\n", .values = {"slicedrop"}},
    // the exit-time check
    {.msgid = "write error", .before = "basehop: ", .error = ENOSPC},
    // slicedrop
    {.msgid = " %s <disk device> <partition number>\n", .values = {"slicedrop"}},
    {.msgid = "Tell the kernel to forget about a specified partition.\n"},
    {.msgid = "not enough arguments", .before = "slicedrop: "},
    {.msgid = "cannot open %s", .values = {"/dev/sdb"}, .before = "slicedrop: ", .error = ENOENT},
    {.msgid = "invalid partition number argument", .before = "slicedrop: ", .after = ": '12x'"},
    {.msgid = "invalid partition number argument",
     .before = "slicedrop: ",
     .after = ": ' -1'",
     .error = ERANGE},
    {.msgid = "failed to remove partition", .before = "slicedrop: ", .error = ENXIO},
    // basehop
    {.msgid = " %s [options] new_root put_old\n", .values = {"basehop"}},
    {.msgid = "Change the root filesystem.\n"},
    {.msgid = "bad usage", .before = "basehop: "},
    {.msgid = "failed to change root from `%s' to `%s'",
     .values = {".", "."},
     .before = "basehop: ",
     .error = EINVAL},
    // twinmove
    {.msgid = " %s [options] oldpath newpath\n", .values = {"twinmove"}},
    {.msgid = "Atomically exchanges paths between two files.\n"},
    {.msgid = "too few arguments", .before = "twinmove: "},
    {.msgid = "too many arguments", .before = "twinmove: "},
    {.msgid = "failed to exchange \"%s\" and \"%s\"",
     .values = {"a", "b"},
     .before = "twinmove: ",
     .error = ENOENT},
};

// A text that is printed in more than one way has an entry for each. "invalid partition number
// argument" is there twice, once followed by the quoted operand only and once by the operand and
// the ERANGE text, because the system's words make the second line longer. A new way of printing a
// text needs its own entry to be measured.
TEST(SefraxTranslations, PrintNoLineWiderThanTheConsole)
{
    expect_lines_fit(TEMPLATE, PO_DIR, printed);
}

// Runs of the built tools in real locales.

// The option blocks: the untranslated option texts filled to the tool's
// column, then the descriptions.
const std::string block16_de = " -h, --help     diese Hilfe anzeigen\n"
                               " -V, --version  Versionsinformationen anzeigen\n";
// The same two descriptions at twinmove's column of 30: 19 blanks after the 11 characters of the
// help option, 16 after the 14 of the version option. The narrow block above uses 5 and 2 to reach
// column 16, which slicedrop and basehop share.
const std::string block30_de = " -h, --help                   diese Hilfe anzeigen\n"
                               " -V, --version                Versionsinformationen anzeigen\n";
const std::string block16_fr = " -h, --help     afficher cette aide\n"
                               " -V, --version  afficher la version\n";
const std::string block30_fr = " -h, --help                   afficher cette aide\n"
                               " -V, --version                afficher la version\n";
// The original texts serve the locales that have no catalogue to offer, Dutch and the one that
// does not exist, since gettext hands back the msgid when it finds no translation.
const std::string block16_en = " -h, --help     display this help\n"
                               " -V, --version  display version\n";
const std::string block30_en = " -h, --help                   display this help\n"
                               " -V, --version                display version\n";

// The help texts copy the option blocks while the program starts, and objects at namespace scope
// in one source file are initialised in the order they are written. The blocks therefore have to
// stay above the texts, and the texts above run_cases, which copies them in turn.
const std::string slicedrop_help_de = "\nAufruf:\n"
                                      " slicedrop <Plattengerät> <Partitionsnummer>\n"
                                      "\n"
                                      "Weist den Kernel an, die angegebene Partition zu "
                                      "vergessen.\n"
                                      "\nOptionen:\n" +
                                      block16_de +
                                      "\nWeitere Informationen finden Sie in slicedrop(8).\n";
// The lone "\n" between the usage line and the description belongs to neither catalogue text;
// help() below puts it in the same place. The operand names are translated along with the usage
// line, while the program name and the manual reference stay.
const std::string basehop_help_de = "\nAufruf:\n"
                                    " basehop [Optionen] neue_Wurzel Ziel_alte_Wurzel\n"
                                    "\n"
                                    "Wechselt das Wurzeldateisystem.\n"
                                    "\nOptionen:\n" +
                                    block16_de +
                                    "\nWeitere Informationen finden Sie in basehop(8).\n";
// twinmove differs from the other two in its option column, 30 instead of 16, and in its manual
// section, 1 instead of 8.
const std::string twinmove_help_de = "\nAufruf:\n"
                                     " twinmove [Optionen] alter_Pfad neuer_Pfad\n"
                                     "\n"
                                     "Vertauscht die Pfade zweier Dateien atomar.\n"
                                     "\nOptionen:\n" +
                                     block30_de +
                                     "\nWeitere Informationen finden Sie in twinmove(1).\n";

const std::string slicedrop_help_fr = "\nUtilisation\u00a0:\n"
                                      " slicedrop <périphérique disque> <numéro de partition>\n"
                                      "\n"
                                      "Demande au noyau d'oublier la partition indiquée.\n"
                                      "\nOptions\u00a0:\n" +
                                      block16_fr +
                                      "\nPour plus de détails, consultez slicedrop(8).\n";
const std::string basehop_help_fr = "\nUtilisation\u00a0:\n"
                                    " basehop [options] nouvelle_racine emplacement_ancienne\n"
                                    "\n"
                                    "Change le système de fichiers racine.\n"
                                    "\nOptions\u00a0:\n" +
                                    block16_fr + "\nPour plus de détails, consultez basehop(8).\n";
const std::string twinmove_help_fr = "\nUtilisation\u00a0:\n"
                                     " twinmove [options] ancien_chemin nouveau_chemin\n"
                                     "\n"
                                     "Échange de façon atomique les chemins de deux fichiers.\n"
                                     "\nOptions\u00a0:\n" +
                                     block30_fr +
                                     "\nPour plus de détails, consultez twinmove(1).\n";

// Expected from both the Dutch and the nonexistent locale, which makes a lookup that finds nothing
// and a locale that cannot be set end in the same output.
const std::string slicedrop_help_en = "\nUsage:\n"
                                      " slicedrop <disk device> <partition number>\n"
                                      "\n"
                                      "Tell the kernel to forget about a specified partition.\n"
                                      "\nOptions:\n" +
                                      block16_en + "\nFor more details see slicedrop(8).\n";
const std::string basehop_help_en = "\nUsage:\n"
                                    " basehop [options] new_root put_old\n"
                                    "\n"
                                    "Change the root filesystem.\n"
                                    "\nOptions:\n" +
                                    block16_en + "\nFor more details see basehop(8).\n";
const std::string twinmove_help_en = "\nUsage:\n"
                                     " twinmove [options] oldpath newpath\n"
                                     "\n"
                                     "Atomically exchanges paths between two files.\n"
                                     "\nOptions:\n" +
                                     block30_en + "\nFor more details see twinmove(1).\n";

// The hint that follows a usage error, on a line of its own and ending with a newline. The command
// is enclosed in German quotation marks, which belong to the translation, as the quotes are part
// of the msgid.
std::string try_help_de(const std::string &program)
{
    return "Mit „" + program + " --help“ erhalten Sie weitere Informationen.\n";
}
// The guillemets have a no-break space on their inner side, again escaped so that it can be told
// from a plain blank.
std::string try_help_fr(const std::string &program)
{
    return "Saisissez «\u00a0" + program + " --help\u00a0» pour plus d'informations.\n";
}
std::string try_help_en(const std::string &program)
{
    return "Try '" + program + " --help' for more information.\n";
}

// Paths that exist nowhere, so the kernel refuses them.
const std::string gone_a = "/nonexistent/twin-a";
// A second missing path, different from the first, so that the exchange message shows whether the
// two operands are printed in the order they were given.
const std::string gone_b = "/nonexistent/twin-b";

// The system's part of a message is taken from error_text() once and the same string is expected
// in the German, French, Dutch and nonexistent locales alike. Only the tool's own words change
// with the language in these cases.
const std::string no_entry = error_text(ENOENT);
// Expected for "4294967296", which is 2 to the 32nd and so one more than an unsigned 32-bit number
// holds, and for " -1", which lies below zero. Text that is not a number, such as "abc", "12x" or
// an empty operand, is reported without a system error.
const std::string out_of_range = error_text(ERANGE);
const std::string not_a_disk = error_text(ENOTTY); // /dev/null knows no partitions
// Expected in the runs with out_full set: help and version would end with status 0, but the output
// that could not be written turns that into a message on standard error and status 1.
const std::string no_space = error_text(ENOSPC);
// Expected where the script makes pivot_root fail with EBUSY. The real call needs privileges and
// would change the root filesystem, so the scripted answer makes the result the same whoever runs
// the tests.
const std::string busy = error_text(EBUSY);

// The slicedrop cases fix the order of its checks. With a missing device and "x" as the number,
// the failed open is reported, so the device is opened before the number is read; /dev/null can be
// opened and lets the number cases get that far, and a valid number then reaches the kernel, which
// refuses it. For basehop, "--" before two operands is expected to be a usage error, so it counts
// as an argument.
const locale_run run_cases[] = {
    // German
    {.label = "german_slicedrop_help",
     .lang = german,
     .argv = {"slicedrop", "-h"},
     .out = slicedrop_help_de},
    {.label = "german_basehop_help",
     .lang = german,
     .argv = {"basehop", "--help"},
     .out = basehop_help_de},
    {.label = "german_twinmove_help",
     .lang = german,
     .argv = {"twinmove", "-h"},
     .out = twinmove_help_de},
    {.label = "german_slicedrop_version",
     .lang = german,
     .argv = {"slicedrop", "-V"},
     .out = "slicedrop aus sefrax 2.40.4\n"},
    {.label = "german_basehop_version",
     .lang = german,
     .argv = {"basehop", "--version"},
     .out = "basehop aus sefrax 2.40.4\n"},
    {.label = "german_twinmove_version",
     .lang = german,
     .argv = {"twinmove", "-V"},
     .out = "twinmove aus sefrax 2.40.4\n"},
    {.label = "german_rejected_option",
     .lang = german,
     .argv = {"twinmove", "-x"},
     .err = "twinmove: invalid option -- 'x'\n" + try_help_de("twinmove"),
     .status = 1},
    {.label = "german_slicedrop_count",
     .lang = german,
     .argv = {"slicedrop", "/dev/null"},
     .err = "slicedrop: falsche Anzahl von Argumenten\n" + try_help_de("slicedrop"),
     .status = 1},
    {.label = "german_slicedrop_cannot_open",
     .lang = german,
     .argv = {"slicedrop", gone_a, "1"},
     .err = "slicedrop: " + gone_a + " nicht zu öffnen: " + no_entry + "\n",
     .status = 1},
    {.label = "german_slicedrop_no_digits",
     .lang = german,
     .argv = {"slicedrop", "/dev/null", "abc"},
     .err = "slicedrop: ungültige Partitionsnummer: 'abc'\n",
     .status = 1},
    {.label = "german_slicedrop_empty_number",
     .lang = german,
     .argv = {"slicedrop", "/dev/null", ""},
     .err = "slicedrop: ungültige Partitionsnummer: ''\n",
     .status = 1},
    {.label = "german_slicedrop_out_of_range",
     .lang = german,
     .argv = {"slicedrop", "/dev/null", "4294967296"},
     .err = "slicedrop: ungültige Partitionsnummer: '4294967296': " + out_of_range + "\n",
     .status = 1},
    {.label = "german_slicedrop_refused",
     .lang = german,
     .argv = {"slicedrop", "/dev/null", "1"},
     .err = "slicedrop: Partition nicht entfernt: " + not_a_disk + "\n",
     .status = 1},
    {.label = "german_basehop_count",
     .lang = german,
     .argv = {"basehop", "/"},
     .err = "basehop: falscher Aufruf\n" + try_help_de("basehop"),
     .status = 1},
    {.label = "german_basehop_refused",
     .lang = german,
     .argv = {"basehop", "new", "old"},
     .standin = script().pivot_root(fails(EBUSY)).text(),
     .err = "basehop: kein Wurzelwechsel zu „new“ (alte nach „old“): " + busy + "\n",
     .status = 1},
    {.label = "german_write_error",
     .lang = german,
     .argv = {"basehop", "-V"},
     .err = "basehop: Schreibfehler: " + no_space + "\n",
     .status = 1,
     .out_full = true},
    {.label = "german_too_few",
     .lang = german,
     .argv = {"twinmove", gone_a},
     .err = "twinmove: zu wenige Argumente\n" + try_help_de("twinmove"),
     .status = 1},
    {.label = "german_too_many",
     .lang = german,
     .argv = {"twinmove", "a", "b", "c"},
     .err = "twinmove: zu viele Argumente\n" + try_help_de("twinmove"),
     .status = 1},
    {.label = "german_exchange_refused",
     .lang = german,
     .argv = {"twinmove", gone_a, gone_b},
     .err = "twinmove: „" + gone_a + "“ und „" + gone_b + "“ nicht vertauscht: " + no_entry + "\n",
     .status = 1},
    // French
    {.label = "french_slicedrop_help",
     .lang = french,
     .argv = {"slicedrop", "--help"},
     .out = slicedrop_help_fr},
    {.label = "french_basehop_help",
     .lang = french,
     .argv = {"basehop", "-h"},
     .out = basehop_help_fr},
    {.label = "french_twinmove_help",
     .lang = french,
     .argv = {"twinmove", "--help"},
     .out = twinmove_help_fr},
    {.label = "french_slicedrop_version",
     .lang = french,
     .argv = {"slicedrop", "-V"},
     .out = "slicedrop de sefrax 2.40.4\n"},
    {.label = "french_twinmove_version",
     .lang = french,
     .argv = {"twinmove", "-V"},
     .out = "twinmove de sefrax 2.40.4\n"},
    {.label = "french_slicedrop_count",
     .lang = french,
     .argv = {"slicedrop"},
     .err = "slicedrop: nombre d'arguments incorrect\n" + try_help_fr("slicedrop"),
     .status = 1},
    {.label = "french_slicedrop_cannot_open",
     .lang = french,
     .argv = {"slicedrop", gone_a, "x"},
     .err = "slicedrop: impossible d'ouvrir " + gone_a + ": " + no_entry + "\n",
     .status = 1},
    {.label = "french_slicedrop_no_digits",
     .lang = french,
     .argv = {"slicedrop", "/dev/null", "12x"},
     .err = "slicedrop: numéro de partition incorrect: '12x'\n",
     .status = 1},
    {.label = "french_slicedrop_out_of_range",
     .lang = french,
     .argv = {"slicedrop", "/dev/null", " -1"},
     .err = "slicedrop: numéro de partition incorrect: ' -1': " + out_of_range + "\n",
     .status = 1},
    {.label = "french_slicedrop_refused",
     .lang = french,
     .argv = {"slicedrop", "/dev/null", "0"},
     .err = "slicedrop: impossible de supprimer la partition: " + not_a_disk + "\n",
     .status = 1},
    {.label = "french_basehop_count",
     .lang = french,
     .argv = {"basehop", "--", "a", "b"},
     .err = "basehop: utilisation incorrecte\n" + try_help_fr("basehop"),
     .status = 1},
    {.label = "french_basehop_refused",
     .lang = french,
     .argv = {"basehop", "new", "old"},
     .standin = script().pivot_root(fails(EINVAL)).text(),
     .err = "basehop: racine non changée en «\u00a0new\u00a0» (ancienne en «\u00a0old\u00a0»): " +
            error_text(EINVAL) + "\n",
     .status = 1},
    {.label = "french_write_error",
     .lang = french,
     .argv = {"basehop", "--help"},
     .err = "basehop: erreur d'écriture: " + no_space + "\n",
     .status = 1,
     .out_full = true},
    {.label = "french_too_few",
     .lang = french,
     .argv = {"twinmove"},
     .err = "twinmove: trop peu d'arguments\n" + try_help_fr("twinmove"),
     .status = 1},
    {.label = "french_too_many",
     .lang = french,
     .argv = {"twinmove", "a", "b", "c"},
     .err = "twinmove: trop d'arguments\n" + try_help_fr("twinmove"),
     .status = 1},
    {.label = "french_exchange_refused",
     .lang = french,
     .argv = {"twinmove", gone_a, gone_b},
     .err = "twinmove: «\u00a0" + gone_a + "\u00a0» et «\u00a0" + gone_b +
            "\u00a0» non échangés: " + no_entry + "\n",
     .status = 1},
    // A locale without a catalogue, and a locale that does not exist.
    {.label = "dutch_slicedrop_help",
     .lang = dutch,
     .argv = {"slicedrop", "-h"},
     .out = slicedrop_help_en},
    {.label = "dutch_basehop_help",
     .lang = dutch,
     .argv = {"basehop", "-h"},
     .out = basehop_help_en},
    {.label = "dutch_twinmove_help",
     .lang = dutch,
     .argv = {"twinmove", "-h"},
     .out = twinmove_help_en},
    {.label = "dutch_version",
     .lang = dutch,
     .argv = {"basehop", "-V"},
     .out = "basehop from sefrax 2.40.4\n"},
    {.label = "dutch_slicedrop_no_digits",
     .lang = dutch,
     .argv = {"slicedrop", "/dev/null", "abc"},
     .err = "slicedrop: invalid partition number argument: 'abc'\n",
     .status = 1},
    {.label = "dutch_exchange_refused",
     .lang = dutch,
     .argv = {"twinmove", gone_a, gone_b},
     .err = "twinmove: failed to exchange \"" + gone_a + "\" and \"" + gone_b + "\": " + no_entry +
            "\n",
     .status = 1},
    {.label = "bogus_slicedrop_help",
     .lang = bogus,
     .argv = {"slicedrop", "-h"},
     .out = slicedrop_help_en},
    {.label = "bogus_basehop_help",
     .lang = bogus,
     .argv = {"basehop", "-h"},
     .out = basehop_help_en},
    {.label = "bogus_twinmove_help",
     .lang = bogus,
     .argv = {"twinmove", "-h"},
     .out = twinmove_help_en},
    {.label = "bogus_version",
     .lang = bogus,
     .argv = {"twinmove", "-V"},
     .out = "twinmove from sefrax 2.40.4\n"},
    {.label = "bogus_slicedrop_count",
     .lang = bogus,
     .argv = {"slicedrop", "/dev/null"},
     .err = "slicedrop: not enough arguments\n" + try_help_en("slicedrop"),
     .status = 1},
    {.label = "bogus_basehop_refused",
     .lang = bogus,
     .argv = {"basehop", "new", "old"},
     .standin = script().pivot_root(fails(EBUSY)).text(),
     .err = "basehop: failed to change root from `new' to `old': " + busy + "\n",
     .status = 1},
    {.label = "bogus_write_error",
     .lang = bogus,
     .argv = {"basehop", "-V"},
     .err = "basehop: write error: " + no_space + "\n",
     .status = 1,
     .out_full = true},
};

// TEST_P names its suite after the fixture class, so a class of its own, though empty, keeps these
// cases apart from other suites built on locale_runs and gives INSTANTIATE_TEST_SUITE_P a name to
// attach to.
class SefraxInLocale : public locale_runs {};

TEST_P(SefraxInLocale, PrintsTheTextsOfItsLanguage)
{
    // The catalogue tree is all that is passed, because the expected texts are written out in the
    // cases. The runs in every language hand over PO_DIR too.
    expect_run(GetParam(), CATALOGUE_TREE);
}

// Each entry of run_cases becomes a test of its own, named by locale_run_name. GoogleTest wants
// these names to differ within a suite, so a new entry needs a label not yet used.
INSTANTIATE_TEST_SUITE_P(Runs, SefraxInLocale, testing::ValuesIn(run_cases), locale_run_name);

// The same runs in every language, expected as that language's catalogue
// has them.

std::string help(const catalogue &t, const std::string &usage, const std::string &program,
                 const std::string &description, int column, const std::string &page)
{
    // The option texts are not looked up, so they start as fixed strings and only the descriptions
    // beside them go through the catalogue.
    std::string help_row = " -h, --help";
    std::string version_row = " -V, --version";
    // resize() fills up with blanks: at column 16 the help row grows from 11 characters by 5 and
    // the version row from 14 by 2. It would cut a longer text, so column has to be at least 14
    // for both options to stay whole.
    help_row.resize(column, ' ');
    version_row.resize(column, ' ');
    // The pieces stand in the order the tools print them. For basehop the usage text gets
    // "basehop" for its %s, then come an empty line, the description, the heading, both rows and
    // the manual reference with "basehop(8)". A default-made catalogue yields the original texts,
    // which the crafted cases further down use to get the English help.
    return t("\nUsage:\n") + t(usage, {program}) + "\n" + t(description) + t("\nOptions:\n") +
           help_row + t("display this help") + "\n" + version_row + t("display version") + "\n" +
           t("\nFor more details see %s.\n", {page});
}

// Stands for a stream that stays empty in any language. It has the same shape as the lambdas, so
// each case in the two tables below can state what it expects on both streams.
std::string nothing(const catalogue &)
{
    return "";
}

// The expected output is given as functions because it depends on the catalogue, which is known
// only when a test runs. The lambdas reach gone_a, no_entry and the like without capturing them,
// these being at namespace scope, while argv and standin are filled at start-up and need the
// strings they copy to be defined further up.
const catalogue_run every_language_cases[] = {
    {.label = "slicedrop_help",
     .argv = {"slicedrop", "-h"},
     .out =
         [](const catalogue &t) {
             // The usage and description are passed as msgids and must match the template's
             // spelling to the last blank and newline, or the lookup would not find the
             // translation. The column is 16, as in the written-out texts.
             return help(t, " %s <disk device> <partition number>\n", "slicedrop",
                         "Tell the kernel to forget about a specified partition.\n", 16,
                         "slicedrop(8)");
         },
     .err = nothing},
    {.label = "basehop_help",
     .argv = {"basehop", "--help"},
     .out =
         [](const catalogue &t) {
             return help(t, " %s [options] new_root put_old\n", "basehop",
                         "Change the root filesystem.\n", 16, "basehop(8)");
         },
     .err = nothing},
    {.label = "twinmove_help",
     .argv = {"twinmove", "-h"},
     .out =
         [](const catalogue &t) {
             // The column is 30 here, the one place in this table where it is not 16.
             return help(t, " %s [options] oldpath newpath\n", "twinmove",
                         "Atomically exchanges paths between two files.\n", 30, "twinmove(1)");
         },
     .err = nothing},
    {.label = "version",
     .argv = {"slicedrop", "--version"},
     .out =
         [](const catalogue &t) {
             // The values fill the conversions from left to right, the program first and the
             // package with its version second. The package string is handed in as a value, so it
             // stays the same in every translation.
             return t("%s from %s\n", {"slicedrop", "sefrax 2.40.4"});
         },
     .err = nothing},
    {.label = "slicedrop_cannot_open",
     .argv = {"slicedrop", gone_a, "1"},
     .out = nothing,
     .err =
         [](const catalogue &t) {
             // Only the middle part is looked up. The program name before it, the colon and the
             // system's error text after it are added by the tool, so a translation cannot move or
             // drop them.
             return "slicedrop: " + t("cannot open %s", {gone_a}) + ": " + no_entry + "\n";
         },
     .status = 1},
    {.label = "slicedrop_no_digits",
     .argv = {"slicedrop", "/dev/null", "abc"},
     .out = nothing,
     .err =
         [](const catalogue &t) {
             // The rejected operand stands outside the translated text, which is why it keeps its
             // plain quotes in every language. No error text follows, as "abc" is not a number at
             // all rather than one out of range.
             return "slicedrop: " + t("invalid partition number argument") + ": 'abc'\n";
         },
     .status = 1},
    {.label = "basehop_refused",
     .argv = {"basehop", "new", "old"},
     .standin = script().pivot_root(fails(EBUSY)).text(),
     .out = nothing,
     .err =
         [](const catalogue &t) {
             // The new root comes first and the place for the old one second, in the order of the
             // operands. Unlike the operand in the number message, both names are inside the
             // translated text, so their quotation marks may differ from language to language.
             return "basehop: " + t("failed to change root from `%s' to `%s'", {"new", "old"}) +
                    ": " + busy + "\n";
         },
     .status = 1},
    {.label = "twinmove_too_few",
     .argv = {"twinmove", gone_a},
     .out = nothing,
     .err =
         [](const catalogue &t) {
             // Two texts are looked up separately. The first gets the program name from the
             // prefix, the second through its own %s, so the name appears twice.
             return "twinmove: " + t("too few arguments") + "\n" +
                    t("Try '%s --help' for more information.\n", {"twinmove"});
         },
     .status = 1},
    {.label = "twinmove_exchange_refused",
     .argv = {"twinmove", gone_a, gone_b},
     .out = nothing,
     .err =
         [](const catalogue &t) {
             // Both paths are missing, yet the message has one error text at its end: the exchange
             // is a single request and fails as a whole.
             return "twinmove: " + t("failed to exchange \"%s\" and \"%s\"", {gone_a, gone_b}) +
                    ": " + no_entry + "\n";
         },
     .status = 1},
    {.label = "write_error",
     .argv = {"basehop", "-V"},
     .out = nothing,
     .err =
         [](const catalogue &t) { return "basehop: " + t("write error") + ": " + no_space + "\n"; },
     .status = 1,
     .out_full = true},
};

// A suite separate from SefraxInLocale: there the translations are written out by hand and would
// reveal a changed catalogue, here they are looked up, so a reworded translation needs no change
// in the cases.
class SefraxInEveryLanguage : public language_runs {};

TEST_P(SefraxInEveryLanguage, PrintsTheTextsOfItsCatalogue)
{
    // PO_DIR is passed along with the catalogue tree, since the expectations depend on the
    // translations of the language being run.
    expect_run(GetParam(), PO_DIR, CATALOGUE_TREE);
}

// Combine pairs each language, English included, with each of the ten cases. A case must therefore
// hold in all of them and may not contain words of a particular language outside what it looks up.
INSTANTIATE_TEST_SUITE_P(Runs, SefraxInEveryLanguage,
                         testing::Combine(testing::ValuesIn(languages_and_english()),
                                          testing::ValuesIn(every_language_cases)),
                         language_run_name);

// A catalogue whose formats differ from their originals (testing/crafted):
// each such format is printed as the original, with no crash; the formats
// that keep their conversions, numbered in place or not, still translated.
std::string replaced(std::string text, const std::string &from, const std::string &to)
{
    // Only the first occurrence is replaced, so from should be long enough to be found in one
    // place. The callers pass whole lines with their newlines.
    size_t at = text.find(from);
    // A missing piece is reported with its text, but EXPECT lets the function go on, so the next
    // line has to deal with npos itself. Calling replace() at that position would throw; the text
    // is returned unchanged instead and the comparison of the output then follows.
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The same error text as no_entry, under a name for the crafted cases.
const std::string no_such_file = error_text(ENOENT);

// The cases marked untranslated expect fixed original texts and ignore the catalogue they are
// given. The two without the mark, more_conversions_than_arguments and numbered_in_place, ask the
// catalogue for the lines that are still to be translated. A refused format affects only its own
// text, not the others printed in the same run.
const catalogue_run crafted_cases[] = {
    {.label = "order_swapped",
     .argv = {"twinmove", "-V"},
     .out = [](const catalogue &) -> std::string { return "twinmove from sefrax 2.40.4\n"; },
     .err = nothing,
     .untranslated = true},
    {.label = "conversion_writing_memory",
     .argv = {"twinmove"},
     .out = nothing,
     .err = [](const catalogue &) -> std::string {
         // The return type is spelled out above because the body is a bare literal, from which a
         // lambda would otherwise deduce a const char pointer. Both lines are expected in the
         // original, also the first, which has no conversion of its own.
         return "twinmove: too few arguments\nTry 'twinmove --help' for more information.\n";
     },
     .status = 1,
     .untranslated = true},
    {.label = "more_conversions_than_arguments",
     .argv = {"twinmove", "-h"},
     .out =
         [](const catalogue &t) {
             // Built from the English help, in which only the closing line is exchanged for the
             // catalogue's version. The usage line keeps its original wording, and so do the
             // headings and descriptions. In English the two closing lines are equal and the
             // replacement changes nothing.
             return replaced(help(catalogue{}, " %s [options] oldpath newpath\n", "twinmove",
                                  "Atomically exchanges paths between two files.\n", 30,
                                  "twinmove(1)"),
                             "\nFor more details see twinmove(1).\n",
                             t("\nFor more details see %s.\n", {"twinmove(1)"}));
         },
     .err = nothing},
    {.label = "numbered_in_place",
     .argv = {"slicedrop", "-h"},
     .out =
         [](const catalogue &t) {
             // Here two lines come from the catalogue: the inner call exchanges the closing line,
             // the outer one the usage line, and the rest stays as in the original. The usage line
             // is searched with its leading blank and its newline, just as its msgid expands once
             // "slicedrop" is filled in.
             return replaced(
                 replaced(help(catalogue{}, " %s <disk device> <partition number>\n", "slicedrop",
                               "Tell the kernel to forget about a specified partition.\n", 16,
                               "slicedrop(8)"),
                          "\nFor more details see slicedrop(8).\n",
                          t("\nFor more details see %s.\n", {"slicedrop(8)"})),
                 " slicedrop <disk device> <partition number>\n",
                 t(" %s <disk device> <partition number>\n", {"slicedrop"}));
         },
     .err = nothing},
    {.label = "conversion_showing_an_address",
     .argv = {"slicedrop", "/nonexistent/sdz", "1"},
     .out = nothing,
     .err =
         [](const catalogue &) {
             // The path appears as typed on the command line. A format that would print it through
             // another conversion is expected to give way to the original "cannot open %s", hence
             // the fixed English words in the German run too.
             return "slicedrop: cannot open /nonexistent/sdz: " + no_such_file + "\n";
         },
     .status = 1,
     .untranslated = true},
    {.label = "argument_not_there",
     .argv = {"basehop", "new", "old"},
     .standin = script().pivot_root(fails(EINVAL)).text(),
     .out = nothing,
     .err =
         [](const catalogue &) {
             // The script makes pivot_root fail with EINVAL and the expectation asks for the text
             // of the same number, so the two have to be changed together.
             return "basehop: failed to change root from `new' to `old': " + error_text(EINVAL) +
                    "\n";
         },
     .status = 1,
     .untranslated = true},
    {.label = "conversion_missing",
     .argv = {"twinmove", "a", "b"},
     .standin = script().renameat2(fails(ENOENT)).text(),
     .out = nothing,
     .err =
         [](const catalogue &) {
             // The operands are relative, so files named a and b could exist where the test runs.
             // The scripted ENOENT settles the result without touching them, and the text below
             // has to match that number.
             return "twinmove: failed to exchange \"a\" and \"b\": " + no_such_file + "\n";
         },
     .status = 1,
     .untranslated = true},
};

class SefraxCrafted : public language_runs {};

TEST_P(SefraxCrafted, TakesOnlyFormatsWithTheOriginalsConversions)
{
    // The macro and "/sefrax" are joined as adjacent string literals, so CRAFTED_SOURCES must
    // expand to a literal and not to a variable. The crafted catalogues replace both the real
    // translations and the real tree, which keeps their altered formats away from the other
    // suites.
    expect_run(GetParam(), CRAFTED_SOURCES "/sefrax", CRAFTED_CATALOGUES);
}

// Seven cases in two languages make fourteen runs. The languages are named here instead of being
// taken from the list, so a newly added translation does not call for a crafted catalogue.
INSTANTIATE_TEST_SUITE_P(Runs, SefraxCrafted,
                         testing::Combine(testing::Values("de", "en"),
                                          testing::ValuesIn(crafted_cases)),
                         language_run_name);

} // namespace
