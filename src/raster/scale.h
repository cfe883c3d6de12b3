// The scale at which the window is drawn on the screen: the largest multiple of 0.05 at which
// the designed 1024 x 768 fits the screen, at least 1. The window code lays itself out in its
// own pixels, as designed; only the platform knows of screen pixels, through this.
#pragma once

namespace plimbo::raster {

class Scale {
  public:
    // The scale goes in steps of a twentieth: a 20-pixel cell is then a whole number of screen
    // pixels (20 s) at every scale, so the playfield's grid stays exact.
    static constexpr int kSteps = 20;

    constexpr Scale() = default;  // 1
    // `steps` twentieths, at least 1.
    static constexpr Scale Twentieths(int steps) { return Scale(steps < kSteps ? kSteps : steps); }
    static constexpr Scale Whole(int scale) { return Twentieths(scale * kSteps); }

    constexpr int Steps() const { return steps_; }
    constexpr bool IsWhole() const { return steps_ % kSteps == 0; }
    constexpr double Factor() const { return static_cast<double>(steps_) / kSteps; }
    friend constexpr bool operator==(Scale, Scale) = default;

    // The screen pixel at which a window position lands: x times the scale, to the nearest
    // (halves up). Each edge of a box is rounded on its own, so that boxes that meet in the
    // window meet on the screen, with neither a gap nor an overlap between them.
    constexpr int ToScreen(int x) const { return FloorDiv(x * steps_ + kSteps / 2, kSteps); }
    // The window position whose screen pixels hold screen pixel `x`: mouse positions.
    constexpr int ToWindow(int x) const { return FloorDiv(x * kSteps + kSteps / 2 - 1, steps_); }
    // A length in screen pixels as window pixels, rounded up: how much of the window a text
    // drawn at this scale takes.
    constexpr int WindowLength(int screen) const { return -FloorDiv(-screen * kSteps, steps_); }
    // A picture of `length` window pixels at this scale, in whole screen pixels (rounded up):
    // it covers its box wherever the box's edges are rounded to.
    constexpr int Covering(int length) const { return -FloorDiv(-length * steps_, kSteps); }
    // A line one window pixel thick: the nearest whole number of screen pixels, at least one.
    constexpr int Line() const { return (steps_ + kSteps / 2) / kSteps; }
    // A font's character height in FreeType's 1/64 pixels at this scale.
    constexpr long FontSize(int pixels) const {
        return (static_cast<long>(pixels) * steps_ * 64 + kSteps / 2) / kSteps;
    }
    // How many window pixels a screen of `screen` pixels holds: all of them at 1; at a larger
    // scale the nearest even number, so that the window's centring rules, which halve the
    // window's size, centre its panels on the screen to a pixel.
    constexpr int WindowSize(int screen) const {
        if (steps_ == kSteps) return screen;
        return 2 * FloorDiv(screen * kSteps + steps_, 2 * steps_);
    }

  private:
    explicit constexpr Scale(int steps) : steps_(steps) {}
    static constexpr int FloorDiv(int a, int b) {
        return a / b - (a % b != 0 && (a < 0) != (b < 0));
    }

    int steps_ = kSteps;
};

// The designed size of the window's layout, which the screen must hold at the scale.
inline constexpr int kDesignedWidth = 1024;
inline constexpr int kDesignedHeight = 768;

// The scale for a screen of this size: the largest multiple of 0.05 with 1024 s by 768 s on
// the screen, never below 1.
Scale ScaleFor(int screenWidth, int screenHeight);

}  // namespace plimbo::raster
