// The table in memory: ranking, the dotted rows, display rows and insertion.
#include "scores/highscores.h"

#include <gtest/gtest.h>

#include <string>

namespace plimbo {
namespace {

// Checks the order of results and what insertion does to the table. RanksAbove is strict, so an
// equal result never ranks above an older one, and Qualifies measures a result against place nine
// by that same order. InsertResult gives the effect of putting the new entry in place nine and
// making one pass upward, exchanging neighbours where the lower one ranks above. Rows move with
// their entries, so each test looks at both.
TEST(RanksAbove, LevelDecidesFirstAndTiesDoNotRankAbove) {
    EXPECT_TRUE(RanksAbove({5, 0}, {4, 99999}));
    EXPECT_FALSE(RanksAbove({4, 99999}, {5, 0}));
    EXPECT_TRUE(RanksAbove({4, 901}, {4, 900}));
    EXPECT_FALSE(RanksAbove({4, 900}, {4, 901}));
    EXPECT_FALSE(RanksAbove({4, 900}, {4, 900}));
    EXPECT_TRUE(RanksAbove({-1, 0}, {-2, 5}));
}

// Row k has 2k - 1 dots up to the 13 of row seven. The last two rows do not mirror the rise: they
// have 12 and 10 dots, not 11 and 9.
TEST(DottedRows, ArePyramidOfBlanksThenDots) {
    const THighScoreRows rows = DottedRows();
    const int blanks[9] = {6, 5, 4, 3, 2, 1, 0, 1, 2};
    const int dots[9] = {1, 3, 5, 7, 9, 11, 13, 12, 10};
    for (std::size_t k = 0; k < 9; ++k) {
        EXPECT_EQ(rows[k], std::string(static_cast<std::size_t>(blanks[k]), ' ') +
                               std::string(static_cast<std::size_t>(dots[k]), '.'))
            << "row " << k + 1;
    }
    EXPECT_EQ(rows[0], "      .");
    EXPECT_EQ(rows[6], ".............");
}

struct TRowCase {
    std::int32_t Level;
    const char* Score;
    const char* Name;
    const char* Row;
};

// For level 12, "12 L" takes 4 characters, the score is right-aligned in the next 7 and " P "
// brings the total to 14. Level 105 with 123456, and level 1000 with 5, need one character more,
// so their names start at the sixteenth.
TEST(DisplayRow, BuildsLevelPieceAlignedScoreAndName) {
    const TRowCase cases[] = {
        {1, "7", "ABC", "1 L       7 P ABC"},
        {3, "45", "ABC", "3 L      45 P ABC"},
        {5, "450", "ABC", "5 L     450 P ABC"},
        {12, "1250", "ABC", "12 L   1250 P ABC"},
        {12, "56789", "ABC", "12 L  56789 P ABC"},
        {105, "123456", "ABC", "105 L 123456 P ABC"},
        // Edges of each width: the name starts at the fifteenth character.
        {9, "9", "X", "9 L       9 P X"},
        {10, "10", "X", "10 L     10 P X"},
        {99, "100", "X", "99 L    100 P X"},
        {100, "9999", "X", "100 L  9999 P X"},
        {999, "10000", "X", "999 L 10000 P X"},
        {1, "0", "", "1 L       0 P "},
        {1000, "5", "Zo\xC3\xAB", "1000 L     5 P Zo\xC3\xAB"},
    };
    for (const TRowCase& c : cases) {
        EXPECT_EQ(DisplayRow(c.Level, c.Score, c.Name), c.Row)
            << "level " << c.Level << " score " << c.Score;
    }
}

TEST(Qualifies, MustRankAboveNinthPlace) {
    THighScores scores{};
    scores.fill({9, 9999});
    // Only this entry sets the bar: {5, 0} gets in although it ranks below the other eight.
    scores[8] = {4, 900};
    EXPECT_FALSE(Qualifies(scores, {4, 900}));
    EXPECT_FALSE(Qualifies(scores, {4, 899}));
    EXPECT_FALSE(Qualifies(scores, {3, 5000}));
    EXPECT_TRUE(Qualifies(scores, {4, 901}));
    EXPECT_TRUE(Qualifies(scores, {5, 0}));
}

TEST(Qualifies, EmptyTableTakesAnyScoreAboveZeroOrLevelAboveOne) {
    THighScores scores{};
    scores.fill({1, 0});
    EXPECT_FALSE(Qualifies(scores, {1, 0}));
    EXPECT_TRUE(Qualifies(scores, {1, 1}));
    EXPECT_TRUE(Qualifies(scores, {2, 0}));
}

// A table with rows named after their entries, to see that rows travel with entries.
struct TTable {
    THighScores Scores{};
    THighScoreRows Rows{};
    // Takes at most nine entries and keeps them in the order given, without sorting. Places left
    // over have zero entries and empty rows.
    TTable(std::initializer_list<THighScore> entries) {
        std::size_t k = 0;
        for (const THighScore& e : entries) {
            Scores[k] = e;
            Rows[k] = "old" + std::to_string(k + 1);
            ++k;
        }
    }
};

// The new {5, 800} climbs past {5, 600} and stops below the second {5, 800}, which it only equals.
// That makes it place four, and the old {1, 1} is gone.
TEST(InsertResult, TieEndsBelowOlderEqualEntriesAndNinthDropsOut) {
    TTable t{{6, 3000}, {5, 800}, {5, 800}, {5, 600}, {4, 100}, {3, 50}, {2, 10}, {1, 5}, {1, 1}};
    InsertResult(t.Scores, t.Rows, {5, 800}, "new");
    const THighScore expected[9] = {{6, 3000}, {5, 800}, {5, 800}, {5, 800}, {5, 600},
                                    {4, 100},  {3, 50},  {2, 10},  {1, 5}};
    const char* rows[9] = {"old1", "old2", "old3", "new", "old4", "old5", "old6", "old7", "old8"};
    for (std::size_t k = 0; k < 9; ++k) {
        EXPECT_EQ(t.Scores[k].Level, expected[k].Level) << "place " << k + 1;
        EXPECT_EQ(t.Scores[k].Score, expected[k].Score) << "place " << k + 1;
        EXPECT_EQ(t.Rows[k], rows[k]) << "place " << k + 1;
    }
}

TEST(InsertResult, ResultThatBeatsAllGoesToPlaceOne) {
    TTable t{{9, 900}, {8, 800}, {7, 700}, {6, 600}, {5, 500},
             {4, 400}, {3, 300}, {2, 200}, {1, 100}};
    InsertResult(t.Scores, t.Rows, {10, 0}, "new");
    EXPECT_EQ(t.Scores[0].Level, 10);
    EXPECT_EQ(t.Rows[0], "new");
    for (std::size_t k = 1; k < 9; ++k) {
        EXPECT_EQ(t.Scores[k].Level, static_cast<std::int32_t>(10 - k)) << "place " << k + 1;
        EXPECT_EQ(t.Rows[k], "old" + std::to_string(k)) << "place " << k + 1;
    }
}

// The eight entries pushed down are all (1, 0), so only the dotted rows show that each moved by
// one place.
TEST(InsertResult, FirstEntryIntoEmptyTablePushesDottedRowsDown) {
    THighScores scores{};
    scores.fill({1, 0});
    THighScoreRows rows = DottedRows();
    const THighScoreRows dotted = DottedRows();
    InsertResult(scores, rows, {12, 1250}, DisplayRow(12, "1250", "ABC"));
    EXPECT_EQ(scores[0].Level, 12);
    EXPECT_EQ(scores[0].Score, 1250);
    EXPECT_EQ(rows[0], "12 L   1250 P ABC");
    for (std::size_t k = 1; k < 9; ++k) {
        EXPECT_EQ(scores[k].Level, 1);
        EXPECT_EQ(scores[k].Score, 0);
        EXPECT_EQ(rows[k], dotted[k - 1]) << "place " << k + 1;
    }
}

TEST(InsertResult, PassComparesEveryPairAfterTheNewEntryStops) {
    // Loading never restores the order. The new entry stops below the 9, and the pass
    // still goes on to the top pair and exchanges it.
    TTable t{{1, 0}, {9, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}};
    InsertResult(t.Scores, t.Rows, {5, 0}, "new");
    EXPECT_EQ(t.Scores[0].Level, 9);
    EXPECT_EQ(t.Rows[0], "old2");
    // One pass does not sort the table: the 1 that was on top now stands above the 5.
    EXPECT_EQ(t.Scores[1].Level, 1);
    EXPECT_EQ(t.Rows[1], "old1");
    EXPECT_EQ(t.Scores[2].Level, 5);
    EXPECT_EQ(t.Rows[2], "new");
    EXPECT_EQ(t.Rows[3], "old3");
}

}  // namespace
}  // namespace plimbo
