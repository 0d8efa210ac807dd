// SPDX-License-Identifier: GPL-2.0-or-later
// Every program links the C library alone: its dynamic section names
// libc.so.6 and no other shared library.

#include "harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace harness;

namespace {

class Linkage : public ::testing::TestWithParam<const char *> {};

TEST_P(Linkage, NeedsOnlyTheCLibrary)
{
    result r = run("/usr/bin/readelf", {"readelf", "-d", tool(GetParam())});
    ASSERT_EQ(r.status, 0) << "readelf (binutils) failed: " << r.err;
    std::vector<std::string> needed;
    size_t start = 0;
    while (start < r.out.size()) {
        size_t end = r.out.find('\n', start);
        if (end == std::string::npos)
            end = r.out.size();
        std::string line = r.out.substr(start, end - start);
        size_t open = line.find('['), close = line.rfind(']');
        if (line.find("(NEEDED)") != std::string::npos && open != std::string::npos && close > open)
            needed.push_back(line.substr(open + 1, close - open - 1));
        start = end + 1;
    }
    EXPECT_EQ(needed, std::vector<std::string>{"libc.so.6"});
}

INSTANTIATE_TEST_SUITE_P(Programs, Linkage,
                         ::testing::Values("vtfront", "scanlist", "slicedrop", "basehop",
                                           "twinmove"),
                         [](const auto &test) { return std::string(test.param); });

} // namespace
