// SPDX-License-Identifier: GPL-2.0-or-later
// An installation finds its own catalogues: whatever the prefix, they land
// in the directory the programs bind, and the installed programs, run in
// German and French with that directory as installed, speak the language.

#include "catalogue.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

using namespace harness;

namespace {

struct program {
    const char *name, *dir;
    const char *built_catalogues = ""; // the build's own, laid out as installed
};

constexpr program programs[] = {
    {"vtfront", "bin", TRIVOK_CATALOGUES},    {"scanlist", "bin", TRIVOK_CATALOGUES},
    {"slicedrop", "sbin", SEFRAX_CATALOGUES}, {"basehop", "sbin", SEFRAX_CATALOGUES},
    {"twinmove", "bin", SEFRAX_CATALOGUES},
};

bool exists(const std::string &path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// The README's install, under DESTDIR.
void install(const std::string &destdir, const std::string &prefix)
{
    options o;
    o.env = {"PATH=/usr/bin:/bin", "LC_ALL=C", "DESTDIR=" + destdir};
    result r =
        run(CMAKE_COMMAND, {"cmake", "--install", BUILD_DIR, "--strip", "--prefix", prefix}, o);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
}

class Install : public ::testing::TestWithParam<const char *> {};

TEST_P(Install, PutsTheCataloguesWhereTheProgramsLook)
{
    std::string prefix = GetParam();
    temp_dir stage;
    ASSERT_NO_FATAL_FAILURE(install(stage.path, prefix));

    for (const auto &t : tools)
        for (std::string_view lang : message_languages) {
            std::string mo = CATALOGUE_DIR;
            mo.append("/").append(lang).append("/LC_MESSAGES/").append(t.domain).append(".mo");
            EXPECT_TRUE(exists(stage.path + mo)) << mo;
        }
    if (prefix + "/share/locale" != CATALOGUE_DIR) {
        EXPECT_FALSE(exists(stage.path + prefix + "/share/locale"))
            << "catalogues under the prefix, where no program looks";
    }

    std::string why = catalogue_unavailable();
    if (!why.empty())
        GTEST_SKIP() << "the installed programs are not run: " << why;
    for (const auto &p : programs) {
        std::string installed = stage.path + prefix + "/" + p.dir + "/" + p.name;
        result english = run(installed, {p.name, "--help"});
        EXPECT_EQ(english.status, 0) << installed;
        for (const auto &lang : {german, french}) {
            result translated =
                run(installed, {p.name, "--help"}, in_locale(lang, stage.path + CATALOGUE_DIR));
            result built =
                run(tool(p.name), {p.name, "--help"}, in_locale(lang, p.built_catalogues));
            EXPECT_EQ(translated.out + translated.err, built.out + built.err)
                << p.name << " in " << lang;
            EXPECT_NE(translated.out + translated.err, english.out + english.err)
                << p.name << " printed English in " << lang;
        }
    }
}

// Every page, English and translated, lands under the prefix where man
// looks for that language.
TEST_P(Install, PutsEveryPageInEachLanguage)
{
    std::string prefix = GetParam();
    temp_dir stage;
    ASSERT_NO_FATAL_FAILURE(install(stage.path, prefix));
    std::vector<std::string> folders = {""};
    for (std::string_view lang : page_languages)
        folders.push_back(std::string(lang) + "/");
    for (const auto &t : tools)
        for (const auto &folder : folders) {
            std::string page = prefix + "/share/man/" + folder;
            page.append("man").append(t.section).append("/").append(t.name);
            page.append(".").append(t.section).append(".gz");
            EXPECT_TRUE(exists(stage.path + page)) << page;
        }
}

// zsh finds the completions where the install puts them: /usr's where
// Debian's zsh reads its packages', /usr/local's where it reads the local
// administrator's.
TEST_P(Install, PutsTheZshCompletionsWhereZshLooks)
{
    std::string prefix = GetParam();
    if (std::string(ZSH).empty())
        GTEST_SKIP() << "zsh is not installed";
    if (prefix != "/usr" && prefix != "/usr/local")
        GTEST_SKIP() << "zsh looks under no other prefix";
    temp_dir stage;
    ASSERT_NO_FATAL_FAILURE(install(stage.path, prefix));

    result fpath = run(ZSH, {"zsh", "-f", "-c", "print -rl -- $fpath"});
    ASSERT_EQ(fpath.status, 0) << fpath.err;
    for (const auto &p : programs) {
        bool found = false;
        for (const auto &dir : split_lines(fpath.out))
            found = found || exists(stage.path + dir + "/_" + p.name);
        EXPECT_TRUE(found) << "_" << p.name << " under " << prefix << " is on no path of\n"
                           << fpath.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Prefixes, Install,
                         ::testing::Values("/usr/local", "/opt/consoletools", "/usr"),
                         [](const auto &test) {
                             std::string name = test.param;
                             for (auto &c : name)
                                 if (c == '/')
                                     c = '_';
                             return "prefix" + name;
                         });

} // namespace
