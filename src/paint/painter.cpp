#include "paint/painter.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdio>
#include <utility>
#include <vector>

#include "toolkit/look.h"
#include "utf8/utf8.h"

namespace plimbo::paint {

namespace {

using tk::Rect;
using tk::Rgb;

constexpr Rgb kShadow{128, 128, 128};
// A caption measured without a box to hold it (a label that sizes to its text) is measured
// and drawn by no more than its first this many characters; the game's own are short.
constexpr std::size_t kLongestCaption = 1024;  // characters

// The rectangle `by` pixels inside each edge.
Rect Inset(Rect r, int by) {
    return {r.left + by, r.top + by, r.width - 2 * by, r.height - 2 * by};
}

Rect Offset(Rect r, int left, int top) {
    r.left += left;
    r.top += top;
    return r;
}

// No character of the game's fonts is narrower than a pixel, so a box `width` pixels wide
// shows no more than `width` characters of a line: the rest need not be drawn.
std::size_t CharactersShown(int width) {
    return width > 0 ? static_cast<std::size_t>(width) : 0;
}

}  // namespace

Painter::Painter(raster::Scale scale) : scale_(scale) {}

Painter::~Painter() = default;

raster::Point Painter::FitScreen(int width, int height) {
    if (const raster::Scale scale = raster::ScaleFor(width, height); scale != scale_) {
        scale_ = scale;
        pictures_.Rescale(scale);
        texts_.Rescale(scale);
        steps_.RedrawAll();
    }
    return {scale_.WindowSize(width), scale_.WindowSize(height)};
}

void Painter::Paint(const tk::Window& window, const raster::Framebuffer& target) {
    ++clock_.frame;
    steps_.Begin();
    const int width = target.width;
    const int height = target.height;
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
    steps_.Finish(target);
    texts_.ForgetOld();
    pictures_.Sweep();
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

void Painter::MakeSurfacesFor(const tk::Component& component) {
    // Written down, then forgotten: a clip as large as any text keeps every caption whole.
    const std::size_t kept = steps_.Count();
    PaintShown(component, 0, 0, Rect{0, 0, 1 << 20, 1 << 20});
    steps_.Keep(kept);
}

void Painter::PaintComponent(const tk::Component& component, int left, int top, const Rect& clip) {
    if (component.Visible()) PaintShown(component, left, top, clip);
}

void Painter::PaintShown(const tk::Component& component, int left, int top, const Rect& clip) {
    Rect box = Offset(component.DrawRect(), left, top);
    const auto* label = dynamic_cast<const tk::Label*>(&component);
    if (label != nullptr && label->GetLook().sizesToText) {
        const raster::Point size = TextSize(label->Caption(), label->GetFont());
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
    std::uint64_t serial = 0;
    const raster::Surface* pixels = nullptr;
    raster::Box on{};
    if (picture.GetLook().stretched) {
        on = OnScreen(box);
        pixels = pictures_.Surface(image, transparent, on.w, on.h, serial);
    } else {
        // Natural size from the top-left corner; nothing where it does not reach. At a scale
        // that is not whole, the picture's last screen pixels reach past its box, which cuts
        // them where its edge is rounded to.
        on = {scale_.ToScreen(box.left), scale_.ToScreen(box.top), scale_.Covering(image->Width()),
              scale_.Covering(image->Height())};
        pixels = pictures_.Surface(image, transparent, on.w, on.h, serial);
    }
    if (pixels != nullptr) Copy(*pixels, serial, on, clip);
}

void Painter::PaintLabel(const tk::Label& label, const Rect& box, const Rect& clip) {
    const auto& look = label.GetLook();
    if (!look.transparent) Fill(box, label.Colour(), clip);
    const raster::Box on = OnScreen(box);
    int x = on.x;
    if (look.centred) {
        const TextSheet* text = TextEntry(utf8::Head(label.Caption(), kLongestCaption),
                                          label.GetFont(), label.GetFont().colour);
        if (text != nullptr) x += (on.w - text->width) / 2;
    }
    Text(label.Caption(), label.GetFont(), label.GetFont().colour, x, on.y, clip,
         look.outlined ? OutlineOf(label.GetFont()) : 0);
}

void Painter::PaintPanel(const tk::Panel& panel, const Rect& box, const Rect& clip) {
    switch (panel.GetEdge()) {
        case tk::Panel::Edge::Flat:
            Fill(box, panel.Colour(), clip);
            break;
        case tk::Panel::Edge::RaisedBevel:
            Fill(box, panel.Colour(), clip);
            Edge(box, tk::kWhite, kShadow, clip);
            break;
        case tk::Panel::Edge::Frame: {
            // As the frames round the side panel and the playfield: a dark line round a bevel
            // three pixels wide, on the side panel's night sky.
            constexpr int kBevel = 3;
            Edge(box, tk::look::kOutline, tk::look::kOutline, clip);
            for (int k = 1; k <= kBevel; ++k)
                Edge(Inset(box, k), tk::look::kLight, tk::look::kDark, clip);
            Gradient(Inset(box, kBevel + 1), panel.Colour(), tk::look::kNightDeep, clip);
            break;
        }
    }
}

void Painter::PaintEditBox(const tk::EditBox& edit, const Rect& box, const Rect& clip) {
    // A dark well like those of the side panel's score and level, sunk into the panel; one
    // that takes no typing lies flat in it, its text muted; the focus rings it in gold.
    const bool enabled = edit.Enabled();
    const bool focused = &edit == edit.Owner().Focus();
    if (enabled) {
        Edge(box, tk::look::kDark, tk::look::kLight, clip);
        Fill(Inset(box, 1), edit.Colour(), clip);
        Edge(Inset(box, 1), tk::look::kOutline, tk::look::kWellEdge, clip);
    } else {
        Fill(box, edit.Colour(), clip);
        Edge(box, tk::look::kDark, tk::look::kDark, clip);
    }
    if (focused) Edge(Inset(box, 1), tk::look::kGold, tk::look::kGold, clip);
    const tk::Font& font = edit.GetFont();
    const TextSheet* sample = TextEntry("Ag", font, font.colour);
    const int textHeight = sample != nullptr ? sample->height : 0;  // screen pixels
    const raster::Box on = OnScreen(box);
    int x = scale_.ToScreen(box.left + 4);
    const int y = on.y + (on.h - textHeight) / 2;
    const Rect inside = Inset(box, 2);
    const Rect textClip = inside.Intersect(clip);
    // Room for the text and the caret after it, in screen pixels. A text too long for the box
    // shows its end, where the caret is, as every edit box does; only that end is drawn.
    const int room = scale_.ToScreen(inside.left + inside.width - 1) - x;
    int width = 0;
    if (const TextSheet* entry = TextEntry(utf8::Tail(edit.Text(), CharactersShown(room)), font,
                                           enabled ? font.colour : tk::look::kMutedText)) {
        if (entry->width > room) x += room - entry->width;
        Copy(*entry->surface, entry->serial, {x, y, entry->width, entry->height}, textClip);
        width = entry->width;
    }
    if (focused) {
        // The caret, one window pixel wide, in the focus's gold.
        const raster::Box caret{x + width, y, scale_.Line(), textHeight};
        const raster::Box shown = caret.Intersect(OnScreen(textClip));
        if (!shown.Empty()) FillStep(shown, tk::look::kGold);
    }
}

void Painter::PaintButton(const tk::Button& button, const Rect& box, const Rect& clip) {
    // Raised as the frames are, on the side panel's night sky, its caption in the gold of the
    // panel's words; the focus is a gold ring inside the bevel.
    constexpr int kBevel = 2;
    Edge(box, tk::look::kOutline, tk::look::kOutline, clip);
    for (int k = 1; k <= kBevel; ++k)
        Edge(Inset(box, k), tk::look::kLight, tk::look::kDark, clip);
    const Rect face = Inset(box, kBevel + 1);
    Gradient(face, button.Colour(), tk::look::kNightDeep, clip);
    if (&button == button.Owner().Focus()) Edge(face, tk::look::kGold, tk::look::kGold, clip);
    const tk::Font& font = button.GetFont();
    const tk::Rgb colour = button.Enabled() ? font.colour : tk::look::kMutedText;
    if (const TextSheet* text = TextEntry(button.Caption(), font, colour)) {
        const raster::Box on = OnScreen(box);
        Text(button.Caption(), font, colour, on.x + (on.w - text->width) / 2,
             on.y + (on.h - text->height) / 2, clip);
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
        std::string_view shown = utf8::Head(items[row], CharactersShown(room));
        if (Face* face = texts_.FaceOf(font)) {
            shown = utf8::Head(shown, CharactersWithin(*face, shown, room));
        }
        Text(std::string(shown), font, font.colour, x, scale_.ToScreen(y), clip);
    }
}

void Painter::Fill(const Rect& rect, Rgb colour, const Rect& clip) {
    const Rect r = rect.Intersect(clip);
    if (r.Empty()) return;
    FillStep(OnScreen(r), colour);
}

void Painter::FillStep(const raster::Box& to, Rgb colour) {
    Step step;
    step.colour = (std::uint32_t{colour.r} << 16) | (std::uint32_t{colour.g} << 8) | colour.b;
    step.clip = to;
    steps_.Add(step);
}

void Painter::Gradient(const Rect& rect, Rgb top, Rgb bottom, const Rect& clip) {
    // A fill a screen row at a time, each row its own shade.
    const raster::Box on = OnScreen(rect);
    const raster::Box shown = on.Intersect(OnScreen(rect.Intersect(clip)));
    if (shown.Empty()) return;
    const auto mix = [&](int a, int b, int row) {
        const int span = std::max(1, on.h - 1);
        return static_cast<std::uint8_t>(a + ((b - a) * row * 2 + span) / (2 * span));
    };
    for (int y = shown.y; y < shown.y + shown.h; ++y) {
        const int row = y - on.y;
        FillStep({shown.x, y, shown.w, 1},
                 {mix(top.r, bottom.r, row), mix(top.g, bottom.g, row), mix(top.b, bottom.b, row)});
    }
}

void Painter::Edge(const Rect& rect, Rgb light, Rgb dark, const Rect& clip) {
    const int right = rect.left + rect.width - 1;
    const int bottom = rect.top + rect.height - 1;
    Fill({rect.left, rect.top, rect.width, 1}, light, clip);
    Fill({rect.left, rect.top, 1, rect.height}, light, clip);
    Fill({rect.left, bottom, rect.width, 1}, dark, clip);
    Fill({right, rect.top, 1, rect.height}, dark, clip);
}

void Painter::Copy(const raster::Surface& surface, std::uint64_t serial, const raster::Box& at,
                   const Rect& clip) {
    assert(at.w == surface.Width() && at.h == surface.Height());
    Step step;
    step.clip = at.Intersect(OnScreen(clip));
    if (step.clip.Empty()) return;
    step.surface = &surface;
    step.serial = serial;
    step.opaque = surface.Opaque();
    // Only the part shown.
    step.from = {step.clip.x - at.x, step.clip.y - at.y};
    steps_.Add(step);
}

raster::Box Painter::OnScreen(const Rect& rect) const {
    // Each edge to its own nearest screen pixel: boxes that meet in the window meet on the
    // screen.
    const int left = scale_.ToScreen(rect.left);
    const int top = scale_.ToScreen(rect.top);
    return {left, top, scale_.ToScreen(rect.left + rect.width) - left,
            scale_.ToScreen(rect.top + rect.height) - top};
}

raster::Point Painter::TextSize(const std::string& text, const tk::Font& font) {
    const auto inWindow = [&](int screen) { return scale_.WindowLength(screen); };
    if (const TextSheet* entry = TextEntry(utf8::Head(text, kLongestCaption), font, font.colour)) {
        return {inWindow(entry->width), inWindow(entry->height)};
    }
    const Face* face = texts_.FaceOf(font);
    return {0, face != nullptr ? inWindow(LineHeight(*face)) : 0};
}

tk::TextMetrics Painter::Metrics() {
    const auto inWindow = [this](int screen) { return scale_.WindowLength(screen); };
    return {[this, inWindow](std::string_view text, const tk::Font& font) {
                Face* face = texts_.FaceOf(font);
                return face != nullptr ? inWindow(LineWidth(*face, text)) : 0;
            },
            [this, inWindow](const tk::Font& font) {
                const Face* face = texts_.FaceOf(font);
                return face != nullptr ? inWindow(LineHeight(*face)) : 0;
            }};
}

raster::Point Painter::Text(const std::string& text, const tk::Font& font, Rgb colour, int x, int y,
                            const Rect& clip, int outline) {
    const int shown = scale_.ToScreen(clip.left + clip.width) - x;  // screen pixels
    const TextSheet* entry =
        TextEntry(utf8::Head(text, CharactersShown(shown)), font, colour, outline);
    if (entry == nullptr) return {0, 0};
    Copy(*entry->surface, entry->serial, {x - outline, y - outline, entry->width, entry->height},
         clip);
    return {entry->width, entry->height};
}

int Painter::OutlineOf(const tk::Font& font) const {
    // A thirteenth of the text's height: two pixels round the pop-up's 27 at 1x.
    const long pixels = scale_.FontSize(font.pixels) / 64;
    return std::max<int>(1, static_cast<int>((pixels + 6) / 13));
}

}  // namespace plimbo::paint
