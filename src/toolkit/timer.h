// Window timers on the one user-interface thread: no threads, no callbacks from elsewhere.
// The loop (real or simulated) asks for the earliest deadline and fires what is due.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tk {

class Timers;

class Timer {
  public:
    // Created enabled, a timer counts its first interval from the clock's current time. It
    // registers with `owner`, which must outlive it: declare the timers after the window.
    Timer(Timers& owner, std::string name, int interval, bool enabled);
    ~Timer();  // leaves its owner's list
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    const std::string& Name() const { return name_; }
    int Interval() const { return interval_; }  // milliseconds
    bool Enabled() const { return enabled_; }
    std::uint64_t Due() const { return due_; }  // meaningful only while enabled

    // A different interval on an enabled timer starts its count afresh; on a disabled one
    // it is only recorded. The same interval changes nothing.
    void SetInterval(int milliseconds);
    // Enabling a disabled timer starts a fresh interval; enabling an enabled one changes
    // nothing.
    void SetEnabled(bool enabled);
    void Enable() { SetEnabled(true); }
    void Disable() { SetEnabled(false); }

    std::function<void()> onTimer;

  private:
    friend class Timers;
    Timers& owner_;
    std::string name_;
    int interval_;
    bool enabled_;
    std::uint64_t due_ = 0;
};

// The window's timers in creation order, which is also the order in which timers due at the
// same millisecond tick.
class Timers {
  public:
    Timers() = default;
    Timers(const Timers&) = delete;
    Timers& operator=(const Timers&) = delete;
    ~Timers();
    std::uint64_t Now() const { return now_; }  // milliseconds since the window was made

    // The enabled timer that falls due first (ties: the one created first).
    Timer* Next() const;
    std::optional<std::uint64_t> NextDue() const;

    // Virtual clock: runs every tick due up to and including `time`, each at its own due
    // time, then stands the clock at `time`.
    void RunUntil(std::uint64_t time);
    // Real clock: runs, at `now`, every timer whose deadline has passed, each once; late
    // ticks neither bunch up nor catch up.
    void RunDue(std::uint64_t now);

    const std::vector<Timer*>& All() const { return timers_; }

  private:
    friend class Timer;
    void Fire(Timer& timer);

    std::uint64_t now_ = 0;
    std::vector<Timer*> timers_;
};

}  // namespace tk
