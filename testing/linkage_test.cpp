// SPDX-License-Identifier: GPL-2.0-or-later
// Every program links the C library alone: its dynamic section names
// libc.so.6 and no other shared library. The static build's programs name
// none and have no loader, yet stay position-independent.

#include "harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace harness;

namespace {

// The libraries that the dynamic section of the program asks for.
std::vector<std::string> needed(const std::string &program)
{
    result r = run("/usr/bin/readelf", {"readelf", "-d", program});
    EXPECT_EQ(r.status, 0) << "readelf (binutils) failed: " << r.err;
    std::vector<std::string> names;
    for (const auto &line : split_lines(r.out)) {
        size_t open = line.find('['), close = line.rfind(']');
        if (line.find("(NEEDED)") != std::string::npos && open != std::string::npos && close > open)
            names.push_back(line.substr(open + 1, close - open - 1));
    }
    return names;
}

class Linkage : public ::testing::TestWithParam<tool_entry> {};

// The loader the program names, without its directory.
std::string loader(const std::string &program)
{
    result r = run("/usr/bin/readelf", {"readelf", "-l", "-W", program});
    const std::string label = "program interpreter: ";
    size_t at = r.out.find(label);
    size_t end = r.out.find(']', at);
    if (at == std::string::npos || end == std::string::npos)
        return "";
    std::string path = r.out.substr(at + label.size(), end - at - label.size());
    return path.substr(path.rfind('/') + 1);
}

TEST_P(Linkage, NeedsOnlyTheCLibrary)
{
    std::string program(GetParam().path);
    std::vector<std::string> names = needed(program);
    EXPECT_NE(std::find(names.begin(), names.end(), "libc.so.6"), names.end());
    // On some machines (arm64) the stack guard lives in the C library's
    // loader, which the program then names too.
    for (const auto &name : names)
        EXPECT_TRUE(name == "libc.so.6" || name == loader(program)) << name;
}

TEST_P(Linkage, StaticBuildNeedsNothing)
{
    std::string program = std::string(STATIC_PROGRAM_DIR "/") + std::string(GetParam().name);
    EXPECT_EQ(needed(program), std::vector<std::string>{});

    result r = run("/usr/bin/readelf", {"readelf", "-h", "-l", "-W", program});
    ASSERT_EQ(r.status, 0) << r.err;
    bool pie = false, interpreter = false, dynamic = false;
    for (const auto &line : split_lines(r.out)) {
        pie |= line.find("Type:") != std::string::npos && line.find("DYN") != std::string::npos;
        interpreter |= line.find(" INTERP ") != std::string::npos;
        dynamic |= line.find(" DYNAMIC ") != std::string::npos;
    }
    EXPECT_TRUE(pie) << "not position-independent:\n" << r.out;
    EXPECT_FALSE(interpreter) << "asks for a loader:\n" << r.out;
    // A static PIE relocates itself from its own dynamic section.
    EXPECT_TRUE(dynamic) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Programs, Linkage, ::testing::ValuesIn(tools), tool_name);

} // namespace
