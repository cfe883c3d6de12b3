#include "mix/sound_stream.h"

#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace plimbo::mix {

SoundStream::SoundStream(TSoundExtent rest, std::size_t ringBytes, FeedSignal* signal)
    : rest_(std::move(rest)),
      capacity_(std::max<std::size_t>(1, std::min(ringBytes, rest_.Size))),
      signal_(signal),
      ring_(std::make_unique_for_overwrite<std::uint8_t[]>(capacity_)) {}

bool SoundStream::Hungry() const {
    if (served_.load(std::memory_order_acquire) != generation_.load(std::memory_order_relaxed)) {
        return true;
    }
    const std::size_t written = written_.load(std::memory_order_acquire);
    if (written >= rest_.Size) return false;
    const std::size_t released = released_.load(std::memory_order_relaxed);
    const std::size_t ahead = written > released ? written - released : 0;
    return ahead <= capacity_ / 2;
}

void SoundStream::Want() {
    wanted_.store(true, std::memory_order_release);
    if (signal_ != nullptr && Hungry()) signal_->Raise();
}

void SoundStream::Rewind() {
    if (released_.load(std::memory_order_relaxed) == 0) return;  // the ring starts at the start
    released_.store(0, std::memory_order_relaxed);
    // Published with the new generation: the feeder that sees it sees the release undone.
    generation_.fetch_add(1, std::memory_order_release);
    if (signal_ != nullptr) signal_->Raise();
}

std::size_t SoundStream::Take(std::size_t from, std::size_t n, std::uint8_t* out) {
    std::size_t have = 0;
    if (served_.load(std::memory_order_acquire) == generation_.load(std::memory_order_relaxed)) {
        const std::size_t written = written_.load(std::memory_order_acquire);
        if (written > from) have = std::min(n, written - from);
    }
    const std::size_t slot = from % capacity_;
    const std::size_t first = std::min(have, capacity_ - slot);
    std::memcpy(out, ring_.get() + slot, first);
    std::memcpy(out + first, ring_.get(), have - first);
    std::memset(out + have, 0, n - have);
    return have;
}

void SoundStream::Release(std::size_t upTo) {
    if (upTo > released_.load(std::memory_order_relaxed)) {
        // After the bytes were taken: the feeder that sees it may overwrite them.
        released_.store(upTo, std::memory_order_release);
    }
    // Woken when half the ring is free: few wake-ups, and a quarter of a second to answer.
    if (signal_ != nullptr && Hungry()) signal_->Raise();
}

void SoundStream::Feed() {
    if (!wanted_.load(std::memory_order_acquire)) return;
    const std::uint32_t generation = generation_.load(std::memory_order_acquire);
    if (generation != feeding_) {
        // A rewind: the ring starts again at the rest's first byte.
        feeding_ = generation;
        fed_ = 0;
        written_.store(0, std::memory_order_relaxed);
        served_.store(generation, std::memory_order_release);
    }
    const std::size_t released = released_.load(std::memory_order_acquire);
    // Bytes the mix went past unread (it found the ring empty) are skipped.
    const std::size_t from = std::max(fed_, released);
    const std::size_t to = std::min(rest_.Size, released + capacity_);
    for (std::size_t at = from; at < to;) {
        const std::size_t slot = at % capacity_;
        const std::size_t n = std::min(to - at, capacity_ - slot);
        int error = 0;
        const std::size_t got = rest_.File->ReadAt(rest_.Offset + at, ring_.get() + slot, n, error);
        if (got < n) {
            std::memset(ring_.get() + slot + got, 0, n - got);
            // A change is the file's, told once for all its sounds; other failures are each
            // sound's own.
            const bool tell =
                error == TSoundFile::kChanged ? rest_.File->FirstToTellOfChange() : !told_;
            if (tell) {
                std::fprintf(stderr, "Plimbo: reading the sound library: %s; silence from there\n",
                             SoundReadFailure(error).c_str());
            }
            told_ = true;
        }
        at += n;
    }
    if (from < to) {
        fed_ = to;
        written_.store(to, std::memory_order_release);
    }
}

SoundFeeder::SoundFeeder(std::vector<std::shared_ptr<SoundStream>> streams, FeedSignal& signal)
    : streams_(std::move(streams)), signal_(signal) {
    thread_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "plimbo-feeder");
        for (;;) {
            signal_.Await();
            if (stopping_.load(std::memory_order_acquire)) return;
            for (const auto& stream : streams_)
                stream->Feed();
        }
    });
}

SoundFeeder::~SoundFeeder() {
    stopping_.store(true, std::memory_order_release);
    signal_.Raise();
    thread_.join();
}

}  // namespace plimbo::mix
