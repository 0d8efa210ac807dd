// SPDX-License-Identifier: GPL-2.0-or-later
// The static programs in an image that holds them, the init and the kernel
// modules and nothing else: no C library, no loader. They print their texts
// as the dynamic programs do on the host, and each of their scenes ends as
// the same scene of the dynamic programs in the full boot.

#include "harness.h"
#include "plan.h"
#include "vm_results.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// gtest finds it by argument-dependent lookup, which the check cannot see.
using harness::PrintTo; // NOLINT(misc-unused-using-decls)
using vm::info;

TEST(VmStaticImage, HoldsNoCLibraryNorLoader)
{
    VM_BOOT(b, VM_RESULTS);
    std::vector<std::string> programs;
    for (const auto &name : harness::split_lines(info(b, "image"))) {
        if (name.compare(0, 8, "modules/") == 0)
            continue;
        EXPECT_TRUE(name == "init" || name == "bin" || name.compare(0, 4, "bin/") == 0 ||
                    name == "dev" || name == "dev/console" || name == "modules" || name == "proc" ||
                    name == "sys" || name == "tmp" || name == "mnt" || name == "TRAILER!!!")
            << "the image holds " << name;
        if (name.compare(0, 4, "bin/") == 0)
            programs.push_back(name.substr(4));
    }
    std::vector<std::string> tools;
    for (const auto &t : harness::tools)
        tools.emplace_back(t.name);
    std::sort(programs.begin(), programs.end());
    std::sort(tools.begin(), tools.end());
    EXPECT_EQ(programs, tools);
    EXPECT_EQ(info(b, "loader"), "absent");
}

struct text_case {
    const char *label = "";
    const char *option = "";
};

const text_case texts[] = {
    {.label = "version", .option = "--version"},
    {.label = "help", .option = "--help"},
};

class VmStaticTexts : public testing::TestWithParam<harness::tool_entry> {};

TEST_P(VmStaticTexts, AsTheDynamicProgramPrintsThem)
{
    VM_BOOT(b, VM_RESULTS);
    std::string name(GetParam().name);
    for (const auto &t : texts) {
        harness::result host = harness::run(std::string(GetParam().path), {name, t.option});
        ASSERT_EQ(host.status, 0) << t.option;
        vm::expect_run(b, name + "_" + t.label, 0, host.out, host.err);
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, VmStaticTexts, testing::ValuesIn(harness::tools),
                         harness::tool_name);

struct scene_case {
    const char *label = "";
    const char *run = "";        // the scene's run, with its status and both outputs
    const char *state = nullptr; // what the guest found afterwards, or null
    const char *out = nullptr;   // what the program printed, as the full boot checks it too
};

const scene_case scenes[] = {
    {.label = "scanlist_guest_keyboard", .run = "scanlist_at"},
    {.label = "vtfront_after_a_switch", .run = "vtfront_after_activate", .out = "3\n"},
    {.label = "slicedrop_mbr_disk", .run = "slicedrop_p2", .state = "sys_after", .out = ""},
    {.label = "basehop_into_a_tmpfs", .run = "basehop_tmpfs", .state = "basehop_after", .out = ""},
    {.label = "twinmove_on_ext4",
     .run = "twinmove_ext4",
     .state = "twinmove_ext4_after",
     .out = ""},
};

class VmStaticScenes : public testing::TestWithParam<scene_case> {};

TEST_P(VmStaticScenes, EndAsWithTheDynamicPrograms)
{
    VM_BOOT(b, VM_RESULTS);
    const vm::boot &full = vm::results(VM_NORMAL_RESULTS);
    if (!full.skip.empty())
        GTEST_SKIP() << full.skip;
    ASSERT_EQ(full.problem, "");

    const scene_case &c = GetParam();
    auto dynamic = full.runs.find(c.run);
    ASSERT_NE(dynamic, full.runs.end()) << "the full boot did not run " << c.run;
    ASSERT_EQ(dynamic->second.status, "exit:0") << dynamic->second.err;
    if (c.out) {
        ASSERT_EQ(dynamic->second.out, c.out);
    }
    vm::expect_run(b, c.run, 0, dynamic->second.out, dynamic->second.err);
    if (c.state) {
        EXPECT_EQ(info(b, c.state), info(full, c.state));
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, VmStaticScenes, testing::ValuesIn(scenes), harness::case_name);

TEST(VmStaticScenesSetUp, DiskUnwrittenAndKeyboardRead)
{
    VM_BOOT(b, VM_RESULTS);
    EXPECT_EQ(info(b, "parts_disk_unchanged"), "yes");
    EXPECT_EQ(info(b, "mount_ext4"), "0");
    EXPECT_NE(info(b, "input_devices").find("AT Translated Set 2 keyboard"), std::string::npos);
}

} // namespace
