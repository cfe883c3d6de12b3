// Decoding every built-in picture from its artwork: at 1x, as the game does for the pictures
// it draws at that scale, at 2x and at 3x.
#include <benchmark/benchmark.h>

#include <vector>

#include "toolkit/png.h"
#include "ui/pictures.h"

namespace {

// Gathers the built-in pictures into one list before timing starts, then decodes each one's PNG
// artwork at the benchmark's scale, row by row through a callback, so one iteration is one pass
// over the whole list of 24.
std::vector<tk::Image> AllPictures() {
    namespace p = plimbo::pictures;
    std::vector<tk::Image> all{p::MenuPicture(), p::GameBackdrop(),      p::PlayfieldBackground(),
                               p::SidePanel(),   p::HighScoreBackdrop(), p::BonusBanner(),
                               p::SpecialS(),    p::SpecialC(),          p::SpecialB(),
                               p::SpecialHV(),   p::SpecialUN(),         p::SmallBlock()};
    for (int kind = 0; kind < 12; ++kind)
        all.push_back(p::BlockTile(kind));
    return all;
}

void BM_DecodeAllPictures(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    const std::vector<tk::Image> pictures = AllPictures();
    std::int64_t pixels = 0;
    for (auto _ : state) {
        for (const tk::Image& picture : pictures) {
            // Reading one green value from each row gives the decoded pixels a use; the unsigned
            // sum may wrap without harm.
            std::uint32_t sum = 0;
            tk::DecodePng(*picture->Artwork(scale),
                          [&](int, const tk::Rgb* row) { sum += row->g; });
            benchmark::DoNotOptimize(sum);
            // Width and height are multiplied by the scale each: a 100 x 50 picture counts 45,000
            // pixels at 3x.
            pixels +=
                static_cast<std::int64_t>(picture->Width()) * picture->Height() * scale * scale;
        }
    }
    // The total covers all iterations; kIsRate divides it by the elapsed time, giving pixels per
    // second.
    state.counters["pixels"] =
        benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeAllPictures)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
