// SPDX-License-Identifier: GPL-2.0-or-later
// The static build's programs say what the dynamic ones say, byte for byte,
// untranslated and in German and French: linked statically, the C library
// still finds the locale and binds the catalogue directory.

#include "catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace harness;

namespace {

using harness::PrintTo; // NOLINT(misc-unused-using-decls): gtest prints through it

struct run_case {
    const char *label = "";
    std::vector<std::string> argv{};
    bool translated = false; // a catalogue text appears, so the locale changes the output
};

const run_case cases[] = {
    {.label = "vtfront_version", .argv = {"vtfront", "-V"}, .translated = true},
    {.label = "vtfront_help", .argv = {"vtfront", "-h"}, .translated = true},
    {.label = "vtfront_no_console", .argv = {"vtfront", "-C", "/nonexistent"}, .translated = true},
    {.label = "scanlist_help", .argv = {"scanlist", "--help"}, .translated = true},
    {.label = "scanlist_rejected_option", .argv = {"scanlist", "-x"}, .translated = true},
    {.label = "slicedrop_help", .argv = {"slicedrop", "-h"}, .translated = true},
    {.label = "slicedrop_no_disk", .argv = {"slicedrop", "/nonexistent", "1"}, .translated = true},
    {.label = "slicedrop_bad_number", .argv = {"slicedrop", "/dev/null", "1x"}, .translated = true},
    {.label = "basehop_version", .argv = {"basehop", "--version"}, .translated = true},
    {.label = "basehop_bad_usage", .argv = {"basehop", "/"}, .translated = true},
    {.label = "basehop_refused",
     .argv = {"basehop", "/nonexistent", "/nonexistent/old"},
     .translated = true},
    {.label = "twinmove_too_few", .argv = {"twinmove", "a"}, .translated = true},
    {.label = "twinmove_refused",
     .argv = {"twinmove", "/nonexistent/a", "/nonexistent/b"},
     .translated = true},
};

std::string catalogues_of(const std::string &program)
{
    return std::string(tool_named(program).catalogues);
}

class StaticBuild : public ::testing::TestWithParam<run_case> {
  protected:
    void SetUp() override
    {
        std::string why = catalogue_unavailable();
        if (!why.empty())
            GTEST_SKIP() << why;
    }
};

void expect_same(const result &dynamic, const result &fixed, const std::string &where)
{
    EXPECT_EQ(fixed.out, dynamic.out) << where;
    EXPECT_EQ(fixed.err, dynamic.err) << where;
    EXPECT_EQ(fixed.status, dynamic.status) << where;
    EXPECT_EQ(fixed.signal, 0) << where;
}

TEST_P(StaticBuild, SaysWhatTheDynamicBuildSays)
{
    const run_case &c = GetParam();
    std::string program = c.argv[0];
    std::string fixed = std::string(STATIC_PROGRAM_DIR "/") + program;

    result untranslated = run(tool(program), c.argv);
    expect_same(untranslated, run(fixed, c.argv), "in the C locale");
    // The static programs bind a directory of their own, which holds the
    // same catalogues; where the C library looks by default, they are not.
    temp_dir nothing;
    for (const auto &lang : {german, french}) {
        options o = in_locale(lang, catalogues_of(program));
        result dynamic = run(tool(program), c.argv, o);
        expect_same(dynamic, run(fixed, c.argv, in_locale(lang, nothing.path)), "in " + lang);
        if (c.translated) {
            EXPECT_NE(dynamic.out + dynamic.err, untranslated.out + untranslated.err)
                << "nothing was translated in " << lang;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, StaticBuild, ::testing::ValuesIn(cases), case_name);

} // namespace
