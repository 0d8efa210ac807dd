// SPDX-License-Identifier: GPL-2.0-or-later
// The translated manual pages: each catalogue translates every paragraph of
// the English pages as they are now, both formatters' lint finds nothing in
// the built pages, and every message a page quotes (its diagnostics, and
// the messages in its examples) is one the tool prints in that language, in
// a real locale with the build's catalogues and the C library's own.

#include "catalogue.h"
#include "harness.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ostream>
#include <regex>
#include <string>
#include <vector>

using namespace harness;

namespace {

struct translated_page {
    const tool_entry *tool = nullptr;
    std::string language{};
};

void PrintTo(const translated_page &p, std::ostream *os)
{
    *os << p.tool->name << "." << p.tool->section << " (" << p.language << ")";
}

std::vector<translated_page> all_pages()
{
    std::vector<translated_page> found;
    for (std::string_view language : page_languages)
        for (const auto &t : tools)
            found.push_back({&t, std::string(language)});
    return found;
}

std::string built_page(const translated_page &p)
{
    return std::string(BUILD_DIR) + "/" + std::string(p.tool->folder) + "/" + p.language + "/" +
           std::string(p.tool->name) + "." + std::string(p.tool->section);
}

class TranslatedPage : public testing::TestWithParam<translated_page> {
  protected:
    void SetUp() override
    {
        if (std::string(MANDOC).empty() || std::string(GROFF).empty())
            GTEST_SKIP() << "mandoc or groff is not installed";
    }
};

TEST_P(TranslatedPage, LintFindsNothing)
{
    std::string page = built_page(GetParam());
    result mandoc = run(MANDOC, {"mandoc", "-Tlint", page});
    EXPECT_EQ(mandoc.out + mandoc.err, "");
    EXPECT_EQ(mandoc.status, 0);

    // -k: the page is UTF-8, as man tells groff; -Tutf8: formatted for the
    // terminal, as man formats it in a UTF-8 locale. The default device's
    // fonts have no glyph for most letters beyond Latin-1.
    result groff = run(GROFF, {"groff", "-k", "-Tutf8", "-ww", "-z", "-man", page});
    EXPECT_EQ(groff.out + groff.err, "");
    EXPECT_EQ(groff.status, 0);
}

// Runs that reach every message the pages quote, with the kernel's answers
// from the stand-in, and the paths of the pages' examples.
struct run_case {
    std::string tool{};
    std::vector<std::string> args{};
    std::optional<std::string> script = std::nullopt;
    bool full_output = false; // standard output is a full disk
};

const std::string console = "path /dev/tty0 kbtype=2 ";

const std::vector<run_case> runs = {
    {.tool = "vtfront", .args = {"-C", "/dev/tty9"}, .script = "path /dev/tty9 open=none\n"},
    {.tool = "vtfront", .script = ""},
    {.tool = "vtfront", .args = {"-n"}, .script = console + "openqry=EIO\n"},
    {.tool = "vtfront", .script = console + "vtstate=EIO\n"},
    {.tool = "vtfront", .script = console + "vtstate=2\n", .full_output = true},
    {.tool = "vtfront", .args = {"-x"}},
    {.tool = "vtfront", .args = {"-C"}},
    {.tool = "vtfront", .args = {"--word"}},
    {.tool = "scanlist", .script = ""},
    {.tool = "scanlist", .script = console + "sc0=EINVAL keycode=identity sc89=ENODEV\n"},
    {.tool = "scanlist", .script = console + "keycode=identity\n", .full_output = true},
    {.tool = "scanlist", .args = {"-x"}},
    {.tool = "scanlist", .args = {"--word"}},
    {.tool = "scanlist", .args = {"--help=x"}},
    {.tool = "slicedrop"},
    {.tool = "slicedrop", .args = {"-x"}},
    {.tool = "slicedrop", .args = {"--word"}},
    {.tool = "slicedrop",
     .args = {"/dev/sdb", "1"},
     .script = "path /dev/sdb open=none open_errno=EACCES\n"},
    {.tool = "slicedrop", .args = {"/dev/sdb", "x2"}, .script = "path /dev/sdb open=r\n"},
    {.tool = "slicedrop", .args = {"/dev/sdb", "99999999999"}, .script = "path /dev/sdb open=r\n"},
    {.tool = "slicedrop", .args = {"/dev/sdb", "2"}, .script = "path /dev/sdb blkpg=ENXIO\n"},
    {.tool = "slicedrop", .args = {"--help"}, .full_output = true},
    {.tool = "basehop"},
    {.tool = "basehop", .args = {"-x"}},
    {.tool = "basehop", .args = {"--word"}},
    {.tool = "basehop", .args = {".", "old"}, .script = "pivot_root EBUSY\n"},
    {.tool = "basehop", .args = {".", "old"}, .script = "pivot_root EINVAL\n"},
    {.tool = "basehop", .args = {"--help"}, .full_output = true},
    {.tool = "twinmove"},
    {.tool = "twinmove", .args = {"a", "b", "c"}},
    {.tool = "twinmove", .args = {"-x"}},
    {.tool = "twinmove", .args = {"--word"}},
    {.tool = "twinmove", .args = {"a", "/tmp/a"}, .script = "renameat2 EXDEV\n"},
    {.tool = "twinmove", .args = {"--help"}, .full_output = true},
};

// A folder laid out like the catalogue directory with the build's
// catalogues of both families and the C library's own for the language,
// so that the system's error texts and the option parser's messages are
// translated as on an installed system.
struct catalogue_tree {
    temp_dir dir;
    explicit catalogue_tree(const std::string &language)
    {
        std::string messages = dir.path + "/" + language;
        mkdir(messages.c_str(), 0755);
        messages += "/LC_MESSAGES";
        mkdir(messages.c_str(), 0755);
        for (const auto &t : tools) {
            std::string name = std::string(t.domain) + ".mo";
            std::string built(t.catalogues);
            built += "/" + language;
            built += "/LC_MESSAGES/" + name;
            write_file(messages + "/" + std::string(t.domain) + ".mo", read_file(built));
        }
        write_file(messages + "/libc.mo",
                   read_file("/usr/share/locale/" + language + "/LC_MESSAGES/libc.mo"));
    }
};

// A no-break space prints as a blank; blanks run together into one.
std::string squeezed(const std::string &text)
{
    std::string spaced = std::regex_replace(text, std::regex("\u00a0"), " ");
    return std::regex_replace(spaced, std::regex("[ \t]+"), " ");
}

// Every line the tool printed in the runs, in the language's locale.
std::vector<std::string> printed_lines(const std::string &tool_name, const std::string &language,
                                       const catalogue_tree &tree)
{
    std::vector<std::string> lines;
    for (const auto &c : runs) {
        if (c.tool != tool_name)
            continue;
        options o = in_locale(test_locale(language), tree.dir.path);
        o.standin = c.script;
        if (c.full_output)
            o.out = stream::of(stream::full);
        std::vector<std::string> argv = {c.tool};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        result r = run(tool(c.tool), argv, o);
        for (const auto &line : split_lines(r.err + r.out))
            lines.push_back(squeezed(line));
    }
    return lines;
}

// One character of formatted text, and whether it is in italics. mandoc
// marks an italic character as underlined (_ backspace c) and a bold one as
// struck twice (c backspace c).
struct glyph {
    std::string text{};
    bool italic = false;
};

std::vector<glyph> glyphs(const std::string &formatted)
{
    auto next = [&formatted](size_t &i) {
        size_t start = i++;
        while (i < formatted.size() && (formatted[i] & 0xc0) == 0x80)
            i++;
        return formatted.substr(start, i - start);
    };
    std::vector<glyph> found;
    for (size_t i = 0; i < formatted.size();) {
        std::string first = next(i);
        if (i < formatted.size() && formatted[i] == '\b') {
            i++;
            std::string second = next(i);
            // An underlined underscore is italic inside a placeholder.
            bool italic =
                first == "_" && (second != "_" || (!found.empty() && found.back().italic));
            found.push_back({second, italic});
        } else {
            found.push_back({first, false});
        }
    }
    return found;
}

std::string plain(const std::string &formatted)
{
    std::string text;
    for (const auto &g : glyphs(formatted))
        text += g.text;
    return text;
}

// A message as the page shows it, with each italic placeholder standing for
// any text.
std::regex message_pattern(const std::string &formatted)
{
    std::string pattern;
    bool in_placeholder = false;
    const std::string special = "\\^$.|?*+()[]{}";
    for (const auto &g : glyphs(squeezed(formatted))) {
        if (g.italic) {
            if (!in_placeholder)
                pattern += ".+";
            in_placeholder = true;
            continue;
        }
        in_placeholder = false;
        if (special.find(g.text) != std::string::npos)
            pattern += '\\';
        pattern += g.text;
    }
    return std::regex(pattern);
}

// The messages the page quotes: the tags of its diagnostics and the lines of
// its examples that begin with the program's name, as formatted. In lines
// too wide to wrap, a tag is a line at the first indent that the next line
// follows without a blank line: its description, or the next tag.
std::vector<std::string> quoted_messages(const translated_page &p)
{
    catalogue headings =
        read_catalogue(std::string(SOURCE_DIR) + "/man/po/" + p.language + ".po");
    result r = run(MANDOC, {"mandoc", "-Tutf8", "-Owidth=1000", built_page(p)});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = split_lines(r.out);
    std::vector<std::string> messages;
    const std::string indent(7, ' ');
    std::string section, name(p.tool->name);
    for (size_t i = 0; i < lines.size(); i++) {
        const std::string &line = lines[i];
        std::string text = plain(line);
        if (!text.empty() && text[0] != ' ') {
            section = text;
            continue;
        }
        bool at_indent = text.rfind(indent, 0) == 0 && text.size() > 7 && text[7] != ' ';
        bool tag = at_indent && i + 1 < lines.size() && !lines[i + 1].empty();
        bool diagnostic = section == headings("DIAGNOSTICS") && tag;
        bool example = section == headings("EXAMPLES") && text.rfind(indent + name + ":", 0) == 0;
        if (diagnostic || example)
            messages.push_back(line.substr(7));
    }
    return messages;
}

TEST_P(TranslatedPage, QuotesOnlyMessagesTheToolPrints)
{
    const translated_page &p = GetParam();
    std::string why = catalogue_unavailable();
    if (!why.empty())
        GTEST_SKIP() << why;
    if (test_locale(p.language).empty())
        GTEST_SKIP() << "no test locale for " << p.language;
    struct stat st {};
    if (stat(("/usr/share/locale/" + p.language + "/LC_MESSAGES/libc.mo").c_str(), &st) != 0)
        GTEST_SKIP() << "the C library's catalogue for " << p.language << " is not installed";

    catalogue_tree tree(p.language);
    std::vector<std::string> printed = printed_lines(std::string(p.tool->name), p.language, tree);
    std::vector<std::string> messages = quoted_messages(p);
    ASSERT_FALSE(messages.empty());
    std::string all_printed;
    for (const auto &line : printed)
        all_printed += "\n  " + line;
    for (const auto &message : messages) {
        std::regex pattern = message_pattern(message);
        bool found = false;
        for (const auto &line : printed)
            found = found || std::regex_match(line, pattern);
        EXPECT_TRUE(found) << "the tool prints no line like: " << plain(message)
                           << "\nit printed:" << all_printed;
    }
}

// The catalogue, brought up to date with the English pages in a copy, has
// every paragraph translated: a changed English paragraph shows up here as
// fuzzy or untranslated.
TEST_P(TranslatedPage, CatalogueTranslatesTheWholePage)
{
    const translated_page &p = GetParam();
    if (std::string(PO4A).empty())
        GTEST_SKIP() << "po4a is not installed";
    temp_dir dir;
    std::string copy = dir.path + "/" + p.language + ".po";
    write_file(copy, read_file(std::string(SOURCE_DIR) + "/man/po/" + p.language + ".po"));
    std::string master = std::string(SOURCE_DIR) + "/" + page_of(*p.tool);
    // po4a's configuration of this page alone, over the copy.
    std::string text = "[po4a_langs] " + p.language;
    text += "\n[po4a_paths] " + dir.path;
    text += "/pages.pot " + p.language;
    text += ":" + copy;
    text += "\n[type: man] " + master;
    text += " " + p.language;
    text += ":" + dir.path;
    text += "/page\n";
    std::string config = dir.path + "/po4a.cfg";
    write_file(config, text);
    result r = run(PO4A, {"po4a", "--no-translations", "--master-charset", "UTF-8", config});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const auto &m : read_po(copy)) {
        EXPECT_FALSE(m.fuzzy) << "fuzzy: " << m.msgid;
        EXPECT_NE(m.msgstr, "") << "untranslated: " << m.msgid;
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, TranslatedPage, testing::ValuesIn(all_pages()),
                         [](const auto &param_info) {
                             return std::string(param_info.param.tool->name) + "_" +
                                    param_info.param.language;
                         });

} // namespace
