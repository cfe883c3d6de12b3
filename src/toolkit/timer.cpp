/*
 * Runs timers on a millisecond clock, now_, which RunUntil and RunDue move forward. Timers add
 * themselves to their owner's list and leave it when destroyed. Next searches that list again
 * after each tick, so a handler's changes to timers count at once.
 */
#include "toolkit/timer.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace tk {

Timer::Timer(Timers& owner, std::string name, int interval, bool enabled)
    : owner_(owner), name_(std::move(name)), interval_(interval), enabled_(enabled) {
    owner_.timers_.push_back(this);
    if (enabled_) due_ = owner_.now_ + static_cast<std::uint64_t>(interval_);
}

Timer::~Timer() {
    auto& timers = owner_.timers_;
    timers.erase(std::find(timers.begin(), timers.end(), this));
}

Timers::~Timers() {
    assert(timers_.empty() && "a timer outlives its window's timers: declare it after the window");
}

void Timer::SetInterval(int milliseconds) {
    if (milliseconds == interval_) return;
    interval_ = milliseconds;
    // A new interval counts in full from now; time already waited is lost.
    if (enabled_) due_ = owner_.now_ + static_cast<std::uint64_t>(interval_);
}

void Timer::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (enabled_) due_ = owner_.now_ + static_cast<std::uint64_t>(interval_);
}

Timer* Timers::Next() const {
    Timer* next = nullptr;
    for (Timer* timer : timers_) {
        // An interval of zero or less never ticks.
        if (!timer->enabled_ || timer->interval_ <= 0) continue;
        // On a tie the timer registered first wins.
        if (next == nullptr || timer->due_ < next->due_) next = timer;
    }
    return next;
}

std::optional<std::uint64_t> Timers::NextDue() const {
    if (const Timer* next = Next()) return next->due_;
    return std::nullopt;
}

void Timers::Fire(Timer& timer) {
    // Re-armed before the handler runs, so that whatever the handler sets wins.
    timer.due_ = now_ + static_cast<std::uint64_t>(timer.interval_);
    if (timer.onTimer) timer.onTimer();
}

// Steps the clock through each due time: from 0 to 1000, a 300 ms timer ticks at 300, 600 and 900.
void Timers::RunUntil(std::uint64_t time) {
    while (Timer* next = Next()) {
        if (next->due_ > time) break;
        now_ = next->due_;
        Fire(*next);
    }
    now_ = time;
}

// Jumps the clock first, so missed ticks merge: the same timer ticks once at 1000 and is next due
// at 1300.
void Timers::RunDue(std::uint64_t now) {
    now_ = now;
    while (Timer* next = Next()) {
        if (next->due_ > now_) break;
        Fire(*next);
    }
}

}  // namespace tk
