// SPDX-License-Identifier: GPL-2.0-or-later
// The translated manual pages: each catalogue translates every paragraph of
// the English pages as they are now, both formatters' lint finds nothing in
// the built pages, man shows them within 80 columns in their language's
// locale, set by that language's rules, and every message a page quotes
// (its diagnostics, and the messages in its examples) is one the tool
// prints in that language, in a real locale with the build's catalogues and
// the C library's own.

#include "catalogue.h"
#include "catalogue_checks.h"
#include "harness.h"
#include "script.h"

#include <gtest/gtest.h>

#include <errno.h>

#include <sys/stat.h>

#include <iostream>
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
        if (std::string(MANDOC).empty() || std::string(GROFF).empty() || std::string(MAN).empty())
            GTEST_SKIP() << "mandoc, groff or man is not installed";
    }
};

TEST_P(TranslatedPage, LintFindsNothing)
{
    std::string page = built_page(GetParam());
    // A page in a language without blanks between words loads groff's
    // macros for it, which mandoc refuses to read; nothing else may show.
    std::vector<std::string> source = split_lines(read_file(page));
    std::string unexpected;
    result mandoc = run(MANDOC, {"mandoc", "-Tlint", page});
    for (const auto &line : split_lines(mandoc.out + mandoc.err)) {
        std::smatch at;
        bool macros =
            std::regex_search(line, at,
                              std::regex(":([0-9]+):[0-9]+: ERROR: skipping "
                                         "insecure request: mso$")) &&
            std::regex_match(source.at(std::stoul(at[1]) - 1), std::regex(R"(\.mso [a-z]+\.tmac)"));
        if (!macros)
            unexpected += line + "\n";
    }
    EXPECT_EQ(unexpected, "");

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

script::target &console(script &&s = script())
{
    return s.path("/dev/tty0").kbtype(2);
}

const std::vector<run_case> runs = {
    {.tool = "vtfront",
     .args = {"-C", "/dev/tty9"},
     .script = script().path("/dev/tty9").opens("none").text()},
    {.tool = "vtfront", .script = ""},
    {.tool = "vtfront", .args = {"-n"}, .script = console().openqry(fails(EIO)).text()},
    {.tool = "vtfront", .script = console().vtstate(fails(EIO)).text()},
    {.tool = "vtfront", .script = console().vtstate(2).text(), .full_output = true},
    {.tool = "vtfront", .args = {"-x"}},
    {.tool = "vtfront", .args = {"-C"}},
    {.tool = "vtfront", .args = {"--word"}},
    {.tool = "scanlist", .script = ""},
    {.tool = "scanlist",
     .script = console()
                   .scancodes(0, 0, fails(EINVAL))
                   .keycode(answer::identity())
                   .scancodes(89, 89, fails(ENODEV))
                   .text()},
    {.tool = "scanlist",
     .script = console().keycode(answer::identity()).text(),
     .full_output = true},
    {.tool = "scanlist", .args = {"-x"}},
    {.tool = "scanlist", .args = {"--word"}},
    {.tool = "scanlist", .args = {"--help=x"}},
    {.tool = "slicedrop"},
    {.tool = "slicedrop", .args = {"-x"}},
    {.tool = "slicedrop", .args = {"--word"}},
    {.tool = "slicedrop",
     .args = {"/nonexistent/dev/sdb", "1"},
     .script = script().path("/nonexistent/dev/sdb").opens("none").open_errno(EACCES).text()},
    {.tool = "slicedrop",
     .args = {"/nonexistent/dev/sdb", "x2"},
     .script = script().path("/nonexistent/dev/sdb").opens("r").text()},
    {.tool = "slicedrop",
     .args = {"/nonexistent/dev/sdb", "99999999999"},
     .script = script().path("/nonexistent/dev/sdb").opens("r").text()},
    {.tool = "slicedrop",
     .args = {"/nonexistent/dev/sdb", "2"},
     .script = script().path("/nonexistent/dev/sdb").blkpg(fails(ENXIO)).text()},
    {.tool = "slicedrop", .args = {"--help"}, .full_output = true},
    {.tool = "basehop"},
    {.tool = "basehop", .args = {"-x"}},
    {.tool = "basehop", .args = {"--word"}},
    {.tool = "basehop", .args = {".", "old"}, .script = script().pivot_root(fails(EBUSY)).text()},
    {.tool = "basehop", .args = {".", "old"}, .script = script().pivot_root(fails(EINVAL)).text()},
    {.tool = "basehop", .args = {"--help"}, .full_output = true},
    {.tool = "twinmove"},
    {.tool = "twinmove", .args = {"a", "b", "c"}},
    {.tool = "twinmove", .args = {"-x"}},
    {.tool = "twinmove", .args = {"--word"}},
    {.tool = "twinmove",
     .args = {"a", "/nonexistent/tmp/a"},
     .script = script().renameat2(fails(EXDEV)).text()},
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
std::string spaces_squeezed(const std::string &text)
{
    std::string spaced = std::regex_replace(text, std::regex("\u00a0"), " ");
    return std::regex_replace(spaced, std::regex("[ \t]+"), " ");
}

std::string replace_all(std::string text, const std::string &from, const std::string &to)
{
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// Every line the tool printed in the runs, in the language's locale.
std::vector<std::string> printed_lines(const translated_page &p)
{
    catalogue_tree tree(p.language);
    std::vector<std::string> lines;
    for (const auto &c : runs) {
        if (c.tool != p.tool->name)
            continue;
        // The pages' example paths are real ones, such as /dev/sdb; the runs
        // name them under a top directory that no machine has, so that no
        // request could reach a real device, and the lines are read back as
        // the pages show them.
        std::vector<std::string> argv = {c.tool};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        options o = in_locale(test_locale(p.language), tree.dir.path);
        o.standin = c.script;
        if (c.full_output)
            o.out = stream::of(stream::full);
        result r = run(tool(c.tool), argv, o);
        for (const auto &line : split_lines(r.err + r.out))
            lines.push_back(spaces_squeezed(replace_all(line, "/nonexistent/", "/")));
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

std::string glyph_text(const std::string &formatted)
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
    for (const auto &g : glyphs(spaces_squeezed(formatted))) {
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
    catalogue headings = read_catalogue(std::string(SOURCE_DIR) + "/man/po/" + p.language + ".po");
    result r = run(MANDOC, {"mandoc", "-Tutf8", "-Owidth=1000", built_page(p)});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = split_lines(r.out);
    std::vector<std::string> messages;
    const std::string indent(7, ' ');
    std::string section, name(p.tool->name);
    for (size_t i = 0; i < lines.size(); i++) {
        const std::string &line = lines[i];
        std::string text = glyph_text(line);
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

// The page as groff formats it for man on an 80-column UTF-8 terminal,
// with the given arguments before the page.
std::string formatted(const std::string &page, const std::vector<std::string> &before)
{
    std::vector<std::string> argv = {"groff", "-k", "-Tutf8", "-man", "-rLL=80n", "-rLT=80n"};
    argv.insert(argv.end(), before.begin(), before.end());
    argv.push_back(page);
    // In a UTF-8 locale, as man runs it there: groff gives a character the
    // width the locale gives it, and in the C locale a wide one counts one.
    options o;
    o.env = {"PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8"};
    result r = run(GROFF, argv, o);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

bool has_wide_character(const std::string &text)
{
    for (const auto &g : glyphs(text))
        if (display_width(g.text) == 2)
            return true;
    return false;
}

// Why the tool cannot be run in the page's language here, or empty.
std::string why_tool_cannot_speak(const translated_page &p)
{
    std::string why = catalogue_unavailable();
    if (!why.empty())
        return why;
    if (test_locale(p.language).empty())
        return "no test locale for " + p.language;
    struct stat st {};
    if (stat(("/usr/share/locale/" + p.language + "/LC_MESSAGES/libc.mo").c_str(), &st) != 0)
        return "the C library's catalogue for " + p.language + " is not installed";
    return "";
}

// Whether the line ends with one of the C library's error texts in the
// language.
bool ends_with_system_text(const std::string &line, const std::string &language)
{
    for (int number = 1; number < 134; number++) {
        std::string text = ": " + system_error_text(language, number);
        if (line.size() > text.size() &&
            line.compare(line.size() - text.size(), text.size(), text) == 0)
            return true;
    }
    return false;
}

// Every line within 80 columns but the tool's own lines in its examples
// that end with a system error text: the page shows them exactly as the
// tool prints them, and its catalogue test holds their width.
TEST_P(TranslatedPage, FitsEightyColumnsAsManShowsIt)
{
    const translated_page &p = GetParam();
    std::string why = why_tool_cannot_speak(p);
    if (!why.empty())
        GTEST_SKIP() << why;
    std::vector<std::string> printed = printed_lines(p);
    options o;
    o.env = locale_environment(test_locale(p.language));
    o.env.insert(o.env.end(), {"MANWIDTH=80", "MANPAGER=cat"});
    result shown = run(MAN, {"man", "-l", built_page(p)}, o);
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.err, "");
    for (const auto &line : split_lines(shown.out)) {
        std::string text = glyph_text(line);
        int width = display_width(text);
        EXPECT_GE(width, 0) << "a character that cannot be shown: " << line;
        if (width <= 80)
            continue;
        std::string shown_line = spaces_squeezed(text.substr(text.find_first_not_of(' ')));
        bool tool_line = false;
        for (const auto &printed_line : printed)
            tool_line = tool_line || printed_line == shown_line;
        if (tool_line && ends_with_system_text(shown_line, p.language)) {
            std::cout << "unavoidable in " << p.language << ", " << width
                      << " columns (the tool's line with the system's text): " << text << "\n";
            continue;
        }
        ADD_FAILURE() << width << " columns: " << text;
    }
}

// groff's hyphenation patterns are English ones: formatted with
// hyphenation off, the page is the same.
TEST_P(TranslatedPage, IsNotHyphenated)
{
    std::string page = built_page(GetParam());
    EXPECT_EQ(formatted(page, {}), formatted(page, {"-rHY=0"}));
}

// Text without blanks between words breaks between characters, is not
// justified by stretching the few blanks it has, and gains no blank where
// the catalogue's lines were joined.
TEST_P(TranslatedPage, TextWithoutBlanksIsSetByItsOwnRules)
{
    temp_dir dir;
    std::string page = built_page(GetParam());
    if (!has_wide_character(read_file(page)))
        return; // a language whose words are set apart by blanks
    std::string as_is = formatted(page, {});
    std::string unjustified = dir.path + "/unjustified";
    write_file(unjustified, ".na\n");
    EXPECT_EQ(as_is, formatted(page, {unjustified}));
    for (const auto &line : split_lines(as_is)) {
        std::vector<glyph> text = glyphs(line);
        for (size_t i = 1; i + 1 < text.size(); i++)
            EXPECT_FALSE(text[i].text == " " && has_wide_character(text[i - 1].text) &&
                         has_wide_character(text[i + 1].text))
                << "a blank between two characters: " << glyph_text(line);
    }
}

TEST_P(TranslatedPage, QuotesOnlyMessagesTheToolPrints)
{
    const translated_page &p = GetParam();
    std::string why = why_tool_cannot_speak(p);
    if (!why.empty())
        GTEST_SKIP() << why;
    std::vector<std::string> printed = printed_lines(p);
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
        EXPECT_TRUE(found) << "the tool prints no line like: " << glyph_text(message)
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
