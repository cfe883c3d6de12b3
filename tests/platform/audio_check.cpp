// plimbo-audio-check: reads what the game sent to SDL's disk audio driver (raw 16-bit stereo
// at 44,100 Hz) and checks it, for the window tests (tests/platform/audio_e2e.sh and
// e2e_xvfb.sh).
//
//   plimbo-audio-check music RAW LIBRARY SOUND   the first sound in RAW is SOUND of LIBRARY:
//                                                its first second, as the game's mixer
//                                                plays it, sample for sample; and it starts
//                                                again after its end
//   plimbo-audio-check plays RAW LIBRARY SOUND SECONDS
//                                                the first sound in RAW is SOUND of LIBRARY,
//                                                its first SECONDS sample for sample
//   plimbo-audio-check peaks RAW                 no true peak of RAW (at four times the
//                                                rate, as a loudness meter finds it) passes
//                                                -1 dBTP
//   plimbo-audio-check stack RAW LIBRARY SOUND...  the sounds, started together as the game
//                                                starts them at game over, are heard in RAW
//                                                (under the ceiling with the rest)
//   plimbo-audio-check repeats LIBRARY SOUND BAR COUNT RAW...  in all the RAW files together,
//                                                SOUND starts again after its end at least
//                                                COUNT times; prints how late each start falls
//                                                on the bar grid of BAR seconds that the start
//                                                before it sets, and their mean
//   plimbo-audio-check heard RAW LIBRARY SOUND...  each SOUND starts in RAW somewhere, as the
//                                                mixer plays it (its frames from 5 to 10 ms)
//   plimbo-audio-check intervals RAW LIBRARY SOUND GAP_MS COUNT SPREAD_MS
//                                                SOUND, started again and again GAP_MS
//                                                apart (a held key), is heard at least COUNT
//                                                times each after the one before at GAP_MS,
//                                                give or take half of SPREAD_MS, and the gaps
//                                                but the tenth at either end spread by at most
//                                                SPREAD_MS; starts further apart than two and
//                                                a half gaps are those of another hold
//   plimbo-audio-check cut RAW LIBRARY SOUND NEXT
//                                                the first sound in RAW is SOUND, loud (its
//                                                peak within 5 ms -24 dBFS or more) where
//                                                a cue stops it and starts NEXT: less NEXT,
//                                                RAW there fades out over a few ms, with no
//                                                step larger than SOUND's largest within 5 ms
//   plimbo-audio-check momentary RAW LIBRARY SOUND
//                                                no moment of RAW (its momentary loudness,
//                                                400 ms, every 100 ms) is more than 1 LU
//                                                louder than the loudest of SOUND played alone
//   plimbo-audio-check no-louder RAW LIBRARY SOUND
//                                                no tenth of a second of RAW is louder (RMS)
//                                                than the loudest of SOUND, played whole,
//                                                and no sample passes its peak
//
// Prints what it found; exits with 1 and the reason when the check fails.
#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "mix/mixer.h"
#include "sound/sound_library.h"
#include "support/true_peak.h"
#include "support/whole_voice.h"

namespace {

using plimbo::mix::kMixChannels;
using plimbo::mix::kMixRate;
using plimbo::mix::Limiter;

int Fail(const std::string& why) {
    std::fprintf(stderr, "FAIL: %s\n", why.c_str());
    return 1;
}

std::optional<std::vector<std::int16_t>> ReadRaw(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t k = 0; k < samples.size(); ++k) {
        samples[k] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[2 * k]) |
                                               static_cast<unsigned char>(bytes[2 * k + 1]) << 8);
    }
    return samples;
}

double Seconds(std::size_t samples) {
    return static_cast<double>(samples) / (kMixRate * kMixChannels);
}

// Whether `heard` holds `expected` from sample `at` on.
bool Holds(const std::vector<std::int16_t>& heard, std::size_t at,
           const std::vector<std::int16_t>& expected) {
    if (at + expected.size() > heard.size()) return false;
    for (std::size_t k = 0; k < expected.size(); ++k) {
        if (heard[at + k] != expected[k]) return false;
    }
    return true;
}

std::optional<plimbo::TDGCSoundLib> Load(const std::string& path) {
    plimbo::TDGCSoundLib library;
    if (auto error = library.LoadFromFile(path)) {
        std::fprintf(stderr, "FAIL: %s: %s\n", path.c_str(), error->c_str());
        return std::nullopt;
    }
    return library;
}

// The first `frames` frames that the game's mixer makes of the sounds restarted together,
// as they leave its look-ahead; empty when one cannot be played.
std::vector<std::int16_t> AsMixed(const plimbo::TDGCSoundLib& library,
                                  const std::vector<int>& sounds, std::size_t frames) {
    std::vector<plimbo::mix::Voice> voices;
    for (const int sound : sounds) {
        if (sound < 0 || sound >= library.Count()) return {};
        const auto voice = plimbo::testing::WholeVoice(library.Sounds()[sound]);
        if (!voice) return {};
        voices.push_back(*voice);
    }
    plimbo::mix::Mixer mixer;
    mixer.SetVoices(std::move(voices));
    for (std::size_t v = 0; v < sounds.size(); ++v)
        mixer.Restart(static_cast<int>(v));
    std::vector<std::int16_t> out((frames + Limiter::kDelayFrames) * kMixChannels);
    mixer.Mix(out.data(), frames + Limiter::kDelayFrames);
    out.erase(out.begin(), out.begin() + Limiter::kDelayFrames * kMixChannels);
    return out;
}

// The sound's frames at the mixing rate.
std::size_t FramesOf(const plimbo::TDGCSoundLib& library, int sound) {
    const auto voice = plimbo::testing::WholeVoice(library.Sounds()[sound]);
    return voice ? voice->Frames() : 0;
}

// Where `opening` is heard in `heard`, at or after sample `from`; npos for nowhere.
std::size_t Find(const std::vector<std::int16_t>& heard, std::size_t from,
                 const std::vector<std::int16_t>& opening) {
    for (std::size_t at = from; at + opening.size() <= heard.size(); at += kMixChannels) {
        if (heard[at] == opening[0] && Holds(heard, at, opening)) return at;
    }
    return std::string::npos;
}

// Where the first sound heard starts, if its first `seconds` are the sound's as the game's mixer
// plays it alone, sample for sample; prints why not and gives npos otherwise.
std::size_t FirstHeard(const std::vector<std::int16_t>& heard, const plimbo::TDGCSoundLib& library,
                       int sound, double seconds) {
    if (sound < 0 || sound >= library.Count()) {
        Fail("the library has no such sound");
        return std::string::npos;
    }
    const auto frames = static_cast<std::size_t>(seconds * kMixRate);
    if (FramesOf(library, sound) < frames) {
        Fail("the sound is shorter than " + std::to_string(seconds) + " s");
        return std::string::npos;
    }
    const std::vector<std::int16_t> opening = AsMixed(library, {sound}, frames);
    if (opening.empty()) {
        Fail("the sound cannot be played");
        return std::string::npos;
    }
    std::size_t first = 0;
    while (first < heard.size() && heard[first] == 0)
        ++first;
    if (first == heard.size()) {
        Fail("the output is silent");
        return std::string::npos;
    }
    first -= first % kMixChannels;
    if (!Holds(heard, first, opening)) {
        Fail("the first sound heard, at " + std::to_string(Seconds(first)) +
             " s, is not the first " + std::to_string(seconds) + " s of sound " +
             std::to_string(sound));
        return std::string::npos;
    }
    std::printf("sound %d starts at %.3f s and its first %.1f s are heard sample for sample\n",
                sound, Seconds(first), seconds);
    return first;
}

int CheckPlays(const std::vector<std::int16_t>& heard, const std::string& libraryPath, int sound,
               double seconds) {
    const auto library = Load(libraryPath);
    if (!library) return 1;
    return FirstHeard(heard, *library, sound, seconds) == std::string::npos ? 1 : 0;
}

int CheckMusic(const std::vector<std::int16_t>& heard, const std::string& libraryPath, int sound) {
    const auto library = Load(libraryPath);
    if (!library) return 1;
    const std::size_t first = FirstHeard(heard, *library, sound, 1);
    if (first == std::string::npos) return 1;
    const std::vector<std::int16_t> opening = AsMixed(*library, {sound}, kMixRate);
    const std::size_t frames = FramesOf(*library, sound);

    // Played again: its opening once more, after its end (the device starts a sound on a
    // buffer's first frame, so every frame position is tried).
    const std::size_t end = first + frames * kMixChannels;
    if (const std::size_t at = Find(heard, end, opening); at != std::string::npos) {
        std::printf("and starts again %.3f s after its end, at %.3f s\n", Seconds(at - end),
                    Seconds(at));
        return 0;
    }
    return Fail("sound " + std::to_string(sound) + " ends at " + std::to_string(Seconds(end)) +
                " s and is not heard again in the " + std::to_string(Seconds(heard.size())) +
                " s of output");
}

// Where SOUND starts in `heard`: its frames from 5 to 10 ms as the mixer plays them alone,
// give or take 2 (before them a sound started before it may still be fading out).
std::vector<std::size_t> Starts(const std::vector<std::int16_t>& heard,
                                const plimbo::TDGCSoundLib& library, int sound) {
    constexpr std::size_t kFrom = kMixRate / 200 * kMixChannels;
    const std::vector<std::int16_t> opening = AsMixed(library, {sound}, kMixRate / 100);
    std::vector<std::size_t> starts;
    if (opening.empty()) return starts;
    const auto near = [&](std::size_t at) {
        for (std::size_t k = kFrom; k < opening.size(); ++k) {
            if (std::abs(heard[at + k] - opening[k]) > 2) return false;
        }
        return true;
    };
    for (std::size_t at = 0; at + opening.size() <= heard.size(); at += kMixChannels) {
        if (heard[at + kFrom] == opening[kFrom] && near(at)) starts.push_back(at);
    }
    return starts;
}

int CheckHeard(const std::vector<std::int16_t>& heard, const std::string& libraryPath,
               const std::vector<int>& sounds) {
    const auto library = Load(libraryPath);
    if (!library) return 1;
    int missing = 0;
    for (const int sound : sounds) {
        if (sound < 0 || sound >= library->Count()) return Fail("the library has no such sound");
        const std::vector<std::size_t> starts = Starts(heard, *library, sound);
        if (starts.empty()) {
            std::printf("sound %d is not heard\n", sound);
            ++missing;
        } else {
            std::printf("sound %d is heard %zu times, first at %.3f s\n", sound, starts.size(),
                        Seconds(starts.front()));
        }
    }
    if (missing > 0) return Fail(std::to_string(missing) + " of the sounds not heard");
    return 0;
}

int CheckIntervals(const std::vector<std::int16_t>& heard, const std::string& libraryPath,
                   int sound, double gapMs, int count, double spreadMs) {
    const auto library = Load(libraryPath);
    if (!library) return 1;
    if (sound < 0 || sound >= library->Count()) return Fail("the library has no such sound");
    const std::vector<std::size_t> starts = Starts(heard, *library, sound);
    std::vector<double> gaps;
    int within = 0;
    for (std::size_t k = 1; k < starts.size(); ++k) {
        const double gap = 1000 * Seconds(starts[k] - starts[k - 1]);
        if (gap >= 2.5 * gapMs) continue;
        gaps.push_back(gap);
        if (std::abs(gap - gapMs) <= spreadMs / 2) ++within;
    }
    if (gaps.empty()) return Fail("the sound is never started again within a hold");
    std::sort(gaps.begin(), gaps.end());
    // The disk driver's thread, which writes what is heard, wakes late now and then on a busy
    // machine, and stretches that moment of the file: the spread is of the gaps but the
    // tenth at either end.
    const double low = gaps[gaps.size() / 10];
    const double high = gaps[gaps.size() - 1 - gaps.size() / 10];
    std::printf(
        "sound %d starts %zu times; %d of them %.1f ms after the one before, give or "
        "take %.1f; the gaps in a hold from %.1f to %.1f ms, but the tenth at either end from "
        "%.1f to %.1f\n",
        sound, starts.size(), within, gapMs, spreadMs / 2, gaps.front(), gaps.back(), low, high);
    if (within < count) return Fail("too few starts at the held key's pace");
    if (high - low > spreadMs) return Fail("the starts' gaps spread too far");
    return 0;
}

// The largest step from one frame to the next, on either side, in samples [from, to).
int LargestStep(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to) {
    int most = 0;
    for (std::size_t k = std::max<std::size_t>(from, kMixChannels); k < to && k < samples.size();
         ++k)
        most = std::max(most, std::abs(samples[k] - samples[k - kMixChannels]));
    return most;
}

int CheckCut(const std::vector<std::int16_t>& heard, const std::string& libraryPath, int sound,
             int next) {
    const auto library = Load(libraryPath);
    if (!library) return 1;
    const std::vector<std::int16_t> alone = AsMixed(*library, {sound}, kMixRate * 10);
    const std::vector<std::int16_t> after = AsMixed(*library, {next}, kMixRate / 100);
    if (alone.empty() || after.empty()) return Fail("the sounds cannot be played");
    std::size_t first = 0;
    while (first < heard.size() && heard[first] == 0)
        ++first;
    first -= first % kMixChannels;
    // Where what is heard first leaves the sound alone: the cue.
    std::size_t cue = 0;
    while (cue < alone.size() && first + cue < heard.size() &&
           std::abs(heard[first + cue] - alone[cue]) <= 2)
        ++cue;
    cue -= cue % kMixChannels;
    if (cue == alone.size() || first + cue >= heard.size()) {
        return Fail("sound " + std::to_string(sound) + " is not stopped in its first 10 s");
    }
    constexpr std::size_t kMs = kMixRate / 1000 * kMixChannels;
    if (first + cue + 10 * kMs > heard.size() || cue + 10 * kMs > alone.size()) {
        return Fail("the output ends at the cue");
    }
    // What is heard less NEXT, which starts at the cue (to a frame or two): SOUND fading out.
    std::vector<std::int16_t> fading;
    double best = HUGE_VAL;
    for (int shift = -2; shift <= 2; ++shift) {
        std::vector<std::int16_t> rest(
            heard.begin() + static_cast<std::ptrdiff_t>(first + cue),
            heard.begin() + static_cast<std::ptrdiff_t>(first + cue + 10 * kMs));
        for (std::size_t k = 0; k < rest.size(); ++k) {
            const auto at = static_cast<std::ptrdiff_t>(k) - shift * kMixChannels;
            if (at >= 0 && static_cast<std::size_t>(at) < after.size()) {
                rest[k] = static_cast<std::int16_t>(rest[k] - after[static_cast<std::size_t>(at)]);
            }
        }
        // From 5 ms on, SOUND has faded out: nothing should be left.
        double left = 0;
        for (std::size_t k = 5 * kMs; k < rest.size(); ++k)
            left += static_cast<double>(rest[k]) * rest[k];
        if (left < best) {
            best = left;
            fading = std::move(rest);
        }
    }
    // Against SOUND alone: its level and largest step within 5 ms of the cue.
    const std::size_t from = cue > 5 * kMs ? cue - 5 * kMs : 0;
    int level = 0;
    for (std::size_t k = from; k < cue + 5 * kMs; ++k)
        level = std::max(level, std::abs(int{alone[k]}));
    const int around = LargestStep(alone, from, cue + 5 * kMs);
    // Joined to what SOUND played before the cue.
    fading.insert(fading.begin(), heard.begin() + static_cast<std::ptrdiff_t>(first + cue - kMs),
                  heard.begin() + static_cast<std::ptrdiff_t>(first + cue));
    const int step = LargestStep(fading, kMixChannels, fading.size());
    // Its first millisecond after the cue, still heard: faded, not cut.
    double kept = 0;
    double was = 0;
    for (std::size_t k = 0; k < kMs; ++k) {
        kept += static_cast<double>(fading[kMs + k]) * fading[kMs + k];
        was += static_cast<double>(alone[cue + k]) * alone[cue + k];
    }
    const double keptDb = 10 * std::log10(std::max(kept, 1.0) / std::max(was, 1.0));
    std::printf(
        "sound %d stopped at %.3f s at a peak level of %d: its largest step as it stops "
        "%d against %d around it; its first millisecond after the cue at %.1f dB\n",
        sound, Seconds(cue), level, step, around, keptDb);
    if (level < 2068) return Fail("the sound is not loud (-24 dBFS) where it stops");
    if (step > around) return Fail("a step larger than the sound's own: a click");
    if (keptDb < -3) return Fail("the sound was cut, not faded out");
    return 0;
}

// The loudest momentary loudness of stereo samples (EBU R128: 400 ms, every 100 ms), in LUFS,
// and the sample where its 400 ms end.
std::pair<double, std::size_t> LoudestMoment(const std::vector<std::int16_t>& samples) {
    const std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> meter(
        ebur128_init(kMixChannels, kMixRate, EBUR128_MODE_M),
        [](ebur128_state* s) { ebur128_destroy(&s); });
    constexpr std::size_t kStep = kMixRate / 10;
    double loudest = -HUGE_VAL;
    std::size_t at = 0;
    for (std::size_t k = 0; k + kStep * kMixChannels <= samples.size(); k += kStep * kMixChannels) {
        ebur128_add_frames_short(meter.get(), samples.data() + k, kStep);
        double loudness = -HUGE_VAL;
        if (k >= 3 * kStep * kMixChannels &&
            ebur128_loudness_momentary(meter.get(), &loudness) == EBUR128_SUCCESS &&
            loudness > loudest) {
            loudest = loudness;
            at = k + kStep * kMixChannels;
        }
    }
    return {loudest, at};
}

int CheckMomentary(const std::vector<std::int16_t>& heard, const std::string& libraryPath,
                   int sound) {
    const auto library = Load(libraryPath);
    if (!library) return 1;
    if (sound < 0 || sound >= library->Count()) return Fail("the library has no such sound");
    // The sound alone with 0.4 s of silence before it, so that every 400 ms of it are weighed.
    std::vector<std::int16_t> alone(kMixRate * 4 / 10 * kMixChannels, 0);
    const std::vector<std::int16_t> played =
        AsMixed(*library, {sound}, FramesOf(*library, sound) + kMixRate / 2);
    alone.insert(alone.end(), played.begin(), played.end());
    const auto [reward, rewardAt] = LoudestMoment(alone);
    const auto [loudest, at] = LoudestMoment(heard);
    std::printf(
        "the loudest moment of %.1f s of output %.1f LUFS, the 400 ms to %.1f s; sound "
        "%d alone at its loudest %.1f LUFS\n",
        Seconds(heard.size()), loudest, Seconds(at), sound, reward);
    if (loudest > reward + 1) return Fail("a moment more than 1 LU louder than the reward");
    return 0;
}

int CheckPeaks(const std::vector<std::int16_t>& heard) {
    const double peak = plimbo::testing::TruePeakDbtp(heard, kMixChannels);
    std::printf("%.1f s of output, its true peak %.2f dBTP\n", Seconds(heard.size()), peak);
    if (peak > -1.0) return Fail("the output passed -1 dBTP");
    return 0;
}

int CheckStack(const std::vector<std::int16_t>& heard, const std::string& libraryPath,
               const std::vector<int>& sounds) {
    const auto library = Load(libraryPath);
    if (!library) return 1;
    // The sounds together as the mixer makes them, looked for at every frame, since each cue
    // takes effect at the frame of its moment. They are compared from 0.7 s in to
    // 1.5 s, when the short cues given with them or just before (a fast drop's whoosh, a row
    // chime) have died away: then only they sound, and are heard sample for sample.
    const std::size_t from = kMixRate * 7 / 10 * kMixChannels;
    const std::vector<std::int16_t> together = AsMixed(*library, sounds, kMixRate * 15 / 10);
    if (together.empty()) return Fail("the sounds cannot be played");
    const std::vector<std::int16_t> expected(together.begin() + static_cast<std::ptrdiff_t>(from),
                                             together.end());
    double energy = 0;
    for (const std::int16_t s : expected)
        energy += static_cast<double>(s) * s;
    double best = HUGE_VAL;
    std::size_t found = 0;
    for (std::size_t at = Limiter::kDelayFrames * kMixChannels;
         at + together.size() <= heard.size(); at += kMixChannels) {
        double residual = 0;
        for (std::size_t k = 0; k < expected.size() && residual < best * energy; ++k) {
            const double d = static_cast<double>(heard[at + from + k]) - expected[k];
            residual += d * d;
        }
        if (residual / energy < best) {
            best = residual / energy;
            found = at;
        }
    }
    const double matchDb = 10 * std::log10(std::max(best, 1e-12));
    std::printf(
        "the sounds start together at %.3f s (from 0.7 s on, what is heard differs from "
        "them alone by %.1f dB)\n",
        Seconds(found), matchDb);
    if (matchDb > -30) return Fail("the sounds are not heard together");
    std::size_t longest = 0;
    for (const int sound : sounds)
        longest = std::max(longest, FramesOf(*library, sound));
    const std::size_t end = std::min(heard.size(), found + longest * kMixChannels);
    const double peak =
        plimbo::testing::TruePeakDbtp({heard.begin() + static_cast<std::ptrdiff_t>(found),
                                       heard.begin() + static_cast<std::ptrdiff_t>(end)},
                                      kMixChannels);
    std::printf("over their %.2f s the true peak is %.2f dBTP\n", Seconds(end - found), peak);
    if (peak > -1.0) return Fail("the sounds together passed -1 dBTP");
    return 0;
}

int CheckRepeats(const std::vector<std::string>& raws, const std::string& libraryPath, int sound,
                 double bar, int count) {
    const auto library = Load(libraryPath);
    if (!library) return 1;
    if (sound < 0 || sound >= library->Count()) return Fail("the library has no such sound");
    const std::vector<std::int16_t> opening = AsMixed(*library, {sound}, kMixRate / 2);
    const std::size_t frames = FramesOf(*library, sound);
    if (opening.empty() || frames < kMixRate) return Fail("the sound cannot be played");
    const double length = static_cast<double>(frames) / kMixRate;
    const int bars = static_cast<int>(std::lround(length / bar));
    std::printf("sound %d lasts %.3f s, %d bars of %.3f s less %.1f ms\n", sound, length, bars, bar,
                1000 * (bars * bar - length));
    std::vector<double> lates;
    for (const std::string& raw : raws) {
        const auto heard = ReadRaw(raw);
        if (!heard) return Fail(raw + ": cannot read it");
        std::size_t last = Find(*heard, 0, opening);
        for (std::size_t at = last; at != std::string::npos; last = at) {
            at = Find(*heard, at + frames * kMixChannels, opening);
            if (at == std::string::npos) break;
            // How late the start falls on the downbeat after the sound's last bar.
            const double since = Seconds(at - last);
            lates.push_back(since - bars * bar);
            std::printf(
                "%s: again at %.3f s, %.1f ms after its end: %.1f ms late on the "
                "downbeat\n",
                raw.c_str(), Seconds(at), 1000 * (since - length), 1000 * lates.back());
        }
    }
    if (lates.empty()) return Fail("the sound is not heard again after its end");
    double sum = 0;
    double lowest = HUGE_VAL;
    double highest = -HUGE_VAL;
    for (const double late : lates) {
        sum += late;
        lowest = std::min(lowest, late);
        highest = std::max(highest, late);
    }
    std::printf("%zu repeats: on the downbeat %.1f ms late on average (%.1f to %.1f)\n",
                lates.size(), 1000 * sum / static_cast<double>(lates.size()), 1000 * lowest,
                1000 * highest);
    if (static_cast<int>(lates.size()) < count) {
        return Fail("only " + std::to_string(lates.size()) + " repeats of " +
                    std::to_string(count));
    }
    return 0;
}

// The root mean square of a stretch of samples.
double Rms(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t k = from; k < to; ++k)
        sum += static_cast<double>(samples[k]) * samples[k];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0;
}

// The loudest tenth of a second (RMS) and the peak of a stretch of samples.
struct Loudness {
    double rms = 0;
    int peak = 0;
};
Loudness Measure(const std::vector<std::int16_t>& samples) {
    const std::size_t tenth = kMixRate * kMixChannels / 10;
    Loudness loudness;
    for (std::size_t at = 0; at + tenth <= samples.size(); at += tenth)
        loudness.rms = std::max(loudness.rms, Rms(samples, at, at + tenth));
    for (const std::int16_t s : samples)
        loudness.peak = std::max(loudness.peak, std::abs(int{s}));
    return loudness;
}

int CheckNoLouder(const std::vector<std::int16_t>& heard, const std::string& libraryPath,
                  int sound) {
    plimbo::TDGCSoundLib library;
    if (auto error = library.LoadFromFile(libraryPath)) return Fail(libraryPath + ": " + *error);
    if (sound < 0 || sound >= library.Count()) return Fail("the library has no such sound");
    const auto voice = plimbo::testing::WholeVoice(library.Sounds()[sound]);
    if (!voice) return Fail("the sound cannot be played");
    // The whole sound as the game's mixer plays it alone.
    plimbo::mix::Mixer mixer;
    mixer.SetVoices({*voice});
    mixer.Play(0);
    std::vector<std::int16_t> whole(voice->Frames() * kMixChannels);
    mixer.Mix(whole.data(), voice->Frames());
    const Loudness music = Measure(whole);
    const Loudness output = Measure(heard);
    std::printf(
        "sound %d: loudest tenth of a second %.0f RMS, peak %d; the %.1f s heard: %.0f "
        "RMS, peak %d\n",
        sound, music.rms, music.peak, Seconds(heard.size()), output.rms, output.peak);
    if (output.rms > music.rms || output.peak > music.peak) {
        return Fail("the output is louder than sound " + std::to_string(sound));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (!((command == "music" && argc == 5) || (command == "peaks" && argc == 3) ||
          (command == "stack" && argc >= 5) || (command == "repeats" && argc >= 7) ||
          (command == "intervals" && argc == 8) || (command == "momentary" && argc == 5) ||
          (command == "heard" && argc >= 5) || (command == "cut" && argc == 6) ||
          (command == "no-louder" && argc == 5) || (command == "plays" && argc == 6))) {
        std::fprintf(stderr,
                     "usage: plimbo-audio-check music RAW LIBRARY SOUND\n"
                     "       plimbo-audio-check plays RAW LIBRARY SOUND SECONDS\n"
                     "       plimbo-audio-check peaks RAW\n"
                     "       plimbo-audio-check stack RAW LIBRARY SOUND...\n"
                     "       plimbo-audio-check repeats LIBRARY SOUND BAR_SECONDS COUNT RAW...\n"
                     "       plimbo-audio-check intervals RAW LIBRARY SOUND GAP_MS COUNT "
                     "SPREAD_MS\n"
                     "       plimbo-audio-check heard RAW LIBRARY SOUND...\n"
                     "       plimbo-audio-check cut RAW LIBRARY SOUND NEXT\n"
                     "       plimbo-audio-check momentary RAW LIBRARY SOUND\n"
                     "       plimbo-audio-check no-louder RAW LIBRARY SOUND\n");
        return 2;
    }
    if (command == "repeats") {
        return CheckRepeats({argv + 6, argv + argc}, argv[2], std::atoi(argv[3]),
                            std::atof(argv[4]), std::atoi(argv[5]));
    }
    const auto heard = ReadRaw(argv[2]);
    if (!heard) return Fail(std::string(argv[2]) + ": cannot read it");
    if (command == "music") return CheckMusic(*heard, argv[3], std::atoi(argv[4]));
    if (command == "plays") {
        return CheckPlays(*heard, argv[3], std::atoi(argv[4]), std::atof(argv[5]));
    }
    if (command == "intervals") {
        return CheckIntervals(*heard, argv[3], std::atoi(argv[4]), std::atof(argv[5]),
                              std::atoi(argv[6]), std::atof(argv[7]));
    }
    if (command == "cut") return CheckCut(*heard, argv[3], std::atoi(argv[4]), std::atoi(argv[5]));
    if (command == "momentary") return CheckMomentary(*heard, argv[3], std::atoi(argv[4]));
    if (command == "no-louder") return CheckNoLouder(*heard, argv[3], std::atoi(argv[4]));
    if (command == "heard") {
        std::vector<int> sounds;
        for (int k = 4; k < argc; ++k)
            sounds.push_back(std::atoi(argv[k]));
        return CheckHeard(*heard, argv[3], sounds);
    }
    if (command == "stack") {
        std::vector<int> sounds;
        for (int k = 4; k < argc; ++k)
            sounds.push_back(std::atoi(argv[k]));
        return CheckStack(*heard, argv[3], sounds);
    }
    return CheckPeaks(*heard);
}
