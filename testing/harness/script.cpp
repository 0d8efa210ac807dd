// SPDX-License-Identifier: GPL-2.0-or-later
#include "script.h"

#include "protocol.h"

#include <string.h>

#include <stdexcept>

namespace harness {

namespace {

// A script line: its first word, then what follows it.
std::string line_of(std::string_view word, const std::string &rest = "")
{
    return std::string(word) + (rest.empty() ? "" : " " + rest);
}

} // namespace

answer fails(int error)
{
    // The lookup gives null for a number it does not know, which must not reach std::string.
    const char *name = strerrorname_np(error);
    if (!name)
        throw std::runtime_error("no errno name for " + std::to_string(error));
    // The explicit std::string selects answer's private constructor for words, open to this
    // function as a friend.
    return answer(std::string(name));
}

script::target &script::target::open_errno(int error)
{
    return set("open_errno", fails(error).word);
}

script::target &script::target::blocking_errno(int error)
{
    return set("blocking_errno", fails(error).word);
}

script::target &script::target::scancodes(unsigned first, unsigned last, const answer &a)
{
    // Appended piece by piece: g++ 12 at -O3 sees a false overlap in
    // "-" + std::to_string(...) and fails with -Werror=restrict.
    std::string key = "sc";
    // One scancode gives a key such as "sc7", a range from 1 to 5 gives "sc1-5".
    key.append(std::to_string(first));
    if (last != first)
        key.append("-").append(std::to_string(last));
    return set(key, a.word);
}

script::target &script::target::answers(std::string_view request, const answer &a)
{
    // Callers name the request as the kernel does; the table turns that into the attribute the
    // script uses. An unknown name throws, so a misspelt request cannot go unnoticed.
    for (const auto &q : standin::requests)
        if (request == q.name)
            return set(q.attribute, a.word);
    throw std::runtime_error("the stand-in answers no request " + std::string(request));
}

script::target &script::target::set(const std::string &key, const std::string &value)
{
    // Attributes pile up in the order of the calls; setting a key twice writes it twice and
    // replaces nothing.
    line += " " + key + "=" + value;
    return *this;
}

script::target &script::path(const std::string &p)
{
    // Blanks separate the words of a line and a newline ends it, so a path holding either would be
    // read as something else.
    if (p.empty() || p.find_first_of(" \t\n") != std::string::npos)
        throw std::runtime_error("a script path has no blanks: \"" + p + "\"");
    // A deque keeps references to its elements valid when it grows at the end, so a target
    // returned earlier can still be added to. The target also points back to this script, which
    // must outlive the chain and stay where it is.
    return lines.emplace_back(target(this, line_of(standin::word::path, p)));
}

script::target &script::fd(int n)
{
    return lines.emplace_back(target(this, line_of(standin::word::fd, std::to_string(n))));
}

script &script::pivot_root(const answer &a)
{
    // The line is complete as it stands, so the script is returned rather than a target that would
    // take attributes.
    lines.emplace_back(target(this, line_of(standin::word::pivot_root, a.word)));
    return *this;
}

script &script::renameat2(const answer &a)
{
    lines.emplace_back(target(this, line_of(standin::word::renameat2, a.word)));
    return *this;
}

script &script::dup(int fd, int error)
{
    // The operands are the descriptor and the errno name, as in "1 EIO".
    lines.emplace_back(
        target(this, line_of(standin::word::dup, std::to_string(fd) + " " + fails(error).word)));
    return *this;
}

script &script::close_copy(int fd, int error)
{
    lines.emplace_back(target(
        this, line_of(standin::word::close_copy, std::to_string(fd) + " " + fails(error).word)));
    return *this;
}

script &script::linebuffered()
{
    lines.emplace_back(target(this, line_of(standin::word::linebuffered)));
    return *this;
}

script &script::passthrough()
{
    lines.emplace_back(target(this, line_of(standin::word::passthrough)));
    return *this;
}

script &script::noproc()
{
    lines.emplace_back(target(this, line_of(standin::word::noproc)));
    return *this;
}

std::string script::target::text() const
{
    // Gives every line of the owning script, not just this target's, so a chain can end on a
    // target.
    return owner->text();
}

std::string script::text() const
{
    std::string all;
    // Each line, the last included, ends in a newline; a script without lines gives an empty
    // string.
    for (const auto &t : lines)
        all += t.line + "\n";
    return all;
}

} // namespace harness
