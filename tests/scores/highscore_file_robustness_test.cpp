// The high-score file under failure: saves that break at any step, and damaged or hostile
// files and folders: links, pipes, devices, huge and sparse files.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "scores/highscore_file.h"
#include "scores/line_reader.h"
#include "support/finishes_within.h"
#include "support/memory_file_layer.h"
#include "temp_folder.h"

namespace plimbo {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Levels run from 20 down to 12 and every score is 50, so no entry equals the default of level 1
// and score 0. Each number has two digits and so takes 4 bytes in the file with its CR LF; the
// test of long lines counts on that when it cuts the text after 18 * 4 bytes.
THighScores OldScores() {
    THighScores scores{};
    for (std::size_t k = 0; k < 9; ++k)
        scores[k] = {static_cast<std::int32_t>(20 - k), 50};
    return scores;
}

// Differs from the old table in its first entry alone, which is enough to tell the two file texts
// apart.
THighScores NewScores() {
    THighScores scores = OldScores();
    scores[0] = {99, 12345};
    return scores;
}

const std::string kOldText = HighScoreFileText(OldScores(), DottedRows());
const std::string kNewText = HighScoreFileText(NewScores(), DottedRows());

// Error is an errno value that the memory layer gives back at Step; the save must turn it into the
// text of strerror.
struct TStepFault {
    TFileStep Step;
    int Error;
};

// The save writes the new table under the temporary name and renames it over the old one only
// after the close. A failure at any step up to and including the rename must therefore leave the
// old bytes under the real name.
TEST(SaveHighScoreFile, EveryFailingStepIsReportedAndLeavesTheOldTableWhole) {
    const TStepFault faults[] = {
        {TFileStep::Remove, EACCES},    {TFileStep::Remove, EISDIR},
        {TFileStep::Remove, EROFS},     {TFileStep::CreateNew, EACCES},
        {TFileStep::CreateNew, EEXIST}, {TFileStep::CreateNew, EROFS},
        {TFileStep::Write, ENOSPC},     {TFileStep::Write, EIO},
        {TFileStep::Flush, EIO},        {TFileStep::Flush, ENOSPC},
        {TFileStep::Close, EIO},        {TFileStep::Rename, EISDIR},
        {TFileStep::Rename, EACCES},    {TFileStep::Rename, EXDEV},
    };
    for (const TStepFault& fault : faults) {
        const std::string what = std::strerror(fault.Error);
        TMemoryFileLayer files;
        files.Files[kHighScoreFileName] = kOldText;
        files.FailAt(fault.Step, fault.Error);
        EXPECT_EQ(SaveHighScoreFile(files, NewScores(), DottedRows()), what);
        EXPECT_EQ(files.Files[kHighScoreFileName], kOldText) << what;
        // The steps after the failing one are not carried out.
        EXPECT_NE(files.Log.back(), "sync folder") << what;
        // This comparison needs the enumerators of TFileStep to stand in the order in which the
        // save carries the steps out.
        if (fault.Step < TFileStep::Rename) {
            // With a start position of 0, rfind can match only at the beginning of the string, so
            // a result of 0 would mean that the step is a rename.
            for (const std::string& step : files.Log)
                EXPECT_NE(step.rfind("rename", 0), 0U) << step;
        } else {
            // By the time the rename fails, the temporary file has been written, flushed and
            // closed, so it holds the complete new table.
            EXPECT_EQ(files.Files[kHighScoreTempName], kNewText) << "the new table stays aside";
        }
        // A write that broke part way has not been closed over the table either.
        if (fault.Step == TFileStep::Write) {
            EXPECT_LT(files.Files[kHighScoreTempName].size(), kNewText.size());
        }
    }
}

// The same seven steps are expected whatever lies at the temporary name: the removal is attempted
// even when there is nothing to remove.
TEST(SaveHighScoreFile, RemovesTheStaleFileCreatesAfreshRenamesAndSyncsTheFolder) {
    const std::vector<std::string> steps = {"remove highscr.$$$",
                                            "create highscr.$$$",
                                            "write",
                                            "flush",
                                            "close",
                                            "rename highscr.$$$ highscr.qwe",
                                            "sync folder"};
    // No stale file, a stale one, a pipe of that name; a folder sync that fails is no failure.
    for (int round = 0; round < 4; ++round) {
        TMemoryFileLayer files;
        files.Files[kHighScoreFileName] = "old";
        if (round == 1) files.Files[kHighScoreTempName] = "stale, and longer than the table";
        if (round == 2) files.Specials.insert(kHighScoreTempName);
        // The folder is synced after the rename, when the new table is already in place, so this
        // error does not turn the save into a failure.
        if (round == 3) files.FailAt(TFileStep::SyncFolder, EIO);
        EXPECT_EQ(SaveHighScoreFile(files, NewScores(), DottedRows()), std::nullopt);
        EXPECT_EQ(files.Log, steps) << "round " << round;
        EXPECT_EQ(files.Files[kHighScoreFileName], kNewText);
        EXPECT_FALSE(files.Files.contains(kHighScoreTempName));
        EXPECT_TRUE(files.Specials.empty());
    }
}

TEST(SaveHighScoreFile, FolderNamedLikeTheTemporaryFileGivesIsADirectory) {
    testing::TempFolder folder;
    folder.WriteFile(kHighScoreFileName, kOldText);
    fs::create_directory(folder / kHighScoreTempName);
    TPosixFileLayer files(folder.Path);
    // The removal comes first and is the step that fails here. The old table has not been touched
    // at that point.
    EXPECT_EQ(SaveHighScoreFile(files, NewScores(), DottedRows()), "Is a directory");
    EXPECT_EQ(folder.ReadFile(kHighScoreFileName), kOldText);

    // Once the folder is gone the next save goes through and replaces the table.
    fs::remove(folder / kHighScoreTempName);
    // The same layer object is used again, so this also shows that a failed save leaves nothing in
    // it that stops the next one.
    EXPECT_EQ(SaveHighScoreFile(files, NewScores(), DottedRows()), std::nullopt);
    EXPECT_EQ(folder.ReadFile(kHighScoreFileName), kNewText);
}

TEST(SaveHighScoreFile, FailedRenameOntoAFolderIsReportedAndLeavesTheNewTableAside) {
    testing::TempFolder folder;
    fs::create_directory(folder / kHighScoreFileName);
    TPosixFileLayer files(folder.Path);
    // A file cannot be renamed over a folder. All steps before the rename succeed, which is why
    // the temporary file holds the whole new table afterwards.
    EXPECT_EQ(SaveHighScoreFile(files, NewScores(), DottedRows()), "Is a directory");
    EXPECT_TRUE(fs::is_directory(folder / kHighScoreFileName));
    EXPECT_EQ(folder.ReadFile(kHighScoreTempName), kNewText);
}

// What is a label for failure messages in one test and the expected load message in another. Plant
// is a plain function pointer, so the lambdas cannot capture anything and get the folder as their
// argument.
struct TPlanted {
    const char* What;
    void (*Plant)(const testing::TempFolder& folder);
};

// Opening the existing name for writing would follow a symbolic link, or share the contents of a
// hard link, and so overwrite the victim. Removing the name first and creating a new file affects
// only the folder entry.
TEST(SaveHighScoreFile, WhateverLiesAtTheTemporaryNameIsRemovedNeverWrittenThrough) {
    const TPlanted planted[] = {
        {"a symbolic link to another file",
         [](const testing::TempFolder& f) {
             fs::create_symlink(f / "victim", f / kHighScoreTempName);
         }},
        {"a hard link to another file",
         [](const testing::TempFolder& f) {
             fs::create_hard_link(f / "victim", f / kHighScoreTempName);
         }},
        {"a symbolic link to /dev/zero",
         [](const testing::TempFolder& f) {
             fs::create_symlink("/dev/zero", f / kHighScoreTempName);
         }},
        {"a sparse file of 2 GiB",
         [](const testing::TempFolder& f) {
             f.WriteFile(kHighScoreTempName, "");
             // 2 << 30 is 2147483648 bytes. Growing a file this way leaves a hole that reads as
             // zeros, so on file systems with sparse files it takes up next to no disk space.
             fs::resize_file(f / kHighScoreTempName, std::uintmax_t{2} << 30);
         }},
    };
    for (const TPlanted& plant : planted) {
        testing::TempFolder folder;
        folder.WriteFile("victim", "another file of the player's");
        folder.WriteFile(kHighScoreFileName, kOldText);
        plant.Plant(folder);
        TPosixFileLayer files(folder.Path);
        EXPECT_EQ(SaveHighScoreFile(files, NewScores(), DottedRows()), std::nullopt) << plant.What;
        EXPECT_EQ(folder.ReadFile("victim"), "another file of the player's") << plant.What;
        // The planted hard link raises this count to 2; back at 1, it proves that the second name
        // was removed.
        EXPECT_EQ(fs::hard_link_count(folder / "victim"), 1U) << plant.What;
        // symlink_status looks at the entry itself, whereas status would follow a link and report
        // its target as a regular file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / kHighScoreFileName)))
            << plant.What;
        EXPECT_EQ(fs::hard_link_count(folder / kHighScoreFileName), 1U) << plant.What;
        EXPECT_EQ(folder.ReadFile(kHighScoreFileName), kNewText) << plant.What;
        // exists on the bare path would follow a link and say false for a dangling one; asking
        // symlink_status shows that the entry itself is gone.
        EXPECT_FALSE(fs::exists(fs::symlink_status(folder / kHighScoreTempName))) << plant.What;
    }
}

// Loading follows the link to the table elsewhere. The rename in the save replaces the link as a
// folder entry, so the target keeps the old text and the player's folder gets a regular file.
TEST(HighScoreFileLinks, ATableReachedByALinkIsReadAndTheSaveReplacesTheLinkNotItsTarget) {
    testing::TempFolder folder;
    folder.WriteFile("elsewhere", kOldText);
    fs::create_symlink(folder / "elsewhere", folder / kHighScoreFileName);
    TPosixFileLayer files(folder.Path);
    THighScores scores{};
    THighScoreRows rows{};
    EXPECT_EQ(LoadHighScoreFile(files, scores, rows), std::nullopt);
    // The last entry of the old table has level 20 - 8 = 12.
    EXPECT_EQ(scores[8].Level, 12);
    EXPECT_EQ(rows, DottedRows());
    EXPECT_EQ(SaveHighScoreFile(files, NewScores(), DottedRows()), std::nullopt);
    EXPECT_EQ(folder.ReadFile("elsewhere"), kOldText);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / kHighScoreFileName)));
    EXPECT_EQ(folder.ReadFile(kHighScoreFileName), kNewText);
}

TEST(HighScoreFilePipes, APipeAtEitherNameNeitherHangsTheLoadOrTheSaveNorIsRead) {
    testing::TempFolder folder;
    ASSERT_EQ(mkfifo((folder / kHighScoreFileName).c_str(), 0600), 0);
    // Opening a pipe in the ordinary blocking way waits for somebody at its other end, and nobody
    // is there. The time limit turns such a wait into a failed comparison instead of a test run
    // that never ends.
    const std::optional<std::string> loaded = testing::FinishedWithin(5s, [&] {
        TPosixFileLayer files(folder.Path);
        THighScores scores{};
        THighScoreRows rows = DottedRows();
        const auto message = LoadHighScoreFile(files, scores, rows);
        // The level starts at 0, so a 1 can only come from the load putting in the defaults. Both
        // findings are joined in one string because the lambda hands back a single value.
        return message.value_or("no message") + (scores[0].Level == 1 ? ", defaults" : "");
    });
    EXPECT_EQ(loaded, "Not a regular file, defaults");

    fs::remove(folder / kHighScoreFileName);
    ASSERT_EQ(mkfifo((folder / kHighScoreTempName).c_str(), 0600), 0);
    // Here the pipe lies at the temporary name, where the save has to remove it without opening
    // it.
    const std::optional<std::string> saved = testing::FinishedWithin(5s, [&] {
        TPosixFileLayer files(folder.Path);
        return SaveHighScoreFile(files, NewScores(), DottedRows()).value_or("saved");
    });
    EXPECT_EQ(saved, "saved");
    EXPECT_EQ(folder.ReadFile(kHighScoreFileName), kNewText);
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / kHighScoreTempName)));
}

// The real files, with the bytes that reads hand out counted.
class CountingFileLayer final : public TFileLayer {
  public:
    explicit CountingFileLayer(const fs::path& folder) : Real(folder) {}
    // Adds up over all loads made through this layer; a test that wants the figure for one load
    // sets it back to 0 first.
    std::size_t BytesRead = 0;

    int OpenForReading(std::string_view name) override { return Real.OpenForReading(name); }
    int Read(std::span<char> buffer, std::size_t& count) override {
        const int error = Real.Read(buffer, count);
        // Real.Read fills in count, so it can be added only after that call.
        BytesRead += count;
        return error;
    }
    int Remove(std::string_view name) override { return Real.Remove(name); }
    int CreateNew(std::string_view name) override { return Real.CreateNew(name); }
    int Write(std::string_view bytes) override { return Real.Write(bytes); }
    int Flush() override { return Real.Flush(); }
    int Close() override { return Real.Close(); }
    int Rename(std::string_view from, std::string_view to) override {
        return Real.Rename(from, to);
    }
    int SyncFolder() override { return Real.SyncFolder(); }

  private:
    TPosixFileLayer Real;
};

TEST(LoadHighScoreFile, FolderOrDeviceAtTheTableNameIsReportedAndNeverRead) {
    const TPlanted planted[] = {
        {"Is a directory",
         [](const testing::TempFolder& f) { fs::create_directory(f / kHighScoreFileName); }},
        {"Not a regular file",
         [](const testing::TempFolder& f) {
             fs::create_symlink("/dev/zero", f / kHighScoreFileName);
         }},
    };
    for (const TPlanted& plant : planted) {
        testing::TempFolder folder;
        plant.Plant(folder);
        CountingFileLayer files(folder.Path);
        THighScores scores{};
        THighScoreRows rows = DottedRows();
        EXPECT_EQ(LoadHighScoreFile(files, scores, rows), plant.What);
        // Zero bytes means the refusal came before any data was taken. Reading /dev/zero would
        // never reach an end of file.
        EXPECT_EQ(files.BytesRead, 0U) << plant.What;
        EXPECT_EQ(scores[8].Level, 1) << plant.What;
        EXPECT_EQ(scores[8].Score, 0) << plant.What;
        // A failed load resets the scores to their defaults but leaves the rows as the caller had
        // them.
        EXPECT_EQ(rows, DottedRows()) << plant.What;
    }
}

TEST(LoadHighScoreFile, SparseFileOfTwoGibibytesIsReadOnlyToItsFirstMebibyte) {
    testing::TempFolder folder;
    folder.WriteFile(kHighScoreFileName, kOldText);
    // The table stays at the front and zeros follow it, so all 27 lines are found long before the
    // limit.
    fs::resize_file(folder / kHighScoreFileName, std::uintmax_t{2} << 30);
    CountingFileLayer files(folder.Path);
    THighScores scores{};
    THighScoreRows rows{};
    EXPECT_EQ(LoadHighScoreFile(files, scores, rows), std::nullopt);
    EXPECT_EQ(scores[8].Level, 12);
    EXPECT_EQ(rows, DottedRows());
    EXPECT_LE(files.BytesRead, kMostBytesRead);

    // Nothing but zero bytes: one line of them, cut to the longest line.
    fs::resize_file(folder / kHighScoreFileName, 0);
    // The file was emptied just before, so growing it again gives zeros from the first byte on;
    // without that the old table would still be at the front.
    fs::resize_file(folder / kHighScoreFileName, std::uintmax_t{2} << 30);
    files.BytesRead = 0;
    EXPECT_EQ(LoadHighScoreFile(files, scores, rows),
              "'" + std::string(kLongestLine, '\0') + "' is not a valid integer value");
    // No line end ever turns up, so the search for one runs exactly to the limit, even though only
    // the first kLongestLine bytes are kept.
    EXPECT_EQ(files.BytesRead, kMostBytesRead);
}

TEST(LoadHighScoreFile, TooManyOpenFilesIsReportedNotTakenForAMissingTable) {
    testing::TempFolder folder;
    folder.WriteFile(kHighScoreFileName, kOldText);
    TPosixFileLayer files(folder.Path);
    THighScores scores{};
    THighScoreRows rows{};
    // It loads while descriptors are to be had (which also spares the sanitizers' checks
    // of this path the descriptors they would need below).
    ASSERT_EQ(LoadHighScoreFile(files, scores, rows), std::nullopt);
    ASSERT_EQ(scores[0].Level, 20);
    // No descriptor is free below the limit: the open fails even for root.
    const int lowestFree = dup(0);
    ASSERT_GE(lowestFree, 0);
    close(lowestFree);
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
    // The copy keeps the hard limit as it was. Only the soft limit is lowered, and an ordinary
    // process may raise that again up to the hard one.
    rlimit tight = before;
    // The limit is one more than the highest descriptor allowed. If 0 to 4 are in use, dup gives
    // 5, and a limit of 5 allows just 0 to 4, all of them taken.
    tight.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    rows = DottedRows();
    // The message is kept and checked later, because the limit has to be restored first: reading
    // the file back at the end of the test needs a descriptor too.
    const std::optional<std::string> message = LoadHighScoreFile(files, scores, rows);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &before), 0);
    EXPECT_EQ(message, "Too many open files");
    EXPECT_EQ(scores[0].Level, 1);
    EXPECT_EQ(scores[0].Score, 0);
    EXPECT_EQ(rows, DottedRows());
    EXPECT_EQ(folder.ReadFile(kHighScoreFileName), kOldText);
}

// Bytes from a fixed linear congruential sequence: the same garbage on every run.
std::string Garbage(std::size_t size, std::uint32_t seed) {
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        // Unsigned arithmetic wraps modulo 2^32, which makes the sequence the same on every
        // platform.
        seed = seed * 1664525U + 1013904223U;
        // The top byte is taken because the low bits of such a sequence repeat quickly: with an
        // odd factor and an odd increment the lowest bit merely alternates.
        c = static_cast<char>(seed >> 24);
    }
    return bytes;
}

TEST(LoadHighScoreFile, BinaryGarbageFailsOnItsFirstLine) {
    for (const std::uint32_t seed : {1U, 2U, 3U, 4U}) {
        // The leading x makes sure that the first line is not a number, whatever bytes the seed
        // produces.
        std::string text = "x" + Garbage(1 << 20, seed);
        // In the expected message the line ends at a CR or at byte 0x1A, not at a lone LF, and is
        // at most kLongestLine bytes long. The minimum also covers the case where neither byte is
        // found and the position is npos.
        const std::string firstLine =
            text.substr(0, std::min(text.find_first_of(std::string("\r\x1A")), kLongestLine));
        TMemoryFileLayer files;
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
    // The last score is positive so that each non-empty beginning of it (1, 12, 125, 1250) is a
    // number. The other scores are negative, which lets a cut leave a lone minus sign.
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
        TMemoryFileLayer files;
        files.Files[kHighScoreFileName] = text.substr(0, cut);
        THighScores loaded{};
        THighScoreRows loadedRows = DottedRows();
        const std::optional<std::string> message = LoadHighScoreFile(files, loaded, loadedRows);
        if (cut <= line18) {
            // A number line is cut to "-" or missing: the load stops with a message.
            ASSERT_TRUE(message.has_value()) << "cut at " << cut;
            // A cut right after a minus sign leaves "-". With any other cut up to here, the next
            // number line is missing or empty and reads as an empty string.
            EXPECT_TRUE(*message == "'' is not a valid integer value" ||
                        *message == "'-' is not a valid integer value")
                << *message;
            EXPECT_EQ(loadedRows, DottedRows());
            continue;
        }
        ASSERT_EQ(message, std::nullopt) << "cut at " << cut;
        // A cut inside the last number gives the digits that are left: two bytes after line18 the
        // score is 12. From the CR onwards the number is whole.
        const std::int32_t lastScore =
            cut < numbersEnd ? std::stoi(text.substr(line18, cut - line18)) : 1250;
        EXPECT_EQ(loaded[8].Score, lastScore) << "cut at " << cut;
        for (std::size_t k = 0; k < 9; ++k) {
            EXPECT_EQ(loaded[k].Level, scores[k].Level);
            // The last score may be cut short and was compared above.
            if (k < 8) {
                EXPECT_EQ(loaded[k].Score, scores[k].Score);
            }
            // Rows read so far are whole or cut short; the rest are empty.
            EXPECT_EQ(rows[k].rfind(loadedRows[k], 0), 0U) << "cut at " << cut << " row " << k;
        }
    }
}

TEST(LoadHighScoreFile, LongLinesAreCutAndNothingPastTheFirstMebibyteIsRead) {
    // The 18 number lines, then the rows.
    const std::string numbers = HighScoreFileText(OldScores(), {}).substr(0, 18 * 4);
    struct TLongRows {
        std::string Text;
        THighScoreRows Rows;
    };
    // A first row that leaves room for 8 bytes of the second before the mebibyte is over.
    const std::size_t nearlyAll = kMostBytesRead - numbers.size() - 2 - 8;
    // In the last case the numbers take 72 bytes, and with the long row and its CR LF that makes
    // 1048568. Of the 20 b's, 8 fit in before the limit of 1048576.
    const TLongRows cases[] = {
        // A row one byte too long loses that byte; the next row is read as it stands.
        {numbers + std::string(kLongestLine + 1, 'a') + "\r\nb\r\n",
         {std::string(kLongestLine, 'a'), "b", "", "", "", "", "", "", ""}},
        // A row of 10 MB: cut, and the rows after it lie past the first mebibyte.
        {numbers + std::string(10'000'000, 'a') + "\r\nb\r\n",
         {std::string(kLongestLine, 'a'), "", "", "", "", "", "", "", ""}},
        // A row that runs over the mebibyte ends there, as at the end of the file.
        {numbers + std::string(nearlyAll, 'a') + "\r\n" + std::string(20, 'b'),
         {std::string(kLongestLine, 'a'), std::string(8, 'b'), "", "", "", "", "", "", ""}},
    };
    for (const TLongRows& c : cases) {
        TMemoryFileLayer files;
        files.Files[kHighScoreFileName] = c.Text;
        THighScores scores{};
        THighScoreRows rows = DottedRows();
        EXPECT_EQ(LoadHighScoreFile(files, scores, rows), std::nullopt);
        EXPECT_EQ(scores[8].Score, 50);
        EXPECT_EQ(rows, c.Rows);
        // An upper bound is used because the first case is far shorter than a mebibyte.
        EXPECT_LE(files.BytesRead(), kMostBytesRead);
    }

    // A number line of 100 MB with no line end: the message holds its first 4096 bytes.
    TMemoryFileLayer files;
    files.Files[kHighScoreFileName] = std::string(100U << 20, '7');
    THighScores scores{};
    THighScoreRows rows = DottedRows();
    EXPECT_EQ(LoadHighScoreFile(files, scores, rows),
              "'" + std::string(kLongestLine, '7') + "' is not a valid integer value");
    // The whole allowance is spent looking for a line end, though the message shows only the part
    // of the line that was kept.
    EXPECT_EQ(files.BytesRead(), kMostBytesRead);
}

}  // namespace
}  // namespace plimbo
