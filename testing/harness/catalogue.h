// SPDX-License-Identifier: GPL-2.0-or-later
// Running a built program in a real locale with the build's message
// catalogues in place, and reading the catalogues' sources.
#pragma once

#include "harness.h"

#include <map>
#include <string>
#include <vector>

namespace harness {

// Some of the locales made for the tests, and a name no locale has.
inline const std::string german = "de_DE.UTF-8";
inline const std::string french = "fr_FR.UTF-8";
inline const std::string dutch = "nl_NL.UTF-8"; // no family has a catalogue for it
inline const std::string bogus = "xx_YY.bogus";

// The locale made for the tests in which a program speaks the language of
// the catalogue <language>.po ("de", "pt_BR"), or empty when none was made.
std::string test_locale(const std::string &language);

// Why a program cannot be run with the build's catalogues here (no root,
// no private mount namespace, no generated locales), or empty when it can.
std::string catalogue_unavailable();

// An environment with LANG set to lang and the locales made for the tests
// on LOCPATH, for a program that reads no catalogue of the build.
std::vector<std::string> locale_environment(const std::string &lang);

// Options that run a program with LANG set to lang, the locales made for
// the tests on LOCPATH, and catalogue_tree (a folder laid out like the
// catalogue directory) shown at the catalogue directory the programs bind,
// in a mount namespace of the program's own.
options in_locale(const std::string &lang, const std::string &catalogue_tree);

// One message of a template or a translation.
struct po_message {
    std::string msgid, msgstr;
    bool fuzzy = false;
    bool c_format = false;
};

// The messages of a .po or .pot file, without the header entry and
// without obsolete entries.
std::vector<po_message> read_po(const std::string &path);

// The header entry of a .po or .pot file: its comment lines, and its
// fields by name.
struct po_header {
    std::string comment;
    std::map<std::string, std::string> fields;
};

po_header read_po_header(const std::string &path);

// The languages of the programs' messages (cmake/languages.cmake), in
// their order.
std::vector<std::string> message_language_list();

// The texts of one translation, looked up the way a program looks them up.
// Without a translation file (English) every text stands for itself.
struct catalogue {
    std::map<std::string, std::string> texts;

    // The translation of msgid; a text the catalogue lacks fails the test
    // and comes back as it is.
    std::string operator()(const std::string &msgid) const;
    // The translation of the format msgid with each of its directives
    // replaced by the next of args, in order, or by the one it numbers.
    std::string operator()(const std::string &msgid, const std::vector<std::string> &args) const;
};

catalogue read_catalogue(const std::string &po_path);

} // namespace harness
