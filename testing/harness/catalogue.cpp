// SPDX-License-Identifier: GPL-2.0-or-later
#include "catalogue.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace harness {

namespace {

bool is_directory(const std::string &path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Where the C library looks for its own catalogues.
constexpr const char *system_catalogues = "/usr/share/locale";

// The C library's own catalogues stay out of sight, so its texts (option
// diagnostics, system error texts) are the untranslated ones whatever this
// machine carries: the tree covers them when the programs bind the same
// directory, an empty file system does when they bind another.
bool show_catalogues(const std::string &tree)
{
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    std::string target = CATALOGUE_DIR;
    bool inside = (target + "/").rfind(std::string(system_catalogues) + "/", 0) == 0;
    if (!inside && is_directory(system_catalogues) &&
        mount("none", system_catalogues, "tmpfs", MS_RDONLY, nullptr) != 0)
        return false;
    return mount(tree.c_str(), CATALOGUE_DIR, nullptr, MS_BIND, nullptr) == 0;
}

// The words of a list, one or more a line, without its comments (from a
// '#' to the end of the line).
std::vector<std::string> words(const std::string &list)
{
    std::vector<std::string> found;
    for (const auto &line : split_lines(list)) {
        std::istringstream in(line.substr(0, line.find('#')));
        for (std::string word; in >> word;)
            found.push_back(word);
    }
    return found;
}

// The locales the build makes for the tests, as LANG names them.
std::vector<std::string> made_locales()
{
    std::vector<std::string> locales = words(TEST_LOCALES);
    for (auto &locale : locales)
        locale += ".UTF-8";
    return locales;
}

} // namespace

std::string test_locale(const std::string &language)
{
    // A catalogue named after a language alone ("de") is shown in the
    // first locale of that language; one named after a country's variant
    // ("pt_BR") only in that country's locale.
    for (const auto &locale : made_locales()) {
        std::string name = locale.substr(0, locale.find('.'));
        if (name == language || name.rfind(language + "_", 0) == 0)
            return locale;
    }
    return "";
}

std::string catalogue_unavailable()
{
    if (geteuid() != 0)
        return "needs root for a private mount namespace";
    if (!is_directory(CATALOGUE_DIR))
        return "the catalogue directory " + std::string(CATALOGUE_DIR) +
               " does not exist here, so nothing can be mounted on it";
    for (const auto &locale : made_locales())
        if (!is_directory(std::string(TEST_LOCALE_DIR) + "/" + locale))
            return "the locale " + locale +
                   " was not generated (are the C library's locale sources installed?)";
    pid_t pid = fork();
    if (pid < 0)
        return "cannot fork";
    if (pid == 0)
        _exit(unshare(CLONE_NEWNS) == 0 &&
                      mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
                  ? 0
                  : 1);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "no private mount namespace available";
    return "";
}

std::vector<std::string> locale_environment(const std::string &lang)
{
    return {"PATH=/usr/bin:/bin", "LOCPATH=" + std::string(TEST_LOCALE_DIR), "LANG=" + lang};
}

options in_locale(const std::string &lang, const std::string &catalogue_tree)
{
    options o;
    o.env = locale_environment(lang);
    o.before_exec = [catalogue_tree] { return show_catalogues(catalogue_tree); };
    return o;
}

namespace {

// The text of one quoted piece, from the opening quote at line[start].
std::string unquote(const std::string &line, size_t start, const std::string &path)
{
    std::string text;
    size_t i = start + 1;
    for (; i < line.size() && line[i] != '"'; i++) {
        if (line[i] != '\\') {
            text += line[i];
            continue;
        }
        if (++i == line.size())
            break;
        switch (line[i]) {
        case 'n':
            text += '\n';
            break;
        case 't':
            text += '\t';
            break;
        default:
            text += line[i];
        }
    }
    if (i >= line.size())
        throw std::runtime_error("unterminated string in " + path + ": " + line);
    return text;
}

} // namespace

std::vector<po_message> read_po(const std::string &path)
{
    std::string source = read_file(path);
    if (source.empty())
        throw std::runtime_error("cannot read " + path);

    std::vector<po_message> messages;
    po_message current;
    std::string *field = nullptr;
    bool started = false;
    auto finish = [&] {
        if (started && !current.msgid.empty())
            messages.push_back(current);
        current = po_message{};
        field = nullptr;
        started = false;
    };

    for (const auto &line : split_lines(source)) {

        if (line.rfind("#,", 0) == 0) {
            // A flag line opens the next message.
            if (started && field == &current.msgstr)
                finish();
            current.fuzzy = line.find("fuzzy") != std::string::npos;
            current.c_format = line.find(" c-format") != std::string::npos;
        } else if (line.empty() || line[0] == '#') {
            // Comments and obsolete entries carry nothing that is compiled.
            if (started && field == &current.msgstr)
                finish();
        } else if (line.rfind("msgid ", 0) == 0) {
            if (started)
                finish();
            started = true;
            field = &current.msgid;
            *field = unquote(line, line.find('"'), path);
        } else if (line.rfind("msgstr ", 0) == 0) {
            field = &current.msgstr;
            *field = unquote(line, line.find('"'), path);
        } else if (line[0] == '"' && field) {
            *field += unquote(line, 0, path);
        } else {
            std::string message = "unexpected line in " + path;
            message.append(": ").append(line);
            throw std::runtime_error(message);
        }
    }
    finish();
    return messages;
}

po_header read_po_header(const std::string &path)
{
    po_header header;
    std::string text;
    bool in_text = false;
    for (const auto &line : split_lines(read_file(path))) {
        if (in_text) {
            if (line.empty() || line[0] != '"')
                break;
            text += unquote(line, 0, path);
        } else if (line.rfind("msgstr ", 0) == 0) {
            in_text = true;
            text = unquote(line, line.find('"'), path);
        } else if (line.rfind("msgid ", 0) == 0 && line != "msgid \"\"") {
            break; // no header entry
        } else if (line.rfind('#', 0) == 0 && line.rfind("#,", 0) != 0) {
            header.comment.append(line).append("\n");
        }
    }
    for (const auto &field : split_lines(text)) {
        size_t colon = field.find(": ");
        if (colon != std::string::npos)
            header.fields[field.substr(0, colon)] = field.substr(colon + 2);
    }
    return header;
}

std::vector<std::string> message_language_list()
{
    return {std::begin(message_languages), std::end(message_languages)};
}

catalogue read_catalogue(const std::string &po_path)
{
    catalogue c;
    for (const auto &m : read_po(po_path))
        if (!m.fuzzy && !m.msgstr.empty())
            c.texts[m.msgid] = m.msgstr;
    return c;
}

std::string catalogue::operator()(const std::string &msgid) const
{
    if (texts.empty())
        return msgid;
    auto found = texts.find(msgid);
    if (found != texts.end())
        return found->second;
    ADD_FAILURE() << "not translated: \"" << msgid << "\"";
    return msgid;
}

std::string catalogue::operator()(const std::string &msgid,
                                  const std::vector<std::string> &args) const
{
    std::string format = (*this)(msgid);
    std::string text;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); i++) {
        if (format[i] != '%') {
            text += format[i];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            text += '%';
            i++;
            continue;
        }
        // A translation may number its directives to put them in its own
        // order: %2$s is the second argument.
        size_t which = next++;
        size_t digits = format.find_first_not_of("0123456789", i + 1);
        if (digits != std::string::npos && digits > i + 1 && format[digits] == '$') {
            which = std::stoul(format.substr(i + 1, digits - i - 1)) - 1;
            i = digits;
        }
        // Flags, width and precision, then the conversion letter.
        i = format.find_first_not_of("#0- +'.0123456789", i + 1);
        if (i == std::string::npos || which >= args.size()) {
            ADD_FAILURE() << "more directives than arguments in \"" << format << "\"";
            return text;
        }
        text += args[which];
    }
    EXPECT_EQ(next, args.size()) << "fewer directives than arguments in \"" << format << "\"";
    return text;
}

} // namespace harness
