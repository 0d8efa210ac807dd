// SPDX-License-Identifier: GPL-2.0-or-later
// The console tools' catalogues: what the template holds, whether the
// translations are complete, and what the tools print in the locale of
// each language and in an untranslated one.
#include "catalogue_checks.h"
#include "harness.h"
#include "script.h"

#include <gtest/gtest.h>

#include <errno.h>

#include <functional>
#include <map>
#include <optional>

using namespace harness;

namespace {

// Every text of the family that is looked up in the catalogue.
const std::vector<std::string> translatable = {
    // the frame
    "Usage: %s [option...]\n",
    "Options:",
    "Report bugs to authors.\n",
    "%s from %s\n",
    "write error",
    // the console search
    "Couldn't open %s",
    "Couldn't get a file descriptor referring to the console.",
    // the help tables
    "the console device to be used.",
    "print number of next unallocated VT.",
    "print version number.",
    "print this usage message.",
    // vtfront
    "Couldn't read VTNO: ",
    // scanlist
    "Plain scancodes xx (hex) versus keycodes (dec)\n",
    "0 is an error; for 1-88 (0x01-0x58) scancode equals keycode\n",
    "for 1-%d (0x01-0x%02x) scancode equals keycode\n",
    "Escaped scancodes e0 xx (hex)\n",
    "failed to get keycode for scancode 0x%x: ioctl KDGETKEYCODE",
};

// Texts that are printed as they are in every locale.
const std::vector<std::string> untranslated = {
    "-C, --console=DEV",
    "-n, --next-available",
    "-V, --version",
    "-h, --help",
    "  %-*s %s\n",
    "%s: ",
    ": %s",
    "%s\n",
    "%d\n",
    "serial",
    "vtfront: VT_GETSTATE",
    "trivok 2.7.1",
    "\n 0x%02x: ",
    "\ne0 %02x: ",
    " %3d",
    "   -",
    "\n\n",
    "/proc/self/fd/0",
    "/dev/tty",
    "/dev/tty0",
    "/dev/console",
};

// Texts whose format directives msgfmt --check must compare.
const std::vector<std::string> formats = {
    "Usage: %s [option...]\n",
    "%s from %s\n",
    "Couldn't open %s",
    "for 1-%d (0x01-0x%02x) scancode equals keycode\n",
    "failed to get keycode for scancode 0x%x: ioctl KDGETKEYCODE",
};

// Each entry is both the base name of a .po file in PO_DIR and the argument of test_locale(),
// which names the locale to run the tools in. The loops over this list take up an added entry
// without a change, whereas the runs spelled out in German and French below name their languages
// themselves.
const std::vector<std::string> languages = message_language_list();

// A text that the tools gain has to be entered in translatable if it is looked up in the
// catalogue, or in untranslated if it is printed as it stands. Leaving it out of both lists leaves
// this comparison with nothing to hold it against.
TEST(TrivokTemplate, HoldsEveryTranslatableTextAndNoOther)
{
    expect_extracted_exactly(TEMPLATE, translatable, untranslated);
}

// The formats list repeats those entries of translatable that hold a % conversion, so a new text
// with a conversion belongs in both lists. The line "0 is an error; for 1-88 (0x01-0x58) ..." has
// its numbers written out and therefore stays off it.
TEST(TrivokTemplate, MarksEveryFormatForChecking)
{
    expect_marked_c_format(TEMPLATE, formats);
}

TEST(TrivokTranslations, FillInTheirHeaders)
{
    expect_headers_filled(TEMPLATE, PO_DIR);
}

// The text passed last is let off the comparison of ends because the tools put their own ": " and
// a system error behind it. Untranslated, the line reads "Couldn't read VTNO: : " with two colons;
// the German text ends without one, so its line shows a single colon.
TEST(TrivokTranslations, TranslateEveryTextOfTheTemplateKeepingItsEnds)
{
    // Each language ends this one as it needs before the program's colon:
    // English with a blank, French with a no-break space, most with nothing.
    expect_translations_complete(TEMPLATE, PO_DIR, languages, {"Couldn't read VTNO: "});
}

// A help row up to its description: two blanks, the option text filled up
// to the column (the longest option text and two), one blank.
std::string help_row(const std::string &option, size_t longest)
{
    // The option text must not be longer than longest + 2, because the subtraction is unsigned and
    // would wrap to a huge count. For "-h, --help" (10 characters) and a longest option of 20, the
    // padding is 12 blanks and the row is 2 + 10 + 12 + 1 = 25 columns wide; with a longest option
    // of 13 it is 18.
    return "  " + option + std::string(longest + 2 - option.size(), ' ') + " ";
}

// How each text reaches the screen: filled with the widest values the
// program gives it (a typical path where the user gives one), and followed
// by a likely system error text where the program appends one.
const std::vector<printed_text> printed = {
    // the frame
    {.msgid = "Usage: %s [option...]\n", .values = {"scanlist"}},
    {.msgid = "Options:"},
    {.msgid = "Report bugs to authors.\n"},
    {.msgid = "%s from %s\n", .values = {"scanlist", "trivok 2.7.1"}},
    {.msgid = "write error", .before = "scanlist: ", .error = ENOSPC},
    // the console search
    {.msgid = "Couldn't open %s", .values = {"/dev/tty12"}},
    {.msgid = "Couldn't get a file descriptor referring to the console."},
    // the help tables
    {.msgid = "the console device to be used.", .before = help_row("-C, --console=DEV", 20)},
    {.msgid = "print number of next unallocated VT.",
     .before = help_row("-n, --next-available", 20)},
    {.msgid = "print version number.", .before = help_row("-V, --version", 20)},
    {.msgid = "print this usage message.", .before = help_row("-h, --help", 20)},
    {.msgid = "print this usage message.", .before = help_row("-h, --help", 13)},
    {.msgid = "print version number.", .before = help_row("-V, --version", 13)},
    // vtfront
    {.msgid = "Couldn't read VTNO: ", .before = "vtfront: ", .error = EBUSY},
    // scanlist
    {.msgid = "Plain scancodes xx (hex) versus keycodes (dec)\n"},
    {.msgid = "0 is an error; for 1-88 (0x01-0x58) scancode equals keycode\n"},
    {.msgid = "for 1-%d (0x01-0x%02x) scancode equals keycode\n", .values = {"87", "57"}},
    {.msgid = "Escaped scancodes e0 xx (hex)\n"},
    // a console without a keyboard, the likeliest refusal
    {.msgid = "failed to get keycode for scancode 0x%x: ioctl KDGETKEYCODE",
     .values = {"ff"},
     .before = "scanlist: ",
     .error = ENODEV},
};

// The usage and version descriptions stand in the printed list twice because both tools show them,
// at different columns: behind 25 columns in vtfront and behind 18 in scanlist. A translation has
// to fit behind the wider prefix as well.
TEST(TrivokTranslations, PrintNoLineWiderThanTheConsole)
{
    expect_lines_fit(TEMPLATE, PO_DIR, printed);
}

// The measure both families' catalogues are held to, and the filling of
// the formats it measures.
TEST(LineMeasure, CountsColumnsOnTheScreenAndFillsEveryKindOfDirective)
{
    // The expected numbers are screen columns, not bytes or code points: the accented word has 12
    // letters in 14 bytes, three wide characters take two columns each, and a combining mark adds
    // none to its letter. A line without a fixed width gives -1, be it for a tab, whose width
    // depends on where it starts, or for a byte sequence that is not valid UTF-8, as when 0xc3 is
    // not followed by a continuation byte.
    struct width_case {
        const char *label = "", *line = "";
        int columns = 0;
    } widths[] = {
        {.label = "ascii", .line = "Options:", .columns = 8},
        {.label = "accented_letters", .line = "périphérique", .columns = 12},
        {.label = "no_break_space", .line = "Options\u00a0:", .columns = 9},
        {.label = "quotes_and_guillemets", .line = "„a“ «\u00a0b\u00a0»", .columns = 9},
        {.label = "wide_characters", .line = "\u65e5\u672c\u8a9e", .columns = 6},
        {.label = "combining_mark", .line = "e\u0301", .columns = 1},
        {.label = "tab", .line = "a\tb", .columns = -1},
        {.label = "broken_sequence", .line = "\xc3(", .columns = -1},
    };
    for (const auto &c : widths)
        EXPECT_EQ(display_width(c.line), c.columns) << c.label;

    // The values are strings already in their final form, so filling puts them in place without
    // converting them: "57" under %02x stays 57 and is not read as decimal. Numbered directives
    // choose by position, so "%2$02x/%1$d" with the values 87 and 57 takes the second first and
    // gives "57/87". A doubled percent sign uses up no value.
    struct fill_case {
        const char *label = "", *translation = "";
        std::vector<std::string> values{};
        const char *filled = "";
    } fills[] = {
        {.label = "in_order",
         .translation = "%s aus %s",
         .values = {"vtfront", "trivok 2.7.1"},
         .filled = "vtfront aus trivok 2.7.1"},
        {.label = "flags_and_width",
         .translation = "1-%d (0x01-0x%02x)",
         .values = {"87", "57"},
         .filled = "1-87 (0x01-0x57)"},
        {.label = "numbered",
         .translation = "%2$s ... %1$s",
         .values = {"first", "second"},
         .filled = "second ... first"},
        {.label = "numbered_with_flags",
         .translation = "%2$02x/%1$d",
         .values = {"87", "57"},
         .filled = "57/87"},
        {.label = "percent", .translation = "100%% %s", .values = {"done"}, .filled = "100% done"},
    };
    for (const auto &c : fills) {
        // A catalogue with a single entry is enough here: the key "format" stands for the original
        // text, and the call looks it up and fills the translation found, the same path the
        // expected outputs of the language runs take.
        catalogue texts{{{"format", c.translation}}};
        EXPECT_EQ(texts("format", c.values), c.filled) << c.label;
    }
}

// Runs of the built tools in real locales.

const std::string vtfront_help_de = "Aufruf: vtfront [Option...]\n"
                                    "\n"
                                    "Optionen:\n"
                                    "  -C, --console=DEV      das zu verwendende Konsolengerät.\n"
                                    "  -n, --next-available   die Nummer des nächsten nicht "
                                    "belegten VT ausgeben.\n"
                                    "  -V, --version          die Versionsnummer ausgeben.\n"
                                    "  -h, --help             diesen Hilfetext ausgeben.\n"
                                    "\n"
                                    "Fehler bitte an die Autoren melden.\n"
                                    "\n";
const std::string vtfront_help_fr = "Utilisation\u00a0: vtfront [option...]\n"
                                    "\n"
                                    "Options\u00a0:\n"
                                    "  -C, --console=DEV      le périphérique de console à "
                                    "utiliser.\n"
                                    "  -n, --next-available   afficher le numéro du premier "
                                    "terminal virtuel libre.\n"
                                    "  -V, --version          afficher le numéro de version.\n"
                                    "  -h, --help             afficher ce message d'aide.\n"
                                    "\n"
                                    "Signalez les bogues aux auteurs du programme.\n"
                                    "\n";
// This is the expected help wherever no translation applies, in the Dutch runs as well as in the
// locale that does not exist, since a failed lookup gives back the original text.
const std::string vtfront_help_en = "Usage: vtfront [option...]\n"
                                    "\n"
                                    "Options:\n"
                                    "  -C, --console=DEV      the console device to be used.\n"
                                    "  -n, --next-available   print number of next unallocated "
                                    "VT.\n"
                                    "  -V, --version          print version number.\n"
                                    "  -h, --help             print this usage message.\n"
                                    "\n"
                                    "Report bugs to authors.\n"
                                    "\n";
// The rows differ from vtfront's in order and in column. Help comes before version, and with "-V,
// --version" (13 characters) as the longest option the descriptions start after 13 + 5 = 18
// columns instead of 20 + 5 = 25.
const std::string scanlist_help_de = "Aufruf: scanlist [Option...]\n"
                                     "\n"
                                     "Optionen:\n"
                                     "  -h, --help      diesen Hilfetext ausgeben.\n"
                                     "  -V, --version   die Versionsnummer ausgeben.\n"
                                     "\n"
                                     "Fehler bitte an die Autoren melden.\n"
                                     "\n";
const std::string scanlist_help_fr = "Utilisation\u00a0: scanlist [option...]\n"
                                     "\n"
                                     "Options\u00a0:\n"
                                     "  -h, --help      afficher ce message d'aide.\n"
                                     "  -V, --version   afficher le numéro de version.\n"
                                     "\n"
                                     "Signalez les bogues aux auteurs du programme.\n"
                                     "\n";
const std::string scanlist_help_en = "Usage: scanlist [option...]\n"
                                     "\n"
                                     "Options:\n"
                                     "  -h, --help      print this usage message.\n"
                                     "  -V, --version   print version number.\n"
                                     "\n"
                                     "Report bugs to authors.\n"
                                     "\n";

// A console on standard input, with a keyboard; the rest of its answers
// as each case says.
script::target &console(script &&s = script())
{
    // The default script is a temporary that lives until the end of the full expression calling
    // console(). Further answers and the final text() have to be chained in that same expression,
    // as the constants below do; a reference kept for a later statement would dangle.
    return s.path("/proc/self/fd/0").kbtype(2);
}

// The kernel's answers behind the messages the cases translate.
const std::string next_free_busy = console().openqry(fails(EBUSY)).text();
// The expected error names vtfront twice. The first name is the one the program was started under,
// the second belongs to the literal text "vtfront: VT_GETSTATE", which is in the untranslated list
// and so reads the same in German and French.
const std::string state_unreadable = console().vtstate(fails(EIO)).text();
const std::string serial_line = console().serial(0).text();
// The later answers override the identity for their ranges. Scancode 0 is refused, 1 to 88 map to
// themselves and are summed up in the header line, and the table starts with the row 0x58. Entries
// 88 and 89 are printed, then scancode 90 (0x5a) fails with EIO, which ends the run with status 1.
// EINVAL, by contrast, only marks a scancode without a keycode, and the scan goes on.
const std::string refused_at_0x5a = console()
                                        .keycode(answer::identity())
                                        .scancodes(0, 0, fails(EINVAL))
                                        .scancodes(90, 90, fails(EIO))
                                        .text();

// One value serves the runs of all languages, so the system's error text is expected to be the
// same in each of them. Only the words in front of it come from the tools' catalogue.
const std::string no_space = error_text(ENOSPC);

// Each case spells out the whole output instead of deriving it from a catalogue, so a wrong lookup
// cannot hide behind an expectation made the same way. Fields left out keep their defaults, which
// stand for an empty stream and success. The line about the rejected option stays English above a
// German help, as it is not among the tools' own texts. The statuses are 64 for a rejected option,
// 2 for a failed -n and 1 for the other failures.
const locale_run run_cases[] = {
    // German
    {.label = "german_vtfront_help",
     .lang = german,
     .argv = {"vtfront", "-h"},
     .err = vtfront_help_de},
    {.label = "german_scanlist_help",
     .lang = german,
     .argv = {"scanlist", "--help"},
     .err = scanlist_help_de},
    {.label = "german_vtfront_version",
     .lang = german,
     .argv = {"vtfront", "-V"},
     .out = "vtfront aus trivok 2.7.1\n"},
    {.label = "german_scanlist_version",
     .lang = german,
     .argv = {"scanlist", "-V"},
     .out = "scanlist aus trivok 2.7.1\n"},
    {.label = "german_rejected_option",
     .lang = german,
     .argv = {"vtfront", "-x"},
     .err = "vtfront: invalid option -- 'x'\n" + vtfront_help_de,
     .status = 64},
    {.label = "german_named_console_missing",
     .lang = german,
     .argv = {"vtfront", "-C", "/dev/nothing"},
     .standin = "",
     .err = "/dev/nothing konnte nicht geöffnet werden\n",
     .status = 1},
    {.label = "german_no_console",
     .lang = german,
     .argv = {"scanlist"},
     .standin = "",
     .err = "Kein Dateideskriptor gefunden, der auf die Konsole verweist.\n",
     .status = 1},
    {.label = "german_next_free_unreadable",
     .lang = german,
     .argv = {"vtfront", "-n"},
     .standin = next_free_busy,
     .err = "vtfront: Freie VT-Nummer nicht lesbar: " + error_text(EBUSY) + "\n",
     .status = 2},
    {.label = "german_terminal_state_literal",
     .lang = german,
     .argv = {"vtfront"},
     .standin = state_unreadable,
     .err = "vtfront: vtfront: VT_GETSTATE: " + error_text(EIO) + "\n",
     .status = 1},
    {.label = "german_serial_word",
     .lang = german,
     .argv = {"vtfront"},
     .standin = serial_line,
     .out = "serial\n"},
    {.label = "german_keycode_failure",
     .lang = german,
     .argv = {"scanlist"},
     .standin = refused_at_0x5a,
     .out = "Einfache Scancodes xx (hex) und ihre Tastencodes (dez)\n"
            "0 ist ein Fehler; bei 1-88 (0x01-0x58) ist Tastencode gleich Scancode\n"
            "\n 0x58:   88  89",
     .err = "scanlist: Scancode 0x5a: ioctl KDGETKEYCODE fehlgeschlagen: " + error_text(EIO) + "\n",
     .status = 1},
    {.label = "german_write_error",
     .lang = german,
     .argv = {"vtfront", "-V"},
     .err = "vtfront: Schreibfehler: " + no_space + "\n",
     .status = 1,
     .out_full = true},
    // French
    {.label = "french_vtfront_help",
     .lang = french,
     .argv = {"vtfront", "--help"},
     .err = vtfront_help_fr},
    {.label = "french_scanlist_help",
     .lang = french,
     .argv = {"scanlist", "-h"},
     .err = scanlist_help_fr},
    {.label = "french_vtfront_version",
     .lang = french,
     .argv = {"vtfront", "--version"},
     .out = "vtfront de trivok 2.7.1\n"},
    {.label = "french_scanlist_version",
     .lang = french,
     .argv = {"scanlist", "-V"},
     .out = "scanlist de trivok 2.7.1\n"},
    {.label = "french_named_console_missing",
     .lang = french,
     .argv = {"vtfront", "--console=/dev/nothing"},
     .standin = "",
     .err = "Impossible d'ouvrir /dev/nothing\n",
     .status = 1},
    {.label = "french_no_console",
     .lang = french,
     .argv = {"vtfront"},
     .standin = "",
     .err = "Impossible d'obtenir un descripteur de fichier désignant la console.\n",
     .status = 1},
    {.label = "french_next_free_unreadable",
     .lang = french,
     .argv = {"vtfront", "-n"},
     .standin = next_free_busy,
     .err = "vtfront: Numéro du VT libre illisible\u00a0: " + error_text(EBUSY) + "\n",
     .status = 2},
    {.label = "french_terminal_state_literal",
     .lang = french,
     .argv = {"vtfront"},
     .standin = state_unreadable,
     .err = "vtfront: vtfront: VT_GETSTATE: " + error_text(EIO) + "\n",
     .status = 1},
    {.label = "french_serial_word",
     .lang = french,
     .argv = {"vtfront"},
     .standin = serial_line,
     .out = "serial\n"},
    {.label = "french_keycode_failure",
     .lang = french,
     .argv = {"scanlist"},
     .standin = refused_at_0x5a,
     .out = "Scancodes simples xx (hex) et leurs codes de touche (déc)\n"
            "0 donne une erreur\u00a0; pour 1-88 (0x01-0x58), code de touche = scancode\n"
            "\n 0x58:   88  89",
     .err =
         "scanlist: scancode 0x5a\u00a0: échec de l'ioctl KDGETKEYCODE: " + error_text(EIO) + "\n",
     .status = 1},
    {.label = "french_write_error",
     .lang = french,
     .argv = {"scanlist", "-V"},
     .err = "scanlist: erreur d'écriture: " + no_space + "\n",
     .status = 1,
     .out_full = true},
    // A locale without a catalogue, and a locale that does not exist.
    {.label = "dutch_vtfront_help",
     .lang = dutch,
     .argv = {"vtfront", "-h"},
     .err = vtfront_help_en},
    {.label = "dutch_scanlist_help",
     .lang = dutch,
     .argv = {"scanlist", "-h"},
     .err = scanlist_help_en},
    {.label = "dutch_version",
     .lang = dutch,
     .argv = {"vtfront", "-V"},
     .out = "vtfront from trivok 2.7.1\n"},
    {.label = "dutch_no_console",
     .lang = dutch,
     .argv = {"vtfront"},
     .standin = "",
     .err = "Couldn't get a file descriptor referring to the console.\n",
     .status = 1},
    {.label = "bogus_vtfront_help",
     .lang = bogus,
     .argv = {"vtfront", "-h"},
     .err = vtfront_help_en},
    {.label = "bogus_scanlist_help",
     .lang = bogus,
     .argv = {"scanlist", "-h"},
     .err = scanlist_help_en},
    {.label = "bogus_version",
     .lang = bogus,
     .argv = {"scanlist", "-V"},
     .out = "scanlist from trivok 2.7.1\n"},
    {.label = "bogus_named_console_missing",
     .lang = bogus,
     .argv = {"vtfront", "-C", "/dev/nothing"},
     .standin = "",
     .err = "Couldn't open /dev/nothing\n",
     .status = 1},
    {.label = "bogus_next_free_unreadable",
     .lang = bogus,
     .argv = {"vtfront", "-n"},
     .standin = next_free_busy,
     .err = "vtfront: Couldn't read VTNO: : " + error_text(EBUSY) + "\n",
     .status = 2},
};

class InLocale : public catalogue_test {
  protected:
    // The first argument has two uses: it selects the built program to run and is passed on as the
    // name it is started under. The list must therefore hold at least that one element. Without a
    // standin the option stays unset, which is enough for runs that end at the help.
    static result run_in(const std::string &lang, const std::vector<std::string> &argv,
                         const std::optional<std::string> &standin = {})
    {
        options o = in_locale(lang, CATALOGUE_TREE);
        o.standin = standin;
        return run(tool(argv[0]), argv, o);
    }
};

// The subclass adds nothing but a suite name of its own, which keeps these runs and their
// instantiation apart from any others built on locale_runs. TrivokInEveryLanguage and
// TrivokCrafted do the same for language_runs.
class TrivokInLocale : public locale_runs {};

TEST_P(TrivokInLocale, PrintsTheTextsOfItsLanguage)
{
    expect_run(GetParam(), CATALOGUE_TREE);
}

INSTANTIATE_TEST_SUITE_P(Runs, TrivokInLocale, testing::ValuesIn(run_cases), locale_run_name);

// The same runs in every language, expected as that language's catalogue
// has them.

std::string vtfront_help(const catalogue &t)
{
    // Only the words go through the catalogue; option texts and padding are literals, so a
    // translation that shifted a column would not match. The line breaks follow the originals: the
    // usage and report texts bring their own newline, while "Options:" and the descriptions need
    // one added. With an empty catalogue each lookup gives back its original, and the result is
    // the English help.
    return t("Usage: %s [option...]\n", {"vtfront"}) + "\n" + t("Options:") + "\n" +
           "  -C, --console=DEV      " + t("the console device to be used.") + "\n" +
           "  -n, --next-available   " + t("print number of next unallocated VT.") + "\n" +
           "  -V, --version          " + t("print version number.") + "\n" +
           "  -h, --help             " + t("print this usage message.") + "\n" + "\n" +
           t("Report bugs to authors.\n") + "\n";
}

// The two descriptions are the same catalogue entries that vtfront's help uses, set here at
// scanlist's narrower column and in its own order.
std::string scanlist_help(const catalogue &t)
{
    return t("Usage: %s [option...]\n", {"scanlist"}) + "\n" + t("Options:") + "\n" +
           "  -h, --help      " + t("print this usage message.") + "\n" + "  -V, --version   " +
           t("print version number.") + "\n" + "\n" + t("Report bugs to authors.\n") + "\n";
}

// Stands in for a stream that must stay empty, since the out and err fields of a catalogue_run
// take a function of the catalogue and not a string.
std::string nothing(const catalogue &)
{
    return "";
}

// The expectations are functions because the language is not yet known here: the same case is run
// with one catalogue after another, and each function builds its text from the catalogue it is
// handed. Literal parts in them are what must not change with the language, such as the program's
// name, the table rows and the system error.
const catalogue_run every_language_cases[] = {
    {.label = "vtfront_help", .argv = {"vtfront", "-h"}, .out = nothing, .err = vtfront_help},
    {.label = "scanlist_help",
     .argv = {"scanlist", "--help"},
     .out = nothing,
     .err = scanlist_help},
    {.label = "version",
     .argv = {"scanlist", "-V"},
     .out =
         [](const catalogue &t) {
             // The values are given in the order of the original's directives. A language that
             // needs the release before the program's name can number its directives, and this
             // call stays as it is.
             return t("%s from %s\n", {"scanlist", "trivok 2.7.1"});
         },
     .err = nothing},
    {.label = "next_free_unreadable",
     .argv = {"vtfront", "-n"},
     .standin = next_free_busy,
     .out = nothing,
     .err =
         [](const catalogue &t) {
             // The colon added here is the program's own and follows whatever end the translation
             // has. In English, where the text already ends with a colon and a blank, the line
             // becomes "Couldn't read VTNO: : ".
             return "vtfront: " + t("Couldn't read VTNO: ") + ": " + error_text(EBUSY) + "\n";
         },
     .status = 2},
    {.label = "keycode_failure",
     .argv = {"scanlist"},
     .standin = refused_at_0x5a,
     .out =
         [](const catalogue &t) {
             // The row label and its entries are literal because they are printed alike in all
             // languages. The row stops after 89, as the script makes scancode 90 fail.
             return t("Plain scancodes xx (hex) versus keycodes (dec)\n") +
                    t("0 is an error; for 1-88 (0x01-0x58) scancode equals keycode\n") +
                    "\n 0x58:   88  89";
         },
     .err =
         [](const catalogue &t) {
             // The value is passed as hexadecimal digits, since the filling does not convert:
             // scancode 90 has to be given as "5a".
             return "scanlist: " +
                    t("failed to get keycode for scancode 0x%x: ioctl KDGETKEYCODE", {"5a"}) +
                    ": " + error_text(EIO) + "\n";
         },
     .status = 1},
    {.label = "write_error",
     .argv = {"vtfront", "-V"},
     .out = nothing,
     .err =
         [](const catalogue &t) { return "vtfront: " + t("write error") + ": " + no_space + "\n"; },
     .status = 1,
     .out_full = true},
};

class TrivokInEveryLanguage : public language_runs {};

TEST_P(TrivokInEveryLanguage, PrintsTheTextsOfItsCatalogue)
{
    // The two directories play different parts: the expected texts are read from the .po sources
    // in PO_DIR, while the program looks its messages up in CATALOGUE_TREE. A tree that lags
    // behind its sources therefore shows up as a difference.
    expect_run(GetParam(), PO_DIR, CATALOGUE_TREE);
}

// Combine forms the product, so each case runs once for each language and once more for English.
// Its order, language first and case second, has to match the parameter tuple that language_runs
// declares.
INSTANTIATE_TEST_SUITE_P(Runs, TrivokInEveryLanguage,
                         testing::Combine(testing::ValuesIn(languages_and_english()),
                                          testing::ValuesIn(every_language_cases)),
                         language_run_name);

// A catalogue whose formats differ from their originals (testing/crafted):
// each such format is printed as the original, with no crash; the texts
// without conversions, and the formats that keep them, still translated.
const catalogue_run crafted_cases[] = {
    {.label = "order_swapped",
     .argv = {"vtfront", "-V"},
     .out = [](const catalogue &) -> std::string { return "vtfront from trivok 2.7.1\n"; },
     .err = nothing,
     .untranslated = true},
    {.label = "conversion_writing_memory",
     .argv = {"vtfront", "-C", "/nonexistent/tty"},
     .out = nothing,
     .err = [](const catalogue &) -> std::string { return "Couldn't open /nonexistent/tty\n"; },
     .status = 1,
     .untranslated = true},
    {.label = "more_conversions_than_arguments",
     .argv = {"vtfront", "-h"},
     .out = nothing,
     .err = [](const catalogue &) { return vtfront_help(catalogue{}); },
     .untranslated = true},
    {.label = "conversion_showing_an_address",
     .argv = {"vtfront", "-n"},
     .standin = next_free_busy,
     .out = nothing,
     .err =
         [](const catalogue &) {
             // The original has no conversion at all, so a translation that brings one in asks for
             // an argument nobody passes. The English text is expected instead, with its two
             // colons.
             return "vtfront: Couldn't read VTNO: : " + error_text(EBUSY) + "\n";
         },
     .status = 2,
     .untranslated = true},
    {.label = "argument_not_there",
     .argv = {"scanlist"},
     .standin = console()
                    .keycode(answer::identity())
                    .scancodes(0, 0, fails(EINVAL))
                    .scancodes(89, 89, fails(EIO))
                    .text(),
     .out =
         [](const catalogue &t) {
             // The title is still expected from the catalogue while the line below it is the
             // original: a translation is turned down text by text, not for the whole catalogue.
             // As the output mixes both, this case does not set the untranslated flag. Scancode 89
             // fails here, one earlier than in refused_at_0x5a, so the row 0x58 holds the single
             // entry 88.
             return t("Plain scancodes xx (hex) versus keycodes (dec)\n") +
                    "0 is an error; for 1-88 (0x01-0x58) scancode equals keycode\n\n 0x58:   88";
         },
     .err =
         [](const catalogue &) {
             return "scanlist: failed to get keycode for scancode 0x59: ioctl KDGETKEYCODE: " +
                    error_text(EIO) + "\n";
         },
     .status = 1},
    {.label = "conversion_missing",
     .argv = {"scanlist"},
     .standin = console().keycode(answer::identity()).scancodes(3, 3, fails(EIO)).text(),
     .out =
         [](const catalogue &t) {
             // Scancodes 0, 1 and 2 map to themselves and 3 fails, so the header line covers 1-2.
             // The table starts at the row holding the first scancode beyond that range; rows hold
             // eight entries, so 3 falls in row 0x00 and the entries 0 to 2 are printed before the
             // failure.
             return t("Plain scancodes xx (hex) versus keycodes (dec)\n") +
                    "for 1-2 (0x01-0x02) scancode equals keycode\n\n 0x00:    0   1   2";
         },
     .err =
         [](const catalogue &) {
             // The directive is %x without a width, so scancode 3 appears as 0x3, unlike the
             // two-digit numbers of the header line and the row labels.
             return "scanlist: failed to get keycode for scancode 0x3: ioctl KDGETKEYCODE: " +
                    error_text(EIO) + "\n";
         },
     .status = 1},
};

class TrivokCrafted : public language_runs {};

TEST_P(TrivokCrafted, TakesOnlyFormatsWithTheOriginalsConversions)
{
    // The expectations have to come from the crafted sources as well, not from PO_DIR, because the
    // texts that are still translated carry the crafted catalogue's wording.
    expect_run(GetParam(), CRAFTED_SOURCES "/trivok", CRAFTED_CATALOGUES);
}

INSTANTIATE_TEST_SUITE_P(Runs, TrivokCrafted,
                         testing::Combine(testing::Values("de", "en"),
                                          testing::ValuesIn(crafted_cases)),
                         language_run_name);

// The rows of a help text: the option text and its padding, as printed in
// the untranslated locale, must be the same in every language.
std::vector<std::string> row_prefixes(const std::string &help, size_t column)
{
    std::vector<std::string> prefixes;
    // Searching backwards from position 0 can match only at the start of the line, so this picks
    // the option rows and passes over the usage line, the headings and the blank lines. A row
    // shorter than the column is kept whole. The column counts bytes, which equals screen columns
    // here because option texts and padding are ASCII; accented letters come only in the
    // descriptions behind them.
    for (const auto &line : harness::split_lines(help))
        if (line.rfind("  -", 0) == 0)
            prefixes.push_back(line.substr(0, column));
    return prefixes;
}

TEST_F(InLocale, TranslatedDescriptionsDoNotMoveTheHelpColumn)
{
    // Two blanks, the longest option text filled up by two more, a blank:
    // the descriptions start after the longest option text and five.
    const std::map<std::string, size_t> columns = {{"vtfront", 20 + 5}, {"scanlist", 13 + 5}};
    for (const auto &[program, column] : columns) {
        SCOPED_TRACE(program);
        // The locale that does not exist yields the original texts and so gives the reference
        // layout. The help is taken from standard error, where the tools print it.
        std::string plain = run_in(bogus, {program, "-h"}).err;
        for (const auto &language : languages) {
            std::string lang = test_locale(language);
            SCOPED_TRACE(language);
            // An empty name means that there is no locale to run this language in. Stopping here
            // reports that as the cause, before a run without a proper locale yields a misleading
            // difference.
            ASSERT_FALSE(lang.empty());
            std::string translated = run_in(lang, {program, "-h"}).err;
            // Without this the test would pass for the wrong reason: if the catalogue were not
            // found, the help would be the English one and its rows would trivially equal the
            // reference.
            ASSERT_NE(translated, plain);
            auto rows = row_prefixes(translated, column);
            EXPECT_EQ(rows, row_prefixes(plain, column));
            // The last character of a prefix is the blank just before the description, at column
            // 25 for vtfront and 18 for scanlist. If the column constant were too large, the
            // prefix would end inside the description and this would catch it even where both
            // languages happen to share a letter.
            for (const auto &row : rows)
                EXPECT_EQ(row.back(), ' ') << row;
        }
    }
}

// The table of scancodes keeps its row labels and entries; only the
// header lines and the escaped title are translated.
TEST_F(InLocale, ScancodeTableTranslatesOnlyItsHeader)
{
    struct header_case {
        std::string script{}; // what the keyboard answers
        std::vector<std::pair<std::string, std::string>> de{}, fr{};
    };
    const std::string title = "Plain scancodes xx (hex) versus keycodes (dec)\n";
    const std::string escaped = "Escaped scancodes e0 xx (hex)\n";
    const std::pair<std::string, std::string> title_de = {
        title, "Einfache Scancodes xx (hex) und ihre Tastencodes (dez)\n"};
    const std::pair<std::string, std::string> title_fr = {
        title, "Scancodes simples xx (hex) et leurs codes de touche (déc)\n"};
    const std::pair<std::string, std::string> escaped_de = {escaped,
                                                            "Erweiterte Scancodes e0 xx (hex)\n"};
    const std::pair<std::string, std::string> escaped_fr = {escaped,
                                                            "Scancodes étendus e0 xx (hex)\n"};
    // The scripts lead to different second lines. With 0 refused the wording is the one for 1-88.
    // With 0 accepted the line counts up to the last scancode that maps to itself: 9 if 10 is
    // refused, and 87 (0x57) if 88 answers with keycode 7, since a different keycode ends the run
    // of equal ones just as a refusal does.
    const header_case cases[] = {
        {.script = console()
                       .keycode(answer::identity())
                       .scancodes(0, 0, fails(EINVAL))
                       .scancodes(95, 95, fails(EINVAL))
                       .text(),
         .de = {title_de,
                {"0 is an error; for 1-88 (0x01-0x58) scancode equals keycode\n",
                 "0 ist ein Fehler; bei 1-88 (0x01-0x58) ist Tastencode gleich Scancode\n"},
                escaped_de},
         .fr = {title_fr,
                {"0 is an error; for 1-88 (0x01-0x58) scancode equals keycode\n",
                 "0 donne une erreur\u00a0; pour 1-88 (0x01-0x58), code de touche = scancode\n"},
                escaped_fr}},
        {.script = console().keycode(answer::identity()).scancodes(10, 10, fails(EINVAL)).text(),
         .de = {title_de,
                {"for 1-9 (0x01-0x09) scancode equals keycode\n",
                 "bei 1-9 (0x01-0x09) ist Tastencode gleich Scancode\n"},
                escaped_de},
         .fr = {title_fr,
                {"for 1-9 (0x01-0x09) scancode equals keycode\n",
                 "pour 1-9 (0x01-0x09), code de touche = scancode\n"},
                escaped_fr}},
        {.script = console().keycode(answer::identity()).scancodes(88, 88, 7).text(),
         .de = {title_de,
                {"for 1-87 (0x01-0x57) scancode equals keycode\n",
                 "bei 1-87 (0x01-0x57) ist Tastencode gleich Scancode\n"},
                escaped_de},
         .fr = {title_fr,
                {"for 1-87 (0x01-0x57) scancode equals keycode\n",
                 "pour 1-87 (0x01-0x57), code de touche = scancode\n"},
                escaped_fr}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script);
        const std::string &script = c.script;
        result plain = run_in(bogus, {"scanlist"}, script);
        // The replacements below need the complete table including the escaped title, which is
        // printed after the plain part. Refusals with EINVAL let the tool reach its end with
        // status 0; a script failing with EIO would stop short of that title.
        ASSERT_EQ(plain.status, 0);
        for (const auto &[lang, replacements] :
             {std::pair{german, c.de}, std::pair{french, c.fr}}) {
            SCOPED_TRACE(lang);
            // The expected output is the untranslated run with just the header texts exchanged.
            // Any other difference, be it in a row label, an entry or a blank line, then fails the
            // comparison without the whole table being written out here.
            std::string expected = plain.out;
            for (const auto &[english, translated] : replacements) {
                size_t at = expected.find(english);
                // Replacing at npos would throw std::out_of_range, so a header line that is not in
                // the output has to end the test here, with the missing text as the message.
                ASSERT_NE(at, std::string::npos) << english;
                expected.replace(at, english.size(), translated);
            }
            result r = run_in(lang, {"scanlist"}, script);
            EXPECT_EQ(r.out, expected);
            // A scancode without a keycode belongs in the table and is no error, so standard error
            // has to stay empty even in the runs whose scripts refuse some scancodes.
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.status, 0);
        }
    }
}

// The same in every language, as its catalogue has the header lines.
TEST_F(InLocale, ScancodeTableTranslatesOnlyItsHeaderInEveryLanguage)
{
    const std::string title = "Plain scancodes xx (hex) versus keycodes (dec)\n";
    const std::string escaped = "Escaped scancodes e0 xx (hex)\n";
    const std::string zero_refused =
        "0 is an error; for 1-88 (0x01-0x58) scancode equals keycode\n";
    const std::string identity_to = "for 1-%d (0x01-0x%02x) scancode equals keycode\n";
    struct header_case {
        std::string script{}; // what the keyboard answers
        // The same function serves both sides of the replacement: called with an empty catalogue
        // it gives the English line to search for, and with a language's catalogue the line to put
        // in its place. The two thus always carry the same numbers.
        std::function<std::string(const catalogue &)> second_line{};
    };
    // The functions capture the two format strings by reference, so those have to be declared
    // before this array and outlive its use, which they do as locals of the same test.
    const header_case cases[] = {
        {.script = console().keycode(answer::identity()).scancodes(0, 0, fails(EINVAL)).text(),
         .second_line = [&](const catalogue &t) { return t(zero_refused); }},
        {.script = console().keycode(answer::identity()).scancodes(10, 10, fails(EINVAL)).text(),
         .second_line =
             [&](const catalogue &t) {
                 // Scancode 10 is refused, so 9 is the last one that equals its keycode. It is
                 // passed twice, as each directive would print it: "9" for %d and "09" for %02x.
                 return t(identity_to, {"9", "09"});
             }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script);
        const std::string &script = c.script;
        result plain = run_in(bogus, {"scanlist"}, script);
        ASSERT_EQ(plain.status, 0);
        for (const auto &language : languages) {
            SCOPED_TRACE(language);
            // The texts are read from the language's .po source rather than spelled out, so an
            // entry added to the languages list is covered without a new expectation here.
            catalogue t = read_catalogue(std::string(PO_DIR) + "/" + language + ".po");
            std::string expected = plain.out;
            // All elements of a braced list must have one type, hence a pair of strings for each
            // of the three. The second line is the one that depends on the script; title and
            // escaped title are the same in both cases.
            for (const auto &[english, translated] :
                 {std::pair{title, t(title)}, std::pair{c.second_line({}), c.second_line(t)},
                  std::pair{escaped, t(escaped)}}) {
                size_t at = expected.find(english);
                ASSERT_NE(at, std::string::npos) << english;
                expected.replace(at, english.size(), translated);
            }
            result r = run_in(test_locale(language), {"scanlist"}, script);
            EXPECT_EQ(r.out, expected);
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.status, 0);
        }
    }
}

} // namespace
