// SPDX-License-Identifier: GPL-2.0-or-later
// The administration tools' catalogues: what the template holds, whether
// the translations are complete, and what the tools print in the locale
// of each language and in an untranslated one.
#include "catalogue_checks.h"
#include "harness.h"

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

const std::vector<std::string> languages = message_language_list();

TEST(SefraxTemplate, HoldsEveryTranslatableTextAndNoOther)
{
    expect_extracted_exactly(TEMPLATE, translatable, untranslated);
}

TEST(SefraxTemplate, MarksEveryFormatForChecking)
{
    expect_marked_c_format(TEMPLATE, formats);
}

TEST(SefraxTranslations, FillInTheirHeaders)
{
    expect_headers_filled(TEMPLATE, PO_DIR);
}

TEST(SefraxTranslations, TranslateEveryTextOfTheTemplateKeepingItsEnds)
{
    expect_translations_complete(TEMPLATE, PO_DIR, languages);
}

// An option text filled up to the tool's column, as the help prints it;
// twinmove's column (30) is the widest.
std::string option_column(const std::string &option)
{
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
    {.msgid = "write error", .before = "basehop: ", .after = ": " + error_text(ENOSPC)},
    // slicedrop
    {.msgid = " %s <disk device> <partition number>\n", .values = {"slicedrop"}},
    {.msgid = "Tell the kernel to forget about a specified partition.\n"},
    {.msgid = "not enough arguments", .before = "slicedrop: "},
    {.msgid = "cannot open %s",
     .values = {"/dev/sdb"},
     .before = "slicedrop: ",
     .after = ": " + error_text(ENOENT)},
    {.msgid = "invalid partition number argument", .before = "slicedrop: ", .after = ": '12x'"},
    {.msgid = "invalid partition number argument",
     .before = "slicedrop: ",
     .after = ": ' -1': " + error_text(ERANGE)},
    {.msgid = "failed to remove partition",
     .before = "slicedrop: ",
     .after = ": " + error_text(ENXIO)},
    // basehop
    {.msgid = " %s [options] new_root put_old\n", .values = {"basehop"}},
    {.msgid = "Change the root filesystem.\n"},
    {.msgid = "bad usage", .before = "basehop: "},
    {.msgid = "failed to change root from `%s' to `%s'",
     .values = {".", "."},
     .before = "basehop: ",
     .after = ": " + error_text(EINVAL)},
    // twinmove
    {.msgid = " %s [options] oldpath newpath\n", .values = {"twinmove"}},
    {.msgid = "Atomically exchanges paths between two files.\n"},
    {.msgid = "too few arguments", .before = "twinmove: "},
    {.msgid = "too many arguments", .before = "twinmove: "},
    {.msgid = "failed to exchange \"%s\" and \"%s\"",
     .values = {"a", "b"},
     .before = "twinmove: ",
     .after = ": " + error_text(ENOENT)},
};

TEST(SefraxTranslations, PrintNoLineWiderThanTheConsole)
{
    expect_lines_fit(TEMPLATE, PO_DIR, printed);
}

// Runs of the built tools in real locales.

// The option blocks: the untranslated option texts filled to the tool's
// column, then the descriptions.
const std::string block16_de = " -h, --help     diese Hilfe anzeigen\n"
                               " -V, --version  Versionsinformationen anzeigen\n";
const std::string block30_de = " -h, --help                   diese Hilfe anzeigen\n"
                               " -V, --version                Versionsinformationen anzeigen\n";
const std::string block16_fr = " -h, --help     afficher cette aide\n"
                               " -V, --version  afficher la version\n";
const std::string block30_fr = " -h, --help                   afficher cette aide\n"
                               " -V, --version                afficher la version\n";
const std::string block16_en = " -h, --help     display this help\n"
                               " -V, --version  display version\n";
const std::string block30_en = " -h, --help                   display this help\n"
                               " -V, --version                display version\n";

const std::string slicedrop_help_de = "\nAufruf:\n"
                                      " slicedrop <Plattengerät> <Partitionsnummer>\n"
                                      "\n"
                                      "Weist den Kernel an, die angegebene Partition zu "
                                      "vergessen.\n"
                                      "\nOptionen:\n" +
                                      block16_de +
                                      "\nWeitere Informationen finden Sie in slicedrop(8).\n";
const std::string basehop_help_de = "\nAufruf:\n"
                                    " basehop [Optionen] neue_Wurzel alte_Wurzel\n"
                                    "\n"
                                    "Wechselt das Wurzeldateisystem.\n"
                                    "\nOptionen:\n" +
                                    block16_de +
                                    "\nWeitere Informationen finden Sie in basehop(8).\n";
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
                                    " basehop [options] nouvelle_racine ancienne_racine\n"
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

std::string try_help_de(const std::string &program)
{
    return "Mit „" + program + " --help“ erhalten Sie weitere Informationen.\n";
}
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
const std::string gone_b = "/nonexistent/twin-b";

const std::string no_entry = error_text(ENOENT);
const std::string out_of_range = error_text(ERANGE);
const std::string not_a_disk = error_text(ENOTTY); // /dev/null knows no partitions
const std::string no_space = error_text(ENOSPC);
const std::string busy = error_text(EBUSY);

const locale_run run_cases[] = {
    // German
    {"GermanSlicedropHelp", german, {"slicedrop", "-h"}, {}, slicedrop_help_de, "", 0},
    {"GermanBasehopHelp", german, {"basehop", "--help"}, {}, basehop_help_de, "", 0},
    {"GermanTwinmoveHelp", german, {"twinmove", "-h"}, {}, twinmove_help_de, "", 0},
    {"GermanSlicedropVersion",
     german,
     {"slicedrop", "-V"},
     {},
     "slicedrop aus sefrax 2.40.4\n",
     "",
     0},
    {"GermanBasehopVersion",
     german,
     {"basehop", "--version"},
     {},
     "basehop aus sefrax 2.40.4\n",
     "",
     0},
    {"GermanTwinmoveVersion",
     german,
     {"twinmove", "-V"},
     {},
     "twinmove aus sefrax 2.40.4\n",
     "",
     0},
    {"GermanRejectedOption",
     german,
     {"twinmove", "-x"},
     {},
     "",
     "twinmove: invalid option -- 'x'\n" + try_help_de("twinmove"),
     1},
    {"GermanSlicedropCount",
     german,
     {"slicedrop", "/dev/null"},
     {},
     "",
     "slicedrop: nicht genügend Argumente\n" + try_help_de("slicedrop"),
     1},
    {"GermanSlicedropCannotOpen",
     german,
     {"slicedrop", gone_a, "1"},
     {},
     "",
     "slicedrop: " + gone_a + " kann nicht geöffnet werden: " + no_entry + "\n",
     1},
    {"GermanSlicedropNoDigits",
     german,
     {"slicedrop", "/dev/null", "abc"},
     {},
     "",
     "slicedrop: ungültige Partitionsnummer: 'abc'\n",
     1},
    {"GermanSlicedropEmptyNumber",
     german,
     {"slicedrop", "/dev/null", ""},
     {},
     "",
     "slicedrop: ungültige Partitionsnummer: ''\n",
     1},
    {"GermanSlicedropOutOfRange",
     german,
     {"slicedrop", "/dev/null", "4294967296"},
     {},
     "",
     "slicedrop: ungültige Partitionsnummer: '4294967296': " + out_of_range + "\n",
     1},
    {"GermanSlicedropRefused",
     german,
     {"slicedrop", "/dev/null", "1"},
     {},
     "",
     "slicedrop: Entfernen der Partition fehlgeschlagen: " + not_a_disk + "\n",
     1},
    {"GermanBasehopCount",
     german,
     {"basehop", "/"},
     {},
     "",
     "basehop: falscher Aufruf\n" + try_help_de("basehop"),
     1},
    {"GermanBasehopRefused",
     german,
     {"basehop", "new", "old"},
     "pivot_root EBUSY\n",
     "",
     "basehop: Wurzeldateisystem nicht gewechselt (neu „new“, alt „old“): " + busy + "\n",
     1},
    {"GermanWriteError",
     german,
     {"basehop", "-V"},
     {},
     "",
     "basehop: Schreibfehler: " + no_space + "\n",
     1,
     true},
    {"GermanTooFew",
     german,
     {"twinmove", gone_a},
     {},
     "",
     "twinmove: zu wenige Argumente\n" + try_help_de("twinmove"),
     1},
    {"GermanTooMany",
     german,
     {"twinmove", "a", "b", "c"},
     {},
     "",
     "twinmove: zu viele Argumente\n" + try_help_de("twinmove"),
     1},
    {"GermanExchangeRefused",
     german,
     {"twinmove", gone_a, gone_b},
     {},
     "",
     "twinmove: „" + gone_a + "“ und „" + gone_b +
         "“ konnten nicht vertauscht werden: " + no_entry + "\n",
     1},
    // French
    {"FrenchSlicedropHelp", french, {"slicedrop", "--help"}, {}, slicedrop_help_fr, "", 0},
    {"FrenchBasehopHelp", french, {"basehop", "-h"}, {}, basehop_help_fr, "", 0},
    {"FrenchTwinmoveHelp", french, {"twinmove", "--help"}, {}, twinmove_help_fr, "", 0},
    {"FrenchSlicedropVersion",
     french,
     {"slicedrop", "-V"},
     {},
     "slicedrop de sefrax 2.40.4\n",
     "",
     0},
    {"FrenchTwinmoveVersion", french, {"twinmove", "-V"}, {}, "twinmove de sefrax 2.40.4\n", "", 0},
    {"FrenchSlicedropCount",
     french,
     {"slicedrop"},
     {},
     "",
     "slicedrop: pas assez d'arguments\n" + try_help_fr("slicedrop"),
     1},
    {"FrenchSlicedropCannotOpen",
     french,
     {"slicedrop", gone_a, "x"},
     {},
     "",
     "slicedrop: impossible d'ouvrir " + gone_a + ": " + no_entry + "\n",
     1},
    {"FrenchSlicedropNoDigits",
     french,
     {"slicedrop", "/dev/null", "12x"},
     {},
     "",
     "slicedrop: numéro de partition incorrect: '12x'\n",
     1},
    {"FrenchSlicedropOutOfRange",
     french,
     {"slicedrop", "/dev/null", " -1"},
     {},
     "",
     "slicedrop: numéro de partition incorrect: ' -1': " + out_of_range + "\n",
     1},
    {"FrenchSlicedropRefused",
     french,
     {"slicedrop", "/dev/null", "0"},
     {},
     "",
     "slicedrop: échec de la suppression de la partition: " + not_a_disk + "\n",
     1},
    {"FrenchBasehopCount",
     french,
     {"basehop", "--", "a", "b"},
     {},
     "",
     "basehop: utilisation incorrecte\n" + try_help_fr("basehop"),
     1},
    {"FrenchBasehopRefused",
     french,
     {"basehop", "new", "old"},
     "pivot_root EINVAL\n",
     "",
     "basehop: racine inchangée (nouvelle «\u00a0new\u00a0», ancienne «\u00a0old\u00a0»): " +
         error_text(EINVAL) + "\n",
     1},
    {"FrenchWriteError",
     french,
     {"basehop", "--help"},
     {},
     "",
     "basehop: erreur d'écriture: " + no_space + "\n",
     1,
     true},
    {"FrenchTooFew",
     french,
     {"twinmove"},
     {},
     "",
     "twinmove: trop peu d'arguments\n" + try_help_fr("twinmove"),
     1},
    {"FrenchTooMany",
     french,
     {"twinmove", "a", "b", "c"},
     {},
     "",
     "twinmove: trop d'arguments\n" + try_help_fr("twinmove"),
     1},
    {"FrenchExchangeRefused",
     french,
     {"twinmove", gone_a, gone_b},
     {},
     "",
     "twinmove: impossible d'échanger «\u00a0" + gone_a + "\u00a0» et «\u00a0" + gone_b +
         "\u00a0»: " + no_entry + "\n",
     1},
    // A locale without a catalogue, and a locale that does not exist.
    {"DutchSlicedropHelp", dutch, {"slicedrop", "-h"}, {}, slicedrop_help_en, "", 0},
    {"DutchBasehopHelp", dutch, {"basehop", "-h"}, {}, basehop_help_en, "", 0},
    {"DutchTwinmoveHelp", dutch, {"twinmove", "-h"}, {}, twinmove_help_en, "", 0},
    {"DutchVersion", dutch, {"basehop", "-V"}, {}, "basehop from sefrax 2.40.4\n", "", 0},
    {"DutchSlicedropNoDigits",
     dutch,
     {"slicedrop", "/dev/null", "abc"},
     {},
     "",
     "slicedrop: invalid partition number argument: 'abc'\n",
     1},
    {"DutchExchangeRefused",
     dutch,
     {"twinmove", gone_a, gone_b},
     {},
     "",
     "twinmove: failed to exchange \"" + gone_a + "\" and \"" + gone_b + "\": " + no_entry + "\n",
     1},
    {"BogusSlicedropHelp", bogus, {"slicedrop", "-h"}, {}, slicedrop_help_en, "", 0},
    {"BogusBasehopHelp", bogus, {"basehop", "-h"}, {}, basehop_help_en, "", 0},
    {"BogusTwinmoveHelp", bogus, {"twinmove", "-h"}, {}, twinmove_help_en, "", 0},
    {"BogusVersion", bogus, {"twinmove", "-V"}, {}, "twinmove from sefrax 2.40.4\n", "", 0},
    {"BogusSlicedropCount",
     bogus,
     {"slicedrop", "/dev/null"},
     {},
     "",
     "slicedrop: not enough arguments\n" + try_help_en("slicedrop"),
     1},
    {"BogusBasehopRefused",
     bogus,
     {"basehop", "new", "old"},
     "pivot_root EBUSY\n",
     "",
     "basehop: failed to change root from `new' to `old': " + busy + "\n",
     1},
    {"BogusWriteError",
     bogus,
     {"basehop", "-V"},
     {},
     "",
     "basehop: write error: " + no_space + "\n",
     1,
     true},
};

class SefraxInLocale : public locale_runs {};

TEST_P(SefraxInLocale, PrintsTheTextsOfItsLanguage)
{
    expect_run(GetParam(), CATALOGUE_TREE);
}

INSTANTIATE_TEST_SUITE_P(Runs, SefraxInLocale, testing::ValuesIn(run_cases), locale_run_name);

// The same runs in every language, expected as that language's catalogue
// has them.

std::string help(const catalogue &t, const std::string &usage, const std::string &program,
                 const std::string &description, int column, const std::string &page)
{
    std::string help_row = " -h, --help";
    std::string version_row = " -V, --version";
    help_row.resize(column, ' ');
    version_row.resize(column, ' ');
    return t("\nUsage:\n") + t(usage, {program}) + "\n" + t(description) + t("\nOptions:\n") +
           help_row + t("display this help") + "\n" + version_row + t("display version") + "\n" +
           t("\nFor more details see %s.\n", {page});
}

std::string nothing(const catalogue &)
{
    return "";
}

const catalogue_run every_language_cases[] = {
    {"SlicedropHelp",
     {"slicedrop", "-h"},
     {},
     [](const catalogue &t) {
         return help(t, " %s <disk device> <partition number>\n", "slicedrop",
                     "Tell the kernel to forget about a specified partition.\n", 16,
                     "slicedrop(8)");
     },
     nothing,
     0},
    {"BasehopHelp",
     {"basehop", "--help"},
     {},
     [](const catalogue &t) {
         return help(t, " %s [options] new_root put_old\n", "basehop",
                     "Change the root filesystem.\n", 16, "basehop(8)");
     },
     nothing,
     0},
    {"TwinmoveHelp",
     {"twinmove", "-h"},
     {},
     [](const catalogue &t) {
         return help(t, " %s [options] oldpath newpath\n", "twinmove",
                     "Atomically exchanges paths between two files.\n", 30, "twinmove(1)");
     },
     nothing,
     0},
    {"Version",
     {"slicedrop", "--version"},
     {},
     [](const catalogue &t) {
         return t("%s from %s\n", {"slicedrop", "sefrax 2.40.4"});
     },
     nothing,
     0},
    {"SlicedropCannotOpen",
     {"slicedrop", gone_a, "1"},
     {},
     nothing,
     [](const catalogue &t) {
         return "slicedrop: " + t("cannot open %s", {gone_a}) + ": " + no_entry + "\n";
     },
     1},
    {"SlicedropNoDigits",
     {"slicedrop", "/dev/null", "abc"},
     {},
     nothing,
     [](const catalogue &t) {
         return "slicedrop: " + t("invalid partition number argument") + ": 'abc'\n";
     },
     1},
    {"BasehopRefused",
     {"basehop", "new", "old"},
     "pivot_root EBUSY\n",
     nothing,
     [](const catalogue &t) {
         return "basehop: " + t("failed to change root from `%s' to `%s'", {"new", "old"}) + ": " +
                busy + "\n";
     },
     1},
    {"TwinmoveTooFew",
     {"twinmove", gone_a},
     {},
     nothing,
     [](const catalogue &t) {
         return "twinmove: " + t("too few arguments") + "\n" +
                t("Try '%s --help' for more information.\n", {"twinmove"});
     },
     1},
    {"TwinmoveExchangeRefused",
     {"twinmove", gone_a, gone_b},
     {},
     nothing,
     [](const catalogue &t) {
         return "twinmove: " + t("failed to exchange \"%s\" and \"%s\"", {gone_a, gone_b}) + ": " +
                no_entry + "\n";
     },
     1},
    {"WriteError",
     {"basehop", "-V"},
     {},
     nothing,
     [](const catalogue &t) { return "basehop: " + t("write error") + ": " + no_space + "\n"; },
     1,
     true},
};

class SefraxInEveryLanguage : public language_runs {};

TEST_P(SefraxInEveryLanguage, PrintsTheTextsOfItsCatalogue)
{
    expect_run(GetParam(), PO_DIR, CATALOGUE_TREE);
}

INSTANTIATE_TEST_SUITE_P(Runs, SefraxInEveryLanguage,
                         testing::Combine(testing::ValuesIn(languages_and_english()),
                                          testing::ValuesIn(every_language_cases)),
                         language_run_name);

} // namespace
