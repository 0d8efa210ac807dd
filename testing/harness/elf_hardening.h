// SPDX-License-Identifier: GPL-2.0-or-later
// The hardening of a built program as readelf shows it in the headers, the
// dynamic section and the symbols the program imports.
//
// The C library fortifies its calls only in an optimised build, so a build
// without optimisation is not asked for them. What it can fortify depends
// on the compiler: the printf family with g++, only the va_list forms with
// clang++ (the others need a builtin clang lacks). A fortified program
// imports none of those under its plain name; a program that calls none of
// them has nothing to fortify and passes as it is. The programs read are
// taken to come from the compiler that built this test, as in every tree.
//
// Control-flow protection is compiled in but not asked for: the linker
// marks a program as protected only when every object in it is, and the C
// library's start-up files on Debian are not, so the mark never appears.
#pragma once

#include "harness.h"

#include <regex>
#include <string>
#include <vector>

namespace harness {

// The properties the program at path lacks, by name; empty when it has
// them all.
inline std::vector<std::string> missing_hardening(const std::string &path, bool optimised)
{
    struct property {
        const char *name;
        const char *pattern; // found somewhere in readelf's report
    };
    static constexpr property properties[] = {
        {"position-independent executable (type DYN)", R"(\n\s*Type:\s+DYN )"},
        {"position-independent executable (PIE flag)", R"(\(FLAGS_1\)\s+Flags:.* PIE)"},
        {"RELRO segment", R"(\n\s*GNU_RELRO\s)"},
        {"immediate binding (BIND_NOW)", R"(\(FLAGS\)\s+.*BIND_NOW)"},
        {"non-executable stack", R"(\n\s*GNU_STACK(\s+\S+){5}\s+RW\s)"},
        {"stack protector (__stack_chk_fail import)", R"(UND __stack_chk_fail(@|\n))"},
    };
    result r = run("/usr/bin/readelf", {"readelf", "-W", "--file-header", "--program-headers",
                                        "--dynamic", "--dyn-syms", path});
    if (r.status != 0)
        return {"a report from readelf (binutils): " + r.err};
    std::vector<std::string> missing;
    for (const auto &p : properties)
        if (!std::regex_search(r.out, std::regex(p.pattern)))
            missing.emplace_back(p.name);
#ifdef __clang__
    static const std::regex unfortified(R"(UND (v|vf|vs|vsn|vd)printf(@|\n))");
#else
    static const std::regex unfortified(R"(UND (|f|s|sn|d|v|vf|vs|vsn|vd)printf(@|\n))");
#endif
    if (optimised && std::regex_search(r.out, unfortified))
        missing.emplace_back("fortified C library calls (a printf import without its _chk form)");
    return missing;
}

} // namespace harness
