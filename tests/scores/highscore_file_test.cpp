// The high-score file: its exact text, and what the reader makes of each kind of line.
#include "scores/highscore_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "scores/line_reader.h"
#include "support/memory_file_layer.h"
#include "temp_folder.h"

namespace plimbo {
namespace {

// Saves and loads the table through two kinds of file layer: real files in a fresh folder, and a
// memory layer that can cap the size of a read and fail at a chosen step. A file is 18 number
// lines, level then score for nine entries, followed by nine row lines, with CR LF after each.
// Many tests fill the tables with marker values before loading, which shows what was stored, what
// was set to a default and what was left alone. The last test drives TLineReader on its own.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// The 18 number lines of a table whose entry i (1 to 9) is (10 + i, 100 * i).
std::vector<std::string> NumberLines() {
    std::vector<std::string> lines;
    for (int i = 1; i <= 9; ++i) {
        lines.push_back(std::to_string(10 + i));
        lines.push_back(std::to_string(100 * i));
    }
    return lines;
}

THighScores Filled(THighScore entry) {
    THighScores scores{};
    scores.fill(entry);
    return scores;
}

THighScoreRows Named(const std::string& prefix) {
    THighScoreRows rows;
    for (std::size_t k = 0; k < rows.size(); ++k)
        rows[k] = prefix + std::to_string(k + 1);
    return rows;
}

// The tables go in as the caller filled them, and whatever the loader does not store keeps that
// content.
std::optional<std::string> LoadText(const std::string& text, THighScores& scores,
                                    THighScoreRows& rows) {
    TMemoryFileLayer files;
    files.Files[kHighScoreFileName] = text;
    return LoadHighScoreFile(files, scores, rows);
}

TEST(HighScoreFile, SaveThenLoadGivesBackEntriesAndRowsByteForByte) {
    testing::TempFolder folder;
    TPosixFileLayer files(folder.Path);
    // The entries are not in rank order and must come back as given: neither saving nor loading
    // sorts. The lowest 32-bit value is written as a subtraction because 2147483648 by itself does
    // not fit a 32-bit int.
    const THighScores scores = {{{2147483647, -2147483647 - 1},
                                 {-5, 0},
                                 {999, 99999},
                                 {12, 1250},
                                 {0, 7},
                                 {1, 1},
                                 {1, 0},
                                 {-1, -1},
                                 {100000, 123456}}};
    // A lone line feed survives inside a row because only a carriage return or 0x1A has a meaning
    // for the reader. A row holding either of those would not come back whole.
    const THighScoreRows rows = {"12 L   1250 P ABC",
                                 "   blanks around   ",
                                 "",
                                 "Zo\xC3\xAB \xC3\x98 \xE6\x97\xA5\xE6\x9C\xAC",
                                 "a lone\nline feed",
                                 "\x80\xFF\xFE high bytes",
                                 " ",
                                 "1 L       0 P ",
                                 "tab\there"};
    ASSERT_EQ(SaveHighScoreFile(files, scores, rows), std::nullopt);

    const std::string text = folder.ReadFile(kHighScoreFileName);
    EXPECT_EQ(text, HighScoreFileText(scores, rows));
    EXPECT_FALSE(folder.Exists(kHighScoreTempName));
    std::size_t lineEnds = 0;
    // The line feed inside the fifth row has no carriage return before it, so the count stays at
    // 18 + 9 = 27.
    for (std::size_t at = text.find("\r\n"); at != std::string::npos;
         at = text.find("\r\n", at + 2)) {
        ++lineEnds;
    }
    EXPECT_EQ(lineEnds, 27U);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_EQ(text.substr(0, 25), "2147483647\r\n-2147483648\r\n");

    THighScores loaded = Filled({3, 3});
    THighScoreRows loadedRows = Named("junk");
    EXPECT_EQ(LoadHighScoreFile(files, loaded, loadedRows), std::nullopt);
    for (std::size_t k = 0; k < 9; ++k) {
        EXPECT_EQ(loaded[k].Level, scores[k].Level) << "place " << k + 1;
        EXPECT_EQ(loaded[k].Score, scores[k].Score) << "place " << k + 1;
        EXPECT_EQ(loadedRows[k], rows[k]) << "place " << k + 1;
    }
}

TEST(HighScoreFile, FirstGameIntoEmptyTableSavesTheWorkedExample) {
    testing::TempFolder folder;
    TPosixFileLayer files(folder.Path);
    THighScores scores{};
    THighScoreRows rows = DottedRows();
    ASSERT_EQ(LoadHighScoreFile(files, scores, rows), std::nullopt);
    InsertResult(scores, rows, {12, 1250}, DisplayRow(12, "1250", "ABC"));
    ASSERT_EQ(SaveHighScoreFile(files, scores, rows), std::nullopt);

    std::vector<std::string> expected = {"12", "1250"};
    for (int i = 0; i < 8; ++i) {
        expected.push_back("1");
        expected.push_back("0");
    }
    expected.push_back("12 L   1250 P ABC");
    const THighScoreRows dotted = DottedRows();
    // The insertion pushed out the ninth entry together with its row, so eight default pairs and
    // the first eight dotted rows remain.
    expected.insert(expected.end(), dotted.begin(), dotted.end() - 1);
    EXPECT_EQ(folder.ReadFile(kHighScoreFileName), Lines(expected));
}

TEST(HighScoreFile, NoFileGivesLevelOneAndZeroKeepsTheRowsAndSaysNothing) {
    testing::TempFolder folder;
    TPosixFileLayer files(folder.Path);
    // A link that leads nowhere is no file either.
    for (const bool danglingLink : {false, true}) {
        // Creating the link throws if the name is taken, so this also needs the first load to have
        // left no file behind.
        if (danglingLink) std::filesystem::create_symlink("gone", folder / kHighScoreFileName);
        THighScores scores = Filled({7, 7});
        THighScoreRows rows = Named("kept");
        EXPECT_EQ(LoadHighScoreFile(files, scores, rows), std::nullopt);
        for (std::size_t k = 0; k < 9; ++k) {
            EXPECT_EQ(scores[k].Level, 1);
            EXPECT_EQ(scores[k].Score, 0);
        }
        EXPECT_EQ(rows, Named("kept"));
    }
}

struct TUnreadable {
    TFileStep Step;
    int Error;
    std::string Message;
};

// A failed open or first read gives the defaults, as a missing file does, but with a message. The
// fifth entry in the file is (15, 500) and the marker is (7, 7), so the (1, 0) found there can
// come from neither.
TEST(HighScoreFile, TableThatIsThereButCannotBeReadIsReportedAndGivesTheDefaults) {
    const TUnreadable cases[] = {
        {TFileStep::OpenForReading, EACCES, "Permission denied"},
        {TFileStep::OpenForReading, EMFILE, "Too many open files"},
        {TFileStep::OpenForReading, EIO, "Input/output error"},
        {TFileStep::Read, EIO, "Input/output error"},
    };
    for (const TUnreadable& c : cases) {
        TMemoryFileLayer files;
        files.Files[kHighScoreFileName] = Lines(NumberLines());
        files.FailAt(c.Step, c.Error);
        THighScores scores = Filled({7, 7});
        THighScoreRows rows = Named("kept");
        EXPECT_EQ(LoadHighScoreFile(files, scores, rows), c.Message);
        EXPECT_EQ(scores[4].Level, 1) << c.Message;
        EXPECT_EQ(scores[4].Score, 0) << c.Message;
        EXPECT_EQ(rows, Named("kept"));
        EXPECT_EQ(files.Files[kHighScoreFileName], Lines(NumberLines())) << "left as it was";
    }
}

// Unlike a failure on the very first read, a later one sets no defaults: what was already stored
// stays.
TEST(HighScoreFile, ReadErrorPartWayIsReportedAndStopsAtThatLine) {
    TMemoryFileLayer files;
    files.Files[kHighScoreFileName] = Lines(NumberLines());
    files.ReadChunk = 6;  // "11\r\n10" is the first read; the second one fails
    files.FailAt(TFileStep::Read, EIO, 1);
    THighScores scores = Filled({7, 7});
    THighScoreRows rows = Named("kept");
    EXPECT_EQ(LoadHighScoreFile(files, scores, rows), "Input/output error");
    EXPECT_EQ(scores[0].Level, 11);
    // The first read ended inside "100". The partial "10" must not be taken for a score, so the
    // marker stays.
    EXPECT_EQ(scores[0].Score, 7);
    EXPECT_EQ(rows, Named("kept"));
}

// An empty file is not a missing one: its first line reads as empty text, which is no number, and
// the entries keep their zeros instead of getting level 1.
TEST(HighScoreFile, EmptyFileFailsOnItsFirstLine) {
    THighScores scores{};
    THighScoreRows rows = DottedRows();
    EXPECT_EQ(LoadText("", scores, rows), "'' is not a valid integer value");
    EXPECT_EQ(scores[0].Level, 0);
    EXPECT_EQ(scores[8].Score, 0);
    EXPECT_EQ(rows, DottedRows());
}

TEST(HighScoreFile, MessageCarriesTheTextOfTheFailingLine) {
    const std::string bad[] = {"25 ", "2 5", "", "2147483648", "$123456789", "\xC3\xAB"};
    for (const std::string& line : bad) {
        THighScores scores{};
        THighScoreRows rows = DottedRows();
        EXPECT_EQ(LoadText(Lines({line}), scores, rows),
                  "'" + line + "' is not a valid integer value");
    }
}

// Numbers parsed before the bad line stay in the caller's table; there is no rollback.
TEST(HighScoreFile, FailingLineKeepsEarlierEntriesAndLeavesTheRest) {
    std::vector<std::string> lines = NumberLines();
    lines[4] = "x y";  // entry 3's level
    lines.insert(lines.end(), 9, "row");
    THighScores scores = Filled({7, 7});
    THighScoreRows rows = Named("kept");
    EXPECT_EQ(LoadText(Lines(lines), scores, rows), "'x y' is not a valid integer value");
    EXPECT_EQ(scores[0].Level, 11);
    EXPECT_EQ(scores[0].Score, 100);
    EXPECT_EQ(scores[1].Level, 12);
    EXPECT_EQ(scores[1].Score, 200);
    for (std::size_t k = 2; k < 9; ++k) {
        EXPECT_EQ(scores[k].Level, 7) << "place " << k + 1;
        EXPECT_EQ(scores[k].Score, 7) << "place " << k + 1;
    }
    EXPECT_EQ(rows, Named("kept"));

    // A failing score line keeps the level already stored in the same entry.
    lines = NumberLines();
    // Entry n has its level at index 2 * (n - 1) and its score one further on, so index 5 is entry
    // 3's score.
    lines[5] = "-";
    scores = Filled({7, 7});
    EXPECT_EQ(LoadText(Lines(lines), scores, rows), "'-' is not a valid integer value");
    EXPECT_EQ(scores[2].Level, 13);
    EXPECT_EQ(scores[2].Score, 7);
}

// Missing rows are no error, unlike missing numbers. Once the 18 numbers are in, all nine rows are
// replaced, so the dotted ones give way to empty text.
TEST(HighScoreFile, OnlyTheNumberLinesGiveEmptyRowsAndNoMessage) {
    THighScores scores{};
    THighScoreRows rows = DottedRows();
    EXPECT_EQ(LoadText(Lines(NumberLines()), scores, rows), std::nullopt);
    EXPECT_EQ(scores[8].Level, 19);
    EXPECT_EQ(scores[8].Score, 900);
    EXPECT_EQ(rows, THighScoreRows{});

    // Three rows, then the file ends without a last line end.
    std::vector<std::string> lines = NumberLines();
    lines.insert(lines.end(), {"r1", "r2"});
    rows = DottedRows();
    EXPECT_EQ(LoadText(Lines(lines) + "r3", scores, rows), std::nullopt);
    EXPECT_EQ(rows, (THighScoreRows{"r1", "r2", "r3", "", "", "", "", "", ""}));
}

// A line feed alone ends no line, so the whole text counts as the first line and comes back entire
// in the message.
TEST(HighScoreFile, LinesEndingInLineFeedAloneFailOnTheFirstLine) {
    std::string text;
    for (const std::string& line : NumberLines())
        text += line + "\n";
    THighScores scores{};
    THighScoreRows rows = DottedRows();
    EXPECT_EQ(LoadText(text, scores, rows), "'" + text + "' is not a valid integer value");
    EXPECT_EQ(scores[0].Level, 0);
}

TEST(HighScoreFile, CtrlZEndsTheInput) {
    // In a row: the row stops there, every later row is empty, the rest is never read.
    std::vector<std::string> lines = NumberLines();
    // The literal is in two pieces because c and d are hex digits and would otherwise be read as
    // part of the \x escape.
    lines.insert(lines.end(), {"r1",
                               "ab\x1A"
                               "cd",
                               "r3", "r4"});
    THighScores scores{};
    THighScoreRows rows = DottedRows();
    EXPECT_EQ(LoadText(Lines(lines), scores, rows), std::nullopt);
    EXPECT_EQ(rows, (THighScoreRows{"r1", "ab", "", "", "", "", "", "", ""}));

    // In a number line: that line ends at it and the next one is empty.
    lines = NumberLines();
    // Entry 3's level is stored as 3 in place of 13; its score line then reads as empty and fails.
    lines[4] =
        "3\x1A"
        "5";
    scores = Filled({7, 7});
    rows = DottedRows();
    EXPECT_EQ(LoadText(Lines(lines), scores, rows), "'' is not a valid integer value");
    EXPECT_EQ(scores[2].Level, 3);
    EXPECT_EQ(scores[2].Score, 7);
}

// The 27 lines needed take 36 + 45 + 27 = 108 bytes, with 8 MiB of filler behind them. The limit
// leaves room for reading ahead in blocks, but not for taking in the whole file.
TEST(HighScoreFile, ReadsNoFurtherThanTheLinesItNeeds) {
    const std::string junk(8 << 20, 'j');
    TMemoryFileLayer files;
    files.Files[kHighScoreFileName] =
        Lines(NumberLines()) + Lines(std::vector<std::string>(9, "r")) + junk;
    THighScores scores{};
    THighScoreRows rows{};
    EXPECT_EQ(LoadHighScoreFile(files, scores, rows), std::nullopt);
    EXPECT_EQ(rows[8], "r");
    EXPECT_LE(files.BytesRead(), 65536U);

    TMemoryFileLayer failing;
    failing.Files[kHighScoreFileName] = "bad\r\n" + junk;
    EXPECT_EQ(LoadHighScoreFile(failing, scores, rows), "'bad' is not a valid integer value");
    EXPECT_LE(failing.BytesRead(), 65536U);
}

// A text and what successive ReadLine calls give for it. Each list ends with an empty string from
// a call made after the input ran out.
struct TLineCase {
    std::string Text;
    std::vector<std::string> Lines;
};

TEST(TLineReader, SplitsAtCarriageReturnWithItsLineFeedInReadsOfAnySize) {
    // In the first text the line feed of "c\n" is kept because it comes before a carriage return,
    // not after one. The last text is given its length, since a zero byte would otherwise end it
    // early.
    const TLineCase cases[] = {
        {"a\r\nb\rc\n\rd", {"a", "b", "c\n", "d", "", ""}},
        {"\r\n\r\n", {"", "", ""}},
        {"a\r\r\nb", {"a", "", "b", ""}},
        {"a\r\n\nb\r\n", {"a", "\nb", ""}},
        {"\n\n\r", {"\n\n", ""}},
        {"a\x1A\r\nb", {"a", "", ""}},
        {"\x1A"
         "a\r\n",
         {"", ""}},
        {"a\r\x1A"
         "b",
         {"a", "", ""}},
        {"", {"", "", ""}},
        {"a\r", {"a", ""}},
        {std::string("\0x\r\0", 4), {std::string("\0x", 2), std::string("\0", 1), ""}},
    };
    for (const TLineCase& c : cases) {
        // In pieces of one or two bytes, "a\r\nb" has its carriage return at the end of one read
        // and the line feed in the next; the pair must still count as one line end.
        for (const std::size_t chunk : {1U, 2U, 3U, 65536U}) {
            TMemoryFileLayer files;
            files.Files["f"] = c.Text;
            files.ReadChunk = chunk;
            ASSERT_EQ(files.OpenForReading("f"), 0);
            TLineReader reader(files);
            std::string line;
            for (std::size_t i = 0; i < c.Lines.size(); ++i) {
                // Running out of input also returns 0, so the result alone does not tell a caller
                // an empty line from the end.
                ASSERT_EQ(reader.ReadLine(line), 0);
                EXPECT_EQ(line, c.Lines[i]) << "line " << i + 1 << " read in pieces of " << chunk;
            }
        }
    }
}

}  // namespace
}  // namespace plimbo
