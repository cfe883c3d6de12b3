#include "toolkit/timer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class TimersTest : public ::testing::Test {
  protected:
    // Every tick as "time name".
    void Record(tk::Timer& timer) {
        timer.onTimer = [this, &timer] {
            ticks.push_back(std::to_string(timers.Now()) + " " + timer.Name());
        };
    }
    tk::Timers timers;
    std::vector<std::string> ticks;
};

TEST_F(TimersTest, EnabledAtCreationCountsFromZeroAndTicksEveryInterval) {
    tk::Timer fast(timers, "fast", 100, true);
    tk::Timer off(timers, "off", 50, false);
    Record(fast);
    Record(off);
    timers.RunUntil(350);
    EXPECT_EQ(ticks, (std::vector<std::string>{"100 fast", "200 fast", "300 fast"}));
    EXPECT_EQ(timers.Now(), 350u);
}

TEST_F(TimersTest, IntervalAndEnableRules) {
    tk::Timer t(timers, "t", 100, true);
    Record(t);
    timers.RunUntil(60);
    t.SetInterval(100);  // the same interval: the count goes on
    t.Enable();          // already enabled: nothing
    timers.RunUntil(100);
    ASSERT_EQ(ticks, (std::vector<std::string>{"100 t"}));

    timers.RunUntil(130);
    t.SetInterval(40);  // a new interval on an enabled timer counts afresh from now
    timers.RunUntil(170);
    EXPECT_EQ(ticks.back(), "170 t");

    t.Disable();
    t.SetInterval(500);  // only recorded while disabled
    timers.RunUntil(1000);
    EXPECT_EQ(ticks.size(), 2u);
    t.Enable();  // a fresh interval from now
    timers.RunUntil(1500);
    EXPECT_EQ(ticks.back(), "1500 t");
}

TEST_F(TimersTest, SameMillisecondTicksInCreationOrderAndSeeChangesMadeByEarlierTicks) {
    tk::Timer first(timers, "first", 100, true);
    tk::Timer second(timers, "second", 100, true);
    tk::Timer third(timers, "third", 100, true);
    Record(second);
    Record(third);
    // The first tick stops the third and re-arms the second: both are chosen by their new state.
    first.onTimer = [&] {
        ticks.push_back(std::to_string(timers.Now()) + " first");
        third.Disable();
        second.SetInterval(30);
    };
    timers.RunUntil(130);
    EXPECT_EQ(ticks, (std::vector<std::string>{"100 first", "130 second"}));
}

TEST_F(TimersTest, ATickThatSetsItsOwnIntervalCountsFromItsDueTime) {
    tk::Timer t(timers, "t", 1000, true);
    t.onTimer = [&] {
        ticks.push_back(std::to_string(timers.Now()));
        t.SetInterval(51);
    };
    timers.RunUntil(1102);
    EXPECT_EQ(ticks, (std::vector<std::string>{"1000", "1051", "1102"}));
}

TEST_F(TimersTest, RealClockNeverCatchesUp) {
    tk::Timer t(timers, "t", 100, true);
    Record(t);
    timers.RunDue(450);  // late by 350 ms: one tick, the next one interval later
    EXPECT_EQ(ticks, (std::vector<std::string>{"450 t"}));
    EXPECT_EQ(timers.NextDue(), 550u);
}

}  // namespace

namespace {

// A timer registers with its window's timers: one that goes first leaves the list, and one
// left behind by the list it points into stops a debug build, naming the fix.
TEST(TimerLifetime, ATimerThatGoesFirstLeavesItsTimers) {
    tk::Timers timers;
    tk::Timer stays(timers, "stays", 100, false);
    {
        tk::Timer goes(timers, "goes", 50, true);
        ASSERT_EQ(timers.All().size(), 2u);
    }
    ASSERT_EQ(timers.All().size(), 1u);
    EXPECT_EQ(timers.All()[0], &stays);
    EXPECT_EQ(timers.Next(), nullptr) << "the enabled one is gone";
    timers.RunUntil(500);  // nothing left behind to tick
}

TEST(TimerLifetimeDeathTest, TimersThatGoBeforeOneOfTheirsFailAnAssertion) {
#ifdef NDEBUG
    GTEST_SKIP() << "assertions are off in this build";
#else
    EXPECT_DEATH(
        {
            auto timers = std::make_unique<tk::Timers>();
            tk::Timer left(*timers, "left", 100, false);
            timers.reset();
        },
        "declare it after the window");
#endif
}

}  // namespace
