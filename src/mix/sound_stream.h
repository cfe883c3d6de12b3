// A long sound's rest, after the head its record holds, streamed from the library file: the
// feeder thread reads it ahead into a small ring, and the mix takes it from there. One
// producer (the feeder), one consumer (the mix and the cues, which the mixer's lock keeps to
// one at a time); they share only atomic counters, so the mix never waits for a read.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <semaphore>
#include <thread>
#include <vector>

#include "sound/sound_library.h"

namespace plimbo::mix {

// Wakes the feeder thread. Raising it never blocks and takes no lock, so the audio callback
// may; several raises before the feeder wakes count as one.
class FeedSignal {
  public:
    void Raise() {
        if (!raised_.exchange(true, std::memory_order_acq_rel)) wake_.release();
    }
    // Waits for a raise and takes it.
    void Await() {
        wake_.acquire();
        Taken();
    }
    // Takes a raise if there is one, without waiting.
    bool TryAwait() {
        if (!wake_.try_acquire()) return false;
        Taken();
        return true;
    }

  private:
    // An exchange, not a store: a raise that saw the old flag is then seen by what follows.
    void Taken() { raised_.exchange(false, std::memory_order_acq_rel); }

    std::atomic<bool> raised_{false};
    std::counting_semaphore<1> wake_{0};  // never more than one release outstanding
};

class SoundStream {
  public:
    // The ring holds `ringBytes` of the rest, or all of it when that is less; `signal` (may be
    // null: a test feeds by hand) is raised when there is reading to do.
    SoundStream(TSoundExtent rest, std::size_t ringBytes, FeedSignal* signal);
    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;

    // Bytes of the rest; offsets below count from its first byte.
    std::size_t Size() const { return rest_.Size; }
    std::size_t Capacity() const { return capacity_; }

    // The consumer's side.
    // The voice is to play: the feeder reads ahead for it from now on.
    void Want();
    // The voice starts again from its head: the ring is to hold the rest from its start again
    // (it still does when nothing of it was played).
    void Rewind();
    // Copies the rest's bytes [from, from + n) into `out` as far as the feeder has read them,
    // silence (0) past that; returns how many it had. `from` lies at or after the bytes
    // released, and n is at most the capacity.
    std::size_t Take(std::size_t from, std::size_t n, std::uint8_t* out);
    // The bytes before `upTo` are not needed again: the feeder may read on into their room.
    void Release(std::size_t upTo);

    // The producer's side: reads ahead as far as the ring has room, if the voice has played.
    // Bytes the file no longer holds, or cannot give, are read as silence, said once on
    // standard error.
    void Feed();

  private:
    // The feeder has reading to do: a rewind to take up, or a ring at most half full with more
    // of the rest to read (also at the rest's end, where less is left).
    bool Hungry() const;

    const TSoundExtent rest_;
    const std::size_t capacity_;
    FeedSignal* const signal_;
    const std::unique_ptr<std::uint8_t[]> ring_;  // byte b of the rest lies at b % capacity_

    // Written by the consumer.
    std::atomic<bool> wanted_{false};
    std::atomic<std::uint32_t> generation_{0};  // one more at each rewind that needs a refill
    std::atomic<std::size_t> released_{0};
    // Written by the producer: the generation the ring holds, and how far it has it.
    std::atomic<std::uint32_t> served_{0};
    std::atomic<std::size_t> written_{0};
    // The producer's own.
    std::uint32_t feeding_ = 0;
    std::size_t fed_ = 0;
    bool told_ = false;
};

// The feeder thread: sleeps until raised, then lets every stream read ahead.
class SoundFeeder {
  public:
    explicit SoundFeeder(std::vector<std::shared_ptr<SoundStream>> streams, FeedSignal& signal);
    ~SoundFeeder();  // stops and joins it
    SoundFeeder(const SoundFeeder&) = delete;
    SoundFeeder& operator=(const SoundFeeder&) = delete;

  private:
    std::vector<std::shared_ptr<SoundStream>> streams_;
    FeedSignal& signal_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace plimbo::mix
