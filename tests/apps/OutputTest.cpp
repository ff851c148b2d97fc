// Help text wrapping and the writing of outputs, as the command line uses them.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CommandLine.h"
#include "Output.h"

namespace ringboard {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The width counts the indent, and a row may fill it exactly: "  three four" is 12 characters and
// stays whole at width 12.
TEST(WrapHelpTest, LongLinesBreakBetweenWordsAndGoOnUnderTheirDescription) {
    struct Case {
        std::string text;
        size_t width;
        std::string wrapped;
    };
    // In the --seed rows the description starts after 16 characters. At width 40 the first row
    // ends at 39, because " so" would make it 42. At width 30 only 14 characters are left for the
    // description, too few for this wrapping, so the text goes on at the line's own indent of 2.
    const Case cases[] = {
        {"short line\n", 40, "short line\n"},
        // an option's help goes on under its description column
        {"  --seed INT    seeds the random source so a run repeats\n", 40,
         "  --seed INT    seeds the random source\n"
         "                so a run repeats\n"},
        // in a row too narrow for the column, under the line's first character
        {"  --seed INT    seeds the random source so a run repeats\n", 30,
         "  --seed INT    seeds the\n  random source so a run\n  repeats\n"},
        // prose goes on under its own first character
        {"  one two three four five six\n", 12, "  one two\n  three four\n  five six\n"},
        // a word longer than the row stays whole
        {"a https://example.invalid/a/very/long/path b\n", 10, "a\nhttps://example.invalid/a/very/long/path\nb\n"},
        // blank lines and a last line without a newline stay as they are
        {"a\n\nb c d", 3, "a\n\nb c\nd\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WrapHelp(c.text, c.width), c.wrapped);
    }
}

// The test changes COLUMNS for the whole process and removes it at the end, so a value set before
// the run is not restored.
TEST(WrapHelpTest, TheWidthIsColumnsWhenTheOutputIsNoTerminal) {
    if (::isatty(STDOUT_FILENO)) GTEST_SKIP() << "the standard output is a terminal";
    ::setenv("COLUMNS", "100", 1);
    EXPECT_EQ(HelpWidth(), 100u);
    ::setenv("COLUMNS", "12", 1);
    EXPECT_EQ(HelpWidth(), 40u) << "never narrower than 40";
    ::setenv("COLUMNS", "wide", 1);
    // A value that is no number is treated as if COLUMNS were not set, which gives 80.
    EXPECT_EQ(HelpWidth(), 80u);
    ::unsetenv("COLUMNS");
    EXPECT_EQ(HelpWidth(), 80u);
}

// Gives each test its own empty directory, so that tests can run side by side and count the files
// they leave.
class OutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "ringboard-output-XXXXXX").string();
        // mkdtemp writes the final name over the X characters in place, which is why the pattern
        // is a modifiable string. dir is set only after that has worked, so TearDown is not handed
        // the raw pattern.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    // A file that cannot be opened reads as empty text, so a comparison with a non-empty text also
    // proves that the file exists.
    static std::string Read(const fs::path& file) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    fs::path dir;
};

TEST_F(OutputTest, ARegularFileIsReplacedWholeAndKeepsItsPermissions) {
    const fs::path file = dir / "result.json";
    ASSERT_EQ(WriteOutput(file.string(), "first"), "");
    EXPECT_EQ(Read(file), "first");
    // The mode is changed between the two writes, so the second one has to carry over a mode it
    // did not choose itself.
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    ASSERT_EQ(WriteOutput(file.string(), "second"), "");
    EXPECT_EQ(Read(file), "second");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    int entries = 0;
    // The directory started empty, so a single entry means that only result.json is there.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
        ++entries;
    EXPECT_EQ(entries, 1) << "no temporary file is left";
}

TEST_F(OutputTest, ALinkIsFollowedAndStaysALink) {
    fs::create_directories(dir / "real");
    // The link's target is relative and is resolved from the directory of the link, not the
    // working directory. The target file does not exist yet, so the write has to create it behind
    // the link.
    fs::create_symlink("real/target.txt", dir / "dangling");
    ASSERT_EQ(WriteOutput((dir / "dangling").string(), "made"), "");
    EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
    EXPECT_EQ(Read(dir / "real" / "target.txt"), "made");
}

TEST_F(OutputTest, WhatCannotBeWrittenIsSaidWithTheSystemsReason) {
    EXPECT_THAT(WriteOutput(dir.string(), "x"), HasSubstr("Is a directory"));
    // The parent directory is missing, and WriteOutput reports that instead of creating it.
    EXPECT_THAT(WriteOutput((dir / "none" / "x").string(), "x"), HasSubstr("No such file or directory"));
    // On Linux, /dev/full fails each write of at least one byte with "No space left on device".
    // This shows that a failure while writing is reported, not only one while opening.
    EXPECT_EQ(WriteOutput("/dev/full", ""), "") << "nothing to write, nothing fails";
    EXPECT_EQ(WriteOutput("/dev/full", "x"), "cannot write /dev/full: No space left on device");
    EXPECT_EQ(WriteOutput("", "x"), "no file name was given");
    EXPECT_EQ(OutputName("-"), "the standard output");
}

} // namespace
} // namespace ringboard
