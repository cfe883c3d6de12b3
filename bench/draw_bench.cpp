// One whole frame of the game screen drawn into memory, with the given number of playfield
// cells shown (616: every one), at the given scale in twentieths (28: 1.40, on a screen of
// 1920 x 1080; 40: 2, on one of 2048 x 1536; 56: 2.80, on one of 3840 x 2160).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "paint/artwork_surface.h"
#include "paint/canvas.h"
#include "raster/surface.h"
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
    plimbo::TMainForm form{{random, audio, files, PLIMBO_TEST_SOUND_LIBRARY}};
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

namespace {

using plimbo::raster::Surface;

// A 1024 x 768 layer of see-through pixels as lines of text leave them (premultiplied): rows
// of glyph-wide runs of ink with soft edges, gaps between them, and the lines' spacing bare.
std::unique_ptr<Surface> TextLikeLayer() {
    std::string failure;
    std::unique_ptr<Surface> layer =
        Surface::Make(1024, 768, plimbo::raster::PixelFormat::kSeeThrough, failure);
    std::uint32_t seed = 1;
    const auto next = [&seed](std::uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % below;
    };
    const auto ink = [](std::uint32_t alpha) {
        const std::uint32_t c = (230 * alpha + 127) / 255;  // a pale grey, premultiplied
        return alpha << 24 | c << 16 | c << 8 | c;
    };
    for (int y = 0; y < 768; ++y) {
        if (y % 24 >= 16) continue;
        std::uint32_t* row = layer->Row(y);
        for (int x = static_cast<int>(next(4)); x < 1024;) {
            x += 1 + static_cast<int>(next(5));  // the gap
            for (int k = 0, run = 2 + static_cast<int>(next(4)); k < run && x < 1024; ++k, ++x)
                row[x] = k == 0 || k == run - 1 ? ink(20 + next(220)) : ink(255);
        }
    }
    return layer;
}

// The layer laid over a screen of 1024 x 768 by Copy (the drawing of text and see-through
// pictures): as one box, and as 20 x 20 boxes, a tile's, so that the cost of each copy shows.
void BM_BlendTextLikeLayer(benchmark::State& state) {
    const std::unique_ptr<Surface> layer = TextLikeLayer();
    std::vector<std::uint32_t> screen(1024 * 768, 0x00204080u);
    const plimbo::raster::Framebuffer to{screen.data(), 1024, 768, 1024 * 4};
    const int side = state.range(0) != 0 ? 20 : 0;
    for (auto _ : state) {
        if (side == 0) {
            plimbo::raster::Copy(*layer, {0, 0}, to, {0, 0, 1024, 768});
        } else {
            for (int y = 0; y + side <= 768; y += side) {
                for (int x = 0; x + side <= 1024; x += side)
                    plimbo::raster::Copy(*layer, {x, y}, to, {x, y, side, side});
            }
        }
        benchmark::DoNotOptimize(screen.data());
    }
}
BENCHMARK(BM_BlendTextLikeLayer)->ArgName("tiles")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
