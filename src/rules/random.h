// The game's one random generator: Random(n) is uniform in 0 ... n - 1.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <span>

namespace plimbo {

class TRandom {
  public:
    virtual ~TRandom() = default;
    // Seeds the generator from the time of day (once, when the window is made).
    virtual void Randomize() = 0;
    virtual int Random(int n) = 0;
    // Random(n) once for each element of `out`, in order: the same draws as that many calls,
    // made in one.
    virtual void RandomFill(int n, std::span<int> out) {
        for (int& d : out)
            d = Random(n);
    }
};

// splitmix64: small, fast and good enough for a game; also the simulator's generator.
class TSplitMix64 {
  public:
    explicit TSplitMix64(std::uint64_t seed = 1) : state_(seed) {}
    void Seed(std::uint64_t seed) { state_ = seed; }
    // The next 32-bit value: the high half of the next 64-bit output.
    std::uint32_t Next();

  private:
    std::uint64_t state_;
};

class TClockRandom : public TRandom {
  public:
    void Randomize() override;
    int Random(int n) override;
    void RandomFill(int n, std::span<int> out) override;

  private:
    TSplitMix64 generator_;
};

// Scripted draws: each Random(n) takes the next value v of the tape and returns v mod n; an
// empty tape takes v from splitmix64. Seeding from the clock changes neither.
class TTapeRandom : public TRandom {
  public:
    void Randomize() override {}
    int Random(int n) override;
    void RandomFill(int n, std::span<int> out) override;

    void Seed(std::uint64_t seed) { generator_.Seed(seed); }
    void Append(std::uint64_t value) { tape_.push_back(value); }

    // Told of every draw: Random(n) returned result.
    std::function<void(int n, int result)> onDraw;

  private:
    int Draw(int n);

    std::deque<std::uint64_t> tape_;
    TSplitMix64 generator_;
};

}  // namespace plimbo
