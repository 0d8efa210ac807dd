// SPDX-License-Identifier: GPL-2.0-or-later
// The bash, zsh and fish completions: each shell, driven as on a Tab, offers
// exactly the expected candidates, the same in the three shells. bash calls
// the tool's completion function with the variables it sets on a Tab
// (COMP_WORDS, COMP_CWORD, COMP_LINE, COMP_POINT); zsh runs interactively on
// a pseudo-terminal and is sent the line and a Tab; fish answers complete -C.
// Devices come from a /dev and a /sys of the test's own, mounted in a
// private mount namespace, so the candidates do not depend on the machine.

#include "harness.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace harness;

namespace {

using strings = std::vector<std::string>;

struct completion_case {
    const char *label = "";
    strings words{}; // as bash splits the line; the last is completed
    strings candidates = {};
    strings options = {}; // what the bash function set with compopt
    bool devices = false; // needs the test's /dev and /sys
    // Where zsh or fish offer otherwise: both name a long option without
    // its "=", and fish shows a candidate that begins with a dot or a minus
    // sign only once one is typed.
    std::optional<strings> zsh = std::nullopt;
    std::optional<strings> fish = std::nullopt;
};

enum class shell { bash, zsh, fish };

void PrintTo(shell s, std::ostream *os)
{
    *os << (s == shell::bash ? "bash" : s == shell::zsh ? "zsh" : "fish");
}

// gtest's printer finds the cases' label printer through this; clang-tidy
// cannot see that use.
using harness::PrintTo; // NOLINT(misc-unused-using-decls): gtest prints through it

// Sources bash-completion and the tool's script, sets the completion
// variables from the arguments, calls the function as complete -F would,
// then prints each candidate on a line of its own, the marker, and each
// compopt call. compopt answers only inside a real completion, so it is recorded.
const char *driver = R"(
source "$BASH_COMPLETION" || exit 90
source "$SCRIPT" || exit 91
options=()
compopt() { local IFS=" "; options+=("$*"); }
COMP_WORDS=("$@")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
COMP_LINE=$LINE
COMP_POINT=${#COMP_LINE}
COMPREPLY=()
"_${COMP_WORDS[0]}" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}"
echo @@options@@
((${#options[@]})) && printf '%s\n' "${options[@]}"
exit 0
)";

const std::string marker = "@@options@@";

// Starts an interactive zsh on a pseudo-terminal with the completion system
// and the tools' completions, types the line and a Tab, and waits for the
// completion to end. Every word that a completion function adds, with the
// prefix it adds it behind, is written to $OUT; then the marker.
const char *zsh_driver = R"(
zmodload zsh/zpty || exit 90
: >$OUT
zpty shell zsh -f -i || exit 91
zpty -w shell 'fpath=($FUNCTIONS $fpath); autoload -Uz compinit; compinit -u -D'
zpty -w shell 'compadd() {
  local i=1 a prefix=
  local -a added
  while ((i <= $#)); do
    a=$argv[i]
    case $a in
      --) break ;;
      -[OAD]*) builtin compadd "$@"; return ;;
      -[pP]) prefix+=$argv[i+1]; ((i += 2)); continue ;;
      -[pP]*) prefix+=${a#-?} ;;
      -[SsiIWdJVXxrRMFE]) ((i += 2)); continue ;;
      -*) ;;
      *) break ;;
    esac
    ((i++))
  done
  builtin compadd -O added "$@"
  (($#added)) && print -rl -- $prefix${^added} >>$OUT
  builtin compadd "$@"
}'
zpty -w shell 'tab_done() { print -r -- @@options@@ >>$OUT }
tab() { comppostfuncs=(tab_done); _main_complete }
zle -C tab complete-word tab; bindkey "^I" tab'
zpty -w -n shell "$LINE"$'\t'
for i in {1..400}; do
  [[ $(<$OUT) == *@@options@@* ]] && break
  sleep 0.05
done
zpty -d shell
cat $OUT
)";

// fish prints each candidate, a tab and its description.
const char *fish_driver = R"(
set fish_complete_path $FUNCTIONS
complete --do-complete="$LINE" | string replace -r '\t.*' ''
echo @@options@@
)";

std::string script_of(const std::string &tool, const std::string &suffix)
{
    return std::string(SOURCE_DIR) + "/" + std::string(tool_named(tool).folder) + "/" + tool +
           suffix;
}

// The line as typed: words joined by blanks, except around a "=" that bash
// split off an option.
std::string line_of(const std::vector<std::string> &words)
{
    std::string line;
    for (size_t i = 0; i < words.size(); i++) {
        bool glued = words[i] == "=" || (i > 0 && words[i - 1] == "=");
        if (i > 0 && !glued)
            line += " ";
        line += words[i];
    }
    return line;
}

bool write_text(const std::string &path, const std::string &text)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return close(fd) == 0 && ok;
}

// In the child: a /dev with a few consoles, a serial line, a disk with
// partitions 1, 2 and 10 and another name for it, a loop device with a file
// behind it and no partitions, one with no file behind it and a drive with
// no medium (both of no size), and pseudo-terminals of its own; a /sys that
// lists the disks, the loop devices and a disk that has no device node.
bool fake_devices()
{
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr))
        return false;
    if (mount("none", "/dev", "tmpfs", 0, "mode=755") != 0 ||
        mount("none", "/sys", "tmpfs", 0, "mode=755") != 0)
        return false;
    struct node {
        const char *path;
        mode_t type;
        unsigned major, minor;
    };
    const node nodes[] = {
        {"/dev/null", S_IFCHR, 1, 3},    {"/dev/tty", S_IFCHR, 5, 0},
        {"/dev/console", S_IFCHR, 5, 1}, {"/dev/tty0", S_IFCHR, 4, 0},
        {"/dev/tty1", S_IFCHR, 4, 1},    {"/dev/tty12", S_IFCHR, 4, 12},
        {"/dev/ttyS0", S_IFCHR, 4, 64},  {"/dev/sda", S_IFBLK, 8, 0},
        {"/dev/sda1", S_IFBLK, 8, 1},    {"/dev/sda2", S_IFBLK, 8, 2},
        {"/dev/sda10", S_IFBLK, 8, 10},  {"/dev/loop0", S_IFBLK, 7, 0},
        {"/dev/loop1", S_IFBLK, 7, 1},   {"/dev/sr0", S_IFBLK, 11, 0},
    };
    for (const node &n : nodes)
        if (mknod(n.path, n.type | 0600, makedev(n.major, n.minor)) != 0)
            return false;
    const char *dirs[] = {
        "/dev/disk",
        "/dev/disk/by-id",
        "/sys/block",
        "/sys/block/sda",
        "/sys/block/sda/sda1",
        "/sys/block/sda/sda2",
        "/sys/block/sda/sda10",
        "/sys/block/loop0",
        "/sys/block/loop0/loop",
        "/sys/block/loop1",
        "/sys/block/sr0",
        "/sys/block/nvme0n1",
        "/dev/pts",
    };
    for (const char *d : dirs)
        if (mkdir(d, 0755) != 0)
            return false;
    return mount("devpts", "/dev/pts", "devpts", 0, "newinstance,ptmxmode=0666") == 0 &&
           symlink("pts/ptmx", "/dev/ptmx") == 0 && symlink("/proc/self/fd", "/dev/fd") == 0 &&
           symlink("../../sda", "/dev/disk/by-id/disk-x") == 0 &&
           write_text("/sys/block/sda/sda1/partition", "1\n") &&
           write_text("/sys/block/sda/sda2/partition", "2\n") &&
           write_text("/sys/block/sda/sda10/partition", "10\n") &&
           write_text("/sys/block/sda/size", "2048\n") &&
           write_text("/sys/block/loop0/size", "64\n") &&
           write_text("/sys/block/loop0/loop/backing_file", "/srv/image\n") &&
           write_text("/sys/block/loop1/size", "0\n") && write_text("/sys/block/sr0/size", "0\n");
}

// Paths for basehop and twinmove: two directories, a file, a link to it,
// and a file and a directory whose names begin with a minus sign.
struct path_fixture {
    temp_dir dir;
    path_fixture()
    {
        for (const char *d : {"/alpha", "/beta", "/-old"})
            mkdir((dir.path + d).c_str(), 0755);
        write_file(dir.path + "/notes", "notes\n");
        write_file(dir.path + "/-draft", "draft\n");
        if (symlink("notes", (dir.path + "/link").c_str()) != 0)
            ADD_FAILURE() << "symlink";
    }
};

const strings no_candidates;
const strings filenames = {"-o filenames"};
const strings vtfront_options = {"-C", "--console", "-n", "--next-available",
                                 "-V", "--version", "-h", "--help"};

const std::vector<completion_case> cases = {
    // vtfront: options, and console devices for -C in both spellings.
    {.label = "vtfront_options",
     .words = {"vtfront", "-"},
     .candidates = {"-C", "--console=", "-n", "--next-available", "-V", "--version", "-h",
                    "--help"},
     .zsh = vtfront_options,
     .fish = vtfront_options},
    {.label = "vtfront_long_console",
     .words = {"vtfront", "--c"},
     .candidates = {"--console="},
     .options = {"-o nospace"},
     .zsh = strings{"--console"},
     .fish = strings{"--console"}},
    {.label = "vtfront_consoles",
     .words = {"vtfront", "-C", ""},
     .candidates = {"/dev/console", "/dev/tty", "/dev/tty0", "/dev/tty1", "/dev/tty12"},
     .devices = true},
    {.label = "vtfront_console_prefix",
     .words = {"vtfront", "-n", "-C", "/dev/tty1"},
     .candidates = {"/dev/tty1", "/dev/tty12"},
     .devices = true},
    {.label = "vtfront_console_after_equals",
     .words = {"vtfront", "--console", "=", "/dev/tty0"},
     .candidates = {"/dev/tty0"},
     .devices = true},
    {.label = "vtfront_console_long_apart",
     .words = {"vtfront", "--console", "/dev/c"},
     .candidates = {"/dev/console"},
     .devices = true},
    {.label = "vtfront_no_operands", .words = {"vtfront", "-n", ""}, .candidates = no_candidates},
    // scanlist: options only.
    {.label = "scanlist_long_options",
     .words = {"scanlist", "--"},
     .candidates = {"--help", "--version"}},
    {.label = "scanlist_no_operands", .words = {"scanlist", ""}, .candidates = no_candidates},
    // slicedrop: whole disks that can hold a partition, then the partitions
    // the kernel knows on the one named.
    {.label = "slicedrop_disks",
     .words = {"slicedrop", ""},
     .candidates = {"/dev/loop0", "/dev/sda"},
     .devices = true},
    {.label = "slicedrop_disk_prefix",
     .words = {"slicedrop", "/dev/s"},
     .candidates = {"/dev/sda"},
     .devices = true},
    {.label = "slicedrop_other_disk_names",
     .words = {"slicedrop", "/dev/disk/by-id/"},
     .candidates = {"/dev/disk/by-id/disk-x"},
     .options = filenames,
     .devices = true},
    {.label = "slicedrop_no_empty_drive",
     .words = {"slicedrop", "/dev/sr"},
     .options = filenames,
     .devices = true},
    {.label = "slicedrop_partitions",
     .words = {"slicedrop", "/dev/sda", ""},
     .candidates = {"1", "10", "2"},
     .devices = true},
    {.label = "slicedrop_partition_prefix",
     .words = {"slicedrop", "/dev/sda", "1"},
     .candidates = {"1", "10"},
     .devices = true},
    {.label = "slicedrop_partitions_by_other_name",
     .words = {"slicedrop", "/dev/disk/by-id/disk-x", ""},
     .candidates = {"1", "10", "2"},
     .devices = true},
    {.label = "slicedrop_no_partitions", .words = {"slicedrop", "/dev/loop0", ""}, .devices = true},
    {.label = "slicedrop_two_operands",
     .words = {"slicedrop", "/dev/sda", "2", ""},
     .devices = true},
    {.label = "slicedrop_options",
     .words = {"slicedrop", "-"},
     .candidates = {"-h", "--help", "-V", "--version"}},
    // basehop: directories for both operands; before a "--" one whose name
    // begins with a minus sign is offered behind "./".
    {.label = "basehop_directories",
     .words = {"basehop", ""},
     .candidates = {"./-old", "alpha", "beta"},
     .options = filenames,
     .fish = strings{"alpha", "beta"}},
    {.label = "basehop_put_old",
     .words = {"basehop", "alpha", "b"},
     .candidates = {"beta"},
     .options = filenames},
    {.label = "basehop_after_marker",
     .words = {"basehop", "--", ""},
     .candidates = {"-old", "alpha", "beta"},
     .options = filenames},
    {.label = "basehop_two_operands", .words = {"basehop", "alpha", "beta", ""}},
    // basehop counts its words as they stand: a "--" takes an operand's
    // place, so after it one directory is left, and none after a second.
    {.label = "basehop_operand_after_marker", .words = {"basehop", "--", "alpha", ""}},
    {.label = "basehop_marker_after_operand", .words = {"basehop", "alpha", "--", ""}},
    // A word that the shell reads before it names a path: "~" is the home
    // directory.
    {.label = "basehop_home",
     .words = {"basehop", "~/"},
     .candidates = {"~/attic"},
     .options = filenames},
    {.label = "basehop_long_option", .words = {"basehop", "--v"}, .candidates = {"--version"}},
    // twinmove: any path, two of them; before a "--" a name that begins
    // with a minus sign is offered behind "./", after it as it is.
    {.label = "twinmove_paths",
     .words = {"twinmove", ""},
     .candidates = {"./-draft", "./-old", "alpha", "beta", "link", "notes"},
     .options = filenames,
     .fish = strings{"alpha", "beta", "link", "notes"}},
    {.label = "twinmove_second_path",
     .words = {"twinmove", "notes", ""},
     .candidates = {"./-draft", "./-old", "alpha", "beta", "link", "notes"},
     .options = filenames,
     .fish = strings{"alpha", "beta", "link", "notes"}},
    {.label = "twinmove_dot_slash",
     .words = {"twinmove", "./-"},
     .candidates = {"./-draft", "./-old"},
     .options = filenames},
    {.label = "twinmove_prefix",
     .words = {"twinmove", "notes", "l"},
     .candidates = {"link"},
     .options = filenames},
    {.label = "twinmove_options",
     .words = {"twinmove", "-"},
     .candidates = {"-h", "--help", "-V", "--version"}},
    {.label = "twinmove_minus_after_marker",
     .words = {"twinmove", "--", "-"},
     .candidates = {"-draft", "-old"},
     .options = filenames},
    {.label = "twinmove_path_after_marker",
     .words = {"twinmove", "--", "-draft", ""},
     .candidates = {"-draft", "-old", "alpha", "beta", "link", "notes"},
     .options = filenames},
    {.label = "twinmove_two_operands", .words = {"twinmove", "notes", "link", ""}},
    {.label = "twinmove_home",
     .words = {"twinmove", "~/a"},
     .candidates = {"~/attic"},
     .options = filenames},
};

const char *name_of(shell s)
{
    return s == shell::bash ? "bash" : s == shell::zsh ? "zsh" : "fish";
}

// The tools' completions under the names that zsh and fish look for, in a
// directory of their own, and the programs in another (fish loads the
// completion of a command it finds).
void link_scripts(const std::string &dir, const std::string &bin, shell s)
{
    for (const tool_entry &t : tools) {
        std::string name(t.name);
        std::string script = s == shell::zsh ? "/_" + name : "/" + name + ".fish";
        if (symlink(script_of(name, s == shell::zsh ? ".zsh" : ".fish").c_str(),
                    (dir + script).c_str()) != 0 ||
            symlink(tool(name).c_str(), (bin + "/").append(name).c_str()) != 0)
            ADD_FAILURE() << "symlink " << name;
    }
}

// What one shell offers, one candidate a line up to the marker, in the
// form bash gives: zsh and fish end a directory with a slash, and fish
// gives the whole word where bash gives what follows a long option's "=".
strings offered_by(shell s, const completion_case &c, const std::string &out, strings &set)
{
    std::set<std::string> offered;
    bool in_options = false;
    std::string glued = c.words.size() > 2 && c.words[c.words.size() - 2] == "="
                            ? c.words[c.words.size() - 3] + "="
                            : "";
    for (std::string item : split_lines(out)) {
        if (item == marker) {
            in_options = true;
            continue;
        }
        if (in_options) {
            set.push_back(item);
            continue;
        }
        if (s != shell::bash && item.size() > 1 && item.back() == '/')
            item.pop_back();
        if (s == shell::fish && !glued.empty() && item.starts_with(glued))
            item.erase(0, glued.size());
        offered.insert(item);
    }
    if (!in_options)
        ADD_FAILURE() << name_of(s) << " did not finish: " << out;
    return {offered.begin(), offered.end()};
}

class Completion : public testing::TestWithParam<std::tuple<shell, completion_case>> {};

TEST_P(Completion, OffersExactlyTheCandidates)
{
    const auto &[s, c] = GetParam();
    if (s == shell::bash && std::string(BASH_COMPLETION).empty())
        GTEST_SKIP() << "bash-completion is not installed";
    if (s == shell::zsh && std::string(ZSH).empty())
        GTEST_SKIP() << "zsh is not installed";
    if (s == shell::fish && std::string(FISH).empty())
        GTEST_SKIP() << "fish is not installed";
    if (c.devices && geteuid() != 0)
        GTEST_SKIP() << "the test's own /dev and /sys need root";

    path_fixture paths;
    temp_dir home, functions, bin;
    mkdir((home.path + "/attic").c_str(), 0755);
    options o;
    o.env = {"PATH=" + bin.path + ":/usr/bin:/bin", "LC_ALL=C"};
    o.env.push_back("LINE=" + line_of(c.words));
    o.env.push_back("HOME=" + home.path);
    o.env.push_back("TERM=xterm");
    o.cwd = paths.dir.path;
    if (c.devices)
        o.before_exec = fake_devices;

    result r;
    if (s == shell::bash) {
        o.env.push_back("BASH_COMPLETION=" + std::string(BASH_COMPLETION));
        o.env.push_back("SCRIPT=" + script_of(c.words[0], ".bash"));
        // No completions of the user's own.
        o.env.push_back("BASH_COMPLETION_USER_FILE=/dev/null");
        strings argv = {"bash", "--norc", "--noprofile", "-c", driver, "driver"};
        argv.insert(argv.end(), c.words.begin(), c.words.end());
        r = run("/bin/bash", argv, o);
    } else {
        link_scripts(functions.path, bin.path, s);
        o.env.push_back("FUNCTIONS=" + functions.path);
        o.env.push_back("OUT=" + home.path + "/offered");
        if (s == shell::zsh)
            r = run(ZSH, {"zsh", "-f", "-c", zsh_driver}, o);
        else
            r = run(FISH, {"fish", "-c", fish_driver}, o);
    }
    ASSERT_EQ(r.status, 0) << r.err;

    strings set;
    strings offered = offered_by(s, c, r.out, set);
    strings expected = s == shell::fish && c.fish ? *c.fish
                       : s == shell::zsh && c.zsh ? *c.zsh
                                                  : c.candidates;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(offered, expected) << name_of(s);
    if (s == shell::bash) {
        EXPECT_EQ(set, c.options);
    }
}

// Each case is named by its shell and its label.
std::string case_label(const testing::TestParamInfo<std::tuple<shell, completion_case>> &info)
{
    return std::string(name_of(std::get<0>(info.param))) + "_" + std::get<1>(info.param).label;
}

INSTANTIATE_TEST_SUITE_P(Tools, Completion,
                         testing::Combine(testing::Values(shell::bash, shell::zsh, shell::fish),
                                          testing::ValuesIn(cases)),
                         case_label);

} // namespace
