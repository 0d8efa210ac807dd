// SPDX-License-Identifier: GPL-2.0-or-later
// The Debian package, as the package_build test made it: what it holds,
// what it depends on, that its programs are hardened, what lintian says of
// it, and, as root, that it installs on this machine without touching
// another package's files, that the installed tools run, find their
// catalogues, pages and completions, and that a purge leaves nothing behind.

#include "elf_hardening.h"
#include "harness.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <glob.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace harness;

namespace {

const std::string package = PACKAGE_NAME;

options admin_env()
{
    options o;
    // dpkg wants the system directories for its helpers.
    o.env = {"PATH=/usr/sbin:/usr/bin:/sbin:/bin", "LC_ALL=C", "DEBIAN_FRONTEND=noninteractive",
             "HOME=/nonexistent"};
    return o;
}

result admin(const std::vector<std::string> &argv)
{
    return run("/usr/bin/" + argv[0], argv, admin_env());
}

std::vector<std::string> split_lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The one file of the package build that matches pattern.
std::string built(const std::string &pattern)
{
    glob_t found{};
    std::string full = std::string(DEB_DIR) + "/" + pattern;
    std::vector<std::string> files;
    if (glob(full.c_str(), 0, nullptr, &found) == 0)
        for (size_t i = 0; i < found.gl_pathc; i++)
            files.emplace_back(found.gl_pathv[i]);
    globfree(&found);
    EXPECT_EQ(files.size(), 1U) << full;
    return files.empty() ? std::string() : files[0];
}

// The package itself, not its debug symbols.
std::string the_deb()
{
    return built(package + "_*.deb");
}

// "permissions owner ./path" lines, as the build derives them from the
// lists of tools and languages, in order.
std::vector<std::string> expected_contents()
{
    std::vector<std::string> entries;
    std::ifstream in(DEB_CONTENTS);
    for (std::string line; std::getline(in, line);)
        entries.push_back(line);
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::vector<std::string> deb_contents(const std::string &deb)
{
    result r = admin({"dpkg-deb", "--contents", deb});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> entries;
    for (const auto &line : split_lines(r.out)) {
        std::istringstream fields(line);
        std::string permissions, owner, size, date, time, path;
        fields >> permissions >> owner >> size >> date >> time >> path;
        std::string row = permissions;
        row.append(" ").append(owner).append(" ").append(path);
        entries.push_back(row);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

struct entry {
    bool directory = false;
    std::string path{}; // absolute, without a trailing slash
};

std::vector<entry> entries_of(const std::vector<std::string> &contents)
{
    std::vector<entry> entries;
    for (const auto &line : contents) {
        std::string path = line.substr(line.rfind(' ') + 1);
        path = path.substr(1); // the leading "."
        if (path == "/")
            continue; // the root, which dpkg does not count as the package's
        if (path.size() > 1 && path.back() == '/')
            path.pop_back();
        entries.push_back({line[0] == 'd', path});
    }
    return entries;
}

bool exists(const std::string &path)
{
    return access(path.c_str(), F_OK) == 0;
}

TEST(Package, HoldsExactlyTheListedFiles)
{
    std::string deb = the_deb();
    ASSERT_FALSE(deb.empty());
    EXPECT_EQ(deb_contents(deb), expected_contents());
}

TEST(Package, DependsOnTheCLibraryAlone)
{
    std::string deb = the_deb();
    ASSERT_FALSE(deb.empty());
    result fields = admin({"dpkg-deb", "--field", deb, "Package", "Section", "Depends"});
    ASSERT_EQ(fields.status, 0) << fields.err;
    std::vector<std::string> lines = split_lines(fields.out);
    ASSERT_EQ(lines.size(), 3U) << fields.out;
    EXPECT_EQ(lines[0], "Package: " + package);
    EXPECT_EQ(lines[1], "Section: admin");
    EXPECT_TRUE(std::regex_match(lines[2], std::regex(R"(Depends: libc6 \(>= [0-9.]+\))")))
        << lines[2];
}

// Built with the distribution's flags, not the tree's own hardening.
TEST(Package, ProgramsAreHardened)
{
    std::string deb = the_deb();
    ASSERT_FALSE(deb.empty());
    temp_dir unpacked;
    result r = admin({"dpkg-deb", "--extract", deb, unpacked.path});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const auto &t : tools) {
        std::string path = unpacked.path + "/usr/" + std::string(t.dir) + "/" + std::string(t.name);
        EXPECT_EQ(missing_hardening(path, true), std::vector<std::string>{})
            << path << " lacks these";
    }
}

// The source package, the upload and the binary package.
TEST(Package, LintianFindsNoErrorOrWarning)
{
    if (!exists("/usr/bin/lintian"))
        GTEST_SKIP() << "lintian is not installed";
    std::string deb = the_deb(), dsc = built(package + "_*.dsc"),
                changes = built(package + "_*.changes");
    ASSERT_FALSE(deb.empty() || dsc.empty() || changes.empty());
    result r = admin({"lintian", "--fail-on", "error,warning", dsc, changes, deb});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "");
}

// The package's paths on this machine belong to one test at a time, also
// across test runs of other build trees.
struct machine_lock {
    int fd = open("/run/lock/consoletools-package-test", O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    machine_lock()
    {
        if (fd < 0 || flock(fd, LOCK_EX) != 0)
            ADD_FAILURE() << "cannot take the package test's lock";
    }
    ~machine_lock()
    {
        if (fd >= 0)
            close(fd);
    }
    machine_lock(const machine_lock &) = delete;
    machine_lock &operator=(const machine_lock &) = delete;
};

// Purges the package when it goes, whatever the test's outcome.
struct installation {
    bool installed = false;
    ~installation()
    {
        if (installed)
            admin({"dpkg", "--purge", package});
    }
};

bool is_installed()
{
    result r = admin({"dpkg-query", "--show", "--showformat=${db:Status-Abbrev}", package});
    return r.status == 0 && r.out.rfind("ii", 0) == 0;
}

std::string name_line(const std::string &page_source)
{
    std::ifstream in(page_source);
    std::string line;
    while (std::getline(in, line) && line != ".SH NAME") {
    }
    std::getline(in, line);
    return std::regex_replace(line, std::regex(R"(\\-)"), "-");
}

TEST(Package, InstallsRunsAndLeavesNothingBehind)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "installing a package needs root";
    std::string deb = the_deb();
    ASSERT_FALSE(deb.empty());
    std::vector<entry> entries = entries_of(deb_contents(deb));

    machine_lock lock;
    if (is_installed()) {
        std::cout << "note: purging " << package << ", left installed by an earlier run\n";
        ASSERT_EQ(admin({"dpkg", "--purge", package}).status, 0);
    }
    // Nothing of the package may be on the machine yet, nor belong to
    // another package.
    for (const auto &e : entries) {
        if (e.directory)
            continue;
        EXPECT_FALSE(exists(e.path)) << e.path << " is already there";
        result owner = admin({"dpkg-query", "--search", e.path});
        EXPECT_NE(owner.status, 0) << e.path << " belongs to " << owner.out;
    }
    ASSERT_FALSE(HasFailure());

    installation guard;
    result install = admin({"dpkg", "--install", deb});
    guard.installed = true;
    ASSERT_EQ(install.status, 0) << install.out << install.err;
    EXPECT_EQ(install.err, "");
    EXPECT_TRUE(is_installed());

    // dpkg knows every file, and every file is there.
    result listed = admin({"dpkg-query", "--listfiles", package});
    std::vector<std::string> known = split_lines(listed.out);
    for (const auto &e : entries) {
        EXPECT_TRUE(exists(e.path)) << e.path;
        EXPECT_NE(std::find(known.begin(), known.end(), e.path), known.end()) << e.path;
    }

    // The installed tools print what the built ones print, and find the
    // installed catalogues of both families.
    for (const auto &entry : tools) {
        std::string t(entry.name);
        SCOPED_TRACE(t);
        std::string installed = "/usr/" + std::string(entry.dir) + "/" + t;
        for (std::string option : {"-V", "-h"}) {
            result mine = run(installed, {t, option});
            result built = run(tool(t), {t, option});
            EXPECT_EQ(mine.status, 0);
            EXPECT_EQ(mine.out, built.out);
            EXPECT_EQ(mine.err, built.err);
            EXPECT_NE(mine.out + mine.err, "");
        }
        result english = run(installed, {t, "-h"});
        for (std::string_view language : message_languages) {
            options o;
            o.env = {"PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8", "LANGUAGE=" + std::string(language)};
            result translated = run(installed, {t, "-h"}, o);
            EXPECT_EQ(translated.status, 0);
            EXPECT_NE(translated.out + translated.err, english.out + english.err)
                << "no " << language << " catalogue found";
        }
    }

    // man finds each page where it was installed and shows it.
    options man_env = admin_env();
    man_env.env.push_back("MANPAGER=cat");
    man_env.env.push_back("MANWIDTH=200");
    for (const auto &entry : tools) {
        std::string name(entry.name), section(entry.section);
        SCOPED_TRACE(name);
        result where = run("/usr/bin/man", {"man", "-w", section, name}, man_env);
        std::string page = "/usr/share/man/man";
        page.append(section).append("/").append(name).append(".").append(section).append(".gz\n");
        EXPECT_EQ(where.out, page);
        result shown = run("/usr/bin/man", {"man", section, name}, man_env);
        EXPECT_EQ(shown.status, 0) << shown.err;
        EXPECT_EQ(shown.err, "");
        EXPECT_NE(shown.out.find(name_line(std::string(SOURCE_DIR) + "/" + page_of(entry))),
                  std::string::npos)
            << shown.out.substr(0, 400);
    }

    // man finds each translated page where a reader of that language looks
    // for it.
    for (const auto &entry : tools) {
        std::string name(entry.name), section(entry.section);
        for (std::string_view lang : page_languages) {
            std::string language(lang);
            SCOPED_TRACE(language);
            result where =
                run("/usr/bin/man", {"man", "-L", language, "-w", section, name}, man_env);
            std::string expected = "/usr/share/man/" + language;
            expected += "/man" + section;
            expected += "/" + name;
            expected += "." + section;
            EXPECT_EQ(where.out, expected + ".gz\n");
        }
    }

    // zsh and fish find each completion where they look by default, and
    // offer the tool's options from it.
    temp_dir home;
    for (const auto &entry : tools) {
        std::string name(entry.name);
        SCOPED_TRACE(name);
        // A home of the test's own: fish makes its folders there.
        options o = admin_env();
        std::replace(o.env.begin(), o.env.end(), std::string("HOME=/nonexistent"),
                     "HOME=" + home.path);
        if (exists(ZSH)) {
            result r =
                run(ZSH,
                    {"zsh", "-f", "-c",
                     "autoload -Uz compinit && compinit -u -D && print -r -- $_comps[$0]", name},
                    o);
            EXPECT_EQ(r.out, "_" + name + "\n") << r.err;
        }
        if (exists(FISH)) {
            result r = run(FISH, {"fish", "-c", "complete -C\"$argv[1] --\"", name}, o);
            EXPECT_NE(r.out.find("--help\t"), std::string::npos) << r.out << r.err;
        }
    }

    // bash-completion loads each completion the way it does on a first Tab.
    if (exists(BASH_COMPLETION)) {
        for (const auto &entry : tools) {
            std::string name(entry.name);
            options o = admin_env();
            o.env.push_back("BASH_COMPLETION_USER_FILE=/dev/null");
            result r = run("/bin/bash",
                           {"bash", "--norc", "--noprofile", "-c",
                            "source " + std::string(BASH_COMPLETION) +
                                " && __load_completion \"$0\" && complete -p \"$0\"",
                            name},
                           o);
            std::string expected = "complete -F _";
            expected.append(name).append(" ").append(name).append("\n");
            EXPECT_EQ(r.out, expected) << r.err;
        }
    }

    result purge = admin({"dpkg", "--purge", package});
    guard.installed = false;
    ASSERT_EQ(purge.status, 0) << purge.out << purge.err;
    EXPECT_EQ(purge.err, "");
    EXPECT_FALSE(is_installed());
    for (const auto &e : entries) {
        if (!e.directory) {
            EXPECT_FALSE(exists(e.path)) << e.path << " is left behind";
        }
    }
    EXPECT_FALSE(exists("/usr/share/doc/" + package));
    glob_t left{};
    std::string info = "/var/lib/dpkg/info/" + package + ".*";
    EXPECT_EQ(glob(info.c_str(), 0, nullptr, &left), GLOB_NOMATCH) << info;
    globfree(&left);
    // man no longer finds the package's pages; the same tools installed
    // elsewhere (under /usr/local, say) are none of the package's business.
    for (const auto &entry : tools) {
        std::string name(entry.name), section(entry.section);
        result gone = run("/usr/bin/man", {"man", "-w", "-a", section, name}, man_env);
        std::string page = "/usr/share/man/man";
        page.append(section).append("/").append(name).append(".").append(section);
        EXPECT_EQ(gone.out.find(page), std::string::npos) << gone.out;
    }
}

} // namespace
