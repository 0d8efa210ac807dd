// SPDX-License-Identifier: GPL-2.0-or-later
#include "vm_results.h"

#include "plan.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace vm {

namespace {

// Reads one record per line, its first word giving the kind; a bad line sets the problem but
// parsing goes on, so the last bad line is the one reported.
boot load(const std::string &path)
{
    boot b;
    std::ifstream in(path);
    if (!in) {
        b.problem = "no results at " + path + " (the boot fixture did not run or failed)";
        return b;
    }
    std::string line;
    bool ended = false;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind, name;
        words >> kind;
        if (kind == "SKIP") {
            // Takes the rest of the line after "SKIP ", spaces included; returning here means a
            // skipped boot needs no END.
            b.skip = line.substr(5);
            return b;
        }
        if (kind == "END") {
            ended = true;
            continue;
        }
        if (kind == "BEGIN")
            continue;
        words >> name;
        if (kind == "R") {
            std::string status, out, err;
            words >> status >> out >> err;
            run r;
            r.status = status;
            if (!vm_plan::unhex(out, r.out) || !vm_plan::unhex(err, r.err))
                b.problem = "garbled line: " + line;
            b.runs[name] = r;
        } else if (kind == "I") {
            std::string text;
            words >> text;
            // The entry is created even when decoding fails, and a repeated name overwrites the
            // earlier text.
            if (!vm_plan::unhex(text, b.infos[name]))
                b.problem = "garbled line: " + line;
        } else {
            b.problem = "unknown line: " + line;
        }
    }
    // Without END the file was cut short; a garbled or unknown line found earlier is reported
    // instead.
    if (!ended && b.problem.empty())
        b.problem = "the results in " + path + " end early";
    return b;
}

} // namespace

const boot &results(const std::string &path)
{
    // Map nodes stay put on insertion, so a returned reference survives loading another path;
    // failed loads are kept too.
    static std::map<std::string, boot> loaded;
    auto it = loaded.find(path);
    if (it == loaded.end())
        it = loaded.emplace(path, load(path)).first;
    return it->second;
}

std::string exit_status(int status)
{
    return "exit:" + std::to_string(status);
}

std::string info(const boot &b, const std::string &name)
{
    auto it = b.infos.find(name);
    return it == b.infos.end() ? "<not reported: " + name + ">" : it->second;
}

void expect_run(const boot &b, const std::string &scene, int status, const std::string &out,
                const std::string &err)
{
    auto it = b.runs.find(scene);
    // A fatal failure returns from this function only; the calling test carries on.
    ASSERT_NE(it, b.runs.end()) << "the guest did not run " << scene;
    EXPECT_EQ(it->second.out, out) << scene;
    EXPECT_EQ(it->second.err, err) << scene;
    // Compared as text, so a run ended by "signal:9" never matches "exit:9".
    EXPECT_EQ(it->second.status, exit_status(status)) << scene;
}

} // namespace vm
