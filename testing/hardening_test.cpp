// SPDX-License-Identifier: GPL-2.0-or-later
// Every program the build makes comes out hardened: a position-independent
// executable, relocations read-only after start-up and bound at once, a
// stack that cannot be executed, fortified C library calls and the stack
// protector (elf_hardening.h says what is checked and what cannot be).

#include "elf_hardening.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace harness;

namespace {

class Hardening : public ::testing::TestWithParam<tool_entry> {};

TEST_P(Hardening, HasEveryProperty)
{
    std::string program(GetParam().name);
    EXPECT_EQ(missing_hardening(tool(program), OPTIMISED), std::vector<std::string>{})
        << program << " lacks these";
}

INSTANTIATE_TEST_SUITE_P(Programs, Hardening, ::testing::ValuesIn(tools), tool_name);

} // namespace
