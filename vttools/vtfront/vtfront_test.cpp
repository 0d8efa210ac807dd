#include "harness.h"

#include <gtest/gtest.h>

using namespace harness;

TEST(VtfrontSmoke, ForegroundFromStandin)
{
    options o;
    o.standin = "path /proc/self/fd/0 kbtype=2 vtstate=7\n";
    result r = run(tool("vtfront"), {"vtfront"}, o);
    EXPECT_EQ(r.out, "7\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    for (auto &l : r.log)
        printf("%s\n", l.c_str());
}
