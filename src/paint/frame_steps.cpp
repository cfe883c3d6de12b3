#include "paint/frame_steps.h"

#include <cstddef>
#include <unordered_map>

namespace plimbo::paint {

namespace {

// Beyond these many separate rectangles changed in a frame, the one around them all is
// drawn: each rectangle costs a pass over the frame's steps and a request to the display.
constexpr std::size_t kMostChanges = 8;

struct StepHash {
    std::size_t operator()(const Step& step) const;
};

std::size_t StepHash::operator()(const Step& step) const {
    std::uint64_t h = step.serial * 0x9E3779B97F4A7C15ull ^ step.colour;
    const raster::Box& r = step.clip;
    for (const int v : {r.x, r.y, r.w, r.h, step.from.x, step.from.y})
        h = (h ^ static_cast<std::uint32_t>(v)) * 0x100000001B3ull;
    return static_cast<std::size_t>(h ^ (h >> 29));
}

}  // namespace

bool Step::operator==(const Step& other) const {
    return serial == other.serial && colour == other.colour && clip == other.clip &&
           from.x == other.from.x && from.y == other.from.y;
}

void FrameSteps::Finish(const raster::Framebuffer& target) {
    if (target.pixels != lastTarget_) redrawAll_ = true;
    const int width = target.width;
    const int height = target.height;
    FindChanges(width, height);
    for (const raster::Box& area : changed_)
        Draw(target, area);
    lastSteps_.swap(steps_);
    lastTarget_ = target.pixels;
    lastSize_ = {width, height};
    redrawAll_ = false;
}

void FrameSteps::FindChanges(int width, int height) {
    changed_.clear();
    const raster::Box screen{0, 0, width, height};
    if (redrawAll_ || lastSize_.x != width || lastSize_.y != height) {
        AddChange(screen, screen);
        return;
    }
    // The steps both frames share in the same order are matched up; wherever a step of
    // either frame is left unmatched, the frame is drawn again. A pixel outside those places
    // is covered by matched steps alone, the same ones in the same order: it has not changed.
    const std::vector<Step>& before = lastSteps_;
    const std::vector<Step>& now = steps_;
    std::size_t head = 0;
    while (head < before.size() && head < now.size() && before[head] == now[head])
        ++head;
    std::size_t tail = 0;
    while (tail < before.size() - head && tail < now.size() - head &&
           before[before.size() - 1 - tail] == now[now.size() - 1 - tail]) {
        ++tail;
    }
    const std::size_t beforeEnd = before.size() - tail;
    const std::size_t nowEnd = now.size() - tail;
    if (head == beforeEnd || head == nowEnd) {
        for (std::size_t k = head; k < beforeEnd; ++k)
            AddChange(before[k].clip, screen);
        for (std::size_t k = head; k < nowEnd; ++k)
            AddChange(now[k].clip, screen);
        return;
    }
    // In between, each step of this frame takes the first like step of the last frame after
    // the one matched before it.
    struct Alike {
        std::vector<std::size_t> at;  // in the last frame, in order
        std::size_t next = 0;
    };
    std::unordered_map<Step, Alike, StepHash> earlier;
    earlier.reserve(beforeEnd - head);
    for (std::size_t k = head; k < beforeEnd; ++k)
        earlier[before[k]].at.push_back(k);
    std::vector<bool> matched(beforeEnd - head, false);
    std::size_t after = head;  // the last frame's steps before this one are passed
    for (std::size_t k = head; k < nowEnd; ++k) {
        const auto it = earlier.find(now[k]);
        if (it != earlier.end()) {
            Alike& alike = it->second;
            while (alike.next < alike.at.size() && alike.at[alike.next] < after)
                ++alike.next;
            if (alike.next < alike.at.size()) {
                const std::size_t match = alike.at[alike.next++];
                matched[match - head] = true;
                after = match + 1;
                continue;
            }
        }
        AddChange(now[k].clip, screen);
    }
    for (std::size_t k = head; k < beforeEnd; ++k) {
        if (!matched[k - head]) AddChange(before[k].clip, screen);
    }
}

void FrameSteps::AddChange(raster::Box rect, const raster::Box& screen) {
    rect = rect.Intersect(screen);
    if (rect.Empty()) return;
    // Rectangles that overlap become one, so that no pixel is drawn twice.
    for (std::size_t k = 0; k < changed_.size();) {
        if (changed_[k].Overlaps(rect)) {
            rect = changed_[k].Union(rect);
            changed_.erase(changed_.begin() + static_cast<std::ptrdiff_t>(k));
            k = 0;
        } else {
            ++k;
        }
    }
    changed_.push_back(rect);
    if (changed_.size() > kMostChanges) {
        raster::Box around = changed_.front();
        for (const raster::Box& r : changed_)
            around = around.Union(r);
        changed_.assign(1, around);
    }
}

void FrameSteps::Draw(const raster::Framebuffer& target, const raster::Box& area) {
    // What lies under the topmost step that hides the whole area is not drawn.
    std::size_t first = steps_.size();
    while (first > 0) {
        const Step& step = steps_[--first];
        if (step.opaque && step.clip.Intersect(area) == area) break;
    }
    for (std::size_t k = first; k < steps_.size(); ++k) {
        const Step& step = steps_[k];
        const raster::Box shown = step.clip.Intersect(area);
        if (shown.Empty()) continue;
        if (step.surface == nullptr) {
            raster::Fill(target, shown, step.colour);
        } else {
            const raster::Point from{step.from.x + shown.x - step.clip.x,
                                     step.from.y + shown.y - step.clip.y};
            raster::Copy(*step.surface, from, target, shown);
        }
    }
}

}  // namespace plimbo::paint
