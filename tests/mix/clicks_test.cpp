// No cue clicks in real play: the game's own sounds, from the library the build makes, mixed
// through the mixer as the device's buffers ask for them, with a scripted stretch of play's
// cues at their frames. At every start, stop and rewind, what the cue leaves steps from one
// frame to the next by no more than its sound does within 5 ms of there, and what it starts
// is its sound as it stands, from the cue's frame; and the mix is its voices added up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "mix/mixer.h"
#include "sound/cues.h"
#include "sound/sound_library.h"

namespace plimbo::mix {
namespace {

using Kind = TimedCue::Kind;

// The mix comes out this many frames after it went in, the limiter's look-ahead.
constexpr std::size_t kLate = Limiter::kDelayFrames;
constexpr std::size_t kMs = kMixRate / 1000;
// Buffers of an uneven size, as a device asks for them: cues fall anywhere within them.
constexpr std::size_t kBuffer = 662;

struct Event {
    std::size_t frame;
    Kind kind;
    TCue cue;
    bool midSound = false;  // meant to cut its sound while it still sounds
};

constexpr Event At(double ms, Kind kind, TCue cue, bool midSound = false) {
    return {static_cast<std::size_t>(ms * kMs), kind, cue, midSound};
}

// The menu music, then F1 at `f1`; the first piece lands on the fanfare and brings a
// bonus piece a drop interval later, which rewinds the row and landing sounds; a held shift
// at 40 a second; a turn, a fast drop and their landing; at a high level a bonus piece 40 ms
// after its row, and its bite; the game's end, its tune stopped by the result's jingle, and
// the menu music back, stopped and played on from where it stopped.
std::vector<Event> Play(std::size_t f1) {
    std::vector<Event> play = {
        At(20, Kind::kRestart, TCue::MenuMusic),
        {f1, Kind::kStop, TCue::MenuMusic, true},
        {f1, Kind::kPlay, TCue::Start},
        At(4420, Kind::kRestart, TCue::Row),
        At(4420, Kind::kRestart, TCue::Land),
        At(4770, Kind::kRestart, TCue::Row, true),
        At(4770, Kind::kRestart, TCue::Land),
        At(5400, Kind::kRestart, TCue::Turn),
        At(5460, Kind::kRestart, TCue::Drop),
        At(5530, Kind::kRestart, TCue::Turn),
        At(5560, Kind::kRestart, TCue::Land),
        At(6000, Kind::kRestart, TCue::Row),
        At(6000, Kind::kRestart, TCue::Land),
        At(6040, Kind::kRestart, TCue::Row, true),
        At(6040, Kind::kRestart, TCue::Land, true),
        At(6300, Kind::kRestart, TCue::Bite),
        At(6340, Kind::kRestart, TCue::Bite, true),
        At(6900, Kind::kStop, TCue::GameMusic),
        At(6900, Kind::kRestart, TCue::GameOver),
        At(8100, Kind::kStop, TCue::GameOver, true),
        At(8100, Kind::kRestart, TCue::NotEntered),
        At(9700, Kind::kRestart, TCue::MenuMusic),
        At(10900, Kind::kStop, TCue::MenuMusic, true),
        At(11000, Kind::kPlay, TCue::MenuMusic),
    };
    for (int k = 0; k < 10; ++k)
        play.push_back(At(5000 + 25.0 * k, Kind::kRestart, TCue::Shift, k > 0));
    std::stable_sort(play.begin(), play.end(),
                     [](const Event& a, const Event& b) { return a.frame < b.frame; });
    return play;
}

constexpr std::size_t kPlayFrames = 11500 * kMs;

// Run for each side, as a panned sound is quieter on its far side.
class Clicks : public ::testing::TestWithParam<std::size_t> {
  protected:
    static void SetUpTestSuite() {
        library_ = std::make_unique<TDGCSoundLib>();
        const auto error = library_->LoadFromFile(PLIMBO_TEST_SOUND_LIBRARY);
        ASSERT_FALSE(error) << *error;
    }
    static void TearDownTestSuite() { library_.reset(); }

    // The voices as the game has them: long sounds streamed from the library file (fed here
    // by hand, between buffers), the effects giving way to the jingles.
    static std::vector<Voice> Voices(bool ducking = true) {
        std::vector<Voice> voices;
        for (std::size_t k = 0; k < library_->Sounds().size(); ++k) {
            const TSoundRecord& sound = library_->Sounds()[k];
            EXPECT_TRUE(PlaysAsItStands(sound.Format)) << "sound " << k;
            voices.push_back(RecordVoice(sound));
            voices.back().ducks = ducking && IsJingle(static_cast<TCue>(k));
            voices.back().ducked = IsEffect(static_cast<TCue>(k));
        }
        return voices;
    }

    // The mix of `events` (those of `only`, when it is given), buffer by buffer, one side,
    // from the frame where the first cue goes in.
    std::vector<int> Mixed(const std::vector<Event>& events, int only = -1,
                           bool ducking = true) const {
        Mixer mixer;
        mixer.SetVoices(Voices(ducking));
        std::vector<int> left;
        std::vector<std::int16_t> out(kBuffer * kMixChannels);
        std::vector<TimedCue> cues;
        auto next = events.begin();
        for (std::size_t start = 0; start < kPlayFrames + kLate; start += kBuffer) {
            for (const Voice& voice : mixer.Voices())
                if (voice.stream) voice.stream->Feed();
            cues.clear();
            for (; next != events.end() && next->frame < start + kBuffer; ++next) {
                if (only < 0 || SoundOf(next->cue) == only)
                    cues.push_back({next->frame - start, next->kind, SoundOf(next->cue)});
            }
            mixer.Mix(out.data(), kBuffer, cues);
            for (std::size_t k = 0; k < kBuffer; ++k)
                left.push_back(out[kMixChannels * k + GetParam()]);
        }
        left.erase(left.begin(), left.begin() + kLate);
        return left;
    }

    // A sound alone from its start, untouched, one side; frame -1 (the silence before it) at
    // 0.
    std::vector<int> Alone(int sound) const {
        TSoundRecord whole = library_->Sounds()[static_cast<std::size_t>(sound)];
        whole.Data = ReadSamples(whole);
        whole.Rest = {};
        Mixer mixer;
        mixer.SetVoices({RecordVoice(whole)});
        mixer.Restart(0);
        const std::size_t frames = mixer.Voices()[0].Frames();
        std::vector<std::int16_t> out((frames + kLate) * kMixChannels);
        mixer.Mix(out.data(), frames + kLate);
        std::vector<int> left = {0};
        for (std::size_t k = kLate; k < frames + kLate; ++k)
            left.push_back(out[kMixChannels * k + GetParam()]);
        return left;
    }

    static std::unique_ptr<TDGCSoundLib> library_;
};

std::unique_ptr<TDGCSoundLib> Clicks::library_;

// The largest step between frames [from, to) of `side` and the frame before each.
int LargestStep(const std::vector<int>& side, std::ptrdiff_t from, std::ptrdiff_t to) {
    int most = 0;
    from = std::max<std::ptrdiff_t>(from, 1);
    to = std::min<std::ptrdiff_t>(to, static_cast<std::ptrdiff_t>(side.size()));
    for (std::ptrdiff_t k = from; k < to; ++k)
        most = std::max(most, std::abs(side[static_cast<std::size_t>(k)] -
                                       side[static_cast<std::size_t>(k - 1)]));
    return most;
}

// Where a voice is in its sound, as its cues say.
struct Place {
    std::size_t position = 0;  // at the frame `since`
    std::size_t since = 0;
    bool playing = false;
    std::size_t At(std::size_t frame, std::size_t frames) const {
        return playing ? std::min(frames, position + frame - since) : position;
    }
};

TEST_P(Clicks, NoStartStopOrRewindStepsFurtherThanTheSoundsThemselvesWithin5Ms) {
    const int sounds = static_cast<int>(library_->Sounds().size());
    std::vector<std::vector<int>> alone;
    for (int sound = 0; sound < sounds; ++sound)
        alone.push_back(Alone(sound));
    // F1 in the loud part of the menu music, at its loudest frame: the worst place to cut it.
    const std::vector<int>& music = alone[SoundOf(TCue::MenuMusic)];
    const auto loudest = std::max_element(music.begin() + 4000 * kMs, music.begin() + 4200 * kMs,
                                          [](int a, int b) { return std::abs(a) < std::abs(b); });
    ASSERT_GE(std::abs(*loudest), 2068) << "the music is loud (-24 dBFS) where F1 stops it";
    const std::vector<Event> play = Play(static_cast<std::size_t>(loudest - music.begin() - 1));

    const std::vector<int> heard = Mixed(play);
    std::vector<std::vector<int>> voice;  // each sound mixed alone, with its own cues
    for (int sound = 0; sound < sounds; ++sound)
        voice.push_back(Mixed(play, sound));
    std::vector<Place> places(static_cast<std::size_t>(sounds));
    constexpr auto k5Ms = static_cast<std::ptrdiff_t>(5 * kMs);
    // A cue's own frames: its fade, and a frame either side.
    const auto cueFrom = [](const Event& e) { return static_cast<std::ptrdiff_t>(e.frame); };
    const auto cueTo = [](const Event& e) {
        return static_cast<std::ptrdiff_t>(e.frame + Mixer::kFadeFrames + 2);
    };
    for (std::size_t e = 0; e < play.size(); ++e) {
        const Event& event = play[e];
        const auto sound = static_cast<std::size_t>(SoundOf(event.cue));
        const std::vector<int>& own = alone[sound];
        const std::size_t frames = own.size() - 1;
        // The sound's largest step within 5 ms of `position`, as it plays there untouched.
        const auto around = [&](std::size_t position) {
            const auto at = static_cast<std::ptrdiff_t>(position) + 1;
            return LargestStep(own, at - k5Ms, at + k5Ms);
        };
        // What the cue leaves must fade; what it starts from the beginning is the sound as it
        // stands, taken away here, and one it plays on from where it stopped fades in.
        Place& place = places[sound];
        const std::size_t was = place.At(event.frame, frames);
        const int leaves = place.playing && was < frames ? around(was) : 0;
        int material = leaves;
        bool fromTheStart = false;
        if (event.kind == Kind::kStop) {
            place = {was, event.frame, false};
        } else if (event.kind == Kind::kRestart || !place.playing) {
            fromTheStart = event.kind == Kind::kRestart || was >= frames;
            const std::size_t from = fromTheStart ? 0 : was;
            if (!fromTheStart) material = around(from);
            place = {from, event.frame, true};
        }
        std::vector<int> rest(voice[sound].begin() + cueFrom(event) - 1,
                              voice[sound].begin() + cueTo(event));
        for (std::size_t k = 1; fromTheStart && k < rest.size() && k <= frames; ++k)
            rest[k] -= own[k];
        constexpr const char* kKinds[] = {"play", "restart", "stop"};
        const std::string where = std::string(kKinds[static_cast<int>(event.kind)]) + " sound " +
                                  std::to_string(sound) + " at " +
                                  std::to_string(event.frame / kMs) + " ms";
        EXPECT_TRUE(!event.midSound || leaves > 0) << where << ": its sound is not sounding";
        // Rounded twice, each to half a step.
        EXPECT_LE(LargestStep(rest, 1, static_cast<std::ptrdiff_t>(rest.size())), material + 2)
            << where;
        // Its sound from the cue's frame on: 5 ms later, as the sound has it there.
        const std::size_t later = event.frame + 5 * kMs;
        const auto next =
            std::find_if(play.begin() + static_cast<std::ptrdiff_t>(e) + 1, play.end(),
                         [&](const Event& o) { return o.cue == event.cue; });
        if ((next == play.end() || next->frame > later) && place.At(later, frames) < frames) {
            EXPECT_NEAR(voice[sound][later], place.playing ? own[place.At(later, frames) + 1] : 0,
                        2)
                << where;
        }
    }
    // Without the jingles' ducking, the mix is its voices added up, to their roundings: what
    // holds for each holds for the mix.
    const std::vector<int> unducked = Mixed(play, -1, false);
    for (std::size_t k = 0; k < unducked.size(); ++k) {
        int sum = 0;
        for (const std::vector<int>& each : voice)
            sum += each[k];
        ASSERT_NEAR(unducked[k], sum, sounds / 2 + 1) << "frame " << k;
    }
    // The whole mix at each cue steps by no more than its voices do within 5 ms, added up: a
    // voice given way to, or limited, only steps less.
    for (const Event& event : play) {
        int allowed = 0;
        for (const std::vector<int>& each : voice)
            allowed += LargestStep(each, cueFrom(event) - k5Ms, cueFrom(event) + k5Ms);
        EXPECT_LE(LargestStep(heard, cueFrom(event), cueTo(event)), allowed + 2)
            << "the mix at " << event.frame / kMs << " ms";
    }
}

INSTANTIATE_TEST_SUITE_P(Sides, Clicks, ::testing::Values(0u, 1u),
                         [](const auto& side) { return side.param == 0 ? "Left" : "Right"; });

}  // namespace
}  // namespace plimbo::mix
