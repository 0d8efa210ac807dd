// SPDX-License-Identifier: GPL-2.0-or-later
// What the guest and the host both need to know about the scenes: the
// boots and the kernel modules each one's scenes load, the wording of the
// report lines, and the keycode changes that move the end of the
// keyboard's identity prefix.
#pragma once

#include <string>

namespace vm_plan {

// Report lines carry bytes as lower-case hex, "-" for none, so that the
// serial line cannot change them.
inline std::string hex(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (unsigned char c : bytes) {
        s.push_back(digits[c >> 4]);
        s.push_back(digits[c & 15]);
    }
    return s.empty() ? "-" : s;
}

inline bool unhex(const std::string &text, std::string &bytes)
{
    bytes.clear();
    if (text == "-")
        return true;
    if (text.size() % 2)
        return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        int v = 0;
        for (size_t j = i; j < i + 2; j++) {
            char c = text[j];
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (d < 0)
                return false;
            v = v * 16 + d;
        }
        bytes.push_back(static_cast<char>(v));
    }
    return true;
}

// The boots, one per kernel command line, and the modules their scenes
// need: nokbd makes its keyboard with uinput; normal reads three disks and
// the file systems on them; static, the image without a C library, reads
// the ext4 disk alone.
struct boot_plan {
    const char *mode = "";
    const char *modules[8];
};

inline constexpr boot_plan boots[] = {
    {"nokbd", {"uinput"}},
    {"normal",
     {"virtio_pci", "virtio_blk", "crc32c_generic", "ext4", "vfat", "nls_cp437", "nls_ascii"}},
    {"static", {"virtio_pci", "virtio_blk", "crc32c_generic", "ext4"}},
};

inline const boot_plan *boot_named(const std::string &mode)
{
    for (const auto &b : boots)
        if (mode == b.mode)
            return &b;
    return nullptr;
}

// The report the guest writes on its second serial line, one line each:
//   BEGIN <mode>                                       the scenes start
//   R <scene> exit:<n>|signal:<n> <out hex> <err hex>  a tool's run
//   I <name> <hex>                                     a fact for the host
//   END                                                every scene was played
// The host's boot writes "SKIP <why>" instead when the tier cannot run.
inline std::string run_line(const std::string &scene, const std::string &status,
                            const std::string &out, const std::string &err)
{
    return "R " + scene + " " + status + " " + hex(out) + " " + hex(err) + "\n";
}

inline std::string info_line(const std::string &name, const std::string &text)
{
    return "I " + name + " " + hex(text) + "\n";
}

struct keycode_change {
    unsigned scancode = 0;
    unsigned keycode = 0;
};

// Each entry makes the identity prefix end at `end` when applied to the
// keyboard's own table: the scancode `end` gets a keycode other than its own,
// and the stretch below it is made the identity where the keyboard's table
// is not.
struct identity_move {
    unsigned end = 0;
    keycode_change changes[5];
    unsigned count = 0;
};

inline constexpr identity_move identity_moves[] = {
    {1, {{1, 201}}, 1},
    {10, {{10, 210}}, 1},
    {16, {{16, 216}}, 1},
    {88, {{84, 84}, {85, 85}, {86, 86}, {87, 87}, {88, 228}}, 5},
};

// Sizes of the partitioned disk, in 512-byte sectors.
inline constexpr unsigned disk_sectors = 32768;
inline constexpr unsigned part_start[3] = {2048, 10240, 14336};
inline constexpr unsigned part_length[3] = {8192, 4096, 18432};

// Size of each scratch disk that holds one file system, in sectors.
inline constexpr unsigned scratch_sectors = 32768;

} // namespace vm_plan
