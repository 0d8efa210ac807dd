// SPDX-License-Identifier: GPL-2.0-or-later
// What every family's catalogue test checks, given the family's own texts:
// the template against the texts meant for translation, the translations
// against the template, and runs of the built programs in a locale.
#pragma once

#include "catalogue.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace harness {

// The template holds every translatable text and no other; a text that
// is meant to be printed as it is in every locale (untranslated) and was
// extracted all the same is named as such.
void expect_extracted_exactly(const std::string &template_path,
                              const std::vector<std::string> &translatable,
                              const std::vector<std::string> &untranslated);

// The template holds each of these texts marked c-format, so that msgfmt
// --check compares their directives with the translation's.
void expect_marked_c_format(const std::string &template_path,
                            const std::vector<std::string> &formats);

// Each language's po_dir/<language>.po translates every text of the
// template, none fuzzy or empty, each with the blanks and line feeds at
// its ends kept (but for the texts of open_end, whose translation may end
// as its language needs before what the program appends), and holds no
// text the template has lost.
void expect_translations_complete(const std::string &template_path, const std::string &po_dir,
                                  const std::vector<std::string> &languages,
                                  const std::vector<std::string> &open_end = {});

// How a program prints a text of its catalogue: the values of its format
// directives in order, as they appear on the screen, what the program
// writes before it on its first line and what it appends to its last, and
// the system error whose text (the C library's, in the same language)
// follows after a colon.
struct printed_text {
    std::string msgid{};
    std::vector<std::string> values = {};
    std::string before = {};
    std::string after = {};
    int error = 0;
};

// Each language's po_dir/<language>.po has its header filled in: the
// licence named, the template's package and bug address, a revision date,
// a translator and a team with an address, its own language, UTF-8 and its
// plural forms.
void expect_headers_filled(const std::string &template_path, const std::string &po_dir);

// The columns a line takes on a terminal in a UTF-8 locale (a CJK
// character takes two, a combining mark none), or -1 when it holds a
// character that cannot be shown.
int display_width(const std::string &line);

// The C library's text for the error number as a program prints it in the
// test locale of language, or empty when that locale was not made.
std::string system_error_text(const std::string &language, int number);

// Every text of the template has a row in printed, and in every message
// language every row, translated and printed as the row says with the C
// library's texts of that language, renders no line wider than 80 columns.
// A line that would be too wide even with the English text in place of
// the translation owes its width to the system's text or the program's
// own: it is named as unavoidable and does not fail.
void expect_lines_fit(const std::string &template_path, const std::string &po_dir,
                      const std::vector<printed_text> &printed);

// A run of a built program (argv[0] names it) in the locale lang, and what
// it must print and return.
struct locale_run {
    const char *label = "";
    std::string lang{};
    std::vector<std::string> argv{};
    std::optional<std::string> standin{};
    std::string out{}, err{};
    int status = 0;
    bool out_full = false; // standard output on a device that is always full
};

void PrintTo(const locale_run &c, std::ostream *os);

// The case's own name, for a parameterised suite of runs.
std::string locale_run_name(const testing::TestParamInfo<locale_run> &p);

// Runs the case's program with the catalogues of catalogue_tree and
// expects what it prints and returns to be what the case says.
void expect_run(const locale_run &c, const std::string &catalogue_tree);

// A run of a built program whose expected texts are made from a catalogue's
// own texts, so that one case stands for every language; given the empty
// catalogue, out and err give the untranslated texts.
struct catalogue_run {
    const char *label = "";
    std::vector<std::string> argv{};
    std::optional<std::string> standin{};
    std::function<std::string(const catalogue &)> out{}, err{};
    int status = 0;
    bool out_full = false; // standard output on a device that is always full
    // Printed untranslated in every language, as when the catalogue's
    // translation is refused.
    bool untranslated = false;
};

void PrintTo(const catalogue_run &c, std::ostream *os);

// A language and a run. The language "en" stands for the untranslated
// texts, which a locale without a catalogue shows: so the cases are seen
// to be right in English first.
using language_run = std::tuple<std::string, catalogue_run>;

// The message languages, then "en".
std::vector<std::string> languages_and_english();

// The language and the case's name, for a parameterised suite of runs.
std::string language_run_name(const testing::TestParamInfo<language_run> &p);

// Runs the case's program in the test locale of the language with the
// catalogues of catalogue_tree, and expects what it prints to be made of
// the texts of po_dir/<language>.po.
void expect_run(const language_run &r, const std::string &po_dir,
                const std::string &catalogue_tree);

// Skips its tests where the catalogues cannot be shown to a program.
class catalogue_test : public testing::Test {
  protected:
    void SetUp() override;
};

// A suite of locale_run cases.
class locale_runs : public catalogue_test, public testing::WithParamInterface<locale_run> {};

// A suite of catalogue_run cases in every language.
class language_runs : public catalogue_test, public testing::WithParamInterface<language_run> {};

} // namespace harness
