// SPDX-License-Identifier: GPL-2.0-or-later
// slicedrop on the real kernel: a loop device over a sparse file, with
// partitions that the test declares itself (the kernel reads no partition
// table of a loop device), and plain files and missing paths as devices.

#include "harness.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/blkpg.h>
#include <linux/loop.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string_view>

using namespace harness;

namespace {

using harness::PrintTo; // NOLINT(misc-unused-using-decls): gtest prints through it

constexpr long long mib = 1 << 20;

// The partitions the kernel knows of a loop device, by their names in
// /sys/block: of one that is not bound, none once the test is done.
std::set<std::string> partitions_of(const std::string &name)
{
    std::set<std::string> found;
    if (DIR *d = opendir(("/sys/block/" + name).c_str())) {
        while (dirent *e = readdir(d))
            if (std::string_view(e->d_name).starts_with(name + "p"))
                found.insert(e->d_name);
        closedir(d);
    }
    return found;
}

// A loop device over a sparse file of 4 MiB with partitions 1 to 3. It is
// detached at destruction, and by the kernel should the test die first.
// A device that another user detached keeps the partitions added to it,
// so each bound device is cleared first, and left without any.
class loop_disk {
  public:
    temp_dir dir;
    std::string backing = dir.path + "/disk";
    std::string device; // empty when no device could be attached
    std::string name;   // loopN
    std::string problem;

    loop_disk()
    {
        int file = ::open(backing.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (file < 0 || ftruncate(file, 4 * mib) != 0) {
            problem = "cannot make the backing file";
            return;
        }
        // A few bytes in each partition, so that a write anywhere would show.
        for (long long at : {0LL, mib, 2 * mib, 3 * mib, 4 * mib - 8})
            if (pwrite(file, "marker!\n", 8, at) != 8)
                problem = "cannot write the backing file";
        attach(file);
        ::close(file);
        if (fd >= 0) {
            drop_partitions();
            if (!partitions().empty())
                problem = "cannot drop the partitions left on " + device;
        }
        for (int pno = 1; pno <= 3 && problem.empty(); pno++)
            if (partition(BLKPG_ADD_PARTITION, pno, pno * mib, pno == 3 ? mib / 2 : mib) != 0)
                problem = "BLKPG_ADD_PARTITION " + std::to_string(pno) + ": " + strerror(errno);
    }

    ~loop_disk()
    {
        if (fd < 0)
            return;
        drop_partitions();
        ioctl(fd, LOOP_CLR_FD, 0);
        ::close(fd);
    }

    // Detached as a careless user would, its partitions left in place.
    void abandon()
    {
        ioctl(fd, LOOP_CLR_FD, 0);
        ::close(fd);
        fd = -1;
    }

    loop_disk(const loop_disk &) = delete;
    loop_disk &operator=(const loop_disk &) = delete;

    // The partitions the kernel knows of, by their names in /sys/block.
    std::set<std::string> partitions() const
    {
        return partitions_of(name);
    }

    // The backing file's bytes, once everything written to the device has
    // reached it.
    size_t checksum() const
    {
        fsync(fd);
        return std::hash<std::string>{}(read_file(backing));
    }

  private:
    int fd = -1;

    void drop_partitions()
    {
        for (const auto &p : partitions())
            partition(BLKPG_DEL_PARTITION, std::stoi(p.substr(name.size() + 1)), 0, 0);
    }

    void attach(int file)
    {
        int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
        if (control < 0) {
            problem = std::string("cannot open /dev/loop-control: ") + strerror(errno);
            return;
        }
        // Another test may take the free device between the question and
        // the binding; then ask again.
        for (int attempt = 0; attempt < 50 && fd < 0; attempt++) {
            int number = ioctl(control, LOOP_CTL_GET_FREE);
            if (number < 0) {
                problem = std::string("LOOP_CTL_GET_FREE: ") + strerror(errno);
                break;
            }
            std::string path = "/dev/loop" + std::to_string(number);
            int candidate = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
            if (candidate < 0) {
                usleep(10000);
                continue;
            }
            loop_config config{};
            config.fd = static_cast<unsigned>(file);
            config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
            int bound = ioctl(candidate, LOOP_CONFIGURE, &config);
            if (bound != 0 && errno == EINVAL) {
                // A kernel without LOOP_CONFIGURE binds in two steps.
                bound = ioctl(candidate, LOOP_SET_FD, file);
                loop_info64 info{};
                info.lo_flags = LO_FLAGS_AUTOCLEAR;
                if (bound == 0)
                    ioctl(candidate, LOOP_SET_STATUS64, &info);
            }
            if (bound == 0) {
                fd = candidate;
                device = path;
                name = "loop" + std::to_string(number);
            } else {
                ::close(candidate);
                if (errno != EBUSY)
                    problem = path + ": cannot bind: " + strerror(errno);
            }
        }
        ::close(control);
        if (fd < 0 && problem.empty())
            problem = "no free loop device could be bound";
    }

    int partition(int op, int pno, long long start, long long length)
    {
        blkpg_partition part{};
        part.start = start;
        part.length = length;
        part.pno = pno;
        blkpg_ioctl_arg arg{};
        arg.op = op;
        arg.datalen = sizeof part;
        arg.data = &part;
        return ioctl(fd, BLKPG, &arg);
    }
};

// Root and the loop driver's control device are needed.
std::string missing_capability()
{
    if (geteuid() != 0)
        return "loop devices need root";
    if (access("/dev/loop-control", F_OK) != 0)
        return "no /dev/loop-control on this machine";
    return "";
}

struct removal_case {
    const char *label = "";
    std::string number{};
    bool on_partition = false;    // the device named is partition 1, not the disk
    std::string refusal{};        // the kernel's reason, if it refuses
    std::set<std::string> gone{}; // partition suffixes that disappear
};

const std::vector<removal_case> removal_cases = {
    {.label = "middle_partition", .number = "2", .gone = {"p2"}},
    {.label = "first_partition", .number = "1", .gone = {"p1"}},
    {.label = "last_partition_number_with_sign", .number = "+3", .gone = {"p3"}},
    {.label = "partition_that_does_not_exist",
     .number = "5",
     .refusal = "No such device or address",
     .gone = {}},
    {.label = "partition_zero", .number = "0", .refusal = "Invalid argument", .gone = {}},
    // Stored bit for bit, this reads as -1 to the kernel.
    {.label = "largest_32_bit_number",
     .number = "4294967295",
     .refusal = "Invalid argument",
     .gone = {}},
    {.label = "smallest_negative_as_stored",
     .number = "2147483648",
     .refusal = "Invalid argument",
     .gone = {}},
    {.label = "partition_given_as_disk",
     .number = "1",
     .on_partition = true,
     .refusal = "Invalid argument",
     .gone = {}},
};

class SlicedropKernel : public testing::TestWithParam<removal_case> {};

TEST_P(SlicedropKernel, OnlyThatPartitionGoes)
{
    if (std::string why = missing_capability(); !why.empty())
        GTEST_SKIP() << why;
    const removal_case &c = GetParam();
    loop_disk disk;
    ASSERT_EQ(disk.problem, "");
    const std::set<std::string> all = {disk.name + "p1", disk.name + "p2", disk.name + "p3"};
    ASSERT_EQ(disk.partitions(), all);
    const size_t before = disk.checksum();

    std::string device = c.on_partition ? disk.device + "p1" : disk.device;
    result r = run(tool("slicedrop"), {"slicedrop", device, c.number});

    EXPECT_EQ(r.out, "");
    if (c.refusal.empty()) {
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    } else {
        EXPECT_EQ(r.err, "slicedrop: failed to remove partition: " + c.refusal + "\n");
        EXPECT_EQ(r.status, 1);
    }
    std::set<std::string> left;
    for (const auto &p : all)
        if (!c.gone.count(p.substr(disk.name.size())))
            left.insert(p);
    EXPECT_EQ(disk.partitions(), left);
    EXPECT_EQ(disk.checksum(), before) << "the backing file changed";
}

TEST(SlicedropLoop, StartsCleanAfterACarelessUserAndLeavesNothing)
{
    if (std::string why = missing_capability(); !why.empty())
        GTEST_SKIP() << why;
    {
        loop_disk careless;
        ASSERT_EQ(careless.problem, "");
        careless.abandon();
    }
    std::string name;
    {
        loop_disk disk;
        EXPECT_EQ(disk.problem, "");
        name = disk.name;
        EXPECT_EQ(disk.partitions(),
                  (std::set<std::string>{name + "p1", name + "p2", name + "p3"}));
    }
    EXPECT_EQ(partitions_of(name), std::set<std::string>{});
    // The device bound second is the same one unless another user of the
    // machine took it in between, and then that user meets the leftovers.
}

INSTANTIATE_TEST_SUITE_P(slicedrop, SlicedropKernel, testing::ValuesIn(removal_cases),
                         [](const testing::TestParamInfo<removal_case> &param) {
                             return std::string(param.param.label);
                         });

// Paths that are no disk, or that do not open at all.
struct path_case {
    const char *label = "";
    std::string path{}; // "@" stands for a fresh temporary directory
    std::string err{};  // after "slicedrop: "
};

const std::vector<path_case> path_cases = {
    {.label = "regular_file",
     .path = "@/file",
     .err = "failed to remove partition: Inappropriate ioctl for device"},
    {.label = "directory",
     .path = "@",
     .err = "failed to remove partition: Inappropriate ioctl for device"},
    {.label = "character_device",
     .path = "/dev/null",
     .err = "failed to remove partition: Inappropriate ioctl for device"},
    // With no writer, a plain read-only open of a FIFO would wait forever.
    {.label = "fifo",
     .path = "@/fifo",
     .err = "failed to remove partition: Inappropriate ioctl for device"},
    {.label = "missing_path",
     .path = "@/none",
     .err = "cannot open @/none: No such file or directory"},
    {.label = "path_through_a_file",
     .path = "@/file/none",
     .err = "cannot open @/file/none: Not a directory"},
};

std::string place(std::string text, const std::string &dir)
{
    for (size_t at; (at = text.find('@')) != std::string::npos;)
        text.replace(at, 1, dir);
    return text;
}

class SlicedropPath : public testing::TestWithParam<path_case> {};

TEST_P(SlicedropPath, NoDisk)
{
    const path_case &c = GetParam();
    temp_dir dir;
    write_file(dir.path + "/file", "not a disk\n");
    ASSERT_EQ(mkfifo((dir.path + "/fifo").c_str(), 0600), 0) << strerror(errno);
    options o;
    o.before_exec = [] {
        alarm(10);
        return true;
    };
    result r = run(tool("slicedrop"), {"slicedrop", place(c.path, dir.path), "1"}, o);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "slicedrop: " + place(c.err, dir.path) + "\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read_file(dir.path + "/file"), "not a disk\n");
}

INSTANTIATE_TEST_SUITE_P(slicedrop, SlicedropPath, testing::ValuesIn(path_cases),
                         [](const testing::TestParamInfo<path_case> &param) {
                             return std::string(param.param.label);
                         });

} // namespace
