// SPDX-License-Identifier: GPL-2.0-or-later
// The five tools on a real kernel with an AT keyboard, virtual terminals and
// three disks, checked against what the guest reported.

#include "keytable.h"
#include "plan.h"
#include "vm_results.h"

#include <errno.h>
#include <string.h>

#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace vm_plan {

// Names the parameter in test listings instead of dumping its bytes.
void PrintTo(const identity_move &move, std::ostream *os)
{
    *os << "identity end " << move.end;
}

} // namespace vm_plan

namespace {

std::string text_of(int error)
{
    return strerror(error);
}

using vm::expect_run;
using vm::info;

// --- scanlist -------------------------------------------------------------

std::vector<vm::key_answer> keyboard_table(const vm::boot &b)
{
    return vm::parse_probe(info(b, "keycodes"));
}

// The renderer that turns the guest's answers into the expected table, held
// to the worked example before it serves the cases below.
TEST(VmKeytable, RendersTheWorkedExample)
{
    vm::expected_run rendered = vm::scancode_table(harness::worked_example().answers());
    EXPECT_EQ(rendered.out, harness::worked_example_table);
    EXPECT_EQ(rendered.err, "");
    EXPECT_EQ(rendered.status, 0);
}

TEST(VmScanlistAt, KeyboardAnswersEveryScancode)
{
    VM_BOOT(b, VM_RESULTS);
    auto answers = keyboard_table(b);
    ASSERT_EQ(answers.size(), 256u);
    for (unsigned s = 0; s < 256; s++)
        EXPECT_TRUE(answers[s].ok) << "scancode " << s << ": " << text_of(answers[s].error);
    // The AT table's own identity stretch, which the scenes below move.
    for (unsigned s = 1; s <= 83; s++)
        EXPECT_EQ(answers[s].keycode, s);
    EXPECT_NE(answers[84].keycode, 84u);
}

TEST(VmScanlistAt, WholeTableFromTheKernelsAnswers)
{
    VM_BOOT(b, VM_RESULTS);
    vm::expected_run want = vm::scancode_table(keyboard_table(b));
    ASSERT_EQ(want.out.rfind("Plain scancodes xx (hex) versus keycodes (dec)\n"
                             "for 1-83 (0x01-0x53) scancode equals keycode\n"
                             "\n 0x50:   80  81  82  83 ",
                             0),
              0u);
    expect_run(b, "scanlist_at", 0, want.out, "");
}

TEST(VmScanlistAt, TablePutBack)
{
    VM_BOOT(b, VM_RESULTS);
    EXPECT_EQ(info(b, "keycodes_restored"), info(b, "keycodes"));
    expect_run(b, "scanlist_restored", 0, vm::scancode_table(keyboard_table(b)).out, "");
}

class VmScanlistMoved : public testing::TestWithParam<vm_plan::identity_move> {};

TEST_P(VmScanlistMoved, TableAfterKeycodeChanges)
{
    VM_BOOT(b, VM_RESULTS);
    const vm_plan::identity_move &move = GetParam();
    std::string end = std::to_string(move.end);
    std::string rcs;
    for (unsigned i = 0; i < move.count; i++)
        rcs += "0 ";
    ASSERT_EQ(info(b, "setkeycode_" + end), rcs) << "KDSETKEYCODE refused";

    auto answers = keyboard_table(b);
    ASSERT_EQ(answers.size(), 256u);
    for (unsigned i = 0; i < move.count; i++)
        answers[move.changes[i].scancode].keycode = move.changes[i].keycode;
    vm::expected_run want = vm::scancode_table(answers);

    // The header and the first row, as they must read for this end.
    static const std::map<unsigned, std::string> starts = {
        {1, "\n\n 0x00:    0 201   2"},
        {10, "for 1-9 (0x01-0x09) scancode equals keycode\n\n 0x08:    8   9 210  11"},
        {16, "for 1-15 (0x01-0x0f) scancode equals keycode\n\n 0x10:  216  17"},
        {88, "for 1-87 (0x01-0x57) scancode equals keycode\n\n 0x58:  228 "},
    };
    std::string title = "Plain scancodes xx (hex) versus keycodes (dec)";
    ASSERT_EQ(want.out.rfind(title + (move.end == 1 ? "" : "\n") + starts.at(move.end), 0), 0u);
    expect_run(b, "scanlist_end_" + end, 0, want.out, "");
}

INSTANTIATE_TEST_SUITE_P(Ends, VmScanlistMoved, testing::ValuesIn(vm_plan::identity_moves),
                         [](const auto &p) { return "end_" + std::to_string(p.param.end); });

// --- vtfront --------------------------------------------------------------

struct scene {
    const char *name = "";
    int status = 0;
    const char *out = "", *err = "";
};

void PrintTo(const scene &s, std::ostream *os)
{
    *os << s.name;
}

class VmVtfront : public testing::TestWithParam<scene> {};

TEST_P(VmVtfront, Output)
{
    VM_BOOT(b, VM_RESULTS);
    const scene &s = GetParam();
    expect_run(b, s.name, s.status, s.out, s.err);
}

const scene vtfront_scenes[] = {
    // The foreground terminal, wherever the program itself runs.
    {.name = "vtfront_plain", .out = "1\n"},
    {.name = "vtfront_after_activate", .out = "3\n"},
    {.name = "vtfront_after_activate_C_tty1", .out = "3\n"},
    {.name = "vtfront_back_to_1", .out = "1\n"},
    // Standard input on tty2 with the rest of /dev hidden: only the first
    // candidate reaches the console; without it the search finds nothing.
    {.name = "vtfront_stdin_vt_alone", .out = "1\n"},
    {.name = "vtfront_stdin_vt", .out = "1\n"},
    {.name = "vtfront_stdin_null_alone",
     .status = 1,
     .err = "Couldn't get a file descriptor referring to the console.\n"},
    // A terminal counts as taken only while it is open: the program's own
    // descriptor holds tty1 through /dev/tty0, or only tty5 with -C.
    {.name = "vtfront_next_none_open", .out = "2\n"},
    {.name = "vtfront_next_C_tty5", .out = "1\n"},
    {.name = "vtfront_next_four_open", .out = "5\n"},
    // All 63 open: the kernel answers -1 without failing, so no system text.
    {.name = "vtfront_next_all_open", .status = 2, .err = "vtfront: Couldn't read VTNO: \n"},
    {.name = "vtfront_next_all_closed", .out = "2\n"},
    {.name = "vtfront_C_vt", .out = "1\n"},
    {.name = "vtfront_C_serial", .status = 1, .err = "Couldn't open /dev/ttyS0\n"},
    {.name = "vtfront_C_file", .status = 1, .err = "Couldn't open /tmp/regular\n"},
};

INSTANTIATE_TEST_SUITE_P(Scenes, VmVtfront, testing::ValuesIn(vtfront_scenes),
                         [](const auto &p) { return std::string(p.param.name).substr(8); });

TEST(VmVtfrontSetUp, TerminalsSwitchedAndHeld)
{
    VM_BOOT(b, VM_RESULTS);
    EXPECT_EQ(info(b, "activate_3"), "0");
    EXPECT_EQ(info(b, "activate_1"), "0");
    EXPECT_EQ(info(b, "held_open"), "63");
}

// --- slicedrop ------------------------------------------------------------

std::set<std::string> partitions(const std::string &proc_partitions)
{
    std::set<std::string> names;
    std::istringstream lines(proc_partitions);
    std::string line;
    std::getline(lines, line); // the heading
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string major, minor, blocks, name;
        if (words >> major >> minor >> blocks >> name)
            names.insert(name);
    }
    return names;
}

TEST(VmSlicedrop, PartitionLeavesTheKernelOnly)
{
    VM_BOOT(b, VM_RESULTS);
    using names = std::set<std::string>;
    ASSERT_EQ(partitions(info(b, "partitions_before")),
              (names{"vda", "vda1", "vda2", "vda3", "vdb", "vdc"}));
    ASSERT_EQ(info(b, "sys_vda2_before"), "present");

    expect_run(b, "slicedrop_p2", 0, "", "");
    EXPECT_EQ(partitions(info(b, "partitions_after")),
              (names{"vda", "vda1", "vda3", "vdb", "vdc"}));
    EXPECT_EQ(info(b, "sys_after"), "vda1 present vda2 absent vda3 present");
    // The table on the disk was never written: the image is as the host made it.
    EXPECT_EQ(info(b, "parts_disk_unchanged"), "yes");
}

TEST(VmSlicedrop, SamePartitionAgain)
{
    VM_BOOT(b, VM_RESULTS);
    expect_run(b, "slicedrop_p2_again", 1, "",
               "slicedrop: failed to remove partition: " + text_of(ENXIO) + "\n");
}

TEST(VmSlicedrop, MountedPartition)
{
    VM_BOOT(b, VM_RESULTS);
    ASSERT_EQ(info(b, "mount_p1"), "0") << "the FAT partition would not mount";
    expect_run(b, "slicedrop_p1_mounted", 1, "",
               "slicedrop: failed to remove partition: " + text_of(EBUSY) + "\n");
    EXPECT_EQ(partitions(info(b, "partitions_end")).count("vda1"), 1u);
}

// --- basehop --------------------------------------------------------------

TEST(VmBasehop, FromTheInitramfsRoot)
{
    VM_BOOT(b, VM_RESULTS);
    expect_run(b, "basehop_initramfs_root", 1, "",
               "basehop: failed to change root from `/newroot' to `/newroot/old': " +
                   text_of(EINVAL) + "\n");
}

TEST(VmBasehop, ToATmpfsWithPutOldUnderIt)
{
    VM_BOOT(b, VM_RESULTS);
    ASSERT_EQ(info(b, "basehop_setup"), "<not reported: basehop_setup>");
    expect_run(b, "basehop_tmpfs", 0, "", "");
    EXPECT_EQ(info(b, "basehop_after"), "root-is-tmpfs=yes marker-new=new root "
                                        "old/marker-old=old root marker-old-at-root=no "
                                        "old-is-mount=yes");
}

// --- twinmove -------------------------------------------------------------

class VmTwinmove : public testing::TestWithParam<const char *> {};

TEST_P(VmTwinmove, FileAndDirectoryWithAFile)
{
    VM_BOOT(b, VM_RESULTS);
    std::string fs = GetParam();
    std::string mounted = info(b, "mount_" + fs);
    if (mounted != "0") {
        // Where the file system's module did not load, there is nothing to test.
        std::string modules = info(b, "modules");
        if (fs != "tmpfs" && modules.find(fs + ".ko 0\n") == std::string::npos)
            GTEST_SKIP() << "the " << fs << " module did not load: " << modules;
        FAIL() << fs << " would not mount: " << text_of(std::stoi(mounted));
    }
    ASSERT_EQ(info(b, "twinmove_" + fs + "_before"), "a=file:A b=dir(f=file:B)");
    expect_run(b, "twinmove_" + fs, 0, "", "");
    EXPECT_EQ(info(b, "twinmove_" + fs + "_after"), "a=dir(f=file:B) b=file:A");
}

INSTANTIATE_TEST_SUITE_P(FileSystems, VmTwinmove, testing::Values("tmpfs", "ext4", "vfat"),
                         [](const auto &p) { return std::string(p.param); });

TEST(VmTwinmoveRefused, MissingPath)
{
    VM_BOOT(b, VM_RESULTS);
    expect_run(b, "twinmove_missing", 1, "",
               "twinmove: failed to exchange \"/tw/a\" and \"/tw/missing\": " + text_of(ENOENT) +
                   "\n");
}

TEST(VmTwinmoveRefused, AcrossFileSystems)
{
    VM_BOOT(b, VM_RESULTS);
    if (info(b, "mount_ext4") != "0")
        GTEST_SKIP() << "no ext4 file system to cross to";
    expect_run(b, "twinmove_cross_device", 1, "",
               "twinmove: failed to exchange \"/tw/a\" and \"/mnt/ext4/a\": " + text_of(EXDEV) +
                   "\n");
}

} // namespace
