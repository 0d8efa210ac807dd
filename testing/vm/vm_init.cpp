// SPDX-License-Identifier: GPL-2.0-or-later
// The first process of the test guest. It sets each scene up with kernel
// requests of its own, runs the tool under test from /bin with its output
// captured, and reports every run on the second serial line in the report
// lines of plan.h, with the bytes in hexadecimal so that nothing is lost on
// the way. Then it powers the machine off.

#include "files.h"
#include "plan.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/input.h>
#include <linux/kd.h>
#include <linux/uinput.h>
#include <linux/vt.h>
#include <poll.h>
#include <sched.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/reboot.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

int report_fd = -1;

void say(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Progress for the console log, which the host shows when a boot goes wrong.
void say(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    fputs("vm-init: ", stderr);
    vfprintf(stderr, format, ap);
    fputc('\n', stderr);
    va_end(ap);
}

void emit(const std::string &line)
{
    size_t done = 0;
    while (done < line.size()) {
        ssize_t n = write(report_fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

void info(const std::string &name, const std::string &text)
{
    emit(vm_plan::info_line(name, text));
}

std::string errno_word(int rc)
{
    return rc == 0 ? "0" : std::to_string(errno);
}

struct outcome {
    std::string out, err, status;
};

// Runs /bin/<argv[0]> with standard input on `in_fd` (/dev/null when it is
// negative) and both outputs captured. `before` runs in the child once the
// descriptors are in place, so that what it reports is captured too.
outcome run(const std::vector<std::string> &argv, int in_fd = -1,
            const std::function<void()> &before = {})
{
    outcome r;
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        r.status = "error:pipe";
        return r;
    }
    std::string path = "/bin/" + argv[0];
    std::vector<char *> args;
    args.reserve(argv.size() + 1);
    for (const auto &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);

    pid_t pid = fork();
    if (pid == 0) {
        int in = in_fd >= 0 ? in_fd : open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        if (before)
            before();
        execv(path.c_str(), args.data());
        dprintf(2, "exec %s: %s\n", path.c_str(), strerror(errno));
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string *sink[2] = {&r.out, &r.err};
    int open_streams = 2;
    while (open_streams > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; i++) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buf[4096];
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sink[i]->append(buf, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                open_streams--;
            }
        }
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        r.status = "exit:" + std::to_string(WEXITSTATUS(status));
    else
        r.status = "signal:" + std::to_string(WTERMSIG(status));
    return r;
}

void record(const std::string &scene, const outcome &r)
{
    emit(vm_plan::run_line(scene, r.status, r.out, r.err));
}

// Runs `body` in a child of its own (for scenes that change the mount
// namespace or the root) and waits for it.
void in_child(const std::function<void()> &body)
{
    pid_t pid = fork();
    if (pid == 0) {
        body();
        _exit(0);
    }
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

void private_mounts()
{
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr))
        dprintf(2, "private mounts: %s\n", strerror(errno));
}

// A file's text, or the reason it could not be read in angle brackets,
// which then shows in the report.
std::string read_file(const std::string &path)
{
    std::string text;
    if (!files::read_text(path, text))
        return "<" + std::string(strerror(errno)) + ">";
    return text;
}

using files::write_text;

bool exists(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

bool wait_for(const std::function<bool()> &ready, int tenths)
{
    for (int i = 0; i < tenths; i++) {
        if (ready())
            return true;
        usleep(100000);
    }
    return ready();
}

// Loads the modules the host listed in /modules/order, dependencies first.
void load_modules()
{
    std::string order = read_file("/modules/order");
    std::string report;
    for (const auto &name : files::split_lines(order)) {
        if (name.empty())
            continue;
        std::string path = "/modules/" + name;
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        int rc = -1;
        if (fd >= 0) {
            // A compressed module is unpacked by the kernel itself.
            bool compressed = name.size() > 3 && name.compare(name.size() - 3, 3, ".ko") != 0;
            rc = static_cast<int>(
                syscall(SYS_finit_module, fd, "", compressed ? 4 /* compressed file */ : 0));
            if (rc != 0 && errno == EEXIST)
                rc = 0;
        }
        report += name + " " + errno_word(rc) + "\n";
        if (fd >= 0)
            close(fd);
    }
    info("modules", report);
}

// --- the keyboard ---------------------------------------------------------

struct answer {
    int rc;
    int error;
    unsigned keycode;
};

answer get_keycode(int fd, unsigned scancode)
{
    kbkeycode k{scancode, 0};
    int rc = ioctl(fd, KDGETKEYCODE, &k);
    return {rc, rc == 0 ? 0 : errno, k.keycode};
}

int set_keycode(int fd, unsigned scancode, unsigned keycode)
{
    kbkeycode k{scancode, keycode};
    return ioctl(fd, KDSETKEYCODE, &k);
}

// Every scancode the table shows, as the kernel answers it: "rc errno keycode".
std::vector<answer> probe_keycodes(int fd, const std::string &name)
{
    std::vector<answer> table;
    std::string text;
    for (unsigned s = 0; s < 256; s++) {
        answer a = get_keycode(fd, s);
        table.push_back(a);
        text += std::to_string(a.rc) + " " + std::to_string(a.error) + " " +
                std::to_string(a.keycode) + "\n";
    }
    info(name, text);
    return table;
}

void wait_for_keyboard()
{
    bool keyboard = wait_for(
        [] {
            return read_file("/proc/bus/input/devices").find("AT Translated Set 2 keyboard") !=
                   std::string::npos;
        },
        150);
    info("input_devices", read_file("/proc/bus/input/devices"));
    if (!keyboard)
        say("no AT keyboard showed up");
}

void keyboard_scenes()
{
    wait_for_keyboard();

    int tty0 = open("/dev/tty0", O_RDWR | O_NOCTTY | O_CLOEXEC);
    std::vector<answer> natural = probe_keycodes(tty0, "keycodes");
    record("scanlist_at", run({"scanlist"}));

    for (const auto &move : vm_plan::identity_moves) {
        std::string rcs;
        for (unsigned i = 0; i < move.count; i++)
            rcs +=
                errno_word(set_keycode(tty0, move.changes[i].scancode, move.changes[i].keycode)) +
                " ";
        info("setkeycode_" + std::to_string(move.end), rcs);
        record("scanlist_end_" + std::to_string(move.end), run({"scanlist"}));
        for (unsigned i = 0; i < move.count; i++) {
            unsigned s = move.changes[i].scancode;
            set_keycode(tty0, s, natural[s].keycode);
        }
    }
    record("scanlist_restored", run({"scanlist"}));
    probe_keycodes(tty0, "keycodes_restored");
    close(tty0);
}

void nokbd_scenes()
{
    info("input_devices", read_file("/proc/bus/input/devices"));
    int tty0 = open("/dev/tty0", O_RDWR | O_NOCTTY | O_CLOEXEC);
    probe_keycodes(tty0, "keycodes");
    record("scanlist_nokbd", run({"scanlist"}));

    // A keyboard made through uinput has no scancode table at all, so the
    // kernel answers every scancode with EINVAL.
    int u = open("/dev/uinput", O_RDWR | O_CLOEXEC);
    uinput_setup setup{};
    setup.id.bustype = BUS_VIRTUAL;
    strcpy(setup.name, "scene keyboard");
    int rc = u < 0 ? -1 : 0;
    if (rc == 0)
        rc = ioctl(u, UI_SET_EVBIT, EV_KEY);
    for (int key = KEY_ESC; rc == 0 && key <= KEY_SPACE; key++)
        rc = ioctl(u, UI_SET_KEYBIT, key);
    if (rc == 0)
        rc = ioctl(u, UI_DEV_SETUP, &setup);
    if (rc == 0)
        rc = ioctl(u, UI_DEV_CREATE);
    info("uinput", errno_word(rc));
    info("input_devices_uinput", read_file("/proc/bus/input/devices"));
    probe_keycodes(tty0, "keycodes_uinput");
    record("scanlist_uinput", run({"scanlist"}));
    if (u >= 0) {
        ioctl(u, UI_DEV_DESTROY);
        close(u);
    }
    close(tty0);
}

// --- virtual terminals ----------------------------------------------------

int open_vt(int n)
{
    std::string path = "/dev/tty" + std::to_string(n);
    return open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
}

void hide_dev()
{
    private_mounts();
    if (mount("none", "/dev", "tmpfs", 0, nullptr) != 0)
        dprintf(2, "hide /dev: %s\n", strerror(errno));
}

void activate(int n)
{
    int tty0 = open("/dev/tty0", O_RDWR | O_NOCTTY | O_CLOEXEC);
    int rc = ioctl(tty0, VT_ACTIVATE, n);
    if (rc == 0)
        rc = ioctl(tty0, VT_WAITACTIVE, n);
    info("activate_" + std::to_string(n), errno_word(rc));
    close(tty0);
}

void vt_scenes()
{
    record("vtfront_plain", run({"vtfront"}));

    activate(3);
    record("vtfront_after_activate", run({"vtfront"}));
    record("vtfront_after_activate_C_tty1", run({"vtfront", "-C", "/dev/tty1"}));
    activate(1);
    record("vtfront_back_to_1", run({"vtfront"}));

    // Standard input on a terminal, with every other candidate gone from
    // /dev: only the first candidate can find the console.
    int tty2 = open_vt(2);
    record("vtfront_stdin_vt_alone", run({"vtfront"}, tty2, hide_dev));
    record("vtfront_stdin_vt", run({"vtfront"}, tty2));
    close(tty2);
    record("vtfront_stdin_null_alone", run({"vtfront"}, -1, hide_dev));

    record("vtfront_next_none_open", run({"vtfront", "-n"}));
    record("vtfront_next_C_tty5", run({"vtfront", "-n", "-C", "/dev/tty5"}));
    std::vector<int> held;
    for (int n = 1; n <= 4; n++)
        held.push_back(open_vt(n));
    record("vtfront_next_four_open", run({"vtfront", "-n"}));
    for (int n = 5; n <= MAX_NR_CONSOLES; n++)
        held.push_back(open_vt(n));
    info("held_open",
         std::to_string(std::count_if(held.begin(), held.end(), [](int fd) { return fd >= 0; })));
    record("vtfront_next_all_open", run({"vtfront", "-n"}));
    for (int fd : held)
        close(fd);
    record("vtfront_next_all_closed", run({"vtfront", "-n"}));

    record("vtfront_C_vt", run({"vtfront", "-C", "/dev/tty2"}));
    record("vtfront_C_serial", run({"vtfront", "-C", "/dev/ttyS0"}));
    write_text("/tmp/regular", "not a terminal\n");
    record("vtfront_C_file", run({"vtfront", "-C", "/tmp/regular"}));
}

// --- disks ----------------------------------------------------------------

void drop_second_partition()
{
    bool disk = wait_for([] { return exists("/sys/block/vda/vda3"); }, 100);
    info("partitions_before", read_file("/proc/partitions"));
    if (!disk)
        say("the partitioned disk did not show up");
    info("sys_vda2_before", exists("/sys/block/vda/vda2") ? "present" : "absent");

    record("slicedrop_p2", run({"slicedrop", "/dev/vda", "2"}));
    info("partitions_after", read_file("/proc/partitions"));
    info("sys_after", std::string("vda1 ") +
                          (exists("/sys/block/vda/vda1") ? "present" : "absent") + " vda2 " +
                          (exists("/sys/block/vda/vda2") ? "present" : "absent") + " vda3 " +
                          (exists("/sys/block/vda/vda3") ? "present" : "absent"));
}

void partition_scenes()
{
    drop_second_partition();
    record("slicedrop_p2_again", run({"slicedrop", "/dev/vda", "2"}));

    mkdir("/mnt/p1", 0755);
    int rc = mount("/dev/vda1", "/mnt/p1", "vfat", MS_RDONLY, nullptr);
    info("mount_p1", errno_word(rc));
    record("slicedrop_p1_mounted", run({"slicedrop", "/dev/vda", "1"}));
    if (rc == 0)
        umount("/mnt/p1");
    info("partitions_end", read_file("/proc/partitions"));
}

std::string file_or_kind(const std::string &path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return "missing";
    return S_ISDIR(st.st_mode) ? "dir" : "file:" + read_file(path);
}

// A file's content, or a directory's entries with their contents, so that
// the host can see what each name refers to.
std::string describe(const std::string &path)
{
    std::string kind = file_or_kind(path);
    if (kind != "dir")
        return kind;
    std::vector<std::string> names;
    if (DIR *d = opendir(path.c_str())) {
        while (dirent *e = readdir(d))
            if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
                names.emplace_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    std::string s = "dir(";
    for (size_t i = 0; i < names.size(); i++)
        s += (i ? " " : "") + names[i] + "=" + file_or_kind(path + "/" + names[i]);
    return s + ")";
}

void exchange_scene(const std::string &fs, const std::string &dir)
{
    mkdir((dir + "/b").c_str(), 0755);
    bool ok = write_text(dir + "/a", "A") && write_text(dir + "/b/f", "B");
    info("twinmove_" + fs + "_before",
         ok ? "a=" + describe(dir + "/a") + " b=" + describe(dir + "/b") : "set-up failed");
    record("twinmove_" + fs, run({"twinmove", dir + "/a", dir + "/b"}));
    info("twinmove_" + fs + "_after", "a=" + describe(dir + "/a") + " b=" + describe(dir + "/b"));
}

struct disk {
    const char *fs, *device, *dir;
};
constexpr disk ext4_disk = {"ext4", "/dev/vdb", "/mnt/ext4"};
constexpr disk vfat_disk = {"vfat", "/dev/vdc", "/mnt/vfat"};

void mount_and_exchange(const disk &d)
{
    wait_for([&] { return exists(d.device); }, 50);
    mkdir(d.dir, 0755);
    int rc = mount(d.device, d.dir, d.fs, 0, nullptr);
    info(std::string("mount_") + d.fs, errno_word(rc));
    if (rc == 0)
        exchange_scene(d.fs, d.dir);
}

void exchange_scenes()
{
    mkdir("/tw", 0755);
    int rc = mount("none", "/tw", "tmpfs", 0, nullptr);
    info("mount_tmpfs", errno_word(rc));
    exchange_scene("tmpfs", "/tw");
    record("twinmove_missing", run({"twinmove", "/tw/a", "/tw/missing"}));

    for (const auto &d : {ext4_disk, vfat_disk})
        mount_and_exchange(d);
    record("twinmove_cross_device", run({"twinmove", "/tw/a", "/mnt/ext4/a"}));
    for (const auto &d : {ext4_disk, vfat_disk})
        umount(d.dir);
    umount("/tw");
}

// --- the root -------------------------------------------------------------

// From a root that is a mount of its own: a bind of the initramfs,
// entered with chroot. The new root is a tmpfs with put_old under it.
void pivot_into_tmpfs()
{
    in_child([] {
        private_mounts();
        mkdir("/hop", 0755);
        if (mount("/", "/hop", nullptr, MS_BIND, nullptr) != 0 || chroot("/hop") != 0 ||
            chdir("/") != 0) {
            info("basehop_setup", strerror(errno));
            return;
        }
        mount("none", "/newroot", "tmpfs", 0, nullptr);
        mkdir("/newroot/old", 0755);
        write_text("/newroot/marker-new", "new root");
        record("basehop_tmpfs", run({"basehop", "/newroot", "/newroot/old"}));

        // pivot_root moved this process's root and working directory too.
        struct stat root, old;
        struct statfs rootfs;
        std::string check = "root-is-tmpfs=";
        check += statfs("/", &rootfs) == 0 && rootfs.f_type == 0x01021994 ? "yes" : "no";
        check += " marker-new=" + read_file("/marker-new");
        check += " old/marker-old=" + read_file("/old/marker-old");
        check += " marker-old-at-root=";
        check += exists("/marker-old") ? "yes" : "no";
        check += " old-is-mount=";
        check += stat("/", &root) == 0 && stat("/old", &old) == 0 && root.st_dev != old.st_dev
                     ? "yes"
                     : "no";
        info("basehop_after", check);
    });
}

void pivot_scenes()
{
    mkdir("/newroot", 0755);
    write_text("/marker-old", "old root");

    // From the initramfs root itself, which the kernel will not move.
    in_child([] {
        private_mounts();
        mount("none", "/newroot", "tmpfs", 0, nullptr);
        mkdir("/newroot/old", 0755);
        record("basehop_initramfs_root", run({"basehop", "/newroot", "/newroot/old"}));
    });

    pivot_into_tmpfs();
}

// In the image without a C library: the static programs' texts, and one
// scene of each kind as the full boot has it, under the same names.
void static_scenes()
{
    for (const char *tool : {"vtfront", "scanlist", "slicedrop", "basehop", "twinmove"}) {
        record(std::string(tool) + "_version", run({tool, "--version"}));
        record(std::string(tool) + "_help", run({tool, "--help"}));
    }
    info("loader", exists("/lib64/ld-linux-x86-64.so.2") || exists("/lib") ? "present" : "absent");
    wait_for_keyboard();
    record("scanlist_at", run({"scanlist"}));
    activate(3);
    record("vtfront_after_activate", run({"vtfront"}));
    activate(1);
    drop_second_partition();
    mount_and_exchange(ext4_disk);
    umount(ext4_disk.dir);
    mkdir("/newroot", 0755);
    write_text("/marker-old", "old root");
    pivot_into_tmpfs();
}

void setup_report_line()
{
    report_fd = open("/dev/ttyS1", O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios t;
    if (report_fd >= 0 && tcgetattr(report_fd, &t) == 0) {
        cfmakeraw(&t);
        cfsetspeed(&t, B115200);
        tcsetattr(report_fd, TCSANOW, &t);
    }
}

} // namespace

int main()
{
    mount("proc", "/proc", "proc", 0, nullptr);
    mount("sysfs", "/sys", "sysfs", 0, nullptr);
    mount("devtmpfs", "/dev", "devtmpfs", 0, nullptr);
    mount("tmpfs", "/tmp", "tmpfs", 0, nullptr);
    setup_report_line();
    if (report_fd < 0)
        say("cannot open the report line: %s", strerror(errno));

    const char *tier = getenv("vmtier");
    std::string mode = tier ? tier : "";
    say("scenes of %s", mode.c_str());
    emit("BEGIN " + mode + "\n");
    load_modules();
    if (mode == "nokbd") {
        nokbd_scenes();
    } else if (mode == "static") {
        static_scenes();
    } else {
        keyboard_scenes();
        vt_scenes();
        partition_scenes();
        exchange_scenes();
        pivot_scenes();
    }
    emit("END\n");
    if (report_fd >= 0)
        tcdrain(report_fd);
    sync();
    say("done");
    reboot(RB_POWER_OFF);
    return 0;
}
