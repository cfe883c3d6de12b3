#include "mix/mixed_sounds.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

#include "sound/cues.h"

namespace plimbo::mix {

std::int64_t SteadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

MixedSounds::~MixedSounds() {
    StopConverting();
    feeder_.reset();
}

void MixedSounds::GoSilent() {
    silent_ = true;
    StopConverting();
    feeder_.reset();
    SetVoices({});
}

void MixedSounds::Reserve(std::size_t frames) {
    Locked([&] { mixer_.Reserve(frames); });
}

void MixedSounds::SetVoices(std::vector<Voice> voices) {
    std::vector<Voice> replaced;
    Locked([&] {
        replaced = mixer_.SetVoices(std::move(voices));
        pending_.clear();  // the old sounds' cues
    });
    // `replaced` is freed here, after the lock is let go: the device's thread mixes on.
}

void MixedSounds::AwaitConverted() {
    if (converting_.joinable()) converting_.join();
}

void MixedSounds::StopConverting() {
    if (!converting_.joinable()) return;
    stopConverting_ = true;
    converting_.join();
    stopConverting_ = false;
}

void MixedSounds::Fill(std::int16_t* out, std::size_t frames) {
    const std::int64_t now = clock_();
    const std::int64_t length = static_cast<std::int64_t>(frames) * 1'000'000'000 / kMixRate;
    const std::lock_guard<std::mutex> lock(mutex_);
    // A device plays its buffers one after another at its own steady pace, but asks for each
    // a little early or late, sometimes a few at once. So the buffer starts where the last one
    // ended, drawn a sixteenth of the way towards the moment it is asked for (the device's
    // clock, and this one, drift apart slowly); the lateness of one request does not move
    // the cues. Never more than a buffer before or after that moment.
    if (bufferStart_ < 0) {
        bufferStart_ = now;
    } else {
        const std::int64_t ended = bufferStart_ + bufferLength_;
        bufferStart_ = std::clamp(ended + (now - ended) / 16, now - length, now + length);
    }
    bufferLength_ = length;
    // A cue is heard a buffer's length after it was given: a cue given as the buffer before
    // this one was asked for lands on this one's first frame.
    std::size_t taken = 0;
    due_.clear();
    for (const Stamped& cue : pending_) {
        const std::int64_t at = cue.at + length - bufferStart_;
        if (at >= length) break;  // in a later buffer
        const std::int64_t frame = std::max<std::int64_t>(0, at) * kMixRate / 1'000'000'000;
        due_.push_back(
            {std::min(static_cast<std::size_t>(frame), frames - 1), cue.kind, cue.sound});
        ++taken;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(taken));
    mixer_.Mix(out, frames, due_);
}

void MixedSounds::Give(TimedCue::Kind kind, int sound) {
    if (silent_) return;  // nothing plays
    const std::int64_t now = clock_();
    Locked([&] {
        if (pending_.size() == kMostPending) {
            // No device has asked for a buffer for a while: the oldest is overdue.
            const Stamped oldest = pending_.front();
            pending_.erase(pending_.begin());
            mixer_.Cue(oldest.kind, oldest.sound);
        }
        pending_.push_back({now, kind, sound});
    });
}

template <class Change>
void MixedSounds::Locked(Change&& change) {
    const std::lock_guard<std::mutex> lock(mutex_);
    change();
}

bool MixedSounds::Prepare(const std::vector<TSoundRecord>& sounds) {
    StopConverting();
    feeder_.reset();
    // Every sound is checked before any is converted, with or without a device, so that a
    // library is refused alike everywhere and before it can take the memory.
    if (const std::string refusal = converter_.refusal(sounds); !refusal.empty()) {
        std::fprintf(stderr, "Plimbo: %s\n", refusal.c_str());
        return false;
    }
    if (silent_) return true;  // nothing to play
    // Sounds the mixer plays as they stand are ready now; the rest wait for their conversion.
    std::vector<Voice> voices;
    std::vector<std::shared_ptr<SoundStream>> streams;
    std::vector<std::pair<std::size_t, TSoundRecord>> toConvert;
    voices.reserve(sounds.size());
    for (std::size_t k = 0; k < sounds.size(); ++k) {
        if (PlaysAsItStands(sounds[k].Format)) {
            voices.push_back(RecordVoice(sounds[k], &feedSignal_));
            if (voices.back().stream) streams.push_back(voices.back().stream);
        } else {
            voices.push_back(PendingVoice(sounds[k]));
            toConvert.emplace_back(k, sounds[k]);  // shares the samples: no copy
        }
        const auto cue = static_cast<TCue>(k);
        voices.back().ducks = IsJingle(cue);
        voices.back().ducked = IsEffect(cue);
    }
    SetVoices(std::move(voices));
    if (!streams.empty()) feeder_ = std::make_unique<SoundFeeder>(std::move(streams), feedSignal_);
    if (toConvert.empty()) return true;
    converting_ = std::thread([this, toConvert = std::move(toConvert)] {
        pthread_setname_np(pthread_self(), "plimbo-convert");
        for (const auto& entry : toConvert) {
            const std::size_t k = entry.first;  // a name of its own: lambdas below take it
            const TSoundRecord& sound = entry.second;
            if (stopConverting_) break;
            std::string refusal;
            auto samples = converter_.convert(sound, refusal);
            if (!samples) {
                std::fprintf(stderr, "Plimbo: sound %zu: %s\n", k, refusal.c_str());
                continue;
            }
            Locked([&] { mixer_.Install(static_cast<int>(k), std::move(*samples)); });
        }
    });
    return true;
}

bool MixedSounds::Play(int sound) {
    Give(TimedCue::Kind::kPlay, sound);
    return true;
}

bool MixedSounds::Restart(int sound) {
    Give(TimedCue::Kind::kRestart, sound);
    return true;
}

bool MixedSounds::Stop(int sound) {
    Give(TimedCue::Kind::kStop, sound);
    return true;
}

}  // namespace plimbo::mix
