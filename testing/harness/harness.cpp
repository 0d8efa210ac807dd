// SPDX-License-Identifier: GPL-2.0-or-later
#include "harness.h"

#include "files.h"
#include "protocol.h"

#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

namespace harness {

const tool_entry &tool_named(std::string_view name)
{
    for (const auto &t : tools)
        if (t.name == name)
            return t;
    throw std::runtime_error("no tool named " + std::string(name));
}

namespace {

std::vector<std::string> words_of(const std::string &line)
{
    std::vector<std::string> words;
    size_t at = 0;
    while ((at = line.find_first_not_of(' ', at)) != std::string::npos) {
        size_t end = std::min(line.find(' ', at), line.size());
        words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// A cross build runs this build's test programs over its own programs and
// stand-in: TOOLS_UNDER_TEST names its list of them, a line "NAME PATH" for
// each, a line "emulator WORD" for each word of the command that starts
// them here (none where this kernel runs them itself) and a line
// "sizeof TYPE BYTES" for each kernel record whose size its compiler gave.
struct programs_under_test {
    std::map<std::string, std::string, std::less<>> paths;
    std::vector<std::string> emulator;
    std::map<std::string, size_t, std::less<>> sizes;
};

const programs_under_test &under_test()
{
    static const programs_under_test list = [] {
        programs_under_test found;
        const char *file = getenv("TOOLS_UNDER_TEST");
        if (!file || !*file)
            return found;
        std::string text = read_file(file);
        if (text.empty())
            throw std::runtime_error(std::string("TOOLS_UNDER_TEST: cannot read ") + file);
        for (const auto &line : split_lines(text)) {
            auto words = words_of(line);
            if (words.size() == 3 && words[0] == "sizeof")
                found.sizes[words[1]] = std::stoul(words[2]);
            else if (words.size() != 2)
                throw std::runtime_error(std::string(file) + ": not a line it knows: " + line);
            else if (words[0] == "emulator")
                found.emulator.push_back(words[1]);
            else
                found.paths[words[0]] = words[1];
        }
        return found;
    }();
    return list;
}

// Where this kernel cannot run the programs under test itself (the i386
// programs on a 64-bit kernel built without its 32-bit layer) nothing
// can be tested: every case is skipped, saying why.
class programs_run_here : public testing::Environment {
  public:
    void SetUp() override
    {
        const auto &list = under_test();
        auto program = list.paths.find("twinmove");
        if (program == list.paths.end() || !list.emulator.empty())
            return;
        int report[2];
        if (pipe2(report, O_CLOEXEC) != 0)
            return;
        pid_t pid = fork();
        if (pid == 0) {
            int null = ::open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            const char *argv[] = {program->second.c_str(), "--version", nullptr};
            execv(argv[0], const_cast<char *const *>(argv));
            int error = errno;
            ssize_t ignored = ::write(report[1], &error, sizeof error);
            (void)ignored;
            _exit(127);
        }
        ::close(report[1]);
        int error = 0;
        ssize_t n = ::read(report[0], &error, sizeof error);
        ::close(report[0]);
        if (pid > 0)
            waitpid(pid, nullptr, 0);
        if (n == sizeof error && error == ENOEXEC)
            GTEST_SKIP() << "this kernel does not run " << program->second
                         << " (a 32-bit program on a kernel without 32-bit support)";
    }
};

[[maybe_unused]] testing::Environment *const programs_checked =
    testing::AddGlobalTestEnvironment(new programs_run_here);

} // namespace

size_t record_size(std::string_view type, size_t here)
{
    auto size = under_test().sizes.find(type);
    return size == under_test().sizes.end() ? here : size->second;
}

std::string tool(const std::string &name)
{
    if (auto p = under_test().paths.find(name); p != under_test().paths.end())
        return p->second;
    if (name == "standin")
        return std::string(standin_path);
    return std::string(tool_named(name).path);
}

temp_dir::temp_dir()
{
    char pattern[] = "/tmp/tooltest.XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error("mkdtemp failed");
    path = pattern;
}

temp_dir::~temp_dir()
{
    nftw(
        path.c_str(),
        [](const char *p, const struct stat *, int, struct FTW *) { return ::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

result run_tool(const std::string &name, const std::vector<std::string> &args, const options &opts)
{
    std::vector<std::string> argv = {name};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(tool(name), argv, opts);
}

options with_script(const std::string &script)
{
    options o;
    o.standin = script;
    return o;
}

namespace {

std::string read_all(int fd)
{
    std::string text;
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    return text;
}

// Takes the stand-in's first line off the log; returns why the script was
// not followed, or nothing.
std::string check_standin_log(std::vector<std::string> &log, const std::string &err)
{
    for (const auto &line : log)
        if (line.starts_with(standin::broken_prefix))
            return line;
    // A log the stand-in could not write in full: it says so on standard
    // error, as the log itself may be what failed.
    if (size_t at = err.find(standin::log_lost_prefix); at != std::string::npos)
        return err.substr(at, err.find('\n', at) - at);
    if (log.empty() || log.front() != standin::loaded_line)
        return "the stand-in was not loaded, so the program spoke to the real kernel";
    log.erase(log.begin());
    return {};
}

} // namespace

std::string read_file(const std::string &path)
{
    std::string text;
    if (!files::read_text(path, text))
        return {};
    return text;
}

void write_file(const std::string &path, const std::string &text)
{
    if (!files::write_text(path, text))
        throw std::runtime_error("cannot write " + path + ": " + strerror(errno));
}

std::vector<std::string> lines_with(const std::vector<std::string> &log, const std::string &prefix)
{
    std::vector<std::string> found;
    for (const auto &line : log)
        if (line.compare(0, prefix.size(), prefix) == 0)
            found.push_back(line);
    return found;
}

std::vector<std::string> lines_without(const std::vector<std::string> &log,
                                       const std::string &prefix)
{
    std::vector<std::string> found;
    for (const auto &line : log)
        if (line.compare(0, prefix.size(), prefix) != 0)
            found.push_back(line);
    return found;
}

std::string error_text(int number)
{
    return strerror(number);
}

namespace {

// In the child: tells the parent over the report pipe which step of the
// start failed, and ends.
[[noreturn]] void start_failed(int report, const char *step, const std::string &what, int status)
{
    std::string text = std::string(step) + " " + what + ": " + strerror(errno);
    ssize_t ignored = ::write(report, text.data(), text.size());
    (void)ignored;
    _exit(status);
}

// Points descriptor target of the child where s says; capture uses pipe_end.
void place(const stream &s, int target, int pipe_end, int report)
{
    int fd = -1;
    switch (s.how) {
    case stream::capture:
    case stream::broken_pipe:
        fd = pipe_end;
        break;
    case stream::closed:
        ::close(target);
        return;
    case stream::null:
        fd = ::open("/dev/null", O_RDWR);
        break;
    case stream::full:
        fd = ::open("/dev/full", O_RDWR);
        break;
    case stream::path:
        fd = ::open(s.file.c_str(), s.flags, 0644);
        break;
    }
    if (fd < 0)
        start_failed(report, "open", s.how == stream::path ? s.file : "a standard stream", 125);
    if (fd != target) {
        if (dup2(fd, target) < 0)
            start_failed(report, "dup2", std::to_string(target), 125);
        ::close(fd);
    }
}

// The machine an executable is for (e_machine of its ELF header), or -1.
int elf_machine(const std::string &path)
{
    unsigned char header[20] = {};
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    ssize_t n = ::read(fd, header, sizeof header);
    ::close(fd);
    if (n != sizeof header || memcmp(header, "\177ELF", 4) != 0)
        return -1;
    return header[5] == 2 ? header[18] << 8 | header[19] : header[19] << 8 | header[18];
}

void drain(int out_fd, int err_fd, std::string &out, std::string &err)
{
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string *sinks[2] = {&out, &err};
    int open_count = (out_fd >= 0) + (err_fd >= 0);
    while (open_count > 0) {
        if (poll(fds, 2, -1) < 0)
            break;
        for (int i = 0; i < 2; i++) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[65536];
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                open_count--;
            }
        }
    }
}

// A sanitized build gives every program it starts the same settings: a
// report ends the program on its standard error, with a status no tool
// uses, so that a report fails the run even when the error stream was
// closed or full. A test's own settings come after these and win.
constexpr int sanitizer_status = 86;

void add_sanitizer_settings(std::vector<std::string> &env)
{
    if (!SANITIZED_BUILD)
        return;
    static const std::string settings[][2] = {
        {"ASAN_OPTIONS=", "exitcode=86:abort_on_error=0:halt_on_error=1"},
        {"UBSAN_OPTIONS=", "exitcode=86:halt_on_error=1:print_stacktrace=1"},
        {"LSAN_OPTIONS=", "exitcode=86"},
    };
    for (const auto &[name, value] : settings) {
        bool given = false;
        for (auto &entry : env)
            if (entry.starts_with(name)) {
                entry.insert(name.size(), ":").insert(name.size(), value);
                given = true;
            }
        if (!given)
            env.push_back(name + value);
    }
}

bool sanitizer_reported(const result &r)
{
    return SANITIZED_BUILD &&
           (r.status == sanitizer_status || r.err.find("Sanitizer: ") != std::string::npos ||
            r.err.find(": runtime error: ") != std::string::npos);
}

} // namespace

bool sanitized_build()
{
    return SANITIZED_BUILD != 0;
}

namespace {

// Under the stand-in only a built tool is started, itself: any other
// program would load the stand-in in the tool's place, and one that starts
// the tool (env -i, prlimit, a shell) could start it without the preload,
// on the real kernel.
bool is_built_tool(const std::string &program)
{
    char *real = realpath(program.c_str(), nullptr);
    if (!real)
        return false;
    bool found = false;
    for (const auto &t : tools) {
        char *built = realpath(tool(std::string(t.name)).c_str(), nullptr);
        found |= built && strcmp(built, real) == 0;
        free(built);
    }
    free(real);
    return found;
}

} // namespace

result run(const std::string &program, const std::vector<std::string> &argv, const options &opts)
{
    if (opts.standin && !is_built_tool(program)) {
        result refused;
        refused.start_error =
            "under the stand-in only a built tool is started, and " + program + " is none";
        ADD_FAILURE() << "cannot start " << program << ": " << refused.start_error;
        return refused;
    }
    temp_dir scratch;
    std::vector<std::string> env = opts.env;
    std::string log_path = scratch.path + "/log";
    std::string gone = scratch.path + "/gone";
    if (opts.standin && opts.cwd.empty() && mkdir(gone.c_str(), 0700) != 0)
        throw std::runtime_error("mkdir " + gone + " failed");
    add_sanitizer_settings(env);
    if (opts.standin) {
        std::string script_path = scratch.path + "/script";
        write_file(script_path, *opts.standin);
        env.push_back("LD_PRELOAD=" +
                      (opts.standin_library.empty() ? tool("standin") : opts.standin_library));
        env.push_back(std::string(standin::script_variable) + "=" + script_path);
        // A log the test names itself (one that cannot be written, say) is
        // the stand-in's only one.
        const std::string log_setting = std::string(standin::log_variable) + "=";
        if (std::none_of(env.begin(), env.end(),
                         [&](const std::string &e) { return e.starts_with(log_setting); }))
            env.push_back(log_setting + log_path);
    }

    int out_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1};
    bool capture_out = opts.out.how == stream::capture || opts.out.how == stream::broken_pipe;
    bool capture_err = opts.err.how == stream::capture || opts.err.how == stream::broken_pipe;
    // The report pipe closes at a successful exec and carries the reason
    // of a failed one.
    int report_pipe[2] = {-1, -1};
    if ((capture_out && pipe2(out_pipe, O_CLOEXEC) != 0) ||
        (capture_err && pipe2(err_pipe, O_CLOEXEC) != 0) || pipe2(report_pipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    // A reader that has already gone away.
    if (opts.out.how == stream::broken_pipe) {
        ::close(out_pipe[0]);
        out_pipe[0] = -1;
    }
    if (opts.err.how == stream::broken_pipe) {
        ::close(err_pipe[0]);
        err_pipe[0] = -1;
    }

    // An executable built for another machine is started by the emulator,
    // which gives it the argument vector unchanged, its first element too;
    // this machine's own programs are not. The emulator is a program of
    // this machine itself: the preload is the guest's alone.
    std::string path = program;
    std::vector<std::string> emulated;
    const auto &emulator = under_test().emulator;
    if (int machine = elf_machine(program);
        !emulator.empty() && machine >= 0 && machine != elf_machine("/proc/self/exe")) {
        emulated = emulator;
        path = emulated[0];
        std::erase_if(env, [&](const std::string &entry) {
            if (!entry.starts_with("LD_PRELOAD="))
                return false;
            emulated.insert(emulated.end(), {"-E", entry});
            return true;
        });
        // The emulator keeps one value of a name, the last; the C library
        // reads the first, which is what the program sees when it runs here.
        std::set<std::string> names;
        std::erase_if(env, [&](const std::string &entry) {
            return !names.insert(entry.substr(0, entry.find('='))).second;
        });
        emulated.insert(emulated.end(), {"-0", argv.empty() ? program : argv[0], program});
        if (!argv.empty())
            emulated.insert(emulated.end(), argv.begin() + 1, argv.end());
    }
    std::vector<char *> args, envp;
    for (const auto &a : emulated.empty() ? argv : emulated)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    for (const auto &e : env)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);

    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        // The error stream is placed last so that failures above still reach it.
        // The report pipe moves above every descriptor the program may see.
        int report = fcntl(report_pipe[1], F_DUPFD_CLOEXEC, 1000);
        if (report < 0)
            _exit(123);
        place(opts.in, 0, -1, report);
        place(opts.out, 1, out_pipe[1], report);
        place(opts.err, 2, err_pipe[1], report);
        signal(SIGPIPE, opts.ignore_sigpipe ? SIG_IGN : SIG_DFL);
        if (!opts.cwd.empty() && chdir(opts.cwd.c_str()) != 0)
            start_failed(report, "chdir", opts.cwd, 124);
        // Under the stand-in, in a directory that is gone: no relative
        // path names anything, should a request reach the real kernel.
        if (opts.standin && opts.cwd.empty() &&
            (chdir(gone.c_str()) != 0 || rmdir(gone.c_str()) != 0))
            start_failed(report, "chdir", gone, 124);
        // Whatever the test runner left open stays out of the program, so
        // that its first descriptor is 3 however the test was started.
        close_range(3, static_cast<unsigned>(report) - 1, 0);
        close_range(static_cast<unsigned>(report) + 1, ~0U, 0);
        if (opts.before_exec && !opts.before_exec()) {
            errno = 0;
            start_failed(report, "before_exec", "step", 126);
        }
        execve(path.c_str(), args.data(), envp.data());
        start_failed(report, "execve", program, 127);
    }

    if (out_pipe[1] >= 0)
        ::close(out_pipe[1]);
    if (err_pipe[1] >= 0)
        ::close(err_pipe[1]);
    ::close(report_pipe[1]);
    result r;
    drain(out_pipe[0], err_pipe[0], r.out, r.err);
    r.start_error = read_all(report_pipe[0]);
    ::close(report_pipe[0]);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    if (WIFEXITED(wstatus))
        r.status = WEXITSTATUS(wstatus);
    else if (WIFSIGNALED(wstatus))
        r.signal = WTERMSIG(wstatus);

    r.log = split_lines(read_file(log_path));
    if (opts.standin && r.start_error.empty())
        r.script_error = check_standin_log(r.log, r.err);
    if (!r.start_error.empty())
        ADD_FAILURE() << "cannot start " << program << ": " << r.start_error;
    if (sanitizer_reported(r))
        ADD_FAILURE() << program << " reported a memory or undefined-behaviour error:\n" << r.err;
    if (!r.script_error.empty() && !opts.script_may_fail)
        ADD_FAILURE() << program << " under the stand-in: " << r.script_error;
    return r;
}

} // namespace harness
