#include "platform/painter.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <vector>

#include "toolkit/png.h"

namespace plimbo::platform {

namespace {

using tk::Rect;
using tk::Rgb;

constexpr Rgb kFace{212, 208, 200};  // buttons, disabled edit boxes
constexpr Rgb kShadow{128, 128, 128};
constexpr Rgb kDarkShadow{64, 64, 64};
constexpr Rgb kDisabledText{128, 128, 128};

// Beyond these many cached texts, or these many bytes of them, those not drawn in the last
// frame are let go.
constexpr std::size_t kTextCacheSize = 256;
constexpr std::size_t kTextCacheBytes = std::size_t{16} << 20;
// A caption measured without a box to hold it (a label that sizes to its text) is measured
// and drawn by no more than its first this many characters; the game's own are short.
constexpr std::size_t kLongestCaption = 1024;  // characters
// Pictures of more texels than this are written into their textures in place.
constexpr std::size_t kLargePicture = 256 * 256;
// The textures of large pictures kept at once, at 1x: the menu picture or the game's backdrop
// (3 MiB each) with the playfield and the high-score panel (0.94 MiB each). The menu and the
// backdrop are never on view together: the one out of view is let go and made again (in a
// few milliseconds) when it comes back, rather than held the whole time.
constexpr std::size_t kLargeTextureBudget = std::size_t{5} << 20;  // bytes, times scale squared
// Bitmaps that only the cache still holds are let go after this many new ones.
constexpr std::size_t kBitmapSweepEvery = 64;
// Beyond these many separate rectangles changed in a frame, the one around them all is
// drawn: each rectangle costs a pass over the frame's steps and a request to the display.
constexpr std::size_t kMostChanges = 8;

constexpr std::uint32_t Opaque(Rgb c) {
    return 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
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

Painter::Painter(SDL_Renderer* renderer, int scale)
    : renderer_(renderer), scale_(std::max(1, scale)) {}

Painter::~Painter() {
    FinishAhead();
    for (auto& [bitmap, textures] : bitmaps_) {
        Forget(textures.plain);
        Forget(textures.keyed);
    }
    for (auto& [key, text] : texts_) {
        if (text.texture != nullptr) SDL_DestroyTexture(text.texture);
    }
}

bool Painter::Step::operator==(const Step& other) const {
    return serial == other.serial && colour == other.colour && SDL_RectEquals(&to, &other.to) &&
           SDL_RectEquals(&clip, &other.clip) && SDL_RectEquals(&from, &other.from);
}

std::size_t Painter::StepHash::operator()(const Step& step) const {
    std::uint64_t h = step.serial * 0x9E3779B97F4A7C15ull ^ step.colour;
    for (const SDL_Rect* r : {&step.to, &step.clip, &step.from}) {
        for (const int v : {r->x, r->y, r->w, r->h})
            h = (h ^ static_cast<std::uint32_t>(v)) * 0x100000001B3ull;
    }
    return static_cast<std::size_t>(h ^ (h >> 29));
}

void Painter::Paint(const tk::Window& window) {
    ++frame_;
    steps_.clear();
    const Rect all{0, 0, window.Width(), window.Height()};
    const std::size_t first = TopCover(window, 0, 0, all);
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    // A screen that is no whole multiple of the scale keeps a strip that no window pixel covers.
    if (first == kNone || width != all.width * scale_ || height != all.height * scale_) {
        FillStep({0, 0, width, height}, window.Colour());
    }
    PaintChildren(window, 0, 0, all, first == kNone ? 0 : first);
    FindChanges(width, height);
    TakeInStretchedSteps({0, 0, width, height});
    for (const SDL_Rect& area : changed_)
        Draw(area);
    lastSteps_.swap(steps_);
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

void Painter::TakeInStretchedSteps(const SDL_Rect& screen) {
    // A stretched copy clipped anywhere else than it always is would pick its source pixels
    // a little differently (SDL rounds the clipped part's source anew): one that is to be
    // drawn again is drawn again whole.
    for (bool more = true; more;) {
        more = false;
        for (const Step& step : steps_) {
            if (step.texture == nullptr || (step.from.w == step.to.w && step.from.h == step.to.h))
                continue;
            for (const SDL_Rect& area : changed_) {
                SDL_Rect both;
                if (SDL_IntersectRect(&step.clip, &area, &both) &&
                    !SDL_RectEquals(&both, &step.clip)) {
                    AddChange(step.clip, screen);
                    more = true;
                    break;
                }
            }
        }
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
        const bool stretched =
            step.texture != nullptr && (step.from.w != step.to.w || step.from.h != step.to.h);
        // Stretched copies are clipped by the renderer, the rest by hand.
        SetClip(stretched ? &shown : nullptr);
        if (step.texture == nullptr) {
            SDL_SetRenderDrawColor(renderer_, static_cast<Uint8>(step.colour >> 16),
                                   static_cast<Uint8>(step.colour >> 8),
                                   static_cast<Uint8>(step.colour), 255);
            SDL_RenderFillRect(renderer_, &shown);
        } else if (!stretched) {
            const SDL_Rect from{step.from.x + shown.x - step.to.x,
                                step.from.y + shown.y - step.to.y, shown.w, shown.h};
            SDL_RenderCopy(renderer_, step.texture, &from, &shown);
        } else {
            SDL_RenderCopy(renderer_, step.texture, &step.from, &step.to);
        }
    }
    SetClip(nullptr);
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
    for (std::size_t k = first; k < children.size(); ++k) {
        PaintComponent(*children[k], left, top, clip);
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
    const Rect inner = box.Intersect(clip);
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
    const Texture* texture = BitmapTexture(image, picture.Transparent());
    if (texture == nullptr) return;
    // Natural size from the top-left corner unless stretched; nothing where it does not reach.
    const Rect at = picture.GetLook().stretched
                        ? box
                        : Rect{box.left, box.top, image->Width(), image->Height()};
    Copy(texture->texture, texture->serial, texture->width, texture->height, OnScreen(at), clip);
}

void Painter::PaintLabel(const tk::Label& label, const Rect& box, const Rect& clip) {
    const auto& look = label.GetLook();
    if (!look.transparent) Fill(box, label.Colour(), clip);
    const SDL_Rect on = OnScreen(box);
    int x = on.x;
    if (look.centred) {
        const TextTexture* text = TextEntry(Head(label.Caption(), kLongestCaption), label.GetFont(),
                                            label.GetFont().colour);
        if (text != nullptr) x += (on.w - text->width) / 2;
    }
    Text(label.Caption(), label.GetFont(), label.GetFont().colour, x, on.y, clip);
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
    const TextTexture* sample = TextEntry("Ag", font, font.colour);
    const int textHeight = sample != nullptr ? sample->height : 0;  // screen pixels
    const SDL_Rect on = OnScreen(box);
    int x = on.x + 3 * scale_;
    const int y = on.y + (on.h - textHeight) / 2;
    const Rect inside{box.left + 2, box.top + 2, box.width - 4, box.height - 4};
    const Rect textClip = inside.Intersect(clip);
    // Room for the text and the caret after it, in screen pixels. A text too long for the box
    // shows its end, where the caret is, as every edit box does; only that end is drawn.
    const int room = (inside.left + inside.width - 1) * scale_ - x;
    int width = 0;
    if (const TextTexture* entry = TextEntry(Tail(edit.Text(), CharactersShown(room)), font,
                                             enabled ? font.colour : kDisabledText)) {
        if (entry->width > room) x += room - entry->width;
        Copy(entry->texture, entry->serial, entry->width, entry->height,
             {x, y, entry->width, entry->height}, textClip);
        width = entry->width;
    }
    if (&edit == edit.Owner().Focus()) {
        // The caret, one window pixel wide.
        const SDL_Rect caret{x + width, y, scale_, textHeight};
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
    if (const TextTexture* text = TextEntry(button.Caption(), font, colour)) {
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
        Text(items[row], font, font.colour, (box.left + 2) * scale_, y * scale_, clip);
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
    step.to = to;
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

void Painter::Copy(SDL_Texture* texture, std::uint64_t serial, int width, int height,
                   const SDL_Rect& at, const Rect& clip) {
    const SDL_Rect within = OnScreen(clip);
    Step step;
    if (!SDL_IntersectRect(&at, &within, &step.clip)) return;
    step.texture = texture;
    step.serial = serial;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(texture, &blend);
    step.opaque = blend == SDL_BLENDMODE_NONE;
    step.from = {0, 0, width, height};
    step.to = at;
    if (at.w == width && at.h == height) {
        // Unscaled: only the part shown.
        step.from = {step.clip.x - at.x, step.clip.y - at.y, step.clip.w, step.clip.h};
        step.to = step.clip;
    }
    steps_.push_back(step);
}

SDL_Rect Painter::OnScreen(const Rect& rect) const {
    return {rect.left * scale_, rect.top * scale_, rect.width * scale_, rect.height * scale_};
}

SDL_Point Painter::TextSize(const std::string& text, const tk::Font& font) {
    const auto inWindow = [&](int screen) { return (screen + scale_ - 1) / scale_; };
    if (const TextTexture* entry = TextEntry(Head(text, kLongestCaption), font, font.colour)) {
        return {inWindow(entry->width), inWindow(entry->height)};
    }
    const Face* face = fonts_.Get(font, scale_);
    return {0, face != nullptr ? inWindow(LineHeight(*face)) : 0};
}

SDL_Point Painter::Text(const std::string& text, const tk::Font& font, Rgb colour, int x, int y,
                        const Rect& clip) {
    const int shown = (clip.left + clip.width) * scale_ - x;  // screen pixels
    const TextTexture* entry = TextEntry(Head(text, CharactersShown(shown)), font, colour);
    if (entry == nullptr) return {0, 0};
    Copy(entry->texture, entry->serial, entry->width, entry->height,
         {x, y, entry->width, entry->height}, clip);
    return {entry->width, entry->height};
}

const Painter::TextTexture* Painter::TextEntry(std::string_view text, const tk::Font& font,
                                               Rgb colour) {
    if (text.empty()) return nullptr;
    const FaceChoice face = ChooseFace(font);
    std::string key(text);
    key += '\x1f';
    key += std::to_string(reinterpret_cast<std::uintptr_t>(face.data));
    key += ',' + std::to_string(face.style) + ',' + std::to_string(font.pixels * scale_) + ',' +
           std::to_string((colour.r << 16) | (colour.g << 8) | colour.b);
    if (auto it = texts_.find(key); it != texts_.end()) {
        it->second.lastFrame = frame_;
        return it->second.texture != nullptr ? &it->second : nullptr;
    }
    TextTexture entry;
    entry.lastFrame = frame_;
    if (Face* lettering = fonts_.Get(font, scale_)) {
        if (SDL_Surface* surface = RenderLine(*lettering, text, colour)) {
            entry.texture = SDL_CreateTextureFromSurface(renderer_, surface);
            entry.serial = ++serials_;
            entry.width = surface->w;
            entry.height = surface->h;
            SDL_FreeSurface(surface);
        }
        if (entry.texture == nullptr) {
            std::fprintf(stderr, "Plimbo: text of %zu bytes: %s\n", text.size(), SDL_GetError());
        }
    }
    entry.bytes = key.size() + static_cast<std::size_t>(entry.width) *
                                   static_cast<std::size_t>(entry.height) * sizeof(std::uint32_t);
    textBytes_ += entry.bytes;
    const TextTexture& cached = texts_.emplace(std::move(key), entry).first->second;
    return cached.texture != nullptr ? &cached : nullptr;
}

void Painter::DecodeAhead(const tk::Image& image) {
    if (ahead_ || !image) return;
    const int texels = std::min(scale_, tk::kLargestArtworkScale);
    const tk::PictureFile* file = image->Artwork(texels);
    const int width = image->Width() * texels;
    const int height = image->Height() * texels;
    const std::size_t bytes =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * sizeof(std::uint32_t);
    if (file == nullptr || bytes <= kLargePicture * sizeof(std::uint32_t)) return;
    if (bitmaps_.contains(image.get())) return;
    MakeRoomFor(bytes);
    SDL_Texture* made = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888,
                                          SDL_TEXTUREACCESS_STREAMING, width, height);
    void* target = nullptr;
    int pitch = 0;
    if (made == nullptr || SDL_LockTexture(made, nullptr, &target, &pitch) != 0) {
        // Made as any other picture when it is first drawn.
        if (made != nullptr) SDL_DestroyTexture(made);
        return;
    }
    largeBytes_ += bytes;
    ahead_ = std::make_unique<Ahead>();
    ahead_->image = image;
    ahead_->texture = Texture{made, 0, width, height, frame_, true};
    // The thread touches nothing but the file's bytes, its pixels and its own failure.
    ahead_->decoding = std::thread([file, target, pitch, width, ahead = ahead_.get()] {
        try {
            tk::DecodePng(*file, [&](int y, const Rgb* from) {
                auto* row = reinterpret_cast<std::uint32_t*>(
                    static_cast<std::uint8_t*>(target) + static_cast<std::ptrdiff_t>(y) * pitch);
                for (int x = 0; x < width; ++x)
                    row[x] = Opaque(from[x]);
            });
        } catch (const std::exception& error) {
            ahead->failure = error.what();
        }
    });
}

void Painter::FinishAhead() {
    if (!ahead_) return;
    ahead_->decoding.join();
    Texture& texture = ahead_->texture;
    SDL_UnlockTexture(texture.texture);
    if (!ahead_->failure.empty()) {
        std::fprintf(stderr, "Plimbo: %s\n", ahead_->failure.c_str());
        Forget(texture);  // the picture is left out, as one that failed when first drawn
    } else {
        SDL_SetTextureBlendMode(texture.texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(texture.texture, SDL_ScaleModeLinear);
        texture.serial = ++serials_;
        texture.lastFrame = frame_;
        BitmapTextures& entry = bitmaps_[ahead_->image.get()];
        entry.keep = ahead_->image;
        entry.plain = texture;
    }
    ahead_.reset();
}

const Painter::Texture* Painter::BitmapTexture(const tk::Image& image, bool transparent) {
    if (ahead_ && ahead_->image == image) FinishAhead();
    BitmapTextures& entry = bitmaps_[image.get()];
    entry.keep = image;
    Texture& texture = transparent ? entry.keyed : entry.plain;
    if (texture.texture == nullptr && !MakeTexture(*image, transparent, texture)) return nullptr;
    texture.lastFrame = frame_;
    return &texture;
}

bool Painter::MakeTexture(const tk::Bitmap& bitmap, bool transparent, Texture& texture) {
    // A built-in picture comes from its artwork at the largest scale there is up to ours
    // (SDL enlarges it the rest of the way); any other from its pixels.
    int texels = std::min(scale_, tk::kLargestArtworkScale);
    while (texels > 1 && bitmap.Artwork(texels) == nullptr)
        --texels;
    const tk::PictureFile* file = bitmap.Artwork(texels);
    const int width = bitmap.Width() * texels;
    const int height = bitmap.Height() * texels;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Opaque pictures as 0x00RRGGBB; see-through ones as 0xAARRGGBB with the key colour (the
    // bottom-left pixel's) fully transparent, as SDL makes of a colour key.
    const Uint32 format = transparent ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888;
    // Large pictures are written in place through a lock, which saves a copy of megabytes
    // at start-up; small ones are static textures, which SDL blits faster.
    const bool large = count > kLargePicture;
    if (large) MakeRoomFor(count * sizeof(std::uint32_t));
    SDL_Texture* made = SDL_CreateTexture(
        renderer_, format, large ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, width,
        height);
    if (made == nullptr) {
        std::fprintf(stderr, "Plimbo: picture %dx%d: %s\n", width, height, SDL_GetError());
        return false;
    }
    std::vector<std::uint32_t> buffer;
    void* target = nullptr;
    int pitch = width * static_cast<int>(sizeof(std::uint32_t));
    if (large) {
        if (SDL_LockTexture(made, nullptr, &target, &pitch) != 0) {
            std::fprintf(stderr, "Plimbo: picture %dx%d: %s\n", width, height, SDL_GetError());
            SDL_DestroyTexture(made);
            return false;
        }
    } else {
        buffer.resize(count);
        target = buffer.data();
    }
    const auto rowAt = [&](int y) {
        return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(target) +
                                                static_cast<std::ptrdiff_t>(y) * pitch);
    };
    const auto putRow = [&](int y, const Rgb* from) {
        std::uint32_t* row = rowAt(y);
        for (int x = 0; x < width; ++x)
            row[x] = Opaque(from[x]);
    };
    bool decoded = true;
    if (file != nullptr) {
        try {
            tk::DecodePng(*file, putRow);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "Plimbo: %s\n", error.what());
            decoded = false;
        }
    } else {
        const std::vector<Rgb>& pixels = bitmap.Pixels();
        for (int y = 0; y < height; ++y)
            putRow(y, pixels.data() + static_cast<std::ptrdiff_t>(y) * width);
    }
    if (decoded && transparent) {
        // The key is known once the last row is in: the see-through pixels go in a second pass.
        const std::uint32_t key = rowAt(height - 1)[0];
        for (int y = 0; y < height; ++y) {
            std::uint32_t* row = rowAt(y);
            for (int x = 0; x < width; ++x) {
                if (row[x] == key) row[x] = 0;
            }
        }
    }
    if (large) {
        SDL_UnlockTexture(made);
    } else {
        SDL_UpdateTexture(made, nullptr, buffer.data(), pitch);
    }
    if (!decoded) {
        SDL_DestroyTexture(made);
        return false;
    }
    SDL_SetTextureBlendMode(made, transparent ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    // A squeezed banner reads better blended than with rows left out; see-through pictures
    // keep whole pixels, or their edges would blend with the transparent ones.
    if (!transparent) SDL_SetTextureScaleMode(made, SDL_ScaleModeLinear);
    texture = Texture{made, ++serials_, width, height, frame_, large};
    if (large) largeBytes_ += count * sizeof(std::uint32_t);
    return true;
}

void Painter::MakeRoomFor(std::size_t wanted) {
    const std::size_t budget = kLargeTextureBudget * static_cast<std::size_t>(scale_ * scale_);
    while (largeBytes_ + wanted > budget) {
        Texture* oldest = nullptr;
        for (auto& [bitmap, textures] : bitmaps_) {
            for (Texture* t : {&textures.plain, &textures.keyed}) {
                if (t->texture == nullptr || !t->large || t->lastFrame == frame_) continue;
                if (oldest == nullptr || t->lastFrame < oldest->lastFrame) oldest = t;
            }
        }
        // Everything large is on view: go over the budget rather than draw less.
        if (oldest == nullptr) return;
        Forget(*oldest);
    }
}

void Painter::Forget(Texture& texture) {
    if (texture.texture == nullptr) return;
    SDL_DestroyTexture(texture.texture);
    if (texture.large) {
        largeBytes_ -=
            static_cast<std::size_t>(texture.width) * texture.height * sizeof(std::uint32_t);
    }
    texture = Texture{};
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
            if (it->second.texture != nullptr) SDL_DestroyTexture(it->second.texture);
            textBytes_ -= it->second.bytes;
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

void Painter::SetClip(const SDL_Rect* clip) {
    if (clip == nullptr) {
        if (!clipSet_) return;
        SDL_RenderSetClipRect(renderer_, nullptr);
        clipSet_ = false;
        return;
    }
    if (clipSet_ && SDL_RectEquals(clip, &clip_)) return;
    SDL_RenderSetClipRect(renderer_, clip);
    clip_ = *clip;
    clipSet_ = true;
}

}  // namespace plimbo::platform
