// SPDX-License-Identifier: GPL-2.0-or-later
// An installation finds its own catalogues: whatever the prefix, they land
// in the directory the programs bind, and the installed programs, run in
// German and French with that directory as installed, speak the language.

#include "catalogue.h"

#include <gtest/gtest.h>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <string>
#include <vector>

using namespace harness;

namespace {

bool exists(const std::string &path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// The README's install, under DESTDIR unless that is empty.
void install(const std::string &destdir, const std::string &prefix)
{
    options o;
    o.env = {"PATH=/usr/bin:/bin", "LC_ALL=C"};
    if (!destdir.empty())
        o.env.push_back("DESTDIR=" + destdir);
    result r =
        run(CMAKE_COMMAND, {"cmake", "--install", BUILD_DIR, "--strip", "--prefix", prefix}, o);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
}

class Install : public ::testing::TestWithParam<const char *> {};

// The catalogues go under the prefix, as everything else; where the
// prefix is the one the build was configured for, that is where the
// programs look.
TEST_P(Install, PutsTheCataloguesUnderThePrefix)
{
    std::string prefix = GetParam();
    temp_dir stage;
    ASSERT_NO_FATAL_FAILURE(install(stage.path, prefix));

    std::string catalogues = prefix + "/share/locale";
    for (const auto &t : tools)
        for (std::string_view lang : message_languages) {
            std::string mo = catalogues;
            mo.append("/").append(lang).append("/LC_MESSAGES/").append(t.domain).append(".mo");
            EXPECT_TRUE(exists(stage.path + mo)) << mo;
        }
    if (catalogues != CATALOGUE_DIR) {
        EXPECT_FALSE(exists(stage.path + CATALOGUE_DIR))
            << "catalogues outside the prefix " << prefix;
        return; // the programs look elsewhere: nothing to run them against
    }

    std::string why = catalogue_unavailable();
    if (!why.empty())
        GTEST_SKIP() << "the installed programs are not run: " << why;
    for (const auto &t : tools) {
        const std::string name(t.name);
        std::string installed = stage.path + prefix + "/" + std::string(t.dir) + "/" + name;
        result english = run(installed, {name, "--help"});
        EXPECT_EQ(english.status, 0) << installed;
        for (const auto &lang : {german, french}) {
            result translated =
                run(installed, {name, "--help"}, in_locale(lang, stage.path + CATALOGUE_DIR));
            result built =
                run(tool(name), {name, "--help"}, in_locale(lang, std::string(t.catalogues)));
            EXPECT_EQ(translated.out + translated.err, built.out + built.err)
                << name << " in " << lang;
            EXPECT_NE(translated.out + translated.err, english.out + english.err)
                << name << " printed English in " << lang;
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
    for (const auto &t : tools) {
        bool found = false;
        for (const auto &dir : split_lines(fpath.out))
            found = found || exists(stage.path + dir + "/_" + std::string(t.name));
        EXPECT_TRUE(found) << "_" << t.name << " under " << prefix << " is on no path of\n"
                           << fpath.out;
    }
}

std::vector<std::string> tree_under(const std::string &top)
{
    static std::vector<std::string> *found;
    std::vector<std::string> paths;
    found = &paths;
    nftw(
        top.c_str(),
        [](const char *path, const struct stat *, int, struct FTW *) {
            found->emplace_back(path);
            return 0;
        },
        16, FTW_PHYS);
    std::sort(paths.begin(), paths.end());
    return paths;
}

// An installation without DESTDIR touches nothing outside its prefix, and
// the uninstall target takes away what it put there and the folders it
// made, and leaves what was there before.
TEST(Uninstall, LeavesThePrefixAsItWas)
{
    if (std::string(CATALOGUE_INSTALL_DIR).rfind('/', 0) == 0)
        GTEST_SKIP() << "this build installs its catalogues in " << CATALOGUE_INSTALL_DIR
                     << " whatever the prefix (CATALOGUE_DIR)";
    temp_dir stage;
    std::string prefix = stage.path + "/prefix";
    ASSERT_EQ(mkdir(prefix.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((prefix + "/bin").c_str(), 0755), 0);
    write_file(prefix + "/bin/other", "someone else's\n");
    std::vector<std::string> before = tree_under(stage.path);

    ASSERT_NO_FATAL_FAILURE(install("", prefix));
    std::vector<std::string> manifest =
        split_lines(read_file(std::string(BUILD_DIR) + "/install_manifest.txt"));
    EXPECT_FALSE(manifest.empty());
    for (const auto &path : manifest)
        EXPECT_EQ(path.rfind(prefix + "/", 0), 0U) << path << " is outside the prefix";
    EXPECT_TRUE(exists(prefix + "/bin/twinmove"));

    options o;
    o.env = {"PATH=/usr/bin:/bin", "LC_ALL=C"};
    result r = run(CMAKE_COMMAND, {"cmake", "--build", BUILD_DIR, "--target", "uninstall"}, o);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(tree_under(stage.path), before);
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
