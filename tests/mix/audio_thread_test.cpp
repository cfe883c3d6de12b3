// The device's thread never waits on memory: the mix allocates and frees nothing there, and a
// library that is replaced is freed after the lock that the device's thread takes is let go.
// Seen through the program's own operator new and delete, which the sanitizers' builds keep
// for themselves: there these tests are left out.
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

#include "mix/mixed_sounds.h"
#include "support/sound_records.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PLIMBO_OWN_NEW 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PLIMBO_OWN_NEW 0
#endif
#endif
#ifndef PLIMBO_OWN_NEW
#define PLIMBO_OWN_NEW 1
#endif

namespace {

// What this thread allocated and freed while it counted.
thread_local bool counting = false;
thread_local long allocations = 0;
thread_local long frees = 0;

// Buffers the mix has filled, and the bytes whose freeing is watched: the freeing thread then
// waits (at most kPatience) for the device's thread to fill two more.
std::atomic<long> filled{0};
std::atomic<const void*> watched{nullptr};
std::atomic<bool> mixedOnWhileFreed{false};
constexpr auto kPatience = std::chrono::seconds(10);

[[maybe_unused]] void Freeing(void* block) {
    if (block == nullptr) return;
    if (counting) ++frees;
    const auto* at = static_cast<const std::uint8_t*>(watched.load());
    const auto* from = static_cast<const std::uint8_t*>(block);
    if (at == nullptr || at < from || at >= from + malloc_usable_size(block)) return;
    watched = nullptr;
    const long before = filled;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (filled < before + 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    mixedOnWhileFreed = filled >= before + 2;
}

}  // namespace

#if PLIMBO_OWN_NEW
// GCC takes the free in this operator delete for a mismatch with the operator new it inlines.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
    if (counting) ++allocations;
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* block) noexcept {
    Freeing(block);
    std::free(block);
}
void operator delete[](void* block) noexcept {
    operator delete(block);
}
void operator delete(void* block, std::size_t) noexcept {
    operator delete(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    operator delete(block);
}
#endif

namespace plimbo::mix {
namespace {

using testing::Flat16;
using testing::Sound;

// Converts every sound to a second of one value, on the converting thread.
Converter OneValue() {
    return {[](const std::vector<TSoundRecord>&) { return std::string(); },
            [](const TSoundRecord&, std::string&) {
                return std::optional(std::vector<std::int16_t>(2 * kMixRate, 9000));
            }};
}

// The device's thread: fills buffers of 1024 frames until told to stop.
class Device {
  public:
    explicit Device(MixedSounds& sounds)
        : thread_([this, &sounds] {
              std::vector<std::int16_t> out(2 * 1024);
              counting = true;
              while (!stop_) {
                  sounds.Fill(out.data(), 1024);
                  ++filled;
              }
              counting = false;
              allocations_ = allocations;
              frees_ = frees;
          }) {}
    // Waits for `buffers` more buffers to be filled.
    void Let(long buffers) {
        const long until = filled + buffers;
        while (filled < until)
            std::this_thread::yield();
    }
    void Stop() {
        stop_ = true;
        thread_.join();
    }
    long allocations_ = 0;
    long frees_ = 0;

  private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST(AudioThread, MixesWithoutAllocatingOrFreeingWhileCuesPlayAndTheLibraryChanges) {
    if (!PLIMBO_OWN_NEW) GTEST_SKIP() << "the sanitizers keep operator new for themselves";
    MixedSounds sounds(OneValue());
    const std::vector<TSoundRecord> first = {
        Flat16(kMixRate / 10, 20000), Sound(1, 8, 11025, std::vector<std::uint8_t>(2205, 200))};
    const std::vector<TSoundRecord> second = {Flat16(3000, -15000, 5000), Flat16(100, 30000),
                                              Flat16(kMixRate, 12000, -5000)};
    ASSERT_TRUE(sounds.Prepare(first));
    sounds.Reserve(1024);
    Device device(sounds);
    for (int round = 0; round < 20; ++round) {
        const std::vector<TSoundRecord>& library = round % 2 == 0 ? first : second;
        ASSERT_TRUE(sounds.Prepare(library));
        for (int sound = 0; sound < static_cast<int>(library.size()); ++sound) {
            sounds.Play(sound);
            device.Let(1);
        }
        sounds.Restart(0);
        device.Let(1);
        sounds.Stop(1);
        sounds.Play(1);
        device.Let(2);
    }
    device.Stop();
    EXPECT_EQ(device.allocations_, 0);
    EXPECT_EQ(device.frees_, 0);
}

TEST(AudioThread, MixesOnWhileTheLibraryItReplacedIsFreed) {
    if (!PLIMBO_OWN_NEW) GTEST_SKIP() << "the sanitizers keep operator new for themselves";
    MixedSounds sounds(OneValue());
    {
        const std::vector<TSoundRecord> old = {Flat16(kMixRate, 20000)};
        ASSERT_TRUE(sounds.Prepare(old));
        sounds.Play(0);
        watched = old[0].Data.data();  // freed once the mix lets go of it: these go first
    }
    sounds.Reserve(1024);
    Device device(sounds);
    device.Let(1);
    ASSERT_TRUE(sounds.Prepare({Flat16(100, 0)}));
    device.Stop();
    EXPECT_EQ(watched.load(), nullptr) << "the old library was freed";
    EXPECT_TRUE(mixedOnWhileFreed);
}

}  // namespace
}  // namespace plimbo::mix
