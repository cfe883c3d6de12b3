// A frame written down as its drawing steps and compared with the last frame's: only the
// rectangles where the two differ are drawn again (a panel shown, a cell moved), so that a key
// press does not cost a whole screen of pixels drawn and sent to the display.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "raster/surface.h"

namespace plimbo::paint {

// What the painter's caches share: the frame being drawn (the last one, between frames) and
// the serials of the surfaces they make, each never given to another surface, as a surface
// let go and a new one may have the same address.
struct PaintClock {
    std::uint64_t frame = 0;
    std::uint64_t serials = 0;  // the last one given
    std::uint64_t NewSerial() { return ++serials; }
};

// One drawing step of a frame: a fill of `clip` (screen pixels) with `colour`, or a copy
// onto `clip` of the surface's pixels of the same size from `from` on.
struct Step {
    const raster::Surface* surface = nullptr;  // nullptr: a fill
    std::uint64_t serial = 0;                  // the surface's: the same pointer may be a new one
    std::uint32_t colour = 0;
    raster::Point from{};
    raster::Box clip{};
    bool opaque = true;  // hides all that lies under `clip`
    // Steps that look the same: of the same surface (by serial) or colour, in one place.
    bool operator==(const Step& other) const;
};

class FrameSteps {
  public:
    // A new frame, with no steps yet.
    void Begin() { steps_.clear(); }
    void Add(const Step& step) { steps_.push_back(step); }
    // Steps written down and then forgotten: those after the first `kept`.
    std::size_t Count() const { return steps_.size(); }
    void Keep(std::size_t kept) { steps_.resize(kept); }

    // Draws the frame into `target`, which still holds the last one: only where it differs
    // from that (all of it the first time, after RedrawAll, or when the target is another or
    // of another size). The frame is then the last one.
    void Finish(const raster::Framebuffer& target);
    // The next frame is drawn whole: the target has lost what it showed.
    void RedrawAll() { redrawAll_ = true; }
    // Where the last frame was drawn, in screen pixels, none overlapping: empty when it looked
    // as the one before.
    const std::vector<raster::Box>& Changed() const { return changed_; }

  private:
    // Where this frame's steps differ from the last frame's, into changed_.
    void FindChanges(int width, int height);
    void AddChange(raster::Box rect, const raster::Box& screen);
    // Carries out this frame's steps within `area` of the target.
    void Draw(const raster::Framebuffer& target, const raster::Box& area);

    std::vector<Step> steps_;      // this frame's
    std::vector<Step> lastSteps_;  // the frame on the target
    std::vector<raster::Box> changed_;
    const std::uint32_t* lastTarget_ = nullptr;  // the target's pixels at the last frame
    raster::Point lastSize_{-1, -1};             // and its size
    bool redrawAll_ = true;
};

}  // namespace plimbo::paint
