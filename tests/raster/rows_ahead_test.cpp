// Rows decoded on a thread of their own and taken on the caller's: every row in turn, and an
// error on either side ends both and comes out of the caller's call.
#include "raster/rows_ahead.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace plimbo::raster {
namespace {

// `rows` rows of three pixels, row y all y; throws at row `failAt` (never when negative).
void Decode(const std::function<void(int, const std::uint32_t*)>& row, int rows, int failAt) {
    for (int y = 0; y < rows; ++y) {
        if (y == failAt) throw std::runtime_error("damaged at row " + std::to_string(y));
        const std::uint32_t pixels[3] = {static_cast<std::uint32_t>(y),
                                         static_cast<std::uint32_t>(y),
                                         static_cast<std::uint32_t>(y)};
        row(y, pixels);
    }
}

TEST(RowsAhead, EveryRowIsTakenInTurnAndADecodingErrorAfterTheRowsBeforeIt) {
    struct Case {
        int rows;
        int failAt;
    };
    // Batches of 16 rows: none, one short of a batch, on a batch's edge and just past it,
    // many; an error at the first row, on a batch's edge, past it and at the last row.
    const Case cases[] = {{0, -1},    {1, -1}, {15, -1}, {16, -1}, {17, -1},
                          {1000, -1}, {1, 0},  {40, 32}, {40, 33}, {1000, 999}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows, failing at " + std::to_string(c.failAt));
        std::vector<std::uint32_t> taken;
        const auto run = [&] {
            RowsAhead(
                3, [&](const auto& row) { Decode(row, c.rows, c.failAt); },
                [&](const std::uint32_t* row) {
                    EXPECT_EQ(row[0], row[2]);
                    taken.push_back(row[0]);
                });
        };
        if (c.failAt < 0) {
            run();
        } else {
            try {
                run();
                ADD_FAILURE() << "no error";
            } catch (const std::runtime_error& error) {
                EXPECT_EQ(std::string(error.what()), "damaged at row " + std::to_string(c.failAt));
            }
        }
        const int rows = c.failAt < 0 ? c.rows : c.failAt;
        ASSERT_EQ(taken.size(), static_cast<std::size_t>(rows));
        for (int y = 0; y < rows; ++y)
            EXPECT_EQ(taken[static_cast<std::size_t>(y)], static_cast<std::uint32_t>(y));
    }
}

TEST(RowsAhead, AnErrorOfTheTakerStopsTheDecodingAndComesOut) {
    int decoded = 0;
    int taken = 0;
    try {
        RowsAhead(
            3,
            [&](const auto& row) {
                Decode(
                    [&](int y, const std::uint32_t* pixels) {
                        ++decoded;
                        row(y, pixels);
                    },
                    1000000, -1);
            },
            [&](const std::uint32_t*) {
                if (++taken == 20) throw std::logic_error("no room");
            });
        ADD_FAILURE() << "no error";
    } catch (const std::logic_error& error) {
        EXPECT_EQ(std::string(error.what()), "no room");
    }
    EXPECT_EQ(taken, 20);
    // The decoding goes no further than the batches it may hold ahead.
    EXPECT_LT(decoded, 1000);
}

}  // namespace
}  // namespace plimbo::raster
