// The high-score file under failure: saves that break at any step, and damaged or
// hostile files.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "scores/highscore_file.h"
#include "scores/memory_file_layer.h"
#include "temp_folder.h"

namespace plimbo {
namespace {

THighScores OldScores() {
    THighScores scores{};
    for (std::size_t k = 0; k < 9; ++k)
        scores[k] = {static_cast<std::int32_t>(20 - k), 50};
    return scores;
}

THighScores NewScores() {
    THighScores scores = OldScores();
    scores[0] = {99, 12345};
    return scores;
}

struct TStepFault {
    TFileStep Step;
    int Error;
};

TEST(SaveHighScoreFile, FailureBeforeTheRenameLeavesTheOldTableWhole) {
    const std::string oldText = HighScoreFileText(OldScores(), DottedRows());
    const TStepFault faults[] = {
        {TFileStep::fsCreateForWriting, EACCES},
        {TFileStep::fsCreateForWriting, EISDIR},
        {TFileStep::fsCreateForWriting, EROFS},
        {TFileStep::fsWrite, ENOSPC},
        {TFileStep::fsWrite, EIO},
        {TFileStep::fsFlush, EIO},
        {TFileStep::fsFlush, ENOSPC},
        {TFileStep::fsClose, EIO},
    };
    for (const TStepFault& fault : faults) {
        MemoryFileLayer files;
        files.Files[kHighScoreFileName] = oldText;
        files.FailAt(fault.Step, fault.Error);
        EXPECT_EQ(SaveHighScoreFile(files, NewScores(), DottedRows()),
                  std::string(std::strerror(fault.Error)));
        EXPECT_EQ(files.Files[kHighScoreFileName], oldText) << std::strerror(fault.Error);
        for (const std::string& step : files.Log)
            EXPECT_NE(step.rfind("rename", 0), 0U) << step;
        // A write that broke part way has not been closed over the table either.
        if (fault.Step == TFileStep::fsWrite) {
            EXPECT_LT(files.Files[kHighScoreTempName].size(), oldText.size());
        }
    }
}

TEST(SaveHighScoreFile, WritesFlushesClosesThenRenamesAndDeletesNothing) {
    MemoryFileLayer files;
    files.Files[kHighScoreFileName] = "old";
    ASSERT_EQ(SaveHighScoreFile(files, NewScores(), DottedRows()), std::nullopt);
    const std::vector<std::string> steps = {"create highscr.$$$", "write", "flush", "close",
                                            "rename highscr.$$$ highscr.qwe"};
    EXPECT_EQ(files.Log, steps);
    EXPECT_EQ(files.Files[kHighScoreFileName], HighScoreFileText(NewScores(), DottedRows()));
    EXPECT_FALSE(files.Files.contains(kHighScoreTempName));
}

TEST(SaveHighScoreFile, FailedRenameIsIgnoredAndTheOldTableStays) {
    MemoryFileLayer files;
    files.Files[kHighScoreFileName] = "old";
    files.FailAt(TFileStep::fsRename, EACCES);
    EXPECT_EQ(SaveHighScoreFile(files, NewScores(), DottedRows()), std::nullopt);
    EXPECT_EQ(files.Files[kHighScoreFileName], "old");
    EXPECT_EQ(files.Files[kHighScoreTempName], HighScoreFileText(NewScores(), DottedRows()));
}

TEST(SaveHighScoreFile, FolderNamedLikeTheTemporaryFileGivesIsADirectory) {
    testing::TempFolder folder;
    const std::string oldText = HighScoreFileText(OldScores(), DottedRows());
    folder.WriteFile(kHighScoreFileName, oldText);
    std::filesystem::create_directory(folder / kHighScoreTempName);
    PosixFileLayer files(folder.Path);
    EXPECT_EQ(SaveHighScoreFile(files, NewScores(), DottedRows()), "Is a directory");
    EXPECT_EQ(folder.ReadFile(kHighScoreFileName), oldText);

    // Once the folder is gone the next save goes through and replaces the table.
    std::filesystem::remove(folder / kHighScoreTempName);
    EXPECT_EQ(SaveHighScoreFile(files, NewScores(), DottedRows()), std::nullopt);
    EXPECT_EQ(folder.ReadFile(kHighScoreFileName), HighScoreFileText(NewScores(), DottedRows()));
}

TEST(SaveHighScoreFile, RealRenameOntoAFolderIsIgnoredAndLeavesTheNewTableAside) {
    testing::TempFolder folder;
    std::filesystem::create_directory(folder / kHighScoreFileName);
    PosixFileLayer files(folder.Path);
    EXPECT_EQ(SaveHighScoreFile(files, NewScores(), DottedRows()), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_directory(folder / kHighScoreFileName));
    EXPECT_EQ(folder.ReadFile(kHighScoreTempName), HighScoreFileText(NewScores(), DottedRows()));
}

// Bytes from a fixed linear congruential sequence: the same garbage on every run.
std::string Garbage(std::size_t size, std::uint32_t seed) {
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        seed = seed * 1664525U + 1013904223U;
        c = static_cast<char>(seed >> 24);
    }
    return bytes;
}

TEST(LoadHighScoreFile, BinaryGarbageFailsOnItsFirstLine) {
    for (const std::uint32_t seed : {1U, 2U, 3U, 4U}) {
        std::string text = "x" + Garbage(1 << 20, seed);
        const std::string firstLine = text.substr(0, text.find_first_of(std::string("\r\x1A")));
        MemoryFileLayer files;
        files.Files[kHighScoreFileName] = text;
        THighScores scores{};
        THighScoreRows rows = DottedRows();
        EXPECT_EQ(LoadHighScoreFile(files, scores, rows),
                  "'" + firstLine + "' is not a valid integer value");
        EXPECT_EQ(rows, DottedRows());
    }
}

TEST(LoadHighScoreFile, CutAtAnyByteLoadsPerTheRules) {
    THighScores scores{};
    for (std::size_t k = 0; k < 9; ++k)
        scores[k] = {static_cast<std::int32_t>(k * 37), -1250};
    scores[8].Score = 1250;
    const THighScoreRows rows = {
        "12 L   1250 P ABC", "r\n2", "", "  ", "r5", "r6", "r7", "r8", "r9"};
    const std::string text = HighScoreFileText(scores, rows);
    // Line 18, the last number line, starts after the 17th line end and ends at a CR.
    std::size_t line18 = 0;
    for (int i = 0; i < 17; ++i)
        line18 = text.find("\r\n", line18) + 2;
    const std::size_t numbersEnd = text.find('\r', line18);
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        MemoryFileLayer files;
        files.Files[kHighScoreFileName] = text.substr(0, cut);
        THighScores loaded{};
        THighScoreRows loadedRows = DottedRows();
        const std::optional<std::string> message = LoadHighScoreFile(files, loaded, loadedRows);
        if (cut <= line18) {
            // A number line is cut to "-" or missing: the load stops with a message.
            ASSERT_TRUE(message.has_value()) << "cut at " << cut;
            EXPECT_TRUE(*message == "'' is not a valid integer value" ||
                        *message == "'-' is not a valid integer value")
                << *message;
            EXPECT_EQ(loadedRows, DottedRows());
            continue;
        }
        ASSERT_EQ(message, std::nullopt) << "cut at " << cut;
        const std::int32_t lastScore =
            cut < numbersEnd ? std::stoi(text.substr(line18, cut - line18)) : 1250;
        EXPECT_EQ(loaded[8].Score, lastScore) << "cut at " << cut;
        for (std::size_t k = 0; k < 9; ++k) {
            EXPECT_EQ(loaded[k].Level, scores[k].Level);
            if (k < 8) {
                EXPECT_EQ(loaded[k].Score, scores[k].Score);
            }
            // Rows read so far are whole or cut short; the rest are empty.
            EXPECT_EQ(rows[k].rfind(loadedRows[k], 0), 0U) << "cut at " << cut << " row " << k;
        }
    }
}

TEST(LoadHighScoreFile, HundredMegabyteLinesLoadOrFailQuickly) {
    constexpr std::size_t kSize = 100U << 20;
    const auto start = std::chrono::steady_clock::now();

    // No carriage return at all: the whole file is the first line.
    {
        MemoryFileLayer files;
        files.Files[kHighScoreFileName] = std::string(kSize, '7');
        THighScores scores{};
        THighScoreRows rows = DottedRows();
        const std::optional<std::string> message = LoadHighScoreFile(files, scores, rows);
        ASSERT_TRUE(message.has_value());
        EXPECT_EQ(message->size(), kSize + 31);
        EXPECT_EQ(message->substr(0, 4), "'777");
        EXPECT_EQ(scores[0].Level, 0);
    }
    // A real file whose first row is 100 MB long loads it whole.
    {
        testing::TempFolder folder;
        THighScores scores = OldScores();
        THighScoreRows rows = DottedRows();
        rows[0] = std::string(kSize, 'r');
        folder.WriteFile(kHighScoreFileName, HighScoreFileText(scores, rows));
        rows = {};
        scores = {};
        PosixFileLayer files(folder.Path);
        EXPECT_EQ(LoadHighScoreFile(files, scores, rows), std::nullopt);
        EXPECT_EQ(rows[0].size(), kSize);
        EXPECT_EQ(rows[1], DottedRows()[1]);
        EXPECT_EQ(scores[8].Level, 12);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

}  // namespace
}  // namespace plimbo
