// SPDX-License-Identifier: GPL-2.0-or-later
// Boots the test guest once and keeps what it reported. ROOT holds an
// unpacked kernel package: boot/vmlinuz-RELEASE and lib/modules/RELEASE/.
//
//   vm_boot --mode normal|nokbd|static --out DIR --kernel ROOT --init PATH --tool NAME=PATH...
//
// Makes the initramfs (the guest's init, the built tools, the C library and
// its loader, the kernel modules the scenes load; for the static programs no
// C library and no loader) and the disk images, runs
// the kernel under qemu with software emulation, and writes DIR/vm-MODE.results:
// the guest's report lines, then the host's own findings about the disks.
// Where qemu or a kernel is missing it writes "SKIP <reason>" there instead
// and exits 77.

#include "files.h"
#include "plan.h"

#include <errno.h>
#include <fcntl.h>
#include <glob.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int skip_status = 77;
// Software emulation: a boot of seconds on an idle machine takes minutes
// on two busy cores.
constexpr int boot_timeout_seconds = 400;

std::string out_dir, mode;

[[noreturn]] void fail(const std::string &why)
{
    fprintf(stderr, "vm_boot: %s\n", why.c_str());
    exit(1);
}

using files::read_text;

void write_file(const std::string &path, const std::string &content)
{
    if (!files::write_text(path, content))
        fail("cannot write " + path + ": " + strerror(errno));
}

std::string results_path()
{
    return out_dir + "/vm-" + mode + ".results";
}

[[noreturn]] void skip(const std::string &why)
{
    write_file(results_path(), "SKIP " + why + "\n");
    printf("skipped: %s\n", why.c_str());
    exit(skip_status);
}

std::string find_program(const std::string &name)
{
    const char *env_path = getenv("PATH");
    std::string path = env_path ? env_path : "";
    path += ":/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t end = path.find(':', pos);
        if (end == std::string::npos)
            end = path.size();
        std::string candidate = path.substr(pos, end - pos) + "/" + name;
        if (end > pos && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        pos = end + 1;
    }
    return "";
}

// --- the kernel and its modules -------------------------------------------

struct kernel {
    std::string image, release;
    std::string modules; // the folder of its modules and their index
};

// The newest kernel unpacked under root whose modules are there too.
kernel find_kernel(const std::string &root)
{
    glob_t g;
    std::vector<kernel> found;
    std::string images = root + "/boot/vmlinuz-";
    if (glob((images + "*").c_str(), 0, nullptr, &g) == 0) {
        for (size_t i = 0; i < g.gl_pathc; i++) {
            std::string image = g.gl_pathv[i];
            std::string release = image.substr(images.size());
            std::string modules = root + "/lib/modules/" + release + "/";
            if (access((modules + "modules.dep").c_str(), R_OK) == 0)
                found.push_back({image, release, modules});
        }
    }
    globfree(&g);
    std::sort(found.begin(), found.end(), [](const kernel &a, const kernel &b) {
        return strverscmp(a.release.c_str(), b.release.c_str()) < 0;
    });
    return found.empty() ? kernel{} : found.back();
}

std::string module_name(const std::string &path)
{
    std::string base = path.substr(path.rfind('/') + 1);
    base = base.substr(0, base.find(".ko"));
    std::replace(base.begin(), base.end(), '-', '_');
    return base;
}

// The files of the wanted modules and of what they depend on, dependencies
// first, as modules.dep lists them.
std::vector<std::string> module_files(const std::string &dir,
                                      const std::vector<std::string> &wanted)
{
    std::string dep;
    if (!read_text(dir + "modules.dep", dep))
        fail("cannot read " + dir + "modules.dep");
    std::map<std::string, std::pair<std::string, std::vector<std::string>>> by_name;
    for (const auto &line : files::split_lines(dep)) {
        size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string file = line.substr(0, colon);
        std::vector<std::string> needs;
        size_t p = colon + 1;
        while (p < line.size()) {
            while (p < line.size() && line[p] == ' ')
                p++;
            size_t q = line.find(' ', p);
            if (q == std::string::npos)
                q = line.size();
            if (q > p)
                needs.push_back(line.substr(p, q - p));
            p = q;
        }
        by_name[module_name(file)] = {file, needs};
    }

    std::vector<std::string> order;
    std::set<std::string> taken;
    for (const auto &name : wanted) {
        auto it = by_name.find(name);
        if (it == by_name.end())
            continue; // built in, or absent: the guest's scene says which
        // modules.dep lists the dependencies of a module so that the last
        // one is loaded first.
        std::vector<std::string> files(it->second.second.rbegin(), it->second.second.rend());
        files.push_back(it->second.first);
        for (const auto &f : files)
            if (taken.insert(f).second)
                order.push_back(dir + f);
    }
    return order;
}

// --- images -----------------------------------------------------------------

void put16(std::string &img, size_t at, unsigned v)
{
    img[at] = static_cast<char>(v & 0xff);
    img[at + 1] = static_cast<char>((v >> 8) & 0xff);
}

void put32(std::string &img, size_t at, unsigned v)
{
    put16(img, at, v & 0xffff);
    put16(img, at + 2, v >> 16);
}

// An empty FAT16 file system: one sector per cluster, two FATs, a root
// directory of 512 entries.
std::string fat16(unsigned sectors)
{
    std::string img(static_cast<size_t>(sectors) * 512, '\0');
    unsigned fat_sectors = (sectors + 2 + 255) / 256;
    memcpy(&img[0], "\xeb\x3c\x90TESTFS  ", 11);
    put16(img, 11, 512);
    img[13] = 1;
    put16(img, 14, 1);
    img[16] = 2;
    put16(img, 17, 512);
    put16(img, 19, sectors);
    img[21] = static_cast<char>(0xf8);
    put16(img, 22, fat_sectors);
    put16(img, 24, 32);
    put16(img, 26, 64);
    img[36] = static_cast<char>(0x80);
    img[38] = 0x29;
    put32(img, 39, 0x5ce0e5);
    memcpy(&img[43], "SCENE      FAT16   ", 19);
    for (unsigned i = 0; i < 2; i++) {
        size_t at = (1 + static_cast<size_t>(i) * fat_sectors) * 512;
        put16(img, at, 0xfff8);
        put16(img, at + 2, 0xffff);
    }
    return img;
}

// The partitioned disk: an MBR with three primary partitions, the first
// holding a FAT file system (mounted read-only in the guest), the others a
// byte pattern, so that any write to the disk would show.
std::string partitioned_disk()
{
    using namespace vm_plan;
    std::string img(static_cast<size_t>(disk_sectors) * 512, '\0');
    for (size_t i = 0; i < img.size(); i++)
        img[i] = static_cast<char>((i * 7 + i / 512) & 0xff);
    std::string fs = fat16(part_length[0]);
    img.replace(static_cast<size_t>(part_start[0]) * 512, fs.size(), fs);
    std::string mbr(512, '\0');
    const unsigned char types[3] = {0x06, 0x83, 0x83};
    for (unsigned p = 0; p < 3; p++) {
        size_t e = 446 + 16 * p;
        // CHS fields say "use the LBA fields".
        mbr[e + 1] = static_cast<char>(0xfe);
        mbr[e + 2] = static_cast<char>(0xff);
        mbr[e + 3] = static_cast<char>(0xff);
        mbr[e + 4] = static_cast<char>(types[p]);
        mbr[e + 5] = static_cast<char>(0xfe);
        mbr[e + 6] = static_cast<char>(0xff);
        mbr[e + 7] = static_cast<char>(0xff);
        put32(mbr, e + 8, part_start[p]);
        put32(mbr, e + 12, part_length[p]);
    }
    put32(mbr, 440, 0x5ce0e5);
    mbr[510] = 0x55;
    mbr[511] = static_cast<char>(0xaa);
    img.replace(0, 512, mbr);
    return img;
}

// An ext4 image from mkfs.ext4, or an empty string when it is not installed.
std::string ext4_image(const std::string &path)
{
    std::string mkfs = find_program("mkfs.ext4");
    if (mkfs.empty())
        return "";
    write_file(path, std::string(static_cast<size_t>(vm_plan::scratch_sectors) * 512, '\0'));
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execl(mkfs.c_str(), "mkfs.ext4", "-q", "-F", path.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    int status;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail("mkfs.ext4 failed on " + path);
    return path;
}

// --- the initramfs --------------------------------------------------------

struct cpio {
    std::string bytes;
    unsigned inode = 1;
    std::set<std::string> dirs;
    std::string names; // of every entry, one a line

    void entry(const std::string &name, unsigned mode_bits, const std::string &data,
               unsigned rdev_major = 0, unsigned rdev_minor = 0)
    {
        char header[111];
        snprintf(header, sizeof header,
                 "070701%08X%08X%08X%08X%08X%08X%08zX%08X%08X%08X%08X%08zX%08X", inode++, mode_bits,
                 0, 0, 1, 0, data.size(), 0, 0, rdev_major, rdev_minor, name.size() + 1, 0);
        names += name + "\n";
        bytes += header;
        bytes += name;
        bytes.push_back('\0');
        pad();
        bytes += data;
        pad();
    }
    void pad()
    {
        while (bytes.size() % 4)
            bytes.push_back('\0');
    }
    // The directory and every one above it not yet in the archive.
    void dir(const std::string &name)
    {
        size_t end = 0;
        while (end != std::string::npos) {
            end = name.find('/', end + 1);
            std::string prefix = name.substr(0, end);
            if (dirs.insert(prefix).second)
                entry(prefix, 040755, "");
        }
    }
    void file(const std::string &name, const std::string &data, unsigned mode_bits = 0100755)
    {
        size_t slash = name.rfind('/');
        if (slash != std::string::npos)
            dir(name.substr(0, slash));
        entry(name, mode_bits, data);
    }
    void copy(const std::string &name, const std::string &from)
    {
        std::string data;
        if (!read_text(from, data))
            fail("cannot read " + from + ": " + strerror(errno));
        file(name, data);
    }
    std::string finish()
    {
        entry("TRAILER!!!", 0, "");
        return bytes;
    }
};

// --- qemu -------------------------------------------------------------------

// Runs qemu to the guest's power-off; false when it had to be stopped.
bool run_qemu(const std::vector<std::string> &args)
{
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char *> argv;
        argv.reserve(args.size() + 1);
        for (const auto &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        execv(argv[0], argv.data());
        fprintf(stderr, "vm_boot: exec %s: %s\n", argv[0], strerror(errno));
        _exit(127);
    }
    time_t deadline = time(nullptr) + boot_timeout_seconds;
    int status;
    for (;;) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (time(nullptr) > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            fprintf(stderr, "vm_boot: the guest did not finish in %d s\n", boot_timeout_seconds);
            return false;
        }
        usleep(100000);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "vm_boot: qemu ended with status %d\n", status);
        return false;
    }
    return true;
}

void show_console(const std::string &path)
{
    std::string log;
    if (!read_text(path, log))
        return;
    if (log.size() > 6000)
        log = log.substr(log.size() - 6000);
    fprintf(stderr, "--- end of the guest's console (%s) ---\n%s\n---\n", path.c_str(),
            log.c_str());
}

} // namespace

int main(int argc, char **argv)
{
    std::string init, kernel_root;
    std::map<std::string, std::string> tools;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string key = argv[i], value = argv[i + 1];
        if (key == "--mode")
            mode = value;
        else if (key == "--out")
            out_dir = value;
        else if (key == "--init")
            init = value;
        else if (key == "--kernel")
            kernel_root = value;
        else if (key == "--tool" && value.find('=') != std::string::npos)
            tools[value.substr(0, value.find('='))] = value.substr(value.find('=') + 1);
        else
            fail("unknown argument " + key);
    }
    bool full = mode == "normal", fixed = mode == "static";
    if (!vm_plan::boot_named(mode) || out_dir.empty() || init.empty() || kernel_root.empty())
        fail("usage: vm_boot --mode normal|nokbd|static --out DIR --kernel DIR --init PATH "
             "--tool NAME=PATH...");
    unlink(results_path().c_str());

    std::string qemu = find_program("qemu-system-x86_64");
    if (qemu.empty())
        skip("qemu-system-x86_64 is not installed (Debian package qemu-system-x86)");
    kernel k = find_kernel(kernel_root);
    if (k.image.empty())
        skip("no kernel with its modules unpacked in " + kernel_root +
             " (the test vm_kernel unpacks Debian's kernel package there)");
    if (access(k.image.c_str(), R_OK) != 0)
        skip(k.image + " is not readable: " + strerror(errno));

    std::string prefix = out_dir + "/vm-" + mode;
    cpio image;
    image.dir("dev");
    image.entry("dev/console", 020600, "", 5, 1);
    for (const char *d : {"proc", "sys", "tmp", "mnt"})
        image.dir(d);
    image.copy("init", init);
    for (const auto &[name, path] : tools)
        image.copy("bin/" + name, path);
    // The tools' loader and C library, at the paths the tools name.
    for (const char *lib : {"/lib64/ld-linux-x86-64.so.2", "/lib/x86_64-linux-gnu/libc.so.6"}) {
        if (fixed)
            break;
        char real[PATH_MAX];
        if (!realpath(lib, real))
            fail(std::string("cannot find ") + lib);
        image.copy(lib + 1, real);
    }

    std::vector<std::string> wanted;
    for (const char *module : vm_plan::boot_named(mode)->modules)
        if (module)
            wanted.emplace_back(module);
    std::string order;
    for (const auto &file : module_files(k.modules, wanted)) {
        std::string base = file.substr(file.rfind('/') + 1);
        image.copy("modules/" + base, file);
        order += base + "\n";
    }
    image.file("modules/order", order, 0100644);
    std::string image_names = image.names;
    write_file(prefix + ".cpio", image.finish());

    std::vector<std::string> args = {qemu,
                                     "-machine",
                                     "pc",
                                     "-accel",
                                     "tcg",
                                     "-m",
                                     "512",
                                     "-smp",
                                     "1",
                                     "-nographic",
                                     "-monitor",
                                     "none",
                                     "-nic",
                                     "none",
                                     "-no-reboot",
                                     "-kernel",
                                     k.image,
                                     "-initrd",
                                     prefix + ".cpio",
                                     "-serial",
                                     "file:" + prefix + ".console",
                                     "-serial",
                                     "file:" + prefix + ".report"};
    // On a loaded host the emulated timer can miss the kernel's early check
    // of it, which then panics the boot; the check proves nothing here.
    std::string cmdline = "console=ttyS0 panic=-1 loglevel=4 no_timer_check vmtier=" + mode;
    if (mode == "nokbd")
        cmdline += " i8042.nokbd";
    args.insert(args.end(), {"-append", cmdline});

    std::string disk = partitioned_disk();
    if (full || fixed) {
        write_file(prefix + "-parts.img", disk);
        std::string ext4 = ext4_image(prefix + "-ext4.img");
        if (ext4.empty()) {
            // Without mkfs.ext4 the guest finds no file system there and says so.
            ext4 = prefix + "-ext4.img";
            write_file(ext4, std::string(static_cast<size_t>(512) * 64, '\0'));
        }
        std::vector<std::string> images = {prefix + "-parts.img", ext4};
        if (full) {
            write_file(prefix + "-vfat.img", fat16(vm_plan::scratch_sectors));
            images.push_back(prefix + "-vfat.img");
        }
        for (const auto &img : images)
            args.insert(args.end(), {"-drive", "file=" + img + ",format=raw,if=virtio"});
    }
    unlink((prefix + ".console").c_str());
    unlink((prefix + ".report").c_str());

    time_t started = time(nullptr);
    bool finished = run_qemu(args);
    std::string report;
    read_text(prefix + ".report", report);
    size_t begin = report.find("BEGIN ");
    size_t end = report.find("\nEND\n");
    if (!finished || begin == std::string::npos || end == std::string::npos) {
        show_console(prefix + ".console");
        fail("the guest's report is incomplete (" + prefix + ".report)");
    }
    std::string results = report.substr(begin, end + 1 - begin);
    results += "I image " + vm_plan::hex(image_names) + "\n";
    if (full || fixed) {
        std::string after;
        read_text(prefix + "-parts.img", after);
        results += "I parts_disk_unchanged " + vm_plan::hex(after == disk ? "yes" : "no") + "\n";
    }
    results += "END\n";
    write_file(results_path(), results);
    printf("booted %s (%s) in %ld s\n", k.image.c_str(), mode.c_str(),
           static_cast<long>(time(nullptr) - started));
    return 0;
}
