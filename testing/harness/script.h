// SPDX-License-Identifier: GPL-2.0-or-later
// The stand-in's scripts, written from C++: a test names the targets and
// their answers, and this is the one writer of the script's words (which
// testing/standin/protocol.h defines, with the stand-in's requests). A
// number is an answer that succeeds and stores it; fails(E) refuses with E.
//
//     script().path("/nonexistent/sdz").opens("r").blkpg(0).text()
//     script().pivot_root(fails(EINVAL)).dup(1, EIO).text()
//     script().renameat2(fails(EXDEV)).text()
#pragma once

#include <deque>
#include <string>
#include <string_view>

namespace harness {

struct answer {
    std::string word;
    answer(long number) : word(std::to_string(number)) {} // NOLINT: a number is an answer
    static answer identity()
    {
        return answer("identity");
    }

  private:
    friend answer fails(int error);
    explicit answer(std::string w) : word(std::move(w)) {}
};

// A refusal with the given error number.
answer fails(int error);

class script {
  public:
    // A device path the program may open, or one of its own descriptors.
    class target {
      public:
        target &opens(const std::string &modes)
        {
            return set("open", modes);
        } // "rw,w,r", "none"
        target &open_errno(int error);
        // An open without O_NONBLOCK fails with error, as on an empty drive.
        target &blocking_errno(int error);
        target &block(bool is_block)
        {
            return set("block", is_block ? "1" : "0");
        }
        target &tty(bool is_tty)
        {
            return set("tty", is_tty ? "1" : "0");
        }
        target &kbtype(const answer &a)
        {
            return answers("KDGKBTYPE", a);
        }
        target &serial(const answer &a)
        {
            return answers("TIOCGSERIAL", a);
        }
        target &vtstate(const answer &a)
        {
            return answers("VT_GETSTATE", a);
        }
        target &openqry(const answer &a)
        {
            return answers("VT_OPENQRY", a);
        }
        target &keycode(const answer &a)
        {
            return answers("KDGETKEYCODE", a);
        }
        target &scancodes(unsigned first, unsigned last, const answer &a);
        target &blkpg(const answer &a)
        {
            return answers("BLKPG", a);
        }

        // The next line of the script, and the whole script.
        target &path(const std::string &p)
        {
            return owner->path(p);
        }
        target &fd(int n)
        {
            return owner->fd(n);
        }
        script &pivot_root(const answer &a)
        {
            return owner->pivot_root(a);
        }
        script &renameat2(const answer &a)
        {
            return owner->renameat2(a);
        }
        script &dup(int fd, int error)
        {
            return owner->dup(fd, error);
        }
        script &close_copy(int fd, int error)
        {
            return owner->close_copy(fd, error);
        }
        script &linebuffered()
        {
            return owner->linebuffered();
        }
        script &noproc()
        {
            return owner->noproc();
        }
        std::string text() const;

      private:
        friend class script;
        target(script *s, std::string head) : owner(s), line(std::move(head)) {}
        target &set(const std::string &key, const std::string &value);
        // The attribute of the request's row in the stand-in's table.
        target &answers(std::string_view request, const answer &a);
        script *owner;
        std::string line;
    };

    target &path(const std::string &p);
    target &fd(int n);
    script &pivot_root(const answer &a);
    script &renameat2(const answer &a);
    script &dup(int fd, int error);
    // The copy of fd that the program makes succeeds, and closing it fails.
    script &close_copy(int fd, int error);
    // Standard output line-buffered, as on a terminal.
    script &linebuffered();
    script &passthrough();
    // No /proc: a descriptor's own path there does not open.
    script &noproc();

    std::string text() const;

  private:
    std::deque<target> lines; // settings are targets without attributes
};

} // namespace harness
