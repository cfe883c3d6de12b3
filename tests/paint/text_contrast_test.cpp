// Every text of the game's screens reads on what lies behind it: measured from the pixels
// drawn, each stroke of a text has, within two pixels of it, a pixel of at least 4.5 to 1
// against it in relative luminance, so that it stands out of whatever is drawn round it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "paint/painter.h"
#include "rules/fall.h"
#include "rules/playfield.h"
#include "support/form_fixture.h"
#include "toolkit/look.h"
#include "toolkit/message_box.h"

namespace plimbo::paint {
namespace {

using raster::Scale;
using tk::Rgb;

double Luminance(std::uint32_t pixel) {
    const auto linear = [](std::uint32_t level) {
        const double c = level / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(pixel >> 16 & 0xFF) + 0.7152 * linear(pixel >> 8 & 0xFF) +
           0.0722 * linear(pixel & 0xFF);
}

double Contrast(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The window drawn at a scale into pixels of its own.
class Screen {
  public:
    explicit Screen(Scale scale)
        : painter_(scale),
          width_(scale.ToScreen(1024)),
          height_(scale.ToScreen(768)),
          pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {}

    void Draw(const tk::Window& window) {
        painter_.Paint(window,
                       {pixels_.data(), width_, height_, static_cast<std::ptrdiff_t>(width_) * 4});
    }
    tk::TextMetrics Metrics() { return painter_.Metrics(); }
    Scale GetScale() const { return painter_.GetScale(); }

    // How a text of `colour` within the component's box (and the outline round it) reads: the
    // median over the pixels of its strokes (within 20 levels of its colour) of the best
    // contrast within two window pixels, and how many such pixels there are.
    std::pair<double, int> TextContrast(const tk::Component& component, Rgb colour) {
        int width = component.Width();
        int height = component.Height();
        const auto* label = dynamic_cast<const tk::Label*>(&component);
        if (label != nullptr && label->GetLook().sizesToText) {
            const raster::Point size = painter_.TextSize(label->Caption(), label->GetFont());
            width = size.x;
            height = size.y;
        }
        int left = component.Left() - 3;
        int top = component.Top() - 3;
        // Up to the window, whose own place is on the desktop.
        for (const tk::Component* p = component.Parent(); p->Parent() != nullptr; p = p->Parent()) {
            left += p->DrawRect().left;
            top += p->DrawRect().top;
        }
        const Scale s = GetScale();
        const int x0 = std::max(0, s.ToScreen(left));
        const int y0 = std::max(0, s.ToScreen(top));
        const int x1 = std::min(width_, s.ToScreen(left + width + 6));
        const int y1 = std::min(height_, s.ToScreen(top + height + 6));
        const int reach = s.ToScreen(2);
        std::vector<double> best;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const std::uint32_t p = At(x, y);
                const int far = std::max({std::abs(static_cast<int>(p >> 16 & 0xFF) - colour.r),
                                          std::abs(static_cast<int>(p >> 8 & 0xFF) - colour.g),
                                          std::abs(static_cast<int>(p & 0xFF) - colour.b)});
                if (far > 20) continue;
                const double own = Luminance(p);
                double most = 1;
                for (int v = std::max(0, y - reach); v <= std::min(height_ - 1, y + reach); ++v) {
                    for (int u = std::max(0, x - reach); u <= std::min(width_ - 1, x + reach); ++u)
                        most = std::max(most, Contrast(own, Luminance(At(u, v))));
                }
                best.push_back(most);
            }
        }
        if (best.empty()) return {0, 0};
        std::nth_element(best.begin(), best.begin() + best.size() / 2, best.end());
        return {best[best.size() / 2], static_cast<int>(best.size())};
    }

  private:
    std::uint32_t At(int x, int y) const {
        return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                       static_cast<std::size_t>(x)];
    }

    Painter painter_;
    int width_;
    int height_;
    std::vector<std::uint32_t> pixels_;
};

struct Text {
    const char* what;
    const tk::Component* component;
    Rgb colour;
};

void ExpectReadable(Screen& screen, const std::vector<Text>& texts, const char* where) {
    for (const Text& text : texts) {
        const auto [contrast, strokes] = screen.TextContrast(*text.component, text.colour);
        EXPECT_GT(strokes, 2) << where << ": " << text.what << " not drawn";
        EXPECT_GE(contrast, 4.5) << where << ": " << text.what << " at "
                                 << screen.GetScale().Steps() / 20.0;
    }
}

class TextContrast : public ::testing::TestWithParam<int> {};

TEST_P(TextContrast, EveryTextOfTheGameAndTheHighScorePanelReadsOnItsBackground) {
    testing::FormFixture game;
    game.StartUp();
    TMainForm& form = game.form;
    Screen screen(Scale::Twentieths(GetParam()));
    // The table viewed from the menu: the name box disabled, OK focused.
    form.ImageHighClick();
    screen.Draw(form.window);
    std::vector<Text> table = {{"Name:", &form.Label12, tk::kWhite},
                               {"OK", &form.Buttonok, tk::look::kGold}};
    for (const auto& label : form.PlaceNumbers)
        table.push_back({"a rank", label.get(), label->GetFont().colour});
    table.push_back({"the table's rows", &form.HighList, tk::kGrey});
    ExpectReadable(screen, table, "the table from the menu");
    form.Hightext.SetText("Zoe");  // as a name shown disabled would be
    screen.Draw(form.window);
    ExpectReadable(screen, {{"a disabled name", &form.Hightext, tk::look::kMutedText}},
                   "the table from the menu");
    form.ButtonokClick();

    // A game, paused.
    form.ImageStartClick();
    SetScore(form.Playfield(), 1250);
    form.window.KeyDown('P');
    ASSERT_TRUE(form.Labelpause.Visible());
    // The score's pop-up on its way up over the playfield.
    form.VisaPoint.SetCaption("250");
    form.VisaPoint.SetTop(200);
    screen.Draw(form.window);
    ExpectReadable(screen,
                   {{"Pause (P)", &form.Labelpause, tk::kWhite},
                    {"the score", &form.Point, tk::kWhite},
                    {"the level", &form.LevelText, tk::kWhite},
                    {"the score's pop-up", &form.VisaPoint, tk::kAqua}},
                   "the pause");
    form.window.KeyDown('P');

    // The name entry, a name typed.
    GameOver(form.Playfield());
    ASSERT_EQ(form.ScreenState(), TScreenState::NameEntry);
    form.window.TypeText("Zoe");
    screen.Draw(form.window);
    ExpectReadable(screen, {{"the name typed", &form.Hightext, tk::look::kText}}, "name entry");

    // A message box over it all.
    tk::MessageBox box(form.window, "SFX-error. Reinstall Plimbo", screen.Metrics());
    screen.Draw(form.window);
    std::vector<Text> message;
    for (const tk::Component* part : form.window.Children().back()->Children()) {
        if (part->GetKind() == tk::Kind::Button) message.push_back({"OK", part, tk::look::kGold});
        if (part->GetKind() == tk::Kind::Label) {
            message.push_back({"the message", part, tk::look::kText});
        }
        for (const tk::Component* inner : part->Children())
            message.push_back({"the caption", inner, tk::look::kGold});
    }
    ASSERT_EQ(message.size(), 3u);
    ExpectReadable(screen, message, "a message box");
}

// 1, 1.40 (1920 x 1080) and 2.80 (3840 x 2160).
INSTANTIATE_TEST_SUITE_P(Scales, TextContrast, ::testing::Values(20, 28, 56));

}  // namespace
}  // namespace plimbo::paint
