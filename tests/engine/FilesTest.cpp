/*
 * Checks reading, writing, finding and deleting whole files in a temporary folder made for the
 * test. The central rule is that a write either replaces the old file completely or leaves it as
 * it was, with no temporary file behind. Failures are forced through a write fault set by the
 * test, or by targets that cannot be files, and are checked by result, folder contents and logged
 * errors. The fault and the durability setting are static state, so the fixture puts both back
 * after a test.
 */
#include "engine/io/Files.h"

#include <algorithm>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Log.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "files-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        _logId = Log::Subscribe([this](const std::string& text, const std::string&, LogKind kind) {
            if (kind == LogKind::Error) errors.push_back(text);
        });
    }
    void TearDown() override {
        // Cleared even when a test stops early at a failed ASSERT, so that the fault cannot reach
        // the next test's writes.
        detail::SetFilesWriteFaultAfter(std::nullopt);
        Files::SetDurable(true);
        Log::Unsubscribe(_logId);
        fs::remove_all(dir);
    }
    // Directory iteration has no set order, so the names are sorted to be comparable. Listing
    // everything is what reveals a temporary file left behind.
    std::vector<std::string> FolderContents() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir;
    std::vector<std::string> errors;

private:
    int _logId = 0;
};

TEST_F(FilesTest, WhatIsWrittenReadsBackByteForByte) {
    // The third text needs its explicit length of 18 bytes, since a string built from the bare
    // literal would end at the nul. It also holds a CR LF pair and a two-byte UTF-8 character,
    // which must come back untranslated.
    const std::vector<std::string> texts = {
        "", R"({"queue":[]})", std::string("nul\0inside\r\nand \xC3\xA9", 18),
        std::string(3 * 1024 * 1024 + 7, 'x'), // bigger than one read buffer
    };
    fs::path file = dir / "ORVO_REMOTE_DATA";
    // The texts go to the same file one after another, so all but the first also test overwriting.
    for (const auto& text : texts) {
        SCOPED_TRACE(text.size());
        ASSERT_TRUE(Files::WriteAllText(file, text));
        EXPECT_EQ(Files::ReadAllText(file), text);
    }
    EXPECT_EQ(FolderContents(), std::vector<std::string>{"ORVO_REMOTE_DATA"}) << "no temporary file stays";
    EXPECT_TRUE(errors.empty());
}

TEST_F(FilesTest, OverwritingKeepsThePermissionsOfTheOldFile) {
    fs::path file = dir / "queue";
    ASSERT_TRUE(Files::WriteAllText(file, "old"));
    // The mode is narrowed so that a replacement made with wider default permissions would be
    // noticed.
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    ASSERT_TRUE(Files::WriteAllText(file, "new"));
    EXPECT_EQ(Files::ReadAllText(file), "new");
    // Compares the full mode, so a group or other bit gained by the overwrite fails too.
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(FilesTest, AWriteThatFailsHalfWayLeavesTheOldFileWhole) {
    fs::path file = dir / "queue";
    const std::string old = R"({"queue":[{"url":"a"}]})";
    ASSERT_TRUE(Files::WriteAllText(file, old));
    const std::string replacement(1000, 'n');
    // The write breaks off after 500 of the 1000 bytes, when part of the new text has already been
    // written.
    detail::SetFilesWriteFaultAfter(replacement.size() / 2);

    EXPECT_FALSE(Files::WriteAllText(file, replacement));
    EXPECT_EQ(Files::ReadAllText(file), old);
    EXPECT_EQ(FolderContents(), std::vector<std::string>{"queue"}) << "the temporary file is removed";
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];

    // With the fault removed the same write goes through, so the failed attempt left nothing that
    // blocks the next one.
    detail::SetFilesWriteFaultAfter(std::nullopt);
    EXPECT_TRUE(Files::WriteAllText(file, replacement));
    EXPECT_EQ(Files::ReadAllText(file), replacement);
}

// Writes that are not flushed to the disk (a throwaway folder's) still land whole or not at all.
TEST_F(FilesTest, WritesLeftUnflushedStillReplaceTheOldFileWhole) {
    // Relies on TearDown having restored the default after earlier tests.
    EXPECT_TRUE(Files::Durable()) << "flushed unless asked otherwise";
    Files::SetDurable(false);
    fs::path file = dir / "queue";
    const std::string old = R"({"queue":[]})", replacement(1000, 'n');
    ASSERT_TRUE(Files::WriteAllText(file, old));
    EXPECT_EQ(Files::ReadAllText(file), old);

    // Skipping the flush must not also skip the replacement step: a broken write still keeps the
    // old text.
    detail::SetFilesWriteFaultAfter(replacement.size() / 2);
    EXPECT_FALSE(Files::WriteAllText(file, replacement));
    EXPECT_EQ(Files::ReadAllText(file), old);
    EXPECT_EQ(FolderContents(), std::vector<std::string>{"queue"});
    detail::SetFilesWriteFaultAfter(std::nullopt);
    ASSERT_TRUE(Files::WriteAllText(file, replacement));
    EXPECT_EQ(Files::ReadAllText(file), replacement);
    EXPECT_EQ(FolderContents(), std::vector<std::string>{"queue"});
}

TEST_F(FilesTest, AFailedFirstWriteLeavesNoFile) {
    // With 0 the write fails before its first byte, and there is no old file to fall back on, so
    // the folder must stay empty.
    detail::SetFilesWriteFaultAfter(0);
    EXPECT_FALSE(Files::WriteAllText(dir / "new", "text"));
    EXPECT_FALSE(Files::Exists(dir / "new"));
    EXPECT_TRUE(FolderContents().empty());
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(FilesTest, WritingWhereNoFileCanBeIsRefusedAndLogged) {
    fs::create_directory(dir / "folder");
    // The first target has no parent folder, which is not created for it, and the second is itself
    // a folder.
    const std::vector<fs::path> targets = {dir / "missing" / "file", dir / "folder"};
    for (const auto& target : targets) {
        SCOPED_TRACE(target);
        // Cleared so that each target is held to exactly one error line of its own.
        errors.clear();
        EXPECT_FALSE(Files::WriteAllText(target, "text"));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(target.string()), std::string::npos) << errors[0];
    }
    // The refused write must not have replaced the folder with a file.
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
}

TEST_F(FilesTest, ReadingAMissingFileIsQuietAndReadingAFolderIsAnError) {
    EXPECT_EQ(Files::ReadAllText(dir / "missing"), std::nullopt);
    // A missing parent counts as a missing file as well, so it gives nullopt without an error
    // line.
    EXPECT_EQ(Files::ReadAllText(dir / "missing" / "deeper"), std::nullopt);
    EXPECT_TRUE(errors.empty());
    // Gives the same nullopt as a missing file, so only the error line tells the two apart.
    EXPECT_EQ(Files::ReadAllText(dir), std::nullopt);
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(FilesTest, ExistsAndDelete) {
    fs::path file = dir / "file";
    EXPECT_FALSE(Files::Exists(file));
    // Deleting a missing file returns false but is no error; the last check of this test confirms
    // that nothing was logged.
    EXPECT_FALSE(Files::Delete(file)) << "nothing to delete";
    ASSERT_TRUE(Files::WriteAllText(file, "x"));
    EXPECT_TRUE(Files::Exists(file));
    EXPECT_FALSE(Files::Exists(dir)) << "a folder is not a file";
    EXPECT_TRUE(Files::Delete(file));
    EXPECT_FALSE(Files::Exists(file));
    EXPECT_TRUE(errors.empty());
}

} // namespace
} // namespace engine
