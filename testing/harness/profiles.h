// SPDX-License-Identifier: GPL-2.0-or-later
// What the tests know of each tool beyond its line in the list of tools
// (cmake/tools.cmake, read here as tools.h): the pieces of its help text and
// a script under which a plain run gets all its answers. The families'
// frame suites take their tools from the list and these texts from here, so
// a tool in the list without a profile fails its family's Profiles test
// rather than going untested.
#pragma once

#include "keyboard.h"
#include "script.h"
#include "tools.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace harness {

struct profile {
    const char *label = ""; // the tool's name
    // The help text: the option lines, padded as the tool pads them, and
    // for an administration tool its operands, its summary and its page.
    const char *options = "";
    const char *operands = "";
    const char *summary = "";
    const char *page = "";
    // A plain run: its operands, and the kernel's answers to every request
    // it makes; the frame's cases must end before any of them is asked.
    std::vector<std::string> plain_args{};
    std::string plain_script{};
    // What a run may ask of the kernel: the calls (as the stand-in logs
    // them) and the requests of ioctl, besides the exit-time check's close
    // and dup.
    std::vector<std::string> asks{};
};

// The option lines of the administration tools without long operands.
inline constexpr char short_administration_options[] = " -h, --help     display this help\n"
                                                       " -V, --version  display version\n";

inline const std::vector<profile> profiles = {
    {.label = "vtfront",
     .options = "  -C, --console=DEV      the console device to be used.\n"
                "  -n, --next-available   print number of next unallocated VT.\n"
                "  -V, --version          print version number.\n"
                "  -h, --help             print this usage message.\n",
     .plain_script = script().path("/proc/self/fd/0").kbtype(2).vtstate(7).openqry(3).text(),
     .asks = {"open", "isatty", "KDGKBTYPE", "TIOCGSERIAL", "VT_GETSTATE", "VT_OPENQRY"}},
    {.label = "scanlist",
     .options = "  -h, --help      print this usage message.\n"
                "  -V, --version   print version number.\n",
     .plain_script = keyboard::identity().script(),
     .asks = {"open", "isatty", "KDGKBTYPE", "KDGETKEYCODE"}},
    {.label = "slicedrop",
     .options = short_administration_options,
     .operands = "<disk device> <partition number>",
     .summary = "Tell the kernel to forget about a specified partition.",
     .page = "slicedrop(8)",
     .plain_args = {"/nonexistent/sdz", "1"},
     .plain_script = script().path("/nonexistent/sdz").blkpg(0).text(),
     .asks = {"open", "fstat", "BLKPG"}},
    {.label = "basehop",
     .options = short_administration_options,
     .operands = "[options] new_root put_old",
     .summary = "Change the root filesystem.",
     .page = "basehop(8)",
     .plain_args = {"/new", "/new/old"},
     .plain_script = script().pivot_root(0).text(),
     .asks = {"pivot_root"}},
    {.label = "twinmove",
     .options = " -h, --help                   display this help\n"
                " -V, --version                display version\n",
     .operands = "[options] oldpath newpath",
     .summary = "Atomically exchanges paths between two files.",
     .page = "twinmove(1)",
     .plain_args = {"a", "b"},
     .plain_script = script().renameat2(0).text(),
     .asks = {"renameat2"}},
};

// The administration tools' pointer to their help, after a usage error.
inline std::string try_help_line(std::string_view name)
{
    return "Try '" + std::string(name) + " --help' for more information.\n";
}

// The profile of a tool, or null.
inline const profile *find_profile(std::string_view tool)
{
    for (const auto &p : profiles)
        if (tool == p.label)
            return &p;
    return nullptr;
}

// The family's tools, in the list's order, each with its profile; a tool
// without one comes with its name alone, and its cases fail.
inline std::vector<profile> profiles_of(std::string_view family)
{
    std::vector<profile> found;
    for (const auto &t : tools)
        if (t.family == family) {
            const profile *p = find_profile(t.name);
            found.push_back(p ? *p : profile{.label = t.name.data()});
        }
    return found;
}

// Every tool of the family in the list has a profile.
inline void expect_profiles(std::string_view family)
{
    for (const auto &t : tools) {
        if (t.family == family) {
            EXPECT_NE(find_profile(t.name), nullptr)
                << t.name << " is in the list of tools but has no profile in profiles.h";
        }
    }
}

} // namespace harness
