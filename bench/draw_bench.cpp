// One whole frame of the game screen drawn into memory, with the given number of playfield
// cells shown (616: every one).
#include <benchmark/benchmark.h>

#include "platform/canvas.h"
#include "rules/random.h"
#include "scores/memory_file_layer.h"
#include "sound/audio.h"
#include "ui/main_form.h"

namespace {

void BM_DrawGameScreen(benchmark::State& state) {
    plimbo::TapeRandom random;
    plimbo::SilentAudio audio;
    plimbo::MemoryFileLayer files;
    plimbo::TMainForm form({random, audio, files});
    form.window.Resize(1024, 768);
    form.PanelIntro.Hide();
    const auto shown = static_cast<int>(state.range(0));
    for (int n = 1; n <= shown; ++n) {
        tk::Picture& cell = form.Cell(n);
        cell.SetTransparent(true);
        cell.AssignPicture(*form.b[static_cast<std::size_t>(n % 11 + 1)]);
        cell.Show();
    }
    plimbo::platform::OffscreenCanvas canvas(1024, 768);
    canvas.Draw(form.window);  // the textures are made once, on the first frame
    for (auto _ : state) {
        canvas.Draw(form.window);
        benchmark::DoNotOptimize(canvas.Pixel(512, 384));
    }
}
BENCHMARK(BM_DrawGameScreen)->Arg(616)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
