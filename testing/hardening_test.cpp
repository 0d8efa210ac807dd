// SPDX-License-Identifier: GPL-2.0-or-later
// Every program comes out hardened: a position-independent executable,
// relocations read-only after start-up and bound at once, a stack that
// cannot be executed, fortified C library calls and the stack protector.
// readelf shows each property in the headers, the dynamic section and the
// symbols the program imports.
//
// The C library fortifies its calls only in an optimised build, so a Debug
// build is not asked for them.
//
// Control-flow protection is compiled in but not checked here: the linker
// marks a program as protected only when every object in it is, and the C
// library's start-up files on Debian are not, so the mark never appears.

#include "harness.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

using namespace harness;

namespace {

struct property {
    const char *name;
    const char *pattern; // found somewhere in readelf's report
    bool needs_optimiser = false;
};

constexpr property properties[] = {
    {"position-independent executable (type DYN)", R"(\n\s*Type:\s+DYN )"},
    {"position-independent executable (PIE flag)", R"(\(FLAGS_1\)\s+Flags:.* PIE)"},
    {"RELRO segment", R"(\n\s*GNU_RELRO\s)"},
    {"immediate binding (BIND_NOW)", R"(\(FLAGS\)\s+.*BIND_NOW)"},
    {"non-executable stack", R"(\n\s*GNU_STACK(\s+\S+){5}\s+RW\s)"},
    {"fortified C library calls (*_chk imports)", R"(UND __\w+_chk(@|\n))", true},
    {"stack protector (__stack_chk_fail import)", R"(UND __stack_chk_fail(@|\n))"},
};

class Hardening : public ::testing::TestWithParam<tool_entry> {};

TEST_P(Hardening, HasEveryProperty)
{
    std::string program(GetParam().name);
    result r = run("/usr/bin/readelf", {"readelf", "-W", "--file-header", "--program-headers",
                                        "--dynamic", "--dyn-syms", tool(program)});
    ASSERT_EQ(r.status, 0) << "readelf (binutils) failed: " << r.err;
    for (const auto &p : properties) {
        if (p.needs_optimiser && !OPTIMISED)
            continue;
        EXPECT_TRUE(std::regex_search(r.out, std::regex(p.pattern)))
            << program << " lacks: " << p.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, Hardening, ::testing::ValuesIn(tools), tool_name);

} // namespace
