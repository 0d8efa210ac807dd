// SPDX-License-Identifier: GPL-2.0-or-later
#include "catalogue_checks.h"

#include <fcntl.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wchar.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <set>

namespace harness {

namespace {

// Keyed by msgid so that a template and a translation can be compared entry by entry. Where a
// msgid occurs twice, the later message replaces the earlier one. Iteration then goes in msgid
// order, not file order.
std::map<std::string, po_message> by_id(const std::vector<po_message> &messages)
{
    std::map<std::string, po_message> found;
    for (const auto &m : messages)
        found[m.msgid] = m;
    return found;
}

// The blanks and line feeds at either end of a text.
std::string ends(const std::string &text)
{
    // The two ends are joined by a bar, so "  usage\n" gives "  |\n" and "usage" gives "|". A text
    // made of nothing but blanks and line feeds, or an empty one, comes back whole and without a
    // bar.
    size_t first = text.find_first_not_of(" \n");
    if (first == std::string::npos)
        return text;
    size_t last = text.find_last_not_of(" \n");
    return text.substr(0, first) + "|" + text.substr(last + 1);
}

} // namespace

void expect_extracted_exactly(const std::string &template_path,
                              const std::vector<std::string> &translatable,
                              const std::vector<std::string> &untranslated)
{
    auto extracted = by_id(read_po(template_path));
    // The two loops check opposite directions: first that the wanted texts are in the template,
    // then that the template's texts are wanted. Both use non-fatal expectations, so one run names
    // all the differences.
    for (const auto &text : translatable)
        EXPECT_TRUE(extracted.count(text)) << "not extracted: \"" << text << "\"";
    std::set<std::string> expected(translatable.begin(), translatable.end());
    std::set<std::string> as_printed(untranslated.begin(), untranslated.end());
    for (const auto &[id, message] : extracted) {
        // This test comes first, so a text listed both as translatable and as untranslated is
        // reported here.
        if (as_printed.count(id))
            ADD_FAILURE() << "extracted, though printed as it is in every locale: \"" << id << "\"";
        else
            EXPECT_TRUE(expected.count(id))
                << "extracted but not meant for translation: \"" << id << "\"";
    }
}

void expect_marked_c_format(const std::string &template_path,
                            const std::vector<std::string> &formats)
{
    auto extracted = by_id(read_po(template_path));
    for (const auto &text : formats) {
        // Fatal, because the operator[] below would insert an empty message for a missing text and
        // then blame its c-format mark. The formats after the first missing one are not looked at.
        ASSERT_TRUE(extracted.count(text)) << text;
        EXPECT_TRUE(extracted[text].c_format) << "not marked c-format: \"" << text << "\"";
    }
}

void expect_translations_complete(const std::string &template_path, const std::string &po_dir,
                                  const std::vector<std::string> &languages,
                                  const std::vector<std::string> &open_end)
{
    auto extracted = by_id(read_po(template_path));
    for (const auto &language : languages) {
        SCOPED_TRACE(language);
        std::string po = po_dir;
        // append() changes the string it is called on, so the path is built in a copy of po_dir
        // made afresh for each language. read_po throws when the file is empty or cannot be read,
        // which ends the whole check.
        auto translated = by_id(read_po(po.append("/").append(language).append(".po")));
        for (const auto &[id, message] : extracted) {
            auto found = translated.find(id);
            if (found == translated.end()) {
                ADD_FAILURE() << "missing: \"" << id << "\"";
                continue;
            }
            const po_message &m = found->second;
            EXPECT_FALSE(m.fuzzy) << id;
            EXPECT_FALSE(m.msgstr.empty()) << id;
            bool open = std::find(open_end.begin(), open_end.end(), id) != open_end.end();
            // The part before the bar is the leading white space: "\nTry: " gives "\n". It holds
            // only blanks and line feeds, so the first bar found is the separator even if the text
            // has bars of its own.
            std::string start = ends(id).substr(0, ends(id).find('|'));
            if (open)
                EXPECT_EQ(ends(m.msgstr).substr(0, ends(m.msgstr).find('|')), start) << id;
            else
                EXPECT_EQ(ends(m.msgstr), ends(id)) << id;
        }
        // The reverse direction. Obsolete entries begin with '#' and read_po passes over them, so
        // a text kept in that form does not count as left over.
        for (const auto &[id, message] : translated)
            EXPECT_TRUE(extracted.count(id)) << "no longer in the sources: \"" << id << "\"";
    }
}

void expect_headers_filled(const std::string &template_path, const std::string &po_dir)
{
    po_header from_template = read_po_header(template_path);
    for (const auto &language : message_language_list()) {
        SCOPED_TRACE(language);
        std::string po = po_dir;
        po_header header = read_po_header(po.append("/").append(language).append(".po"));
        // operator[] makes an absent field read as empty, which is why neither header can be
        // const. An absent field therefore passes the placeholder checks below and is caught by
        // the check for empty fields after them.
        auto field = [&](const std::string &name) { return header.fields[name]; };
        EXPECT_NE(header.comment.find("GNU General Public License"), std::string::npos)
            << header.comment;
        EXPECT_EQ(field("Project-Id-Version"), from_template.fields["Project-Id-Version"]);
        EXPECT_EQ(field("Report-Msgid-Bugs-To"), from_template.fields["Report-Msgid-Bugs-To"]);
        EXPECT_EQ(field("Language"), language);
        EXPECT_EQ(field("Content-Type"), "text/plain; charset=UTF-8");
        EXPECT_EQ(field("Plural-Forms").rfind("nplurals=", 0), 0U) << field("Plural-Forms");
        // What msginit leaves for the translator to fill in.
        struct unfilled {
            const char *field, *placeholder;
        } placeholders[] = {
            {"PO-Revision-Date", "YEAR"},         {"Last-Translator", "FULL NAME"},
            {"Last-Translator", "EMAIL@ADDRESS"}, {"Language-Team", "LANGUAGE"},
            {"Language-Team", "LL@li.org"},
        };
        for (const auto &p : placeholders)
            EXPECT_EQ(field(p.field).find(p.placeholder), std::string::npos)
                << p.field << ": " << field(p.field);
        for (const char *name : {"PO-Revision-Date", "Last-Translator", "Language-Team"})
            EXPECT_FALSE(field(name).empty()) << name;
        for (const char *name : {"Last-Translator", "Language-Team"})
            EXPECT_NE(field(name).find('@'), std::string::npos) << name << ": " << field(name);
    }
}

int display_width(const std::string &line)
{
    // mbrtowc and wcwidth go by the LC_CTYPE of the calling thread's locale, so UTF-8 is set for
    // this thread alone and the test process's own locale does not matter.
    locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    if (utf8 == nullptr)
        return -1;
    locale_t before = uselocale(utf8);
    int width = 0;
    mbstate_t state{};
    const char *at = line.data();
    const char *end = at + line.size();
    while (at < end) {
        wchar_t c = 0;
        size_t length = mbrtowc(&c, at, end - at, &state);
        // mbrtowc returns 0 for a null character and the huge values (size_t)-1 and (size_t)-2 for
        // an invalid or cut-off sequence; these are turned into -1 before wcwidth sees c. wcwidth
        // itself gives -1 for control characters, so a line with a tab has no width. An "a"
        // followed by a three-byte CJK character counts 1 + 2 = 3 columns.
        int columns = length == 0 || length > static_cast<size_t>(end - at) ? -1 : wcwidth(c);
        if (columns < 0) {
            width = -1;
            break;
        }
        width += columns;
        at += length;
    }
    // The old locale goes back first, since a locale must not be freed while the thread still uses
    // it. The loop leaves by break, not return, so that this is reached on failure too.
    uselocale(before);
    freelocale(utf8);
    return width;
}

std::string system_error_text(const std::string &language, int number)
{
    std::string lang = test_locale(language);
    if (lang.empty())
        return "";
    // In a child of its own: the C library keeps a catalogue it loaded for
    // the rest of the process, which the leak checker of a sanitized test
    // would count against it. The test locales are found where LOCPATH
    // says; the C library's catalogues where it installed them.
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return "";
    pid_t child = fork();
    if (child == 0) {
        setenv("LOCPATH", TEST_LOCALE_DIR, 1);
        // LANGUAGE would take precedence over the locale's name when gettext picks a catalogue.
        unsetenv("LANGUAGE");
        locale_t in_language = newlocale(LC_ALL_MASK, lang.c_str(), nullptr);
        if (in_language != nullptr) {
            const char *text = strerror_l(number, in_language);
            ssize_t ignored = write(ends[1], text, strlen(text));
            (void)ignored;
        }
        // _exit leaves out the exit handlers and the flushing of stdio buffers inherited from the
        // test process. When the locale could not be opened nothing has been written, and the
        // parent returns an empty text.
        _exit(0);
    }
    ::close(ends[1]);
    std::string text;
    char buffer[512];
    // Reading goes on to end of file, which comes once no write end is open; hence the parent
    // closes its own beforehand. Draining the pipe before waiting also means the child cannot
    // block on a full one.
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    ::close(ends[0]);
    // After a failed fork child is -1, and waitpid would take that to mean any child of the test
    // process. The read loop has then met end of file at once, so the result is empty.
    if (child > 0)
        waitpid(child, nullptr, 0);
    return text;
}

void expect_lines_fit(const std::string &template_path, const std::string &po_dir,
                      const std::vector<printed_text> &printed)
{
    constexpr int columns = 80;
    // A probe only: without this locale display_width would return -1 for each line, and the
    // failures would speak of characters that cannot be shown.
    locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    ASSERT_NE(utf8, nullptr) << "no C.UTF-8 locale to measure the lines in";
    freelocale(utf8);

    std::set<std::string> rendered;
    for (const auto &row : printed)
        rendered.insert(row.msgid);
    for (const auto &[id, message] : by_id(read_po(template_path)))
        EXPECT_TRUE(rendered.count(id)) << "no row says how this is printed: \"" << id << "\"";

    auto languages = message_language_list();
    // With no languages the loop below would pass without having checked a line.
    ASSERT_FALSE(languages.empty());
    for (const auto &language : languages) {
        SCOPED_TRACE(language);
        std::string po = po_dir;
        catalogue texts = read_catalogue(po.append("/").append(language).append(".po"));
        // Left empty, so looking up a msgid gives the msgid itself.
        catalogue english;
        for (const auto &row : printed) {
            // Looking up a text the catalogue lacks would add a failure of its own. Fuzzy and
            // empty translations count as lacking, since read_catalogue drops them.
            if (!texts.texts.count(row.msgid))
                continue; // completeness is checked on its own
            std::string system;
            if (row.error != 0) {
                std::string error = system_error_text(language, row.error);
                ASSERT_NE(error, "") << "no locale to take the system's texts from";
                system = ": " + error;
            }
            // Both renderings share the row's values and the system text in the language under
            // test, so they differ only in the catalogue's text.
            auto print = [&](const catalogue &c) {
                return row.before + c(row.msgid, row.values) + row.after + system;
            };
            std::vector<std::string> lines = split_lines(print(texts));
            std::vector<std::string> untranslated = split_lines(print(english));
            for (size_t i = 0; i < lines.size(); i++) {
                const std::string &line = lines[i];
                int width = display_width(line);
                EXPECT_GE(width, 0) << "a character that cannot be shown: \"" << line << "\"";
                if (width <= columns)
                    continue;
                // Lines are compared by position, which makes sense only when both renderings have
                // equally many; the size test also keeps the index within untranslated. A line of
                // 85 columns is let through if its English counterpart takes 83, and fails if that
                // takes 79.
                if (lines.size() == untranslated.size() &&
                    display_width(untranslated[i]) > columns) {
                    std::cout << "unavoidable in " << language << ", " << width
                              << " columns (the English text too would not fit): \"" << line
                              << "\"\n";
                    continue;
                }
                ADD_FAILURE() << width << " columns: \"" << line << "\"\n  from \"" << row.msgid
                              << "\"";
            }
        }
    }
}

// GoogleTest finds this overload through the argument's namespace and shows the label in place of
// the object's bytes.
void PrintTo(const locale_run &c, std::ostream *os)
{
    *os << c.label;
}

std::string locale_run_name(const testing::TestParamInfo<locale_run> &p)
{
    // GoogleTest accepts only letters, digits and underscores here, and no name twice in a suite,
    // so labels have to keep to that.
    return p.param.label;
}

void expect_run(const locale_run &c, const std::string &catalogue_tree)
{
    options o = in_locale(c.lang, catalogue_tree);
    o.standin = c.standin;
    if (c.out_full)
        o.out = stream::of(stream::full);
    // argv must not be empty: its first element both selects the program and is passed on as the
    // program's own argv[0].
    result r = run(tool(c.argv[0]), c.argv, o);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
}

void PrintTo(const catalogue_run &c, std::ostream *os)
{
    *os << c.label;
}

std::string language_run_name(const testing::TestParamInfo<language_run> &p)
{
    return std::get<0>(p.param) + "_" + std::get<1>(p.param).label;
}

std::vector<std::string> languages_and_english()
{
    std::vector<std::string> languages = message_language_list();
    languages.emplace_back("en");
    return languages;
}

void expect_run(const language_run &r, const std::string &po_dir, const std::string &catalogue_tree)
{
    const auto &[language, c] = r;
    bool english = language == "en";
    // English is run in the Dutch locale, a real one for which no family has a catalogue, so the
    // programs fall back to their untranslated texts.
    std::string lang = english ? dutch : test_locale(language);
    ASSERT_FALSE(lang.empty()) << "no locale is made for the tests in the language " << language;
    catalogue texts;
    if (!english) {
        texts = read_catalogue(po_dir + "/" + language + ".po");
        // An empty catalogue hands back each msgid, so without this stop the run would be compared
        // with the English texts.
        ASSERT_FALSE(texts.texts.empty()) << language;
    }
    options o = in_locale(lang, catalogue_tree);
    o.standin = c.standin;
    if (c.out_full)
        o.out = stream::of(stream::full);
    result got = run(tool(c.argv[0]), c.argv, o);
    // Both out and err have to be set in a case, even for a stream that stays silent, because
    // calling an empty std::function throws.
    EXPECT_EQ(got.out, c.out(texts));
    EXPECT_EQ(got.err, c.err(texts));
    EXPECT_EQ(got.status, c.status);
    // A translation that is no translation would pass unseen.
    if (!english && !c.untranslated) {
        // The streams are joined, so a difference in either one is enough. A case that prints
        // nothing, or nothing that a translation changes, has to set untranslated or it fails
        // here.
        EXPECT_NE(got.out + got.err, c.out(catalogue{}) + c.err(catalogue{}));
    }
}

void catalogue_test::SetUp()
{
    // Asked anew before each test; a skip in SetUp keeps the test's body from running.
    std::string reason = catalogue_unavailable();
    if (!reason.empty())
        GTEST_SKIP() << reason;
}

} // namespace harness
