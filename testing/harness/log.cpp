// SPDX-License-Identifier: GPL-2.0-or-later
#include "log.h"

#include "protocol.h"

#include <gtest/gtest.h>

#include <stdlib.h>

namespace harness {

namespace {

// The result and error of an answer: a number, or -1 and the errno name.
void set_result(record &r, const answer &a)
{
    char *end = nullptr;
    long number = strtol(a.word.c_str(), &end, 10);
    // An empty word also leaves end at a terminating zero, so it is tested apart. "3" is read to
    // its end and becomes the result; "ENOTTY" stops strtol at its first letter and becomes the
    // error beside -1.
    if (!a.word.empty() && *end == '\0') {
        r.result = number;
    } else {
        r.result = -1;
        r.error = a.word;
    }
}

std::string quoted(const std::string &path)
{
    return "\"" + path + "\"";
}

// Words split by blanks, a quoted one taken whole.
bool split_words(const std::string &text, std::vector<std::string> &words)
{
    for (size_t at = 0; at < text.size();) {
        if (text[at] == ' ') {
            at++;
        } else if (text[at] == '"') {
            // A closing quote counts only with a blank after it, so a quote inside a path does not
            // end the word. The word keeps both its quotes, as quoted() writes them.
            size_t end = text.find("\" ", at + 1);
            if (end == std::string::npos) {
                // The last word has no blank after it, so the text itself must end in a quote. The
                // length test keeps a lone opening quote from serving as its own end.
                if (text.back() != '"' || text.size() - at < 2)
                    return false;
                end = text.size() - 1;
            }
            words.push_back(text.substr(at, end - at + 1));
            at = end + 1;
        } else {
            size_t end = text.find(' ', at);
            if (end == std::string::npos)
                end = text.size();
            words.push_back(text.substr(at, end - at));
            at = end;
        }
    }
    // Text of blanks alone is refused, so parse() can take words[0].
    return !words.empty();
}

bool parse(const std::string &line, record &r)
{
    // The last " = " is the one before the result, so a path holding " = " stays whole among the
    // operands.
    size_t equals = line.rfind(" = ");
    if (equals == std::string::npos)
        return false;
    std::vector<std::string> words;
    if (!split_words(line.substr(0, equals), words))
        return false;
    r.call = words[0];
    r.operands.assign(words.begin() + 1, words.end());
    std::string rest = line.substr(equals + 3);
    size_t blank = rest.find(' ');
    // Without a blank, blank is npos and the whole rest is the number.
    std::string number = rest.substr(0, blank);
    char *end = nullptr;
    r.result = strtol(number.c_str(), &end, 10);
    if (number.empty() || *end != '\0')
        return false;
    // What follows the number is an error name after -1 and a stored value after any other result:
    // "-1 ENOTTY" fills error, "0 KEY=2" fills shown.
    if (blank != std::string::npos) {
        (r.result == -1 ? r.error : r.shown) = rest.substr(blank + 1);
    }
    return true;
}

} // namespace

record &record::shows(long value)
{
    // The request is the second operand, after the descriptor, as logged::ioctl() lays it out. A
    // row without a shown key does not match; then the test fails but the record comes back
    // unchanged, so a chain of calls goes on.
    for (const auto &q : standin::requests)
        if (operands.size() >= 2 && operands[1] == q.name && q.shown) {
            shown = std::string(q.shown) + "=" + std::to_string(value);
            return *this;
        }
    ADD_FAILURE() << "the stand-in shows no stored value for " << line_of(*this);
    return *this;
}

// The inverse of parse(): read_log() compares the two, so a change to the order or the blanks here
// needs the same change there.
std::string line_of(const record &r)
{
    std::string line = r.call;
    for (const auto &operand : r.operands)
        line += " " + operand;
    line += " = " + std::to_string(r.result);
    if (!r.error.empty())
        line += " " + r.error;
    if (!r.shown.empty())
        line += " " + r.shown;
    return line;
}

std::vector<record> read_log(const std::vector<std::string> &log)
{
    std::vector<record> found;
    for (const auto &line : log) {
        record r;
        // parse() alone is lenient: it drops doubled blanks, and strtol takes "+3" or "03".
        // Rebuilding the line exposes these, since "close  3 = 0" comes back with one blank. A bad
        // line is left out and the reading goes on.
        if (!parse(line, r) || line_of(r) != line) {
            ADD_FAILURE() << "a log line the reader cannot take apart: " << line;
            continue;
        }
        found.push_back(r);
    }
    return found;
}

std::vector<record> calls_to(const std::vector<record> &log, std::string_view call)
{
    std::vector<record> found;
    for (const auto &r : log)
        if (r.call == call)
            found.push_back(r);
    return found;
}

namespace logged {

record open(const std::string &path, const std::string &flags, const answer &result)
{
    record r{.call = "open", .operands = {quoted(path), flags}};
    set_result(r, result);
    return r;
}

record close(int fd, const answer &result)
{
    record r{.call = "close", .operands = {std::to_string(fd)}};
    set_result(r, result);
    return r;
}

record isatty(int fd, int result)
{
    // The result is a plain number with no errno name, so 0 stands for a descriptor that is no
    // terminal.
    return {.call = "isatty", .operands = {std::to_string(fd)}, .result = result};
}

record ioctl(int fd, std::string_view request, const answer &result)
{
    record r{.call = "ioctl", .operands = {std::to_string(fd), std::string(request)}};
    set_result(r, result);
    return r;
}

record dup(int fd, const answer &result)
{
    record r{.call = "dup", .operands = {std::to_string(fd)}};
    set_result(r, result);
    return r;
}

record pivot_root(const std::string &new_root, const std::string &put_old, const answer &result)
{
    record r{.call = "pivot_root", .operands = {quoted(new_root), quoted(put_old)}};
    set_result(r, result);
    return r;
}

record renameat2(const std::string &from, const std::string &to, const answer &result)
{
    // AT_FDCWD and RENAME_EXCHANGE, as the stand-in logs them.
    record r{.call = "renameat2", .operands = {"-100", quoted(from), "-100", quoted(to), "2"}};
    set_result(r, result);
    return r;
}

} // namespace logged

} // namespace harness
