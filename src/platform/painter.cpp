#include "platform/painter.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <utility>
#include <vector>

namespace plimbo::platform {

namespace {

using tk::Rect;
using tk::Rgb;

constexpr Rgb kFace = tk::kButtonFace;
constexpr Rgb kShadow{128, 128, 128};
constexpr Rgb kDarkShadow{64, 64, 64};
constexpr Rgb kDisabledText{128, 128, 128};
// The outline of outlined texts: the deep blue of the sky's top.
constexpr Rgb kOutline{4, 26, 64};

// Beyond these many cached texts, or these many bytes of them, those not drawn in the last
// frame are let go.
constexpr std::size_t kTextCacheSize = 256;
constexpr std::size_t kTextCacheBytes = std::size_t{16} << 20;
// A caption measured without a box to hold it (a label that sizes to its text) is measured
// and drawn by no more than its first this many characters; the game's own are short.
constexpr std::size_t kLongestCaption = 1024;  // characters
// Pictures of more pixels than this count against the budget below.
constexpr std::size_t kLargePicture = 256 * 256;
// The surfaces of large pictures kept at once, at 1x: the menu picture or the game's backdrop
// (0.75 MiB each at one byte a pixel) with the playfield and the high-score panel (0.23 MiB
// each). The menu and the backdrop are never on view together: the one out of view is let go
// and made again (in a few milliseconds) when it comes back, rather than held the whole time.
constexpr std::size_t kLargePictureBudget = std::size_t{5} << 18;  // bytes, times scale squared
// Bitmaps that only the cache still holds are let go after this many new ones.
constexpr std::size_t kBitmapSweepEvery = 64;
// Beyond these many separate rectangles changed in a frame, the one around them all is
// drawn: each rectangle costs a pass over the frame's steps and a request to the display.
constexpr std::size_t kMostChanges = 8;
// No picture is stretched beyond this many pixels a side: far beyond any window.
constexpr int kLargestStretch = 1 << 15;

constexpr std::uint32_t Opaque(Rgb c) {
    return 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

// Pictures of pixels rather than artwork, in the format of the window's framebuffer on X11
// desktops, so that drawing one is a copy of rows.
constexpr Uint32 kOpaqueFormat = SDL_PIXELFORMAT_RGB888;
constexpr Uint32 kSeeThroughFormat = SDL_PIXELFORMAT_ARGB8888;
// A picture drawn at more sizes than this (the preview's cells, a banner unrolling) keeps the
// ones drawn last.
constexpr std::size_t kSizesKept = 4;

std::uint32_t* RowOf(SDL_Surface* surface, int y) {
    return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                            static_cast<std::ptrdiff_t>(y) * surface->pitch);
}

std::size_t BytesOf(const SDL_Surface* surface) {
    return static_cast<std::size_t>(surface->h) * static_cast<std::size_t>(surface->pitch);
}

Rect Offset(Rect r, int left, int top) {
    r.left += left;
    r.top += top;
    return r;
}

bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The first `characters` UTF-8 characters of a text.
std::string_view Head(std::string_view text, std::size_t characters) {
    std::size_t end = 0;
    for (std::size_t count = 0; end < text.size(); ++end) {
        if (!IsContinuation(text[end]) && count++ == characters) break;
    }
    return text.substr(0, end);
}

// The last `characters` UTF-8 characters of a text.
std::string_view Tail(std::string_view text, std::size_t characters) {
    std::size_t begin = text.size();
    for (std::size_t count = 0; begin > 0 && count < characters;) {
        if (!IsContinuation(text[--begin])) ++count;
    }
    return text.substr(begin);
}

// No character of the game's fonts is narrower than a pixel, so a box `width` pixels wide
// shows no more than `width` characters of a line: the rest need not be drawn.
std::size_t CharactersShown(int width) {
    return width > 0 ? static_cast<std::size_t>(width) : 0;
}

}  // namespace

Painter::Painter(Scale scale) : scale_(scale) {}

Painter::~Painter() {
    ahead_.reset();
    for (auto& [bitmap, sheets] : bitmaps_) {
        Forget(sheets.plain);
        Forget(sheets.keyed);
    }
    for (auto& [key, text] : texts_)
        SDL_FreeSurface(text.surface);
}

bool Painter::Step::operator==(const Step& other) const {
    return serial == other.serial && colour == other.colour && SDL_RectEquals(&clip, &other.clip) &&
           from.x == other.from.x && from.y == other.from.y;
}

std::size_t Painter::StepHash::operator()(const Step& step) const {
    std::uint64_t h = step.serial * 0x9E3779B97F4A7C15ull ^ step.colour;
    const SDL_Rect& r = step.clip;
    for (const int v : {r.x, r.y, r.w, r.h, step.from.x, step.from.y})
        h = (h ^ static_cast<std::uint32_t>(v)) * 0x100000001B3ull;
    return static_cast<std::size_t>(h ^ (h >> 29));
}

void Painter::Paint(const tk::Window& window, SDL_Surface* target) {
    ++frame_;
    steps_.clear();
    target_ = target;
    if (target != lastTarget_) redrawAll_ = true;
    const int width = target->w;
    const int height = target->h;
    if (const tk::Component* box = window.Closed() ? window.Modal() : nullptr) {
        // The window is gone but for its last message box, which lies over the whole screen.
        FillStep({0, 0, width, height}, tk::kBlack);
        PaintComponent(*box, 0, 0, {0, 0, scale_.WindowLength(width), scale_.WindowLength(height)});
    } else {
        const Rect all{0, 0, window.Width(), window.Height()};
        const std::size_t first = TopCover(window, 0, 0, all);
        // A screen that is no whole multiple of the scale keeps a strip that no window pixel
        // covers.
        if (first == kNone || width != scale_.ToScreen(all.width) ||
            height != scale_.ToScreen(all.height)) {
            FillStep({0, 0, width, height}, window.Colour());
        }
        PaintChildren(window, 0, 0, all, first == kNone ? 0 : first);
    }
    FindChanges(width, height);
    for (const SDL_Rect& area : changed_)
        Draw(area);
    lastSteps_.swap(steps_);
    lastTarget_ = target;
    target_ = nullptr;
    lastSize_ = {width, height};
    redrawAll_ = false;
    ForgetOldTexts();
    if (bitmaps_.size() >= bitmapsAtLastSweep_ + kBitmapSweepEvery) ForgetUnusedBitmaps();
}

void Painter::FindChanges(int width, int height) {
    changed_.clear();
    const SDL_Rect screen{0, 0, width, height};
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

void Painter::AddChange(SDL_Rect rect, const SDL_Rect& screen) {
    if (!SDL_IntersectRect(&rect, &screen, &rect)) return;
    // Rectangles that overlap become one, so that no pixel is drawn twice.
    for (std::size_t k = 0; k < changed_.size();) {
        if (SDL_HasIntersection(&changed_[k], &rect)) {
            SDL_UnionRect(&changed_[k], &rect, &rect);
            changed_.erase(changed_.begin() + static_cast<std::ptrdiff_t>(k));
            k = 0;
        } else {
            ++k;
        }
    }
    changed_.push_back(rect);
    if (changed_.size() > kMostChanges) {
        SDL_Rect around = changed_.front();
        for (const SDL_Rect& r : changed_)
            SDL_UnionRect(&around, &r, &around);
        changed_.assign(1, around);
    }
}

void Painter::Draw(const SDL_Rect& area) {
    // What lies under the topmost step that hides the whole area is not drawn.
    std::size_t first = steps_.size();
    while (first > 0) {
        const Step& step = steps_[--first];
        SDL_Rect within;
        if (step.opaque && SDL_IntersectRect(&step.clip, &area, &within) &&
            SDL_RectEquals(&within, &area)) {
            break;
        }
    }
    for (std::size_t k = first; k < steps_.size(); ++k) {
        const Step& step = steps_[k];
        SDL_Rect shown;
        if (!SDL_IntersectRect(&step.clip, &area, &shown)) continue;
        if (step.surface == nullptr) {
            SDL_FillRect(
                target_, &shown,
                SDL_MapRGB(target_->format, static_cast<Uint8>(step.colour >> 16),
                           static_cast<Uint8>(step.colour >> 8), static_cast<Uint8>(step.colour)));
        } else {
            SDL_Rect from{step.from.x + shown.x - step.clip.x, step.from.y + shown.y - step.clip.y,
                          shown.w, shown.h};
            SDL_BlitSurface(step.surface, &from, target_, &shown);
        }
    }
}

std::size_t Painter::TopCover(const tk::Component& parent, int left, int top, const Rect& clip) {
    const auto& children = parent.Children();
    for (std::size_t k = children.size(); k-- > 0;) {
        const tk::Component& child = *children[k];
        if (!child.Visible() || !Offset(child.DrawRect(), left, top).Contains(clip)) continue;
        if (child.GetKind() == tk::Kind::Panel) return k;
        if (const auto* picture = dynamic_cast<const tk::Picture*>(&child)) {
            const tk::Image& image = picture->GetPicture();
            const Rect rect = picture->DrawRect();
            if (image && !picture->Transparent() &&
                (picture->GetLook().stretched ||
                 (image->Width() >= rect.width && image->Height() >= rect.height))) {
                return k;
            }
        }
    }
    return kNone;
}

void Painter::PaintChildren(const tk::Component& parent, int left, int top, const Rect& clip,
                            std::size_t first) {
    const auto& children = parent.Children();
    // What lies wholly under a panel above it is not drawn, nor are its pictures made: on a
    // screen larger than the menu, the menu panel hides the game's backdrop and playfield,
    // which need not wait for the first frame.
    std::size_t lastPanel = kNone;
    for (std::size_t k = children.size(); k-- > first;) {
        if (children[k]->Visible() && children[k]->GetKind() == tk::Kind::Panel) {
            lastPanel = k;
            break;
        }
    }
    for (std::size_t k = first; k < children.size(); ++k) {
        const tk::Component& child = *children[k];
        if (lastPanel != kNone && k < lastPanel && child.Visible()) {
            const Rect shown = Offset(child.DrawRect(), left, top).Intersect(clip);
            bool hidden = false;
            for (std::size_t j = k + 1; j <= lastPanel && !hidden; ++j) {
                const tk::Component& above = *children[j];
                hidden = above.Visible() && above.GetKind() == tk::Kind::Panel &&
                         Offset(above.DrawRect(), left, top).Contains(shown);
            }
            if (hidden) continue;
        }
        PaintComponent(child, left, top, clip);
    }
}

void Painter::Prepare(const tk::Component& component) {
    // Written down, then forgotten: a clip as large as any text keeps every caption whole.
    const std::size_t kept = steps_.size();
    PaintShown(component, 0, 0, Rect{0, 0, 1 << 20, 1 << 20});
    steps_.resize(kept);
}

void Painter::PaintComponent(const tk::Component& component, int left, int top, const Rect& clip) {
    if (component.Visible()) PaintShown(component, left, top, clip);
}

void Painter::PaintShown(const tk::Component& component, int left, int top, const Rect& clip) {
    Rect box = Offset(component.DrawRect(), left, top);
    const auto* label = dynamic_cast<const tk::Label*>(&component);
    if (label != nullptr && label->GetLook().sizesToText) {
        const SDL_Point size = TextSize(label->Caption(), label->GetFont());
        box.width = size.x;
        box.height = size.y;
    }
    Rect reach = box;
    if (label != nullptr && label->GetLook().outlined) {
        // The outline lies round the box, as far as the parent shows it.
        const int edge = scale_.WindowLength(OutlineOf(label->GetFont()));
        reach = {box.left - edge, box.top - edge, box.width + 2 * edge, box.height + 2 * edge};
    }
    const Rect inner = reach.Intersect(clip);
    if (inner.Empty()) return;
    // A child that hides the whole component saves drawing what lies below it.
    const std::size_t cover =
        component.Children().empty() ? kNone : TopCover(component, box.left, box.top, inner);
    switch (component.GetKind()) {
        case tk::Kind::Picture:
            PaintPicture(static_cast<const tk::Picture&>(component), box, inner);
            break;
        case tk::Kind::Label:
            PaintLabel(*label, box, inner);
            break;
        case tk::Kind::Panel:
            if (cover == kNone) PaintPanel(static_cast<const tk::Panel&>(component), box, inner);
            break;
        case tk::Kind::EditBox:
            PaintEditBox(static_cast<const tk::EditBox&>(component), box, inner);
            break;
        case tk::Kind::Button:
            PaintButton(static_cast<const tk::Button&>(component), box, inner);
            break;
        case tk::Kind::ListBox:
            PaintListBox(static_cast<const tk::ListBox&>(component), box, inner);
            break;
        case tk::Kind::Window:
            break;
    }
    if (!component.Children().empty()) {
        PaintChildren(component, box.left, box.top, inner, cover == kNone ? 0 : cover);
    }
}

void Painter::PaintPicture(const tk::Picture& picture, const Rect& box, const Rect& clip) {
    const tk::Image& image = picture.GetPicture();
    if (!image || image->Width() <= 0 || image->Height() <= 0) return;
    const bool transparent = picture.Transparent();
    Sheet* sheet = BitmapSheet(image, transparent);
    if (sheet == nullptr) return;
    std::uint64_t serial = 0;
    SDL_Surface* pixels = nullptr;
    SDL_Rect on{};
    if (picture.GetLook().stretched) {
        on = OnScreen(box);
        pixels = AtSize(*image, transparent, *sheet, on.w, on.h, serial);
    } else {
        // Natural size from the top-left corner; nothing where it does not reach. At a scale
        // that is not whole, the picture's last screen pixels reach past its box, which cuts
        // them where its edge is rounded to.
        on = {scale_.ToScreen(box.left), scale_.ToScreen(box.top), scale_.Covering(image->Width()),
              scale_.Covering(image->Height())};
        pixels = AtSize(*image, transparent, *sheet, on.w, on.h, serial);
    }
    if (pixels != nullptr) Copy(pixels, serial, on, clip);
}

void Painter::PaintLabel(const tk::Label& label, const Rect& box, const Rect& clip) {
    const auto& look = label.GetLook();
    if (!look.transparent) Fill(box, label.Colour(), clip);
    const SDL_Rect on = OnScreen(box);
    int x = on.x;
    if (look.centred) {
        const TextSheet* text = TextEntry(Head(label.Caption(), kLongestCaption), label.GetFont(),
                                          label.GetFont().colour);
        if (text != nullptr) x += (on.w - text->width) / 2;
    }
    Text(label.Caption(), label.GetFont(), label.GetFont().colour, x, on.y, clip,
         look.outlined ? OutlineOf(label.GetFont()) : 0);
}

void Painter::PaintPanel(const tk::Panel& panel, const Rect& box, const Rect& clip) {
    Fill(box, panel.Colour(), clip);
    if (panel.RaisedBevel()) Edge(box, tk::kWhite, kShadow, clip);
}

void Painter::PaintEditBox(const tk::EditBox& edit, const Rect& box, const Rect& clip) {
    const bool enabled = edit.Enabled();
    Fill(box, enabled ? edit.Colour() : kFace, clip);
    Edge(box, kShadow, tk::kWhite, clip);  // sunken
    const tk::Font& font = edit.GetFont();
    const TextSheet* sample = TextEntry("Ag", font, font.colour);
    const int textHeight = sample != nullptr ? sample->height : 0;  // screen pixels
    const SDL_Rect on = OnScreen(box);
    int x = scale_.ToScreen(box.left + 3);
    const int y = on.y + (on.h - textHeight) / 2;
    const Rect inside{box.left + 2, box.top + 2, box.width - 4, box.height - 4};
    const Rect textClip = inside.Intersect(clip);
    // Room for the text and the caret after it, in screen pixels. A text too long for the box
    // shows its end, where the caret is, as every edit box does; only that end is drawn.
    const int room = scale_.ToScreen(inside.left + inside.width - 1) - x;
    int width = 0;
    if (const TextSheet* entry = TextEntry(Tail(edit.Text(), CharactersShown(room)), font,
                                           enabled ? font.colour : kDisabledText)) {
        if (entry->width > room) x += room - entry->width;
        Copy(entry->surface, entry->serial, {x, y, entry->width, entry->height}, textClip);
        width = entry->width;
    }
    if (&edit == edit.Owner().Focus()) {
        // The caret, one window pixel wide.
        const SDL_Rect caret{x + width, y, scale_.Line(), textHeight};
        const SDL_Rect within = OnScreen(textClip);
        SDL_Rect shown;
        if (SDL_IntersectRect(&caret, &within, &shown)) FillStep(shown, tk::kBlack);
    }
}

void Painter::PaintButton(const tk::Button& button, const Rect& box, const Rect& clip) {
    Fill(box, kFace, clip);
    Edge(box, tk::kWhite, kDarkShadow, clip);
    Edge({box.left + 1, box.top + 1, box.width - 2, box.height - 2}, kFace, kShadow, clip);
    const tk::Font& font = button.GetFont();
    const tk::Rgb colour = button.Enabled() ? font.colour : kDisabledText;
    if (const TextSheet* text = TextEntry(button.Caption(), font, colour)) {
        const SDL_Rect on = OnScreen(box);
        Text(button.Caption(), font, colour, on.x + (on.w - text->width) / 2,
             on.y + (on.h - text->height) / 2, clip);
    }
    if (&button == button.Owner().Focus()) {
        // The dotted focus rectangle, four pixels inside the edge.
        const Rect focus{box.left + 4, box.top + 4, box.width - 8, box.height - 8};
        for (int x = focus.left; x < focus.left + focus.width; x += 2) {
            Fill({x, focus.top, 1, 1}, tk::kBlack, clip);
            Fill({x, focus.top + focus.height - 1, 1, 1}, tk::kBlack, clip);
        }
        for (int y = focus.top; y < focus.top + focus.height; y += 2) {
            Fill({focus.left, y, 1, 1}, tk::kBlack, clip);
            Fill({focus.left + focus.width - 1, y, 1, 1}, tk::kBlack, clip);
        }
    }
}

void Painter::PaintListBox(const tk::ListBox& list, const Rect& box, const Rect& clip) {
    Fill(box, list.Colour(), clip);
    const tk::Font& font = list.GetFont();
    const auto& items = list.Items();
    for (std::size_t row = 0; row < items.size(); ++row) {
        const int y = box.top + static_cast<int>(row) * list.ItemHeight();
        if (y >= clip.top + clip.height) break;
        // Cut on a whole character where the list ends, never through a glyph.
        const int x = scale_.ToScreen(box.left + 2);
        const int room = scale_.ToScreen(box.left + box.width) - x;
        std::string_view shown = Head(items[row], CharactersShown(room));
        if (Face* face = fonts_.Get(font, scale_)) {
            shown = Head(shown, CharactersWithin(*face, shown, room));
        }
        Text(std::string(shown), font, font.colour, x, scale_.ToScreen(y), clip);
    }
}

void Painter::Fill(const Rect& rect, Rgb colour, const Rect& clip) {
    const Rect r = rect.Intersect(clip);
    if (r.Empty()) return;
    FillStep(OnScreen(r), colour);
}

void Painter::FillStep(const SDL_Rect& to, Rgb colour) {
    Step step;
    step.colour = (std::uint32_t{colour.r} << 16) | (std::uint32_t{colour.g} << 8) | colour.b;
    step.clip = to;
    steps_.push_back(step);
}

void Painter::Edge(const Rect& rect, Rgb light, Rgb dark, const Rect& clip) {
    const int right = rect.left + rect.width - 1;
    const int bottom = rect.top + rect.height - 1;
    Fill({rect.left, rect.top, rect.width, 1}, light, clip);
    Fill({rect.left, rect.top, 1, rect.height}, light, clip);
    Fill({rect.left, bottom, rect.width, 1}, dark, clip);
    Fill({right, rect.top, 1, rect.height}, dark, clip);
}

void Painter::Copy(SDL_Surface* surface, std::uint64_t serial, const SDL_Rect& at,
                   const Rect& clip) {
    SDL_assert(at.w == surface->w && at.h == surface->h);
    const SDL_Rect within = OnScreen(clip);
    Step step;
    if (!SDL_IntersectRect(&at, &within, &step.clip)) return;
    step.surface = surface;
    step.serial = serial;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_GetSurfaceBlendMode(surface, &blend);
    step.opaque = blend == SDL_BLENDMODE_NONE;
    // Only the part shown.
    step.from = {step.clip.x - at.x, step.clip.y - at.y};
    steps_.push_back(step);
}

SDL_Rect Painter::OnScreen(const Rect& rect) const {
    // Each edge to its own nearest screen pixel: boxes that meet in the window meet on the
    // screen.
    const int left = scale_.ToScreen(rect.left);
    const int top = scale_.ToScreen(rect.top);
    return {left, top, scale_.ToScreen(rect.left + rect.width) - left,
            scale_.ToScreen(rect.top + rect.height) - top};
}

SDL_Point Painter::TextSize(const std::string& text, const tk::Font& font) {
    const auto inWindow = [&](int screen) { return scale_.WindowLength(screen); };
    if (const TextSheet* entry = TextEntry(Head(text, kLongestCaption), font, font.colour)) {
        return {inWindow(entry->width), inWindow(entry->height)};
    }
    const Face* face = fonts_.Get(font, scale_);
    return {0, face != nullptr ? inWindow(LineHeight(*face)) : 0};
}

tk::TextMetrics Painter::Metrics() {
    const auto inWindow = [this](int screen) { return scale_.WindowLength(screen); };
    return {[this, inWindow](std::string_view text, const tk::Font& font) {
                Face* face = fonts_.Get(font, scale_);
                return face != nullptr ? inWindow(LineWidth(*face, text)) : 0;
            },
            [this, inWindow](const tk::Font& font) {
                const Face* face = fonts_.Get(font, scale_);
                return face != nullptr ? inWindow(LineHeight(*face)) : 0;
            }};
}

SDL_Point Painter::Text(const std::string& text, const tk::Font& font, Rgb colour, int x, int y,
                        const Rect& clip, int outline) {
    const int shown = scale_.ToScreen(clip.left + clip.width) - x;  // screen pixels
    const TextSheet* entry = TextEntry(Head(text, CharactersShown(shown)), font, colour, outline);
    if (entry == nullptr) return {0, 0};
    Copy(entry->surface, entry->serial, {x - outline, y - outline, entry->width, entry->height},
         clip);
    return {entry->width, entry->height};
}

int Painter::OutlineOf(const tk::Font& font) const {
    // A thirteenth of the text's height: two pixels round the pop-up's 27 at 1x.
    const long pixels = scale_.FontSize(font.pixels) / 64;
    return std::max<int>(1, static_cast<int>((pixels + 6) / 13));
}

const Painter::TextSheet* Painter::TextEntry(std::string_view text, const tk::Font& font,
                                             Rgb colour, int outline) {
    if (text.empty()) return nullptr;
    const FaceChoice face = ChooseFace(font);
    std::string key(text);
    key += '\x1f';
    key += std::to_string(reinterpret_cast<std::uintptr_t>(face.data));
    key += ',' + std::to_string(face.style) + ',' + std::to_string(scale_.FontSize(font.pixels)) +
           ',' + std::to_string((colour.r << 16) | (colour.g << 8) | colour.b) + ',' +
           std::to_string(outline);
    if (auto it = texts_.find(key); it != texts_.end()) {
        it->second.lastFrame = frame_;
        return it->second.surface != nullptr ? &it->second : nullptr;
    }
    TextSheet entry;
    entry.lastFrame = frame_;
    if (Face* lettering = fonts_.Get(font, scale_)) {
        // Coverage in alpha, the colour in every pixel: blended onto what lies below.
        entry.surface = outline > 0
                            ? RenderOutlinedLine(*lettering, text, colour, {kOutline, outline})
                            : RenderLine(*lettering, text, colour);
        if (entry.surface != nullptr) {
            SDL_SetSurfaceBlendMode(entry.surface, SDL_BLENDMODE_BLEND);
            entry.serial = ++serials_;
            entry.width = entry.surface->w;
            entry.height = entry.surface->h;
        } else {
            std::fprintf(stderr, "Plimbo: text of %zu bytes: %s\n", text.size(), SDL_GetError());
        }
    }
    entry.bytes = key.size() + (entry.surface != nullptr ? BytesOf(entry.surface) : 0);
    textBytes_ += entry.bytes;
    const TextSheet& cached = texts_.emplace(std::move(key), entry).first->second;
    return cached.surface != nullptr ? &cached : nullptr;
}

bool Painter::IsArtwork(const tk::Bitmap& bitmap) {
    return bitmap.Artwork(1) != nullptr;
}

void Painter::DecodeAhead(const tk::Image& image) {
    if (ahead_ || !image || bitmaps_.contains(image.get()) || !IsArtwork(*image)) return;
    const ArtworkSize size = ArtworkSize::Natural(*image, scale_);
    if (static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) <=
        kLargePicture) {
        return;
    }
    DecodeAhead(std::make_unique<PictureDecode>(*image, size));
}

void Painter::DecodeAhead(std::unique_ptr<PictureDecode> decode) {
    if (ahead_ || !decode) return;
    const std::size_t bytes = decode->Bytes();
    MakeRoomFor(bytes);
    largeBytes_ += bytes;
    ahead_ = std::move(decode);
}

void Painter::FinishAhead(Sheet& into) {
    largeBytes_ -= ahead_->Bytes();
    std::string failure;
    SDL_Surface* surface = ahead_->Take(failure);
    ahead_.reset();
    if (surface == nullptr) {
        // Made as any other picture, which fails alike and says why.
        std::fprintf(stderr, "Plimbo: %s\n", failure.c_str());
        return;
    }
    into = Sheet{surface, ++serials_, frame_, true, {}};
    largeBytes_ += BytesOf(surface);
}

Painter::Sheet* Painter::BitmapSheet(const tk::Image& image, bool transparent) {
    BitmapSheets& entry = bitmaps_[image.get()];
    entry.keep = image;
    Sheet& sheet = transparent ? entry.keyed : entry.plain;
    if (ahead_ && !transparent && sheet.surface == nullptr && IsArtwork(*image)) {
        const ArtworkSize size = ArtworkSize::Natural(*image, scale_);
        const tk::PictureFile* file = image->Artwork(std::max(1, RenderingFor(*image, size)));
        if (file != nullptr && file->data == ahead_->File().data && size == ahead_->Size()) {
            FinishAhead(sheet);
        }
    }
    if (sheet.surface == nullptr && !MakeSheet(*image, transparent, sheet)) return nullptr;
    sheet.lastFrame = frame_;
    return &sheet;
}

bool Painter::MakeSheet(const tk::Bitmap& bitmap, bool transparent, Sheet& sheet) {
    // A built-in picture comes from its artwork at its own size at our scale; any other from
    // its pixels, at its own size (stretched to the scale as it is drawn).
    if (IsArtwork(bitmap)) {
        const ArtworkSize size = ArtworkSize::Natural(bitmap, scale_);
        const bool large =
            static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) >
            kLargePicture;
        if (large) MakeRoomFor(ArtworkBytes(bitmap, size, transparent));
        std::string failure;
        SDL_Surface* made = MakeArtworkSurface(bitmap, size, transparent, failure);
        if (made == nullptr) {
            std::fprintf(stderr, "Plimbo: %s\n", failure.c_str());
            return false;
        }
        sheet = Sheet{made, ++serials_, frame_, large, {}};
        if (large) largeBytes_ += BytesOf(made);
        return true;
    }
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const bool large = count > kLargePicture;
    if (large) MakeRoomFor(count * sizeof(std::uint32_t));
    SDL_Surface* made = SDL_CreateRGBSurfaceWithFormat(
        0, width, height, 32, transparent ? kSeeThroughFormat : kOpaqueFormat);
    if (made == nullptr) {
        std::fprintf(stderr, "Plimbo: picture %dx%d: %s\n", width, height, SDL_GetError());
        return false;
    }
    const std::vector<Rgb>& pixels = bitmap.Pixels();
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = RowOf(made, y);
        const Rgb* from = pixels.data() + static_cast<std::ptrdiff_t>(y) * width;
        for (int x = 0; x < width; ++x)
            row[x] = Opaque(from[x]);
    }
    if (transparent) {
        const std::uint32_t key = RowOf(made, height - 1)[0];
        for (int y = 0; y < height; ++y) {
            std::uint32_t* row = RowOf(made, y);
            for (int x = 0; x < width; ++x) {
                if (row[x] == key) row[x] = 0;
            }
        }
    }
    SDL_SetSurfaceBlendMode(made, transparent ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    sheet = Sheet{made, ++serials_, frame_, large, {}};
    if (large) largeBytes_ += BytesOf(made);
    return true;
}

SDL_Surface* Painter::Stretch(SDL_Surface* own, int width, int height) {
    // One byte a pixel is for the large pictures at their own size: stretched, they are in
    // the screen's format.
    const bool indexed = SDL_ISPIXELFORMAT_INDEXED(own->format->format);
    const Uint32 format = indexed ? kOpaqueFormat : own->format->format;
    SDL_Surface* stretched = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format);
    if (stretched == nullptr) {
        std::fprintf(stderr, "Plimbo: picture %dx%d: %s\n", width, height, SDL_GetError());
        return nullptr;
    }
    // A squeezed picture reads better blended than with rows left out; see-through pictures
    // of pixels keep whole pixels, or their edges would blend with the transparent ones.
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    SDL_GetSurfaceBlendMode(own, &blend);
    SDL_Surface* source = indexed ? SDL_ConvertSurfaceFormat(own, format, 0) : own;
    if (blend != SDL_BLENDMODE_NONE || source == nullptr ||
        SDL_SoftStretchLinear(source, nullptr, stretched, nullptr) != 0) {
        SDL_SetSurfaceBlendMode(own, SDL_BLENDMODE_NONE);
        SDL_BlitScaled(own, nullptr, stretched, nullptr);
        SDL_SetSurfaceBlendMode(own, blend);
    }
    if (source != own) SDL_FreeSurface(source);
    SDL_SetSurfaceBlendMode(stretched, blend);
    return stretched;
}

SDL_Surface* Painter::AtSize(const tk::Bitmap& bitmap, bool transparent, Sheet& sheet, int width,
                             int height, std::uint64_t& serial) {
    SDL_Surface* own = sheet.surface;
    if (own->w == width && own->h == height) {
        serial = sheet.serial;
        return own;
    }
    for (Sized& sized : sheet.sized) {
        if (sized.surface->w == width && sized.surface->h == height) {
            sized.lastFrame = frame_;
            serial = sized.serial;
            return sized.surface;
        }
    }
    // Far beyond any window: a box of the form's asks for no more.
    if (width <= 0 || height <= 0 || width > kLargestStretch || height > kLargestStretch) {
        return nullptr;
    }
    // A built-in picture is made at that size from its artwork, a picture of pixels
    // stretched from them.
    SDL_Surface* made = nullptr;
    if (IsArtwork(bitmap)) {
        std::string failure;
        made = MakeArtworkSurface(bitmap, ArtworkSize::Stretched(bitmap, width, height),
                                  transparent, failure);
        if (made == nullptr) std::fprintf(stderr, "Plimbo: %s\n", failure.c_str());
    } else {
        made = Stretch(own, width, height);
    }
    if (made == nullptr) return nullptr;
    if (sheet.sized.size() >= kSizesKept) {
        auto oldest = std::min_element(
            sheet.sized.begin(), sheet.sized.end(),
            [](const Sized& a, const Sized& b) { return a.lastFrame < b.lastFrame; });
        if (sheet.large) largeBytes_ -= BytesOf(oldest->surface);
        SDL_FreeSurface(oldest->surface);
        sheet.sized.erase(oldest);
    }
    sheet.sized.push_back({made, ++serials_, frame_});
    if (sheet.large) largeBytes_ += BytesOf(made);
    serial = sheet.sized.back().serial;
    return made;
}

void Painter::MakeRoomFor(std::size_t wanted) {
    const auto steps = static_cast<std::size_t>(scale_.Steps());
    const std::size_t budget =
        kLargePictureBudget * steps * steps / (Scale::kSteps * Scale::kSteps);
    while (largeBytes_ + wanted > budget) {
        Sheet* oldest = nullptr;
        for (auto& [bitmap, sheets] : bitmaps_) {
            for (Sheet* t : {&sheets.plain, &sheets.keyed}) {
                if (t->surface == nullptr || !t->large || t->lastFrame == frame_) continue;
                if (oldest == nullptr || t->lastFrame < oldest->lastFrame) oldest = t;
            }
        }
        // Everything large is on view: go over the budget rather than draw less.
        if (oldest == nullptr) return;
        Forget(*oldest);
    }
}

void Painter::Forget(Sheet& sheet) {
    if (sheet.surface == nullptr) return;
    if (sheet.large) largeBytes_ -= BytesOf(sheet.surface);
    SDL_FreeSurface(sheet.surface);
    for (const Sized& sized : sheet.sized) {
        if (sheet.large) largeBytes_ -= BytesOf(sized.surface);
        SDL_FreeSurface(sized.surface);
    }
    sheet = Sheet{};
}

void Painter::ForgetUnusedBitmaps() {
    for (auto it = bitmaps_.begin(); it != bitmaps_.end();) {
        if (it->second.keep.use_count() == 1) {
            Forget(it->second.plain);
            Forget(it->second.keyed);
            it = bitmaps_.erase(it);
        } else {
            ++it;
        }
    }
    bitmapsAtLastSweep_ = bitmaps_.size();
}

void Painter::ForgetOldTexts() {
    if (texts_.size() <= kTextCacheSize && textBytes_ <= kTextCacheBytes) return;
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (it->second.lastFrame < frame_) {
            SDL_FreeSurface(it->second.surface);
            textBytes_ -= it->second.bytes;
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace plimbo::platform
