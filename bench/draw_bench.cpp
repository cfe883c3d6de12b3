// One whole frame of the game screen drawn into memory, with the given number of playfield
// cells shown (616: every one), at the given scale in twentieths (28: 1.40, on a screen of
// 1920 x 1080; 40: 2, on one of 2048 x 1536; 56: 2.80, on one of 3840 x 2160).
#include <benchmark/benchmark.h>

#include "paint/artwork_surface.h"
#include "paint/canvas.h"
#include "rules/random.h"
#include "sound/audio.h"
#include "support/memory_file_layer.h"
#include "ui/main_form.h"
#include "ui/pictures.h"

namespace {

// The game's window with the services the benchmarks give it: nothing it does leaves memory.
struct Game {
    plimbo::TTapeRandom random;
    plimbo::TRecordingAudio audio;
    plimbo::TMemoryFileLayer files;
    plimbo::TMainForm form{{random, audio, files}};
};

void BM_DrawGameScreen(benchmark::State& state) {
    Game game;
    plimbo::TMainForm& form = game.form;
    form.window.Resize(1024, 768);
    form.PanelIntro.Hide();
    const auto shown = static_cast<int>(state.range(0));
    for (int n = 1; n <= shown; ++n) {
        tk::Picture& cell = form.Cell(n);
        cell.SetTransparent(true);
        cell.AssignPicture(*form.b[static_cast<std::size_t>(n % 11 + 1)]);
        cell.Show();
    }
    plimbo::paint::OffscreenCanvas canvas(
        1024, 768, plimbo::raster::Scale::Twentieths(static_cast<int>(state.range(1))));
    canvas.Draw(form.window);  // the pictures' surfaces are made once, on the first frame
    for (auto _ : state) {
        canvas.RedrawAll();  // a whole frame, not just what changed: nothing has
        canvas.Draw(form.window);
        benchmark::DoNotOptimize(canvas.Pixel(512, 384));
    }
}
BENCHMARK(BM_DrawGameScreen)
    ->ArgNames({"cells", "twentieths"})
    ->Args({616, 20})
    ->Args({0, 20})
    ->Args({616, 28})
    ->Args({616, 40})
    ->Args({616, 56})
    ->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The menu picture, all of the first frame, made at its size at the given scale (twentieths)
// from its artwork: at 1 and 2 decoded as rendered, at 1.40 and 2.80 reduced from the 2x and
// the 3x renderings and dithered back to their palettes.
void BM_MakeMenuPicture(benchmark::State& state) {
    const tk::Image menu = plimbo::pictures::MenuPicture();
    const auto scale = plimbo::raster::Scale::Twentieths(static_cast<int>(state.range(0)));
    const auto size = plimbo::raster::ArtworkSize::Natural(*menu, scale);
    for (auto _ : state) {
        std::string failure;
        auto surface = plimbo::paint::MakeArtworkSurface(*menu, size, false, failure);
        benchmark::DoNotOptimize(surface.get());
    }
}
BENCHMARK(BM_MakeMenuPicture)
    ->ArgName("twentieths")
    ->Arg(20)
    ->Arg(28)
    ->Arg(40)
    ->Arg(56)
    ->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The menu's F2 as the painter draws it: the high-score table shown over the menu, the frame
// drawn where it changed, and put away again (the drawing part of a key press's way to the
// screen), at the given scale in twentieths.
void BM_ShowHighScoreTable(benchmark::State& state) {
    Game game;
    plimbo::TMainForm& form = game.form;
    form.window.SetScreenSize(1024, 768);
    form.window.Activate();
    form.window.TakeMaximiseRequest();
    form.window.TakeMessages();
    plimbo::paint::OffscreenCanvas canvas(
        1024, 768, plimbo::raster::Scale::Twentieths(static_cast<int>(state.range(0))));
    canvas.Draw(form.window);
    form.window.KeyDown(tk::vk::kF2, true);
    if (!form.HighPanel.Visible()) state.SkipWithError("F2 showed no table");
    canvas.Draw(form.window);  // its surfaces made once
    form.window.KeyDown(tk::vk::kReturn, true);
    canvas.Draw(form.window);
    for (auto _ : state) {
        form.window.KeyDown(tk::vk::kF2, true);
        canvas.Draw(form.window);
        form.window.KeyDown(tk::vk::kReturn, true);
        canvas.Draw(form.window);
        benchmark::DoNotOptimize(canvas.Pixel(512, 384));
    }
}
BENCHMARK(BM_ShowHighScoreTable)
    ->ArgName("twentieths")
    ->Arg(20)
    ->Arg(56)
    ->Unit(benchmark::kMillisecond);

}  // namespace
