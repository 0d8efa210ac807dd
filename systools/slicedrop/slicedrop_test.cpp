// SPDX-License-Identifier: GPL-2.0-or-later
// slicedrop under the kernel stand-in: the frame, the argument count, the
// order of open and number check, the number parser and the bytes of the
// request that reaches the kernel.

#include "harness.h"
#include "log.h"
#include "profiles.h"
#include "script.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <linux/blkpg.h>
#include <stdio.h>

using namespace harness;

namespace {

using harness::PrintTo; // NOLINT(misc-unused-using-decls): gtest prints through it

// The log without the closes of the exit-time check's descriptor copies
// and of a device opened again, and without the look at the device's type.
records device_requests(const result &r)
{
    records found;
    for (const auto &request : read_log(r.log))
        if (request.call != "close" && request.call != "fstat")
            found.push_back(request);
    return found;
}

const std::string try_help = try_help_line("slicedrop");
const std::string disk = script().path("/nonexistent/sdz").opens("r").blkpg(0).text();
const std::string without_blocking = "O_RDONLY|O_NONBLOCK|O_NOCTTY";
const std::string blocking = "O_RDONLY|O_NOCTTY";
const record opened = logged::open("/nonexistent/sdz", without_blocking, 3);

// The request as the stand-in logs it: op, flags and datalen, then the
// partition record without its closing alignment gap, each field as a
// little-endian machine stores it. datalen is the record's size as the
// program's machine lays it out (148 on i386, 152 elsewhere).
record removal(const std::string &pno_bytes, const answer &result = 0, int fd = 3)
{
    size_t datalen = record_size("blkpg_partition", sizeof(blkpg_partition));
    std::string length;
    for (int byte = 0; byte < 4; byte++) {
        char digits[3];
        snprintf(digits, sizeof digits, "%02x", static_cast<unsigned>(datalen >> 8 * byte & 0xff));
        length += digits;
    }
    record r = logged::ioctl(fd, "BLKPG", result);
    r.operands.push_back("arg=0200000000000000" + length);
    r.operands.push_back("data=" + std::string(32, '0') + pno_bytes + std::string(256, '0'));
    return r;
}

struct usage_case {
    const char *label = "";
    std::vector<std::string> args{};
    std::string err{};
};

const std::string not_enough = "slicedrop: not enough arguments\n" + try_help;

const std::vector<usage_case> usage_cases = {
    {.label = "no_argument", .err = not_enough},
    {.label = "device_alone", .args = {"/nonexistent/sdz"}, .err = not_enough},
    {.label = "three_operands", .args = {"/nonexistent/sdz", "1", "2"}, .err = not_enough},
    {.label = "marker_counts", .args = {"--", "/nonexistent/sdz", "1"}, .err = not_enough},
    {.label = "marker_between_counts", .args = {"/nonexistent/sdz", "--", "1"}, .err = not_enough},
    {.label = "negative_number_is_an_option",
     .args = {"/nonexistent/sdz", "-1"},
     .err = "slicedrop: invalid option -- '1'\n" + try_help},
};

class SlicedropUsage : public testing::TestWithParam<usage_case> {};

TEST_P(SlicedropUsage, NothingOpened)
{
    const usage_case &c = GetParam();
    options o = with_script(disk);
    result r = run_tool("slicedrop", c.args, o);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(device_requests(r), records{});
}

INSTANTIATE_TEST_SUITE_P(slicedrop, SlicedropUsage, testing::ValuesIn(usage_cases), case_name);

// The device is opened read-only, and before the number is looked at.
struct device_case {
    const char *label = "";
    std::vector<std::string> args{};
    std::string script{};
    std::string err{};
    records log{};
};

const std::vector<device_case> device_cases = {
    {.label = "refused_open_wins_over_bad_number",
     .args = {"/nonexistent/sdz", "abc"},
     .script = script().path("/nonexistent/sdz").opens("none").open_errno(EACCES).text(),
     .err = "slicedrop: cannot open /nonexistent/sdz: Permission denied\n",
     .log = {logged::open("/nonexistent/sdz", without_blocking, fails(EACCES))}},
    {.label = "missing_device_wins_over_empty_number",
     .args = {"/nonexistent/none", ""},
     .err = "slicedrop: cannot open /nonexistent/none: No such file or directory\n",
     .log = {logged::open("/nonexistent/none", without_blocking, fails(ENOENT))}},
    {.label = "marker_taken_for_device",
     .args = {"--", "/nonexistent/sdz"},
     .script = disk,
     .err = "slicedrop: cannot open --: No such file or directory\n",
     .log = {logged::open("--", without_blocking, fails(ENOENT))}},
    {.label = "device_path_not_a_format",
     .args = {"/dev/%s%n", "1"},
     .err = "slicedrop: cannot open /dev/%s%n: No such file or directory\n",
     .log = {logged::open("/dev/%s%n", without_blocking, fails(ENOENT))}},
    {.label = "read_only_device_suffices",
     .args = {"/nonexistent/sdz", "1"},
     .script = disk,
     .log = {opened, removal("01000000")}},
    // A block device is opened again, blocking, through its descriptor, so
    // that its driver looks for a medium; the second descriptor is used.
    {.label = "block_device_opened_again_blocking",
     .args = {"/nonexistent/sdz", "1"},
     .script = script().path("/nonexistent/sdz").block(true).blkpg(0).text(),
     .log = {opened, logged::open("/proc/self/fd/3", blocking, 4), removal("01000000", 0, 4)}},
    {.label = "drive_without_medium",
     .args = {"/nonexistent/sdz", "1"},
     .script =
         script().path("/nonexistent/sdz").block(true).blocking_errno(ENOMEDIUM).blkpg(0).text(),
     .err = "slicedrop: cannot open /nonexistent/sdz: No medium found\n",
     .log = {opened, logged::open("/proc/self/fd/3", blocking, fails(ENOMEDIUM))}},
    {.label = "without_proc_the_path_again",
     .args = {"/nonexistent/sdz", "1"},
     .script = script().path("/nonexistent/sdz").block(true).blkpg(0).noproc().text(),
     .log = {opened, logged::open("/proc/self/fd/3", blocking, fails(ENOENT)),
             logged::open("/nonexistent/sdz", blocking, 4), removal("01000000", 0, 4)}},
    // Anything else, a FIFO among them, keeps the descriptor that did not
    // wait.
    {.label = "other_file_not_opened_again",
     .args = {"/nonexistent/sdz", "1"},
     .script = script().path("/nonexistent/sdz").blocking_errno(ENXIO).blkpg(0).text(),
     .log = {opened, removal("01000000")}},
};

class SlicedropDevice : public testing::TestWithParam<device_case> {};

TEST_P(SlicedropDevice, OpenedReadOnlyFirst)
{
    const device_case &c = GetParam();
    options o = with_script(c.script);
    result r = run_tool("slicedrop", c.args, o);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.err.empty() ? 0 : 1);
    EXPECT_EQ(device_requests(r), c.log);
}

INSTANTIATE_TEST_SUITE_P(slicedrop, SlicedropDevice, testing::ValuesIn(device_cases), case_name);

// The partition number parser, every outcome. A refused number is echoed
// unchanged; only a number out of range carries the system text.
enum class verdict { invalid, out_of_range, accepted };

struct number_case {
    const char *label = "";
    std::string text{};
    verdict expected{};
    std::string pno_bytes = ""; // when accepted, as stored in the record
    bool posix_order = false;   // lets a leading minus reach the parser
};

const std::string nines(23, '9');

const std::vector<number_case> number_cases = {
    {.label = "empty", .text = "", .expected = verdict::invalid},
    {.label = "minus_one", .text = "-1", .expected = verdict::out_of_range, .posix_order = true},
    {.label = "minus_one_after_blank", .text = " -1", .expected = verdict::out_of_range},
    {.label = "minus_twenty_three_nines",
     .text = "-" + nines,
     .expected = verdict::out_of_range,
     .posix_order = true},
    // The unsigned conversion alone would wrap this around to 1.
    {.label = "minus_largest_64_bit",
     .text = "-18446744073709551615",
     .expected = verdict::out_of_range,
     .posix_order = true},
    {.label = "letters", .text = "abc", .expected = verdict::invalid},
    {.label = "single_blank", .text = " ", .expected = verdict::invalid},
    {.label = "minus_alone", .text = "-", .expected = verdict::invalid},
    {.label = "plus_alone", .text = "+", .expected = verdict::invalid},
    {.label = "trailing_letter", .text = "12x", .expected = verdict::invalid},
    {.label = "trailing_blank", .text = "7 ", .expected = verdict::invalid},
    {.label = "fraction", .text = "1.5", .expected = verdict::invalid},
    {.label = "hex_prefix", .text = "0x10", .expected = verdict::invalid},
    {.label = "format_characters", .text = "%s%d", .expected = verdict::invalid},
    // The signed pass overflows here; its error must not leak into the
    // unsigned pass, which stops at the letter.
    {.label = "signed_overflow_then_letter",
     .text = "9223372036854775808x",
     .expected = verdict::invalid},
    {.label = "one_above_32_bits", .text = "4294967296", .expected = verdict::out_of_range},
    {.label = "largest_64_bit", .text = "18446744073709551615", .expected = verdict::out_of_range},
    {.label = "one_above_64_bits",
     .text = "18446744073709551616",
     .expected = verdict::out_of_range},
    {.label = "twenty_three_nines", .text = nines, .expected = verdict::out_of_range},
    {.label = "leading_blank",
     .text = " 7",
     .expected = verdict::accepted,
     .pno_bytes = "07000000"},
    {.label = "leading_tab", .text = "\t7", .expected = verdict::accepted, .pno_bytes = "07000000"},
    {.label = "plus_sign", .text = "+7", .expected = verdict::accepted, .pno_bytes = "07000000"},
    {.label = "leading_zeros",
     .text = "007",
     .expected = verdict::accepted,
     .pno_bytes = "07000000"},
    {.label = "minus_zero",
     .text = "-0",
     .expected = verdict::accepted,
     .pno_bytes = "00000000",
     .posix_order = true},
    {.label = "zero", .text = "0", .expected = verdict::accepted, .pno_bytes = "00000000"},
    {.label = "one", .text = "1", .expected = verdict::accepted, .pno_bytes = "01000000"},
    {.label = "largest_signed_32_bit",
     .text = "2147483647",
     .expected = verdict::accepted,
     .pno_bytes = "ffffff7f"},
    {.label = "above_signed_32_bit",
     .text = "2147483648",
     .expected = verdict::accepted,
     .pno_bytes = "00000080"},
    {.label = "largest_32_bit",
     .text = "4294967295",
     .expected = verdict::accepted,
     .pno_bytes = "ffffffff"},
};

class SlicedropNumber : public testing::TestWithParam<number_case> {};

TEST_P(SlicedropNumber, ParsedStrictly)
{
    const number_case &c = GetParam();
    options o;
    o.standin = disk;
    if (c.posix_order)
        o.env.push_back("POSIXLY_CORRECT=1");
    result r = run(tool("slicedrop"), {"slicedrop", "/nonexistent/sdz", c.text}, o);
    EXPECT_EQ(r.out, "");
    const std::string refused = "slicedrop: invalid partition number argument: '" + c.text + "'";
    switch (c.expected) {
    case verdict::invalid:
        EXPECT_EQ(r.err, refused + "\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(device_requests(r), records{opened});
        break;
    case verdict::out_of_range:
        EXPECT_EQ(r.err, refused + ": Numerical result out of range\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(device_requests(r), records{opened});
        break;
    case verdict::accepted:
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(device_requests(r), (records{opened, removal(c.pno_bytes)}));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(slicedrop, SlicedropNumber, testing::ValuesIn(number_cases), case_name);

// Whatever the kernel refuses, the tool says so with the kernel's reason.
struct refusal_case {
    const char *label = "";
    int error = 0; // the kernel's answer
    const char *text = "";
};

const std::vector<refusal_case> refusal_cases = {
    {.label = "no_such_partition", .error = ENXIO, .text = "No such device or address"},
    {.label = "partition_in_use", .error = EBUSY, .text = "Device or resource busy"},
    {.label = "invalid_number", .error = EINVAL, .text = "Invalid argument"},
    {.label = "not_permitted", .error = EACCES, .text = "Permission denied"},
    {.label = "not_a_disk", .error = ENOTTY, .text = "Inappropriate ioctl for device"},
};

class SlicedropRefusal : public testing::TestWithParam<refusal_case> {};

TEST_P(SlicedropRefusal, KernelReasonShown)
{
    const refusal_case &c = GetParam();
    options o = with_script(script().path("/nonexistent/sdz").blkpg(fails(c.error)).text());
    result r = run_tool("slicedrop", {"/nonexistent/sdz", "3"}, o);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string("slicedrop: failed to remove partition: ") + c.text + "\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(device_requests(r), (records{opened, removal("03000000", fails(c.error))}));
}

INSTANTIATE_TEST_SUITE_P(slicedrop, SlicedropRefusal, testing::ValuesIn(refusal_cases), case_name);

// Only 0 from the request means the kernel accepted it.
TEST(SlicedropRequest, AnyResultButZeroIsFailure)
{
    options o;
    o.standin = script().path("/nonexistent/sdz").blkpg(1).text();
    result r = run(tool("slicedrop"), {"slicedrop", "/nonexistent/sdz", "3"}, o);
    EXPECT_EQ(r.err.rfind("slicedrop: failed to remove partition: ", 0), 0U) << r.err;
    EXPECT_EQ(r.status, 1);
}

} // namespace
