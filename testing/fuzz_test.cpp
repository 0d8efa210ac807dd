// SPDX-License-Identifier: GPL-2.0-or-later
// Every tool, run many times under the stand-in with argument vectors,
// kernel answers and standard streams drawn from a grammar. Each run is
// checked against what holds whatever the input: a status the tool
// documents, only the tool's own messages on standard error, only what the
// tool prints on standard output, an end within a time bound, and only the
// requests the tool makes in the log. The harness fails a run that a
// sanitizer reported on.
//
// FUZZ_SEED chooses the sequence (printed with every failure, to replay
// it), FUZZ_RUNS the number of runs of each tool.

#include "harness.h"
#include "profiles.h"
#include "protocol.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace harness;

namespace {

// Used when FUZZ_SEED is unset or empty, so that a plain run of the test draws the same runs each
// time.
constexpr unsigned long long default_seed = 20261218;
constexpr int default_runs = 150;
// The alarm is set in seconds for one run of a tool, not for the whole test.
constexpr unsigned time_bound_seconds = 10;

// An unset or empty variable gives the fallback. Base 0 lets strtoull read the prefix: "0x10" is
// 16, "010" is 8 and "10" is 10. A text that does not begin with a number gives 0, not the
// fallback.
unsigned long long env_number(const char *name, unsigned long long fallback)
{
    const char *text = getenv(name);
    return text && *text ? strtoull(text, nullptr, 0) : fallback;
}

// Patterns: a text as a sequence of pieces, each a literal or a class of
// texts.
enum class kind { literal, any, error_text, number, hex };

// Only a literal uses its text. The other kinds leave it empty, and match decides from the kind
// alone what they may cover.
struct piece {
    kind what{};
    std::string text{}; // for literal
};

using pattern = std::vector<piece>;

std::vector<std::string> error_texts()
{
    std::vector<std::string> texts;
    // Each text is copied into a string at once, since a later call of strerror may overwrite the
    // buffer an earlier one returned.
    for (int e = 0; e < 134; e++)
        texts.emplace_back(strerror(e));
    // The longest first, so that one text is not taken for the start of another.
    std::sort(texts.begin(), texts.end(),
              [](const std::string &a, const std::string &b) { return a.size() > b.size(); });
    return texts;
}

// The table is built at the first call and shared from then on, because match goes through it for
// every error_text piece it tries.
const std::vector<std::string> &all_error_texts()
{
    static const std::vector<std::string> texts = error_texts();
    return texts;
}

// Keeps two rules for the patterns built through it: no empty literal, and no two literals side by
// side. "ab" added after "x" makes the one piece "xab". This lets match, at an any piece, look for
// the whole text up to the next variable part instead of a fragment of it.
void add_literal(pattern &p, const std::string &text)
{
    if (text.empty())
        return;
    if (!p.empty() && p.back().what == kind::literal)
        p.back().text += text;
    else
        p.push_back({kind::literal, text});
}

// A printf format as a pattern: each directive stands for any text.
pattern from_format(const std::string &format)
{
    // For example, "%s: bad %d%%\n" becomes any, ": bad ", any, "%\n". The text between directives
    // gathers in literal and is added to the pattern when a directive or the end of the format is
    // reached.
    pattern p;
    std::string literal;
    for (size_t i = 0; i < format.size(); i++) {
        if (format[i] != '%') {
            literal += format[i];
            continue;
        }
        // A doubled percent sign prints one, so it belongs to the literal; skipping the second
        // keeps it from being read as the start of a directive.
        if (i + 1 < format.size() && format[i + 1] == '%') {
            literal += '%';
            i++;
            continue;
        }
        // The directive ends at its conversion letter, so flags, widths, positions and length
        // letters go with it: "%1$s", "%-8s" and "%lu" are each one piece. Without such a letter
        // the rest of the format counts as the directive.
        size_t end = format.find_first_of("diouxXscpn", i + 1);
        if (end == std::string::npos)
            end = format.size() - 1;
        i = end;
        add_literal(p, literal);
        literal.clear();
        p.push_back({kind::any, ""});
    }
    add_literal(p, literal);
    return p;
}

pattern join(std::initializer_list<pattern> parts)
{
    // Pieces go through add_literal again so that literals meeting at a seam merge: the parts
    // "vtfront: ", "bad %s" as a pattern, and "\n" give "vtfront: bad ", any, "\n".
    pattern p;
    for (const auto &part : parts)
        for (const auto &x : part) {
            if (x.what == kind::literal)
                add_literal(p, x.text);
            else
                p.push_back(x);
        }
    return p;
}

// Takes the text as it is, percent signs included, and unlike add_literal keeps an empty one. Such
// a pattern does no harm in made_of, which accepts only matches that move forward.
pattern lit(const std::string &text)
{
    return {{kind::literal, text}};
}

const pattern any = {{kind::any, ""}};
const pattern error = {{kind::error_text, ""}};

// Calls found(end) for every end at which p, begun at at, can match text;
// stops and returns true as soon as found does.
bool match(const std::string &text, size_t at, const pattern &p, size_t k,
           const std::function<bool(size_t)> &found)
{
    // All pieces are used up, so found decides whether this end will do. When it says no, the
    // false travels back to the pieces before, and each tries its next possible end; that is how
    // the search backtracks.
    if (k == p.size())
        return found(at);
    const piece &x = p[k];
    switch (x.what) {
    case kind::literal:
        // A text that ends too early compares as unequal. The start is never past the end of text,
        // which compare would answer with an exception, because every piece moves on only over
        // characters that are there.
        return text.compare(at, x.text.size(), x.text) == 0 &&
               match(text, at + x.text.size(), p, k + 1, found);
    case kind::any:
        // With a literal next, only the places where it occurs can end this piece, so the search
        // jumps from one to the next. In "x: y: z" before ": " it tries offset 1, then 4. The
        // piece may also be empty, when the literal stands right at the start.
        if (k + 1 < p.size() && p[k + 1].what == kind::literal) {
            for (size_t next = text.find(p[k + 1].text, at); next != std::string::npos;
                 next = text.find(p[k + 1].text, next + 1))
                if (match(text, next, p, k + 1, found))
                    return true;
            return false;
        }
        // Nothing fixed follows, so every end is offered, the shortest first and the empty one
        // included.
        for (size_t end = at; end <= text.size(); end++)
            if (match(text, end, p, k + 1, found))
                return true;
        return false;
    case kind::error_text:
        // A text that fits but leaves the rest unmatched does not end the search; the shorter ones
        // still get their turn.
        for (const auto &e : all_error_texts())
            if (text.compare(at, e.size(), e) == 0 && match(text, at + e.size(), p, k + 1, found))
                return true;
        return false;
    case kind::number:
    case kind::hex: {
        // Leading blanks are taken in, as a field printed with a width has them, then a minus sign
        // for a decimal number only. The digits are taken greedily and there must be at least one,
        // so "   88" is a number and "   -" is not.
        size_t end = at;
        while (end < text.size() && text[end] == ' ')
            end++;
        if (x.what == kind::number && end < text.size() && text[end] == '-')
            end++;
        size_t digits = end;
        while (end < text.size() &&
               (x.what == kind::hex ? isxdigit(static_cast<unsigned char>(text[end]))
                                    : isdigit(static_cast<unsigned char>(text[end]))))
            end++;
        return end > digits && match(text, end, p, k + 1, found);
    }
    }
    return false;
}

// Whether text is a sequence of texts that the patterns match.
bool made_of(const std::string &text, const std::vector<pattern> &patterns)
{
    // Whether the rest of the text can be split depends on the offset alone, so an offset that
    // failed once is not tried again. Without this the same tail would be searched anew for every
    // way of splitting what comes before it. Successes need no record, as the first one ends the
    // search.
    std::vector<char> failed(text.size() + 1, 0);
    std::function<bool(size_t)> rest = [&](size_t at) {
        if (at == text.size())
            return true;
        if (failed[at])
            return false;
        // A pattern has to move forward: a match of no characters would call rest at the same
        // offset again without end. An empty text never gets here and counts as made of the
        // patterns.
        for (const auto &p : patterns)
            if (match(text, at, p, 0, [&](size_t end) { return end > at && rest(end); }))
                return true;
        failed[at] = 1;
        return false;
    };
    return rest(0);
}

// The message templates of a tool: the template catalogue's texts whose
// source is the tool's own file or its family's frame.
std::vector<std::string> catalogue_texts(const tool_entry &t)
{
    std::ifstream in(std::string(SOURCE_DIR) + "/" + std::string(t.family) + "/po/" +
                     std::string(t.domain) + ".pot");
    std::vector<std::string> texts;
    std::string line, refs, msgid;
    bool in_msgid = false;
    // Takes a quoted string with its quotes as the first and last characters and drops them. An
    // escaped n or t becomes the control character; after any other backslash the next character
    // stands for itself, which covers quotes and backslashes.
    auto unquote = [](const std::string &quoted) {
        std::string out;
        for (size_t i = 1; i + 1 < quoted.size(); i++) {
            if (quoted[i] != '\\') {
                out += quoted[i];
                continue;
            }
            char c = quoted[++i];
            out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
        }
        return out;
    };
    auto finish = [&] {
        // Closes one catalogue entry. Its references decide whether the tool can print it: one
        // under the tool's own folder or the family's common folder is enough. The entry with the
        // empty msgid, the catalogue's header, is dropped.
        const std::string own = std::string(t.folder) + "/",
                          common = std::string(t.family) + "/common/";
        if (!msgid.empty() &&
            (refs.find(own) != std::string::npos || refs.find(common) != std::string::npos))
            texts.push_back(msgid);
        // Cleared even when the entry was not kept, or its references would be counted for the
        // next one.
        refs.clear();
        msgid.clear();
    };
    while (std::getline(in, line)) {
        if (line.starts_with("#:")) {
            // An entry may have several reference lines, so they are gathered until finish looks
            // at them.
            refs += line;
        } else if (line.starts_with("msgid ")) {
            msgid = unquote(line.substr(6));
            in_msgid = true;
        } else if (line.starts_with("\"") && in_msgid) {
            // A long msgid goes on in quoted lines of its own, often after an empty first one. The
            // flag keeps the quoted lines that follow a msgstr out of the text.
            msgid += unquote(line);
        } else if (line.starts_with("msgstr")) {
            in_msgid = false;
            finish();
        }
    }
    // A file that can't be opened ends the loop at once and shows up here too. The check is an
    // EXPECT because an ASSERT can only stand in a function that returns void.
    EXPECT_FALSE(texts.empty()) << "no catalogue texts for " << t.name;
    return texts;
}

// What one tool may print and request, and how its runs are drawn.
struct model {
    std::string name{};
    // Compared only for runs that exited; an end by a signal is a fault of its own.
    std::set<int> statuses{};
    // Each stream must split completely into texts from its list, in any order and number.
    std::vector<pattern> err{}, out{};
    std::vector<std::string> options{};
    std::vector<std::string> extra_formats{}; // messages the catalogue does not hold
};

// A tool's messages on standard error, as it and the option scanner give them.
std::vector<pattern> error_patterns(const model &m, const std::vector<std::string> &texts)
{
    // The name the runs pass as argv[0], which begins the tool's messages.
    const pattern name = lit(m.name + ": ");
    std::vector<pattern> err;
    std::vector<std::string> formats = texts;
    formats.insert(formats.end(), m.extra_formats.begin(), m.extra_formats.end());
    for (const auto &text : formats) {
        pattern p = from_format(text);
        // One text can appear in several shapes: after the name, after the name with an error text
        // behind it, or bare. So "dup2" also allows "slicedrop: dup2: Bad file descriptor\n".
        err.push_back(join({name, p, lit("\n")}));
        err.push_back(join({name, p, lit(": "), error, lit("\n")}));
        err.push_back(join({p, lit("\n")}));
        // A text that brings its own line break is also taken as a whole message, since the shapes
        // above would ask for a second break.
        if (text.ends_with("\n")) {
            err.push_back(p);
            err.push_back(join({name, p}));
        }
    }
    for (const char *diagnostic :
         {"invalid option -- '%c'", "unrecognized option '%s'",
          "option '%s' doesn't allow an argument", "option '%s' requires an argument",
          "option requires an argument -- '%c'"})
        err.push_back(join({name, from_format(diagnostic), lit("\n")}));
    // The first any covers the option as typed, the second the whole list of possibilities,
    // however many there are.
    err.push_back(
        join({name, lit("option '"), any, lit("' is ambiguous; possibilities:"), any, lit("\n")}));
    return err;
}

// The fixed texts of a run that the test takes from the tool itself.
std::string reference_output(const std::string &name, const std::string &option, bool err)
{
    // Run without a script and with the default streams. Taking the text from the tool means that
    // help and version need no copy here, which would have to follow each change of wording.
    result r = run(tool(name), {name, option});
    return err ? r.err : r.out;
}

model make_model(const tool_entry &t)
{
    model m;
    m.name = std::string(t.name);
    const std::vector<std::string> texts = catalogue_texts(t);
    // Building a model starts the tool itself, so it is done once for each test and not for each
    // run.
    const std::string version = reference_output(m.name, "-V", false);
    bool console = t.family == "vttools";
    // Should the standard descriptors not be fillable, the tool says why.
    m.extra_formats = {"/dev/null", "dup2"};
    // The console tools write their help to standard error, the others to standard output, so the
    // help text goes into a different list in each branch. The console tools get their statuses
    // further down, by name.
    if (console) {
        const std::string help = reference_output(m.name, "-h", true);
        m.err.push_back(lit(help));
        m.out = {lit(version)};
        m.options = {"-h",     "-V", "--help",  "--version", "--h", "--he", "--v",
                     "--vers", "-x", "--bogus", "--help=1",  "-hV", "-Vh",  "--"};
    } else {
        m.out = {lit(reference_output(m.name, "-h", false)), lit(version)};
        // Besides the plain options there are abbreviations, joined short options, unknown ones
        // and values given to options that take none, so that the option scanner's own messages
        // come up as well.
        m.options = {"-h", "-V",      "--help",   "--version", "--he", "--v", "--h", "--vers",
                     "-x", "--bogus", "--help=x", "-Vx",       "-xV",  "--",  "-hV", "--version=1"};
        m.statuses = {0, 1};
    }
    if (m.name == "vtfront") {
        m.statuses = {0, 1, 2, 64};
        // With the name in front and an error text behind, this allows "vtfront: vtfront:
        // VT_GETSTATE: Inappropriate ioctl for device\n": the name does appear twice.
        m.extra_formats.push_back("vtfront: VT_GETSTATE");
        m.out.push_back({{kind::number, ""}, {kind::literal, "\n"}});
        m.out.push_back(lit("serial\n"));
        // "--console=" is left open on purpose: arguments adds an operand to any option that ends
        // in an equals sign.
        for (const char *o : {"-n", "--next-available", "--n", "--next", "-C", "--console",
                              "--console=", "--c", "--con", "-nV", "-Cn", "-n-C"})
            m.options.emplace_back(o);
    } else if (m.name == "scanlist") {
        m.statuses = {0, 1, 64};
        for (const auto &text : texts)
            if (text.find("scancode") != std::string::npos && text.ends_with("\n"))
                m.out.push_back(from_format(text));
        // The table is described by its cells, not its lines. "\n 0x58:   88" splits into "\n
        // 0x58: ", with 58 as the hex piece, and a blank with the number 88, whose piece takes in
        // the remaining blank.
        m.out.push_back(join({lit("\n 0x"), {{kind::hex, ""}}, lit(": ")}));
        m.out.push_back(join({lit("\ne0 "), {{kind::hex, ""}}, lit(": ")}));
        m.out.push_back({{kind::literal, " "}, {kind::number, ""}});
        // A cell with a dash where a number would be. The number piece needs a digit, so this
        // takes a pattern of its own.
        m.out.push_back(lit("   -"));
        m.out.push_back(lit("\n"));
    } else if (m.name == "slicedrop") {
        m.extra_formats.push_back("invalid partition number argument: '%s'");
    }
    // Has to come last, when extra_formats is complete. The lambda builds the list from the
    // messages and then adds what m.err already held, the console tools' help; the assignment
    // replaces m.err only after that.
    m.err = [&] {
        std::vector<pattern> err = error_patterns(m, texts);
        err.insert(err.end(), m.err.begin(), m.err.end());
        return err;
    }();
    return m;
}

// One run as drawn.
struct plan {
    // The whole vector, the program name included.
    std::vector<std::string> argv{};
    std::string script{};
    unsigned closed = 0; // bit n: descriptor n closed
    // Never set for a descriptor that is closed, so each output has one state.
    bool full_out = false, full_err = false;
};

using rng = std::mt19937_64;

// The vector must not be empty, or size() - 1 wraps around. The result refers into the vector:
// with a temporary one it has to be used or copied within the same expression, as the callers do.
template <typename T> const T &pick(rng &g, const std::vector<T> &from)
{
    return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(g)];
}

// Every call moves the generator on. Adding, removing or reordering a draw anywhere therefore
// changes all later runs of a given seed.
bool chance(rng &g, double p)
{
    return std::bernoulli_distribution(p)(g);
}

// Operands: numbers of every shape, odd bytes, format directives, line
// breaks, the scripted devices and long words.
std::string operand(rng &g)
{
    // Several numbers sit at the edge of a type: 4294967295 and 4294967296 on both sides of the
    // 32-bit limit, 2147483648 and -2147483649 just outside a signed 32-bit int, and
    // 18446744073709551616 just past 64 bits.
    static const std::vector<std::string> words = {"0",
                                                   "1",
                                                   "2",
                                                   "+3",
                                                   "-1",
                                                   "007",
                                                   "08",
                                                   "4294967295",
                                                   "4294967296",
                                                   "2147483648",
                                                   "-2147483649",
                                                   "18446744073709551616",
                                                   "99999999999999999999999",
                                                   "0x10",
                                                   "1e3",
                                                   " 1",
                                                   "1 ",
                                                   "\t2",
                                                   "",
                                                   "1.5",
                                                   "-0",
                                                   "+",
                                                   "-",
                                                   "--",
                                                   "%s%n%x",
                                                   "%1$s",
                                                   "%*d",
                                                   "a\nb",
                                                   "\n",
                                                   "\xff\xfe",
                                                   "\x01",
                                                   "caf\xc3\xa9",
                                                   "/nonexistent/sdz",
                                                   "/dev/tty0",
                                                   "/dev/tty1",
                                                   "/dev/console",
                                                   "new",
                                                   "new/old",
                                                   "a",
                                                   "b",
                                                   "/",
                                                   ".",
                                                   "..",
                                                   "-- ",
                                                   "'",
                                                   "\"",
                                                   "\\",
                                                   "?",
                                                   "*"};
    std::string word = pick(g, words);
    // One word in ten gets a second one glued on, which makes mixtures the list does not hold,
    // such as "1" and "a" giving "1a".
    if (chance(g, 0.1))
        word += pick(g, words);
    // Long, but within what the stand-in logs of a request.
    if (chance(g, 0.02))
        word = std::string(std::uniform_int_distribution<size_t>(200, 450)(g), 'x');
    return word;
}

std::vector<std::string> arguments(rng &g, const model &m)
{
    std::vector<std::string> argv = {m.name};
    // From none to five words after the name, about three in ten of them options; the rest are
    // operands.
    int count = std::uniform_int_distribution<int>(0, 5)(g);
    for (int i = 0; i < count; i++) {
        if (chance(g, 0.3)) {
            std::string option = pick(g, m.options);
            // An option ending in an equals sign always gets its value. One in twenty of the
            // others has an operand attached too, so "-C" can become "-C/dev/tty1".
            if (option.ends_with("=") || chance(g, 0.05))
                option += operand(g);
            argv.push_back(option);
        } else {
            argv.push_back(operand(g));
        }
    }
    return argv;
}

const std::vector<std::string> errnos = {"EINVAL", "ENOTTY", "EIO",   "ENODEV", "EPERM",
                                         "EACCES", "EBUSY",  "ENXIO", "ENOENT", "EBADF"};

// Four answers in ten are errors. The others come evenly from the list, so a value named more than
// once is drawn more often: in "0", "0", "1", "-1" the 0 has half of them.
std::string errno_or(rng &g, std::vector<std::string> numbers)
{
    if (chance(g, 0.4))
        return pick(g, errnos);
    return pick(g, numbers);
}

// Console targets: some of the paths the search tries and the standard
// descriptors, with answers of every kind.
std::string console_script(rng &g)
{
    static const std::vector<std::string> targets = {"path /proc/self/fd/0",
                                                     "path /dev/tty",
                                                     "path /dev/tty0",
                                                     "path /dev/vc/0",
                                                     "path /dev/systty",
                                                     "path /dev/console",
                                                     "path /dev/tty1",
                                                     "fd 0",
                                                     "fd 1",
                                                     "fd 2"};
    std::string script;
    for (const auto &t : targets) {
        // About three of the ten targets get a line, and sometimes none does, which leaves the
        // script empty. A line may read "path /dev/tty0 open=rw kbtype=2 vtstate=7".
        if (!chance(g, 0.3))
            continue;
        script += t;
        // Only a path can be given an open mode; the fd targets stand for descriptors that the
        // tool is started with.
        if (t.starts_with("path") && chance(g, 0.3))
            script += " open=" + pick(g, std::vector<std::string>{"rw", "w", "r", "none", "w,r"});
        if (chance(g, 0.2))
            script += " tty=" + pick(g, std::vector<std::string>{"0", "1"});
        if (chance(g, 0.9))
            script += " kbtype=" + errno_or(g, {"0", "1", "2", "2", "2", "3", "-1", "255"});
        if (chance(g, 0.6))
            script += " serial=" + errno_or(g, {"0"});
        if (chance(g, 0.7))
            script += " vtstate=" + errno_or(g, {"0", "1", "7", "63", "65535", "-1"});
        if (chance(g, 0.6))
            script += " openqry=" + errno_or(g, {"-1", "0", "1", "9", "63", "2147483647"});
        if (chance(g, 0.7))
            script += " keycode=" + errno_or(g, {"identity", "identity", "0", "255", "65535"});
        // Up to three ranges of scancodes with an answer of their own, such as " sc30-200=ENODEV".
        // The last is drawn from first upwards, so no range runs backwards, but two ranges may
        // overlap.
        for (int r = std::uniform_int_distribution<int>(0, 3)(g); r > 0; r--) {
            unsigned first = std::uniform_int_distribution<unsigned>(0, 255)(g);
            unsigned last = std::uniform_int_distribution<unsigned>(first, 255)(g);
            script += " sc" + std::to_string(first) + "-" + std::to_string(last) + "=" +
                      errno_or(g, {"0", "1", "88", "127", "255", "4096"});
        }
        script += "\n";
    }
    return script;
}

// Each draw is a statement of its own: the order in which the operands of
// one expression are evaluated differs between compilers, and a seed must
// replay the same runs under either.
std::string script(rng &g, const model &m)
{
    std::string s;
    // The script speaks of the requests that the tool in question makes. Any tool without a branch
    // here, and one in five runs of the last three, starts from an empty script.
    if (m.name == "vtfront" || m.name == "scanlist") {
        s = console_script(g);
    } else if (m.name == "slicedrop" && chance(g, 0.8)) {
        // The same path is among the words of operand; that is how a drawn argument can reach the
        // scripted device.
        s = "path /nonexistent/sdz";
        if (chance(g, 0.2))
            s += " open=" + pick(g, std::vector<std::string>{"r", "none", "rw"});
        s += " blkpg=" + errno_or(g, {"0", "0", "0", "1", "-1"}) + "\n";
    } else if (m.name == "basehop" && chance(g, 0.8)) {
        s = "pivot_root " + errno_or(g, {"0", "0", "1", "-1"}) + "\n";
    } else if (m.name == "twinmove" && chance(g, 0.8)) {
        s = "renameat2 " + errno_or(g, {"0", "0", "1", "-1"}) + "\n";
    }
    // Added for every tool, whichever branch was taken: one run in twenty for each output
    // descriptor, as a line like "dup 1 EIO".
    for (int fd = 1; fd <= 2; fd++)
        if (chance(g, 0.05))
            s += "dup " + std::to_string(fd) + " " + pick(g, errnos) + "\n";
    return s;
}

plan draw(rng &g, const model &m)
{
    plan p;
    p.argv = arguments(g, m);
    p.script = script(g, m);
    // Descriptor n sets bit n, so 5 means that standard input and standard error are closed.
    for (int fd = 0; fd <= 2; fd++)
        if (chance(g, 0.08))
            p.closed |= 1U << fd;
    // The draw is skipped for a closed descriptor. The sequence still replays, as the closed bits
    // come from the same generator.
    p.full_out = !(p.closed & 2) && chance(g, 0.08);
    p.full_err = !(p.closed & 4) && chance(g, 0.04);
    return p;
}

std::string shown(const std::string &text)
{
    std::string out = "\"";
    // The characters are taken as unsigned, or a byte such as 0xff could be negative and print as
    // ffffffff instead of ff. The report thus stays on one line in plain ASCII: a line break shows
    // as \n, byte 1 as \x01. After 400 bytes only the full length is given.
    for (unsigned char c : text.substr(0, 400)) {
        if (c == '\n')
            out += "\\n";
        else if (c == '"' || c == '\\')
            out += std::string("\\") + static_cast<char>(c);
        else if (c < 0x20 || c >= 0x7f) {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else
            out += static_cast<char>(c);
    }
    out += "\"";
    if (text.size() > 400)
        out += " (" + std::to_string(text.size()) + " bytes)";
    return out;
}

std::string describe(const plan &p, const result &r)
{
    // Gives all that was drawn for the run next to what came of it, so a failure can be repeated
    // by hand. The closed descriptors are shown as the bit mask of the plan.
    std::ostringstream s;
    s << "argv:";
    for (const auto &a : p.argv)
        s << " " << shown(a);
    s << "\nscript: " << shown(p.script) << "\nclosed: " << p.closed
      << " full output: " << p.full_out << " full error: " << p.full_err << "\nstatus " << r.status
      << " signal " << r.signal << "\nout: " << shown(r.out) << "\nerr: " << shown(r.err)
      << "\nlog:";
    for (const auto &line : r.log)
        s << "\n  " << shown(line);
    return s.str();
}

// The log as requests: a line that begins with no request word carries on
// the one before it (a path with a line break in it).
std::vector<std::string> requests_joined(const std::vector<std::string> &log)
{
    std::vector<std::string> joined;
    for (const auto &line : log) {
        // A request word counts only with a blank after it. For the operand "a\nb" the log has a
        // line that ends in "a" and one that begins with "b"; the second starts no request and
        // goes back to the first with its line break.
        bool starts =
            std::any_of(std::begin(standin::logged_calls), std::end(standin::logged_calls),
                        [&](const char *w) { return line.starts_with(std::string(w) + " "); });
        // A first line without a request word is kept as it is, so that request_fault can reject
        // it rather than have it lost.
        if (starts || joined.empty())
            joined.push_back(line);
        else
            joined.back() += "\n" + line;
    }
    return joined;
}

// Why the log holds a request the tool does not make, or empty.
std::string request_fault(const model &m, const std::vector<std::string> &log)
{
    // close and dup are allowed for every tool; the rest comes from its profile, if it has one.
    std::set<std::string> allowed = {"close", "dup"};
    if (const profile *p = find_profile(m.name))
        allowed.insert(p->asks.begin(), p->asks.end());

    std::map<std::string, int> counts;
    for (const auto &line : requests_joined(log)) {
        std::istringstream words(line);
        std::string word, fd, request;
        words >> word;
        // In the log an ioctl names the descriptor first and then the request. The request's name
        // replaces the word "ioctl", so that each kind is allowed and counted on its own.
        if (word == "ioctl") {
            words >> fd >> request;
            word = request;
        }
        if (!allowed.count(word))
            return "a request " + m.name + " never makes: " + line;
        counts[word]++;
        if (word == "open") {
            // The last " = " is the one before the result, as the path could hold another. A
            // result with a minus sign is a failed open. An open that returns 0 to 2 means that a
            // closed standard descriptor was not filled beforehand, and output meant for that
            // stream would go to the opened file.
            size_t at = line.rfind(" = ");
            if (at != std::string::npos && line[at + 3] != '-' &&
                std::stoi(line.substr(at + 3)) <= 2)
                return "an open took a standard descriptor's number: " + line;
            if (m.name == "slicedrop" &&
                line.find(" O_RDONLY|O_NONBLOCK|O_NOCTTY = ") == std::string::npos)
                return "the device opened otherwise than read-only without waiting: " + line;
        }
        if (word == "BLKPG" && line.find(" arg=02000000") == std::string::npos)
            return "a partition request that is no deletion: " + line;
        if (word == "renameat2" && line.find(" 2 = ") == std::string::npos)
            return "a rename that is no exchange: " + line;
    }
    // From here on the checks concern the run as a whole and need the final counts. Asking the map
    // for a request that never came gives 0.
    for (const char *once :
         {"BLKPG", "pivot_root", "renameat2", "VT_GETSTATE", "VT_OPENQRY", "TIOCGSERIAL"})
        if (counts[once] > 1)
            return std::string("more than one ") + once;
    if (m.name == "slicedrop" && counts["open"] > 1)
        return "more than one device opened";
    // A run asks either for the next free console or about the current one, so the requests of the
    // two must not meet in one log.
    if (counts["VT_OPENQRY"] && (counts["VT_GETSTATE"] || counts["TIOCGSERIAL"]))
        return "both queries";
    // At most 345 requests, whatever the answers were; this catches a loop over the scancodes that
    // repeats itself.
    if (counts["KDGETKEYCODE"] > 89 + 256)
        return "more keycode requests than scancodes";
    return "";
}

// One test for each entry of tools, so that a failure and a test filter name a single tool.
class Fuzz : public testing::TestWithParam<tool_entry> {};

TEST_P(Fuzz, EveryRunWithinWhatTheToolDoes)
{
    const model m = make_model(GetParam());
    const unsigned long long seed = env_number("FUZZ_SEED", default_seed);
    const auto runs = static_cast<int>(env_number("FUZZ_RUNS", default_runs));
    // The name is mixed into the seed so that each tool has its own sequence, which does not
    // depend on which other tests ran before.
    rng g(seed ^ std::hash<std::string>{}(m.name));
    int failures = 0;
    std::map<int, int> statuses;
    // Stops at the fifth failing run, as one defect tends to fail many runs with long reports.
    for (int i = 0; i < runs && failures < 5; i++) {
        const plan p = draw(g, m);
        options o;
        o.standin = p.script;
        if (p.closed & 1)
            o.in = stream::of(stream::closed);
        o.out = stream::of(p.closed & 2 ? stream::closed
                           : p.full_out ? stream::full
                                        : stream::capture);
        o.err = stream::of(p.closed & 4 ? stream::closed
                           : p.full_err ? stream::full
                                        : stream::capture);
        // An alarm set before exec stays pending in the program that follows, and its signal ends
        // a tool that hangs. That is why SIGALRM is reported below as the time bound.
        o.before_exec = [] {
            alarm(time_bound_seconds);
            return true;
        };
        result r = run(tool(m.name), p.argv, o);
        statuses[r.status]++;

        // All checks are made and their findings gathered, so one report shows everything that is
        // wrong with the run.
        std::vector<std::string> faults;
        if (r.signal != 0)
            faults.push_back("ended by signal " + std::to_string(r.signal) +
                             (r.signal == SIGALRM ? " (over the time bound)" : ""));
        else if (!m.statuses.count(r.status))
            faults.push_back("a status the tool does not document");
        if (!made_of(r.err, m.err))
            faults.push_back("standard error holds a text that is none of the tool's messages");
        if (!made_of(r.out, m.out))
            faults.push_back("standard output holds a text the tool does not print");
        if (std::string why = request_fault(m, r.log); !why.empty())
            faults.push_back(why);
        if (!faults.empty()) {
            failures++;
            std::string all;
            for (const auto &f : faults)
                all += "  " + f + "\n";
            // The failure does not end the test. All runs share one generator, so run i comes up
            // again only with the same seed and at least i + 1 runs.
            ADD_FAILURE() << m.name << " run " << i << " of FUZZ_SEED=" << seed << ":\n"
                          << all << describe(p, r);
        }
    }
    // Count first, then status: "140x0 10x1" is 140 runs that ended with 0 and ten with 1. It
    // shows whether the draws reach more than the error paths.
    std::string spread;
    for (const auto &[status, count] : statuses)
        spread += " " + std::to_string(count) + "x" + std::to_string(status);
    printf("%s: %d runs of FUZZ_SEED=%llu, statuses:%s\n", m.name.c_str(), runs, seed,
           spread.c_str());
}

INSTANTIATE_TEST_SUITE_P(tools, Fuzz, testing::ValuesIn(tools), tool_name);

} // namespace
