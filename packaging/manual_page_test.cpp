// SPDX-License-Identifier: GPL-2.0-or-later
// The manual pages: both formatters' lint finds nothing, each page renders
// within 80 columns with its sections in the customary order, describes every
// option its tool's help text names and the environment it reads, sits in the
// section that the help text points to, and quotes the messages the tool
// prints as the tool prints them.

#include "harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

using namespace harness;

namespace {

struct page {
    std::string tool{};
    std::string source{}; // relative to the top of the sources
    std::string section{};
    bool help_on_stderr = false; // the console tools print their help there
    std::string domain{};        // of the message catalogue
};

void PrintTo(const page &p, std::ostream *os)
{
    *os << p.source;
}

// Every tool's page; only_family keeps one family's.
std::vector<page> pages_of(std::string_view only_family = "")
{
    std::vector<page> found;
    for (const auto &t : tools)
        if (only_family.empty() || t.family == only_family)
            found.push_back({.tool = std::string(t.name),
                             .source = page_of(t),
                             .section = std::string(t.section),
                             .help_on_stderr = t.family == "vttools",
                             .domain = std::string(t.domain)});
    return found;
}

const std::vector<page> pages = pages_of();

std::string path_of(const page &p)
{
    return std::string(SOURCE_DIR) + "/" + p.source;
}

// Formatted text without the overstrikes that make bold and underline.
std::string without_overstrikes(const std::string &formatted)
{
    std::string plain;
    for (char c : formatted) {
        if (c == '\b') {
            if (!plain.empty())
                plain.pop_back();
        } else {
            plain += c;
        }
    }
    return plain;
}

// The page as plain text, in lines too wide to ever wrap a message.
std::string rendered(const page &p)
{
    result r = run(MANDOC, {"mandoc", "-Tascii", "-Owidth=1000", path_of(p)});
    EXPECT_EQ(r.status, 0) << r.err;
    return without_overstrikes(r.out);
}

// Blanks run together into one, so an indented tag and running text match
// alike.
std::string blanks_squeezed(const std::string &text)
{
    return std::regex_replace(text, std::regex("[ \t\n]+"), " ");
}

// The text between a heading and the next one.
std::string section_of(const std::string &text, const std::string &heading)
{
    size_t from = text.find("\n" + heading + "\n");
    if (from == std::string::npos)
        return "";
    from += heading.size() + 2;
    size_t to = text.find("\n\n", from);
    while (to != std::string::npos && to + 2 < text.size() && text[to + 2] == ' ')
        to = text.find("\n\n", to + 2);
    return text.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

class ManualPage : public testing::TestWithParam<page> {
  protected:
    void SetUp() override
    {
        if (std::string(MANDOC).empty() || std::string(GROFF).empty())
            GTEST_SKIP() << "mandoc or groff is not installed";
    }
};

TEST_P(ManualPage, LintFindsNothing)
{
    const page &p = GetParam();
    result mandoc = run(MANDOC, {"mandoc", "-Tlint", path_of(p)});
    EXPECT_EQ(mandoc.out + mandoc.err, "");
    EXPECT_EQ(mandoc.status, 0);

    result groff = run(GROFF, {"groff", "-ww", "-z", "-man", path_of(p)});
    EXPECT_EQ(groff.out + groff.err, "");
    EXPECT_EQ(groff.status, 0);
}

TEST_P(ManualPage, RendersWithItsNameAndSection)
{
    const page &p = GetParam();
    std::string text = rendered(p);
    std::string upper;
    for (char c : p.tool)
        upper += static_cast<char>(c - 'a' + 'A');
    EXPECT_EQ(text.rfind(upper + "(" + p.section + ")", 0), 0U) << text.substr(0, 80);
    EXPECT_NE(text.find("\n       " + p.tool + " - "), std::string::npos) << "no NAME line";
}

// The sections a page may have, in the order a reader looks for them, and
// whether every page has it.
const std::vector<std::pair<std::string, bool>> section_order = {
    {"NAME", true},      {"SYNOPSIS", true},    {"DESCRIPTION", true}, {"OPTIONS", true},
    {"OPERANDS", false}, {"EXIT STATUS", true}, {"DIAGNOSTICS", true}, {"ENVIRONMENT", true},
    {"FILES", true},     {"NOTES", false},      {"EXAMPLES", true},    {"SEE ALSO", true},
};

TEST_P(ManualPage, HasItsSectionsInOrder)
{
    std::vector<std::string> found;
    for (const auto &line : split_lines(rendered(GetParam())))
        if (std::regex_match(line, std::regex("[A-Z][A-Z ]*")))
            found.push_back(line);
    std::vector<std::string> expected;
    for (const auto &[heading, always] : section_order)
        if (always || std::find(found.begin(), found.end(), heading) != found.end())
            expected.push_back(heading);
    EXPECT_EQ(found, expected);
}

// As man shows it on an 80-column terminal, through either formatter.
TEST_P(ManualPage, FitsEightyColumns)
{
    const page &p = GetParam();
    for (const auto &argv : std::vector<std::vector<std::string>>{
             {"groff", "-man", "-Tascii", "-rLL=80n", "-rLT=80n", path_of(p)},
             {"mandoc", "-Tascii", "-Owidth=80", path_of(p)}}) {
        result r = run(argv[0] == "groff" ? GROFF : MANDOC, argv);
        ASSERT_EQ(r.status, 0) << r.err;
        for (const auto &line : split_lines(without_overstrikes(r.out)))
            EXPECT_LE(line.size(), 80U) << argv[0] << ": " << line;
    }
}

TEST_P(ManualPage, SeeAlsoIsSortedBySectionThenName)
{
    std::string refs = blanks_squeezed(section_of(rendered(GetParam()), "SEE ALSO"));
    std::vector<std::pair<std::string, std::string>> entries;
    std::regex entry(R"(([a-z_0-9]+)\(([1-9])\))");
    for (std::sregex_iterator it(refs.begin(), refs.end(), entry), end; it != end; ++it)
        entries.emplace_back((*it)[2], (*it)[1]);
    ASSERT_FALSE(entries.empty()) << refs;
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end())) << refs;
}

TEST_P(ManualPage, NamesTheEnvironmentAndTheCatalogue)
{
    const page &p = GetParam();
    std::string text = rendered(p);
    std::string environment = section_of(text, "ENVIRONMENT");
    for (const char *variable :
         {"LANG", "LC_ALL", "LC_MESSAGES", "LANGUAGE", "POSIXLY_CORRECT", "LOCPATH"})
        EXPECT_TRUE(
            std::regex_search(environment, std::regex(std::string("\\b") + variable + "\\b")))
            << variable;
    EXPECT_NE(section_of(text, "FILES").find("/usr/share/locale/*/LC_MESSAGES/" + p.domain + ".mo"),
              std::string::npos)
        << p.domain;
}

TEST_P(ManualPage, DescribesEveryOptionOfTheHelpText)
{
    const page &p = GetParam();
    result help = run(tool(p.tool), {p.tool, "--help"});
    ASSERT_EQ(help.status, 0);
    const std::string &text = p.help_on_stderr ? help.err : help.out;

    std::set<std::string> options;
    std::regex option(R"((^|[ ,])(--?[A-Za-z][-A-Za-z]*))");
    for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it)
        options.insert((*it)[2]);
    ASSERT_GE(options.size(), 4U) << text;

    std::string page_text = rendered(p);
    size_t from = page_text.find("\nOPTIONS\n");
    size_t to = page_text.find("\nEXIT STATUS\n");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    std::string described = page_text.substr(from, to - from);
    for (const auto &o : options) {
        std::regex as_word("(^|[^-A-Za-z])" + o + "([^-A-Za-z]|$)");
        EXPECT_TRUE(std::regex_search(described, as_word)) << o << " is not described";
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, ManualPage, testing::ValuesIn(pages),
                         [](const auto &param_info) { return param_info.param.tool; });

// The administration tools' help texts end with a reference to their page.
using ManualReference = ManualPage;

TEST_P(ManualReference, IsTheSectionThePageIsIn)
{
    const page &p = GetParam();
    result help = run(tool(p.tool), {p.tool, "--help"});
    std::smatch reference;
    ASSERT_TRUE(std::regex_search(help.out, reference, std::regex(R"(see ([a-z]+)\(([1-9])\))")))
        << help.out;
    EXPECT_EQ(reference[1].str(), p.tool);
    EXPECT_EQ(reference[2].str(), p.section);
}

INSTANTIATE_TEST_SUITE_P(Pages, ManualReference, testing::ValuesIn(pages_of("systools")),
                         [](const auto &param_info) { return param_info.param.tool; });

// Runs that need no device and no privilege, and the first lines of what
// each prints (standard error, or standard output for a version line).
struct message_case {
    std::string tool{};
    std::vector<std::string> args{};
    size_t lines = 0;
    bool from_stdout = false;
};

void PrintTo(const message_case &c, std::ostream *os)
{
    *os << c.tool;
    for (const auto &a : c.args)
        *os << " " << a;
}

const std::vector<message_case> message_cases = {
    {.tool = "vtfront", .args = {"-V"}, .lines = 1, .from_stdout = true},
    {.tool = "vtfront", .args = {"-x"}, .lines = 1},
    {.tool = "vtfront", .args = {"-C"}, .lines = 1},
    {.tool = "vtfront", .args = {"--word"}, .lines = 1},
    {.tool = "scanlist", .args = {"-V"}, .lines = 1, .from_stdout = true},
    {.tool = "scanlist", .args = {"-x"}, .lines = 1},
    {.tool = "scanlist", .args = {"--word"}, .lines = 1},
    {.tool = "scanlist", .args = {"--help=x"}, .lines = 1},
    {.tool = "slicedrop", .args = {"-V"}, .lines = 1, .from_stdout = true},
    {.tool = "slicedrop", .lines = 2},
    {.tool = "slicedrop", .args = {"-x"}, .lines = 2},
    {.tool = "slicedrop", .args = {"--word"}, .lines = 1},
    {.tool = "basehop", .args = {"-V"}, .lines = 1, .from_stdout = true},
    {.tool = "basehop", .lines = 2},
    {.tool = "basehop", .args = {"-x"}, .lines = 2},
    {.tool = "basehop", .args = {"--word"}, .lines = 1},
    {.tool = "twinmove", .args = {"-V"}, .lines = 1, .from_stdout = true},
    {.tool = "twinmove", .lines = 2},
    {.tool = "twinmove", .args = {"a", "b", "c"}, .lines = 2},
    {.tool = "twinmove", .args = {"-x"}, .lines = 2},
    {.tool = "twinmove", .args = {"--word"}, .lines = 1},
};

class QuotedMessage : public testing::TestWithParam<message_case> {};

TEST_P(QuotedMessage, AppearsInThePageAsPrinted)
{
    const message_case &c = GetParam();
    if (std::string(MANDOC).empty())
        GTEST_SKIP() << "mandoc is not installed";
    const page *p = nullptr;
    for (const auto &candidate : pages)
        if (candidate.tool == c.tool)
            p = &candidate;
    ASSERT_NE(p, nullptr);

    std::vector<std::string> argv = {c.tool};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    result r = run(tool(c.tool), argv);
    std::vector<std::string> printed = split_lines(c.from_stdout ? r.out : r.err);
    ASSERT_GE(printed.size(), c.lines) << r.err;

    std::string page_text = blanks_squeezed(rendered(*p));
    for (size_t i = 0; i < c.lines; i++)
        EXPECT_NE(page_text.find(blanks_squeezed(printed[i])), std::string::npos) << printed[i];
}

INSTANTIATE_TEST_SUITE_P(Runs, QuotedMessage, testing::ValuesIn(message_cases));

// What the administration tools' pages say an option after the operands
// turns into when POSIXLY_CORRECT stops the option scanner at the first
// operand. None of these runs reaches the kernel request.
struct posix_case {
    std::string tool{};
    std::vector<std::string> args{};
    std::string first_line{};
};

void PrintTo(const posix_case &c, std::ostream *os)
{
    *os << c.tool;
    for (const auto &a : c.args)
        *os << " " << a;
}

const std::vector<posix_case> posix_cases = {
    {.tool = "slicedrop",
     .args = {"/dev/null", "2", "-h"},
     .first_line = "slicedrop: not enough arguments"},
    {.tool = "slicedrop",
     .args = {"/dev/null", "-1"},
     .first_line =
         "slicedrop: invalid partition number argument: '-1': Numerical result out of range"},
    {.tool = "basehop", .args = {"/mnt", "/mnt/old", "-h"}, .first_line = "basehop: bad usage"},
    {.tool = "twinmove", .args = {"a", "b", "-V"}, .first_line = "twinmove: too many arguments"},
};

class OptionAfterOperands : public testing::TestWithParam<posix_case> {};

TEST_P(OptionAfterOperands, CountsAsAnOperandUnderPosixlyCorrect)
{
    const posix_case &c = GetParam();
    std::vector<std::string> argv = {c.tool};
    argv.insert(argv.end(), c.args.begin(), c.args.end());

    result usual = run(tool(c.tool), argv);
    options posixly;
    posixly.env.emplace_back("POSIXLY_CORRECT=1");
    result posix = run(tool(c.tool), argv, posixly);
    EXPECT_EQ(posix.status, 1);
    EXPECT_EQ(posix.out, "");
    std::vector<std::string> printed = split_lines(posix.err);
    ASSERT_FALSE(printed.empty());
    EXPECT_EQ(printed[0], c.first_line);
    EXPECT_NE(split_lines(usual.err + usual.out).at(0), c.first_line)
        << "the option was seen anyway";
}

INSTANTIATE_TEST_SUITE_P(Runs, OptionAfterOperands, testing::ValuesIn(posix_cases));

// A version line lost on a full device is reported as each page says.
using LostOutput = ManualPage;

TEST_P(LostOutput, IsTheWriteErrorThePageQuotes)
{
    const page &p = GetParam();
    options to_full;
    to_full.out = stream::of(stream::full);
    result r = run(tool(p.tool), {p.tool, "-V"}, to_full);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, p.tool + ": write error: " + error_text(ENOSPC) + "\n");
    EXPECT_NE(blanks_squeezed(rendered(p)).find(p.tool + ": write error: text"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Pages, LostOutput, testing::ValuesIn(pages),
                         [](const auto &param_info) { return param_info.param.tool; });

} // namespace
