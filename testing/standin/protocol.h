// SPDX-License-Identifier: GPL-2.0-or-later
// What the kernel stand-in and the harness share, so that each is written
// once: where the script and the log are found, the words of a script, the
// lines and status by which the stand-in reports itself, and the requests
// it answers. A new kernel answer is a row of `requests` here and a method
// of harness::script::target that writes its attribute:
//
//     {.name = "KDGKBTYPE", .code = KDGKBTYPE, .attribute = "kbtype",
//      .stores = store::byte, .shown = "type"},
//
// Plain constants and C headers only: the stand-in is preloaded into the
// programs and links the C library alone.
#pragma once

#include <linux/blkpg.h>
#include <linux/kd.h>
#include <linux/vt.h>
#include <sys/ioctl.h>

namespace standin {

// The environment of a program under the stand-in.
inline constexpr char script_variable[] = "STANDIN_SCRIPT";
inline constexpr char log_variable[] = "STANDIN_LOG";

// The log's first line, and the start of the line that tells why a script
// could not be followed; the program then ends with broken_script_status.
inline constexpr char loaded_line[] = "standin loaded";
inline constexpr char broken_prefix[] = "standin: broken script";
inline constexpr int broken_script_status = 120;
// The start of the line, on standard error, that tells why the log could
// not be written in full (it cannot be opened, or a line does not fit);
// the program then ends with broken_script_status too.
inline constexpr char log_lost_prefix[] = "standin: log lost";

// The first word of each script line.
namespace word {
inline constexpr char path[] = "path";                 // path PATH attr=value...
inline constexpr char fd[] = "fd";                     // fd N attr=value...
inline constexpr char pivot_root[] = "pivot_root";     // pivot_root 0|ERRNO
inline constexpr char renameat2[] = "renameat2";       // renameat2 0|ERRNO
inline constexpr char dup[] = "dup";                   // dup N ERRNO
inline constexpr char close_copy[] = "close_copy";     // close_copy N ERRNO
inline constexpr char linebuffered[] = "linebuffered"; // linebuffered
inline constexpr char passthrough[] = "passthrough";   // passthrough
inline constexpr char noproc[] = "noproc";             // noproc
} // namespace word

// The calls the log records, each line's first word.
inline constexpr const char *logged_calls[] = {
    "open", "close", "isatty", "ioctl", "fstat", "dup", "pivot_root", "renameat2",
};

// How a request's number answer reaches the program.
enum class store {
    nothing,         // the call succeeds and stores nothing
    byte,            // one char at the argument
    active_terminal, // v_active of a struct vt_stat
    integer,         // an int at the argument
    keycode,         // the keycode of a struct kbkeycode; may be the scancode itself
    result,          // the call's own return value
};

// What the log line shows of the request's argument, before " = ".
enum class argument {
    none,
    keycode_record, // " sc=S kc=K", the record as the program handed it over
    blkpg_record,   // " arg=HEX data=HEX", the op record and the partition record
};

// The descriptor requests the stand-in answers for a scripted target. A
// target's attribute answers its request with a number or an errno name;
// a request whose attribute is unset fails with ENOTTY. The log line is
// "ioctl FD NAME[argument] = 0 SHOWN=VALUE", or "= RESULT", or "= -1 ENAME".
struct request {
    const char *name;      // in the log
    unsigned long code;    // the request number
    const char *attribute; // of a target in the script
    store stores;
    const char *shown = nullptr; // the stored value's key in the log line, if shown
    argument logs = argument::none;
};

inline constexpr request requests[] = {
    {.name = "KDGKBTYPE",
     .code = KDGKBTYPE,
     .attribute = "kbtype",
     .stores = store::byte,
     .shown = "type"},
    {.name = "TIOCGSERIAL", .code = TIOCGSERIAL, .attribute = "serial", .stores = store::nothing},
    {.name = "VT_GETSTATE",
     .code = VT_GETSTATE,
     .attribute = "vtstate",
     .stores = store::active_terminal,
     .shown = "active"},
    {.name = "VT_OPENQRY",
     .code = VT_OPENQRY,
     .attribute = "openqry",
     .stores = store::integer,
     .shown = "vtno"},
    {.name = "KDGETKEYCODE",
     .code = KDGETKEYCODE,
     .attribute = "keycode",
     .stores = store::keycode,
     .shown = "keycode",
     .logs = argument::keycode_record},
    {.name = "BLKPG",
     .code = BLKPG,
     .attribute = "blkpg",
     .stores = store::result,
     .logs = argument::blkpg_record},
};

inline constexpr int request_count = sizeof requests / sizeof requests[0];

} // namespace standin
