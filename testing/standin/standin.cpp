// SPDX-License-Identifier: GPL-2.0-or-later
// A kernel stand-in for the tests: preloaded into a program under test, it
// answers the program's console, disk, pivot and rename requests from a
// script that the test writes, and logs every request in order.
//
// STANDIN_SCRIPT names the script, STANDIN_LOG the log (appended to); these,
// the script's words, the statuses and the table of requests it answers are
// in protocol.h, which the harness reads too.
// Script lines, one target or setting a line, words split by blanks:
//
//   path PATH attr=value...   a device path the program may open
//   fd N attr=value...        one of the process's own descriptors
//   pivot_root 0|ERRNO        answer of the root-pivot call (default 0)
//   renameat2 0|ERRNO         answer of the renameat2 call (default 0)
//   dup N ERRNO               dup of descriptor N fails (logged only then)
//   close_copy N ERRNO        dup of descriptor N succeeds, and closing
//                             that copy fails (after closing it)
//   linebuffered              standard output is line-buffered, as on a
//                             terminal, so a failed write shows at once
//   passthrough               unscripted paths open for real
//                             (otherwise they fail with ENOENT)
//   noproc                    /proc is not mounted: /proc/self/fd/N fails
//                             with ENOENT (otherwise it opens the target
//                             that descriptor N was opened on)
//
// An open is logged as "open \"PATH\" O_RDONLY = 3"; flags beyond the
// access mode follow it by name ("O_RDONLY|O_NONBLOCK|O_NOCTTY"), any
// others in hex.
//
// Attributes of a target (an answer is a number or an errno name):
//   open=rw,w,r    access modes that open (default all; "none" for none)
//   open_errno=E   errno of a refused open (default ENOENT)
//   blocking_errno=E  errno of an open without O_NONBLOCK (default none),
//                  as from a drive without a medium
//   block=1|0      what fstat says: a block device (default 0: a
//                  character device)
//   tty=1|0        what isatty says (default 1)
//   scA=K, scA-B=K KDGETKEYCODE for scancode A (to B)
// and one for each request in the table of protocol.h (kbtype=N|E for
// KDGKBTYPE, keycode=N|E|identity for every scancode not listed, ...).
// Anything unset answers ENOTTY. Requests on descriptors the stand-in does
// not know go to the real kernel, and are logged all the same.
//
// The first line of the log says the stand-in was loaded. A script line the
// stand-in cannot follow (an unknown word, attribute, errno name or value,
// or more targets, ranges or bytes than it holds) ends the program with
// status 120, after a log line "standin: broken script: line N: why".

#include "protocol.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr int unset = -100000;
constexpr int max_targets = 32;
constexpr int max_ranges = 64;
constexpr int max_fd = 1024;
constexpr size_t max_script = 65536;
using standin::argument;
using standin::request;
using standin::request_count;
using standin::requests;
using standin::store;
namespace word = standin::word;

struct answer {
    int value = unset;  // a number the request stores
    int error = ENOTTY; // used when value is unset
    bool identity = false;
};

struct keycode_range {
    unsigned first = 0, last = 0;
    answer reply;
};

struct target {
    char path[256] = {};
    int fd = -1;
    int open_errno = ENOENT;
    answer answers[request_count]; // by the row of the request in the table
    keycode_range ranges[max_ranges];
    int range_count = 0;
    bool is_fd = false;
    bool open_rw = true, open_w = true, open_r = true;
    bool tty = true;
    bool block = false;
    int blocking_errno = 0;
};

constinit target targets[max_targets];
constinit int target_count = 0;
constinit answer pivot_answer{.value = 0, .error = 0};
constinit answer rename_answer{.value = 0, .error = 0};
constinit bool passthrough = false;
constinit bool no_proc = false;
constinit int dup_errno[max_fd];        // 0: dup of that descriptor is left to the kernel
constinit int copy_close_errno[max_fd]; // by the descriptor copied, then by the copy
constinit int failing_close[max_fd];
constinit bool line_buffered = false;

// Descriptors the program opened on scripted paths.
constinit target *opened[max_fd];

template <typename F> F real(const char *name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

using open_fn = int (*)(const char *, int, ...);
using close_fn = int (*)(int);
using ioctl_fn = int (*)(int, unsigned long, ...);
using isatty_fn = int (*)(int);
using syscall_fn = long (*)(long, ...);
using dup_fn = int (*)(int);
using fstat_fn = int (*)(int, struct stat *);
using fstat64_fn = int (*)(int, struct stat64 *);

open_fn real_open = nullptr;
close_fn real_close = nullptr;
ioctl_fn real_ioctl = nullptr;
isatty_fn real_isatty = nullptr;
syscall_fn real_syscall = nullptr;
dup_fn real_dup = nullptr;
fstat_fn real_fstat = nullptr;
fstat64_fn real_fstat64 = nullptr;

struct errno_name {
    const char *name;
    int number;
};
constexpr errno_name errno_names[] = {
    {"EPERM", EPERM},           {"ENOENT", ENOENT},       {"EIO", EIO},
    {"ENXIO", ENXIO},           {"EBADF", EBADF},         {"EACCES", EACCES},
    {"EBUSY", EBUSY},           {"EEXIST", EEXIST},       {"EXDEV", EXDEV},
    {"ENODEV", ENODEV},         {"ENOTDIR", ENOTDIR},     {"EISDIR", EISDIR},
    {"EINVAL", EINVAL},         {"ENOTTY", ENOTTY},       {"ENOSPC", ENOSPC},
    {"EROFS", EROFS},           {"ENOSYS", ENOSYS},       {"ENOTEMPTY", ENOTEMPTY},
    {"EOPNOTSUPP", EOPNOTSUPP}, {"EPIPE", EPIPE},         {"EMFILE", EMFILE},
    {"ENFILE", ENFILE},         {"ENOMEDIUM", ENOMEDIUM},
};

const char *name_of_errno(int number)
{
    for (const auto &e : errno_names)
        if (e.number == number)
            return e.name;
    return "E?";
}

// A log that misses a line, or holds a line cut short, would let a test
// pass on what it cannot see: the program ends at once, saying why on
// standard error, as the log may be what failed.
[[noreturn]] void log_lost(const char *why, const char *what)
{
    char message[600];
    int length = snprintf(message, sizeof message, "%s: %s: %.400s\n", standin::log_lost_prefix,
                          why, what);
    if (length > 0) {
        ssize_t ignored = write(2, message, strnlen(message, sizeof message));
        (void)ignored;
    }
    _exit(standin::broken_script_status);
}

constexpr size_t max_line = 8192;

void log_line(const char *format, ...) __attribute__((format(printf, 1, 2)));
void log_line(const char *format, ...)
{
    const char *path = getenv(standin::log_variable);
    if (!path)
        return;
    static char line[max_line + 1];
    va_list args;
    va_start(args, format);
    int length = vsnprintf(line, max_line, format, args);
    va_end(args);
    if (length < 0 || length >= static_cast<int>(max_line))
        log_lost("a line longer than the log takes", line);
    line[length++] = '\n';
    int saved = errno;
    int fd = real_open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        log_lost(strerror(errno), path);
    ssize_t written = write(fd, line, static_cast<size_t>(length));
    if (written != length)
        log_lost(written < 0 ? strerror(errno) : "short write", path);
    real_close(fd);
    errno = saved;
}

// The words of a request for its log line, whole or not at all.
template <size_t N>
void format_words(char (&words)[N], const char *format, ...) __attribute__((format(printf, 2, 3)));
template <size_t N> void format_words(char (&words)[N], const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int length = vsnprintf(words, N, format, args);
    va_end(args);
    if (length < 0 || length >= static_cast<int>(N))
        log_lost("a request longer than its line takes", words);
}

// A script the stand-in cannot follow ends the program at once: a test run
// against a misread script would pass or fail for the wrong reason. The
// reason goes to the log, where the harness looks for it, and to standard
// error.
int script_line = 0;

[[noreturn]] void broken(const char *format, ...) __attribute__((format(printf, 1, 2)));

bool parse_number(const char *text, int &number)
{
    char *end = nullptr;
    errno = 0;
    long value = strtol(text, &end, 10);
    if (!*text || *end || errno || value < -2147483647L || value > 2147483647L)
        return false;
    number = static_cast<int>(value);
    return true;
}

int parse_errno(const char *text)
{
    for (const auto &e : errno_names)
        if (strcmp(text, e.name) == 0)
            return e.number;
    broken("unknown errno name '%s'", text);
}

// What a request answers: a number it stores, an errno name, or (for a
// keycode) the scancode itself.
answer parse_answer(const char *text, bool identity_allowed = false)
{
    answer a;
    if (identity_allowed && strcmp(text, "identity") == 0) {
        a.identity = true;
        return a;
    }
    if (text[0] == 'E') {
        a.error = parse_errno(text);
        return a;
    }
    if (!parse_number(text, a.value))
        broken("'%s' is neither a number nor an errno name", text);
    a.error = 0;
    return a;
}

void set_open_modes(target &t, const char *value)
{
    t.open_rw = t.open_w = t.open_r = false;
    if (strcmp(value, "none") == 0)
        return;
    char modes[32];
    if (snprintf(modes, sizeof modes, "%s", value) >= static_cast<int>(sizeof modes))
        broken("open modes '%s' too long", value);
    char *save = nullptr;
    for (char *m = strtok_r(modes, ",", &save); m; m = strtok_r(nullptr, ",", &save)) {
        if (strcmp(m, "rw") == 0)
            t.open_rw = true;
        else if (strcmp(m, "w") == 0)
            t.open_w = true;
        else if (strcmp(m, "r") == 0)
            t.open_r = true;
        else
            broken("unknown open mode '%s'", m);
    }
}

void add_range(target &t, const char *key, const char *value)
{
    if (t.range_count == max_ranges)
        broken("more than %d scancode ranges", max_ranges);
    keycode_range &r = t.ranges[t.range_count++];
    const char *digits = key + 2;
    char *end = nullptr;
    if (*digits < '0' || *digits > '9')
        broken("unknown attribute '%s'", key);
    r.first = static_cast<unsigned>(strtoul(digits, &end, 10));
    r.last = r.first;
    if (*end == '-') {
        digits = end + 1;
        if (*digits < '0' || *digits > '9')
            broken("bad scancode range '%s'", key);
        r.last = static_cast<unsigned>(strtoul(digits, &end, 10));
    }
    if (*end || r.last < r.first)
        broken("bad scancode range '%s'", key);
    r.reply = parse_answer(value, true);
}

void set_attribute(target &t, const char *key, const char *value)
{
    for (int i = 0; i < request_count; i++)
        if (strcmp(key, requests[i].attribute) == 0) {
            t.answers[i] = parse_answer(value, requests[i].stores == store::keycode);
            return;
        }
    if (strcmp(key, "open") == 0)
        set_open_modes(t, value);
    else if (strcmp(key, "open_errno") == 0)
        t.open_errno = parse_errno(value);
    else if (strcmp(key, "blocking_errno") == 0)
        t.blocking_errno = parse_errno(value);
    else if (strcmp(key, "block") == 0 && (strcmp(value, "0") == 0 || strcmp(value, "1") == 0))
        t.block = value[0] == '1';
    else if (strcmp(key, "block") == 0)
        broken("block=%s is neither 0 nor 1", value);
    else if (strcmp(key, "tty") == 0 && (strcmp(value, "0") == 0 || strcmp(value, "1") == 0))
        t.tty = value[0] == '1';
    else if (strcmp(key, "tty") == 0)
        broken("tty=%s is neither 0 nor 1", value);
    else if (strncmp(key, "sc", 2) == 0)
        add_range(t, key, value);
    else
        broken("unknown attribute '%s'", key);
}

char *next_word(char *&save)
{
    return strtok_r(nullptr, " \t", &save);
}

char *needed_word(char *&save, const char *what, const char *command)
{
    char *word = next_word(save);
    if (!word)
        broken("'%s' wants %s", command, what);
    return word;
}

void no_more_words(char *&save, const char *command)
{
    if (char *extra = next_word(save))
        broken("unexpected '%s' after '%s'", extra, command);
}

void parse_line(char *line)
{
    char *save = nullptr;
    char *word = strtok_r(line, " \t", &save);
    if (!word || word[0] == '#')
        return;
    if (strcmp(word, word::passthrough) == 0 || strcmp(word, word::noproc) == 0) {
        no_more_words(save, word);
        (strcmp(word, word::passthrough) == 0 ? passthrough : no_proc) = true;
        return;
    }
    if (strcmp(word, word::pivot_root) == 0 || strcmp(word, word::renameat2) == 0) {
        answer a = parse_answer(needed_word(save, "an answer", word));
        no_more_words(save, word);
        (strcmp(word, word::pivot_root) == 0 ? pivot_answer : rename_answer) = a;
        return;
    }
    if (strcmp(word, word::linebuffered) == 0) {
        no_more_words(save, word);
        line_buffered = true;
        return;
    }
    if (strcmp(word, word::dup) == 0 || strcmp(word, word::close_copy) == 0) {
        int fd = -1;
        const char *number = needed_word(save, "a descriptor", word);
        if (!parse_number(number, fd) || fd < 0 || fd >= max_fd)
            broken("bad descriptor '%s'", number);
        (strcmp(word, word::dup) == 0 ? dup_errno : copy_close_errno)[fd] =
            parse_errno(needed_word(save, "an errno name", word));
        no_more_words(save, word);
        return;
    }
    bool is_fd = strcmp(word, word::fd) == 0;
    if (!is_fd && strcmp(word, word::path) != 0)
        broken("unknown word '%s'", word);
    char *arg = needed_word(save, is_fd ? "a descriptor" : "a path", word);
    if (target_count == max_targets)
        broken("more than %d targets", max_targets);
    target &t = targets[target_count++];
    t.is_fd = is_fd;
    if (is_fd && (!parse_number(arg, t.fd) || t.fd < 0 || t.fd >= max_fd))
        broken("bad descriptor '%s'", arg);
    if (!is_fd && snprintf(t.path, sizeof t.path, "%s", arg) >= static_cast<int>(sizeof t.path))
        broken("path longer than %zu bytes", sizeof t.path - 1);
    while (char *pair = next_word(save)) {
        char *equals = strchr(pair, '=');
        if (!equals)
            broken("'%s' is not attribute=value", pair);
        *equals = '\0';
        set_attribute(t, pair, equals + 1);
    }
}

void resolve_real_functions()
{
    real_open = real<open_fn>("open");
    real_close = real<close_fn>("close");
    real_ioctl = real<ioctl_fn>("ioctl");
    real_isatty = real<isatty_fn>("isatty");
    real_syscall = real<syscall_fn>("syscall");
    real_dup = real<dup_fn>("dup");
    real_fstat = real<fstat_fn>("fstat");
    real_fstat64 = real<fstat64_fn>("fstat64");
}

// Run by the constructor below, or by the first request that comes before
// it; the tables are constant-initialised, so either order finds them set.
void load_script()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    resolve_real_functions();
    // The harness fails a run whose log lacks this line: the preload did
    // not happen, and the program spoke to the real kernel.
    log_line("%s", standin::loaded_line);
    // A process the program starts (the sanitizers' symbolizer, say) runs
    // on the real kernel.
    unsetenv("LD_PRELOAD");

    const char *path = getenv(standin::script_variable);
    if (!path)
        return;
    static char text[max_script];
    int fd = real_open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        broken("cannot open %s: %s", path, strerror(errno));
    ssize_t length = read(fd, text, sizeof text);
    real_close(fd);
    if (length < 0)
        broken("cannot read %s: %s", path, strerror(errno));
    if (length == sizeof text)
        broken("script longer than %zu bytes", sizeof text - 1);
    text[length] = '\0';
    if (strlen(text) != static_cast<size_t>(length))
        broken("a NUL byte in the script");
    // Lines are numbered as the test wrote them, empty ones included.
    for (char *line = text; *line;) {
        char *end = strchr(line, '\n');
        if (end)
            *end = '\0';
        script_line++;
        parse_line(line);
        line = end ? end + 1 : line + strlen(line);
    }
    script_line = 0;
    if (line_buffered)
        setvbuf(stdout, nullptr, _IOLBF, 0);
}

__attribute__((constructor)) void load_at_start()
{
    load_script();
}

void broken(const char *format, ...)
{
    char reason[512];
    va_list args;
    va_start(args, format);
    vsnprintf(reason, sizeof reason, format, args);
    va_end(args);
    if (script_line)
        log_line("%s: line %d: %s", standin::broken_prefix, script_line, reason);
    else
        log_line("%s: %s", standin::broken_prefix, reason);
    char message[700];
    int length =
        snprintf(message, sizeof message, "standin: script line %d: %s\n", script_line, reason);
    if (length > 0) {
        ssize_t ignored = write(2, message, strnlen(message, sizeof message));
        (void)ignored;
    }
    _exit(standin::broken_script_status);
}

target *target_of_path(const char *path)
{
    for (int i = 0; i < target_count; i++)
        if (!targets[i].is_fd && strcmp(targets[i].path, path) == 0)
            return &targets[i];
    // A descriptor's own entry under /proc opens what it was opened on.
    int fd = -1;
    char rest = 0;
    if (!no_proc && sscanf(path, "/proc/self/fd/%d%c", &fd, &rest) == 1 && fd >= 0 && fd < max_fd)
        return opened[fd];
    return nullptr;
}

target *target_of_fd(int fd)
{
    if (fd >= 0 && fd < max_fd && opened[fd])
        return opened[fd];
    for (int i = 0; i < target_count; i++)
        if (targets[i].is_fd && targets[i].fd == fd)
            return &targets[i];
    return nullptr;
}

const char *mode_name(int flags)
{
    switch (flags & O_ACCMODE) {
    case O_RDWR:
        return "O_RDWR";
    case O_WRONLY:
        return "O_WRONLY";
    default:
        return "O_RDONLY";
    }
}

// Logs "= 0" or "= -1 ENAME" after the request's words; true on success.
int finish(const char *words, int result)
{
    if (result < 0)
        log_line("%s = -1 %s", words, name_of_errno(errno));
    else
        log_line("%s = %d", words, result);
    return result;
}

int reply_error(const answer &a)
{
    errno = a.error ? a.error : ENOTTY;
    return -1;
}

// The log shows a record field by field, each as a little-endian machine
// stores it and without padding, so that it reads the same whatever the
// byte order and the layout of the machine the program was built for.
char *hex(char *out, const void *bytes, size_t count)
{
    const auto *p = static_cast<const unsigned char *>(bytes);
    for (size_t i = 0; i < count; i++)
        out += sprintf(out, "%02x", p[i]);
    return out;
}

template <typename T> char *hex_number(char *out, T value)
{
    auto bits = static_cast<unsigned long long>(value);
    for (size_t i = 0; i < sizeof value; i++)
        out += sprintf(out, "%02llx", bits >> (8 * i) & 0xff);
    return out;
}

const request *request_of(unsigned long code)
{
    for (const auto &q : requests)
        if (q.code == code)
            return &q;
    return nullptr;
}

// The answer a target gives a request: for a keycode, the range that holds
// the scancode wins over the default, a later range over an earlier one.
answer answer_to(const target &t, const request &q, const void *arg)
{
    answer a = t.answers[&q - requests];
    if (q.stores == store::keycode) {
        unsigned scancode = static_cast<const kbkeycode *>(arg)->scancode;
        for (int i = 0; i < t.range_count; i++)
            if (scancode >= t.ranges[i].first && scancode <= t.ranges[i].last)
                a = t.ranges[i].reply;
    }
    return a;
}

// What the log shows of the argument the program handed over.
void describe_argument(const request &q, const void *arg, char *out, size_t size)
{
    switch (q.logs) {
    case argument::none:
        out[0] = '\0';
        break;
    case argument::keycode_record: {
        const auto *record = static_cast<const kbkeycode *>(arg);
        snprintf(out, size, " sc=%u kc=%u", record->scancode, record->keycode);
        break;
    }
    case argument::blkpg_record: {
        const auto *request_arg = static_cast<const blkpg_ioctl_arg *>(arg);
        char head[64], data[400];
        hex_number(hex_number(hex_number(head, request_arg->op), request_arg->flags),
                   request_arg->datalen);
        if (const auto *p = static_cast<const blkpg_partition *>(request_arg->data)) {
            char *end = hex_number(hex_number(hex_number(data, p->start), p->length), p->pno);
            hex(hex(end, p->devname, sizeof p->devname), p->volname, sizeof p->volname);
        } else {
            snprintf(data, sizeof data, "null");
        }
        snprintf(out, size, " arg=%s data=%s", head, data);
        break;
    }
    }
}

// Stores the answer where the request wants it; returns the value the log
// shows, as the program will read it.
long store_answer(const request &q, const answer &a, void *arg)
{
    switch (q.stores) {
    case store::nothing:
    case store::result:
        return a.value;
    case store::byte:
        *static_cast<char *>(arg) = static_cast<char>(a.value);
        return a.value;
    case store::active_terminal: {
        auto *state = static_cast<vt_stat *>(arg);
        state->v_active = static_cast<unsigned short>(a.value);
        state->v_signal = 0;
        state->v_state = 0xffff;
        return a.value;
    }
    case store::integer:
        *static_cast<int *>(arg) = a.value;
        return a.value;
    case store::keycode: {
        auto *record = static_cast<kbkeycode *>(arg);
        record->keycode = a.identity ? record->scancode : static_cast<unsigned>(a.value);
        return record->keycode;
    }
    }
    return a.value;
}

int scripted_ioctl(target &t, int fd, unsigned long code, void *arg)
{
    char words[max_line];
    const request *q = request_of(code);
    if (!q) {
        format_words(words, "ioctl %d 0x%lx", fd, code);
        errno = ENOTTY;
        return finish(words, -1);
    }
    char described[512];
    describe_argument(*q, arg, described, sizeof described);
    format_words(words, "ioctl %d %s%s", fd, q->name, described);
    answer a = answer_to(t, *q, arg);
    if (!a.identity && a.value == unset)
        return finish(words, reply_error(a));
    long shown = store_answer(*q, a, arg);
    if (q->shown) {
        log_line("%s = 0 %s=%ld", words, q->shown, shown);
        return 0;
    }
    return finish(words, q->stores == store::result ? a.value : 0);
}

int open_common(const char *path, int flags, mode_t mode)
{
    load_script();
    char words[max_line];
    // Flags beyond the access mode are logged only when given.
    struct flag_name {
        int flag;
        const char *name;
    };
    static constexpr flag_name flag_names[] = {
        {O_NONBLOCK, "O_NONBLOCK"}, {O_NOCTTY, "O_NOCTTY"}, {O_CLOEXEC, "O_CLOEXEC"},
        {O_CREAT, "O_CREAT"},       {O_TRUNC, "O_TRUNC"},   {O_APPEND, "O_APPEND"},
    };
    char named[128] = "";
    size_t at = 0;
    int extra = flags & ~O_ACCMODE;
    for (const auto &f : flag_names)
        if (extra & f.flag) {
            at += static_cast<size_t>(snprintf(named + at, sizeof named - at, "|%s", f.name));
            extra &= ~f.flag;
        }
    if (extra)
        snprintf(named + at, sizeof named - at, "|0x%x", extra);
    format_words(words, "open \"%s\" %s%s", path, mode_name(flags), named);
    target *t = target_of_path(path);
    if (!t) {
        if (!passthrough) {
            errno = ENOENT;
            return finish(words, -1);
        }
        return finish(words, real_open(path, flags, mode));
    }
    int access = flags & O_ACCMODE;
    bool allowed = (access == O_RDWR && t->open_rw) || (access == O_WRONLY && t->open_w) ||
                   (access == O_RDONLY && t->open_r);
    if (!allowed) {
        errno = t->open_errno;
        return finish(words, -1);
    }
    if (t->blocking_errno && !(flags & O_NONBLOCK)) {
        errno = t->blocking_errno;
        return finish(words, -1);
    }
    int fd = real_open("/dev/null", access);
    if (fd >= 0 && fd < max_fd)
        opened[fd] = t;
    return finish(words, fd);
}

// What fstat says of a scripted target: the kernel's answer on the stand-in's
// own descriptor, a block device where the script says so.
template <typename S> int scripted_fstat(int fd, S *st, int result)
{
    target *t = target_of_fd(fd);
    if (t && result == 0 && t->block)
        st->st_mode = (st->st_mode & ~S_IFMT) | S_IFBLK;
    char words[64];
    format_words(words, "fstat %d", fd);
    if (result != 0)
        return finish(words, result);
    log_line("%s = 0 %s", words, S_ISBLK(st->st_mode) ? "block" : "other");
    return 0;
}

} // namespace

extern "C" {

int open(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    mode_t mode = (flags & O_CREAT) ? va_arg(args, mode_t) : 0;
    va_end(args);
    return open_common(path, flags, mode);
}

int open64(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    mode_t mode = (flags & O_CREAT) ? va_arg(args, mode_t) : 0;
    va_end(args);
    return open_common(path, flags, mode);
}

int close(int fd)
{
    load_script();
    if (fd >= 0 && fd < max_fd)
        opened[fd] = nullptr;
    char words[64];
    format_words(words, "close %d", fd);
    int result = real_close(fd);
    if (result == 0 && fd >= 0 && fd < max_fd && failing_close[fd]) {
        errno = failing_close[fd];
        failing_close[fd] = 0;
        result = -1;
    }
    return finish(words, result);
}

int fstat(int fd, struct stat *st)
{
    load_script();
    return scripted_fstat(fd, st, real_fstat(fd, st));
}

int fstat64(int fd, struct stat64 *st)
{
    load_script();
    return scripted_fstat(fd, st, real_fstat64(fd, st));
}

int isatty(int fd)
{
    load_script();
    target *t = target_of_fd(fd);
    int result = t ? t->tty : real_isatty(fd);
    if (t && !t->tty)
        errno = ENOTTY;
    log_line("isatty %d = %d", fd, result);
    return result;
}

int ioctl(int fd, unsigned long code, ...)
{
    load_script();
    va_list args;
    va_start(args, code);
    void *arg = va_arg(args, void *);
    va_end(args);
    if (target *t = target_of_fd(fd))
        return scripted_ioctl(*t, fd, code, arg);

    char words[max_line];
    if (const request *q = request_of(code))
        format_words(words, "ioctl %d %s (kernel)", fd, q->name);
    else
        format_words(words, "ioctl %d 0x%lx (kernel)", fd, code);
    return finish(words, real_ioctl(fd, code, arg));
}

long syscall(long number, ...)
{
    load_script();
    va_list args;
    va_start(args, number);
    if (number == SYS_renameat2) {
        int olddirfd = va_arg(args, int);
        const auto *oldpath = va_arg(args, const char *);
        int newdirfd = va_arg(args, int);
        const auto *newpath = va_arg(args, const char *);
        unsigned flags = va_arg(args, unsigned);
        va_end(args);
        char words[max_line];
        format_words(words, "renameat2 %d \"%s\" %d \"%s\" %u", olddirfd, oldpath,
                 newdirfd, newpath, flags);
        if (rename_answer.value == unset)
            return finish(words, reply_error(rename_answer));
        return finish(words, rename_answer.value);
    }
    if (number != SYS_pivot_root) {
        // Unknown calls take six arguments, as the C library's wrapper
        // reads them; the tools make no call but these two.
        long a[6];
        for (long &v : a)
            v = va_arg(args, long);
        va_end(args);
        return real_syscall(number, a[0], a[1], a[2], a[3], a[4], a[5]);
    }

    // The root pivot is passed its two paths and nothing more: reading
    // further would read past what the caller put there.
    const auto *new_root = va_arg(args, const char *);
    const auto *put_old = va_arg(args, const char *);
    va_end(args);
    char words[max_line];
    format_words(words, "pivot_root \"%s\" \"%s\"", new_root, put_old);
    if (pivot_answer.value == unset)
        return finish(words, reply_error(pivot_answer));
    return finish(words, pivot_answer.value);
}

int dup(int fd)
{
    load_script();
    if (fd < 0 || fd >= max_fd || (dup_errno[fd] == 0 && copy_close_errno[fd] == 0))
        return real_dup(fd);
    char words[64];
    format_words(words, "dup %d", fd);
    if (dup_errno[fd]) {
        errno = dup_errno[fd];
        return finish(words, -1);
    }
    int copy = real_dup(fd);
    if (copy >= 0 && copy < max_fd)
        failing_close[copy] = copy_close_errno[fd];
    return finish(words, copy);
}

} // extern "C"
