// The window's components: a tree of plain state with small operations. The platform reads
// the tree to draw it; nothing here draws, plays or waits.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/bitmap.h"

namespace tk {

class Window;

enum class Kind { Window, Picture, Label, Panel, EditBox, Button, ListBox };

// Panels, edit boxes, buttons and list boxes lie above the pictures and labels of their parent.
constexpr bool IsWindowed(Kind kind) {
    return kind == Kind::Panel || kind == Kind::EditBox || kind == Kind::Button ||
           kind == Kind::ListBox;
}

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool Contains(const Rect& other) const;
    Rect Intersect(const Rect& other) const;
    bool Empty() const { return width <= 0 || height <= 0; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Character height in pixels at 96 dpi of a size in points, to the nearest pixel.
constexpr int PointsToPixels(int points) {
    return (points * 96 + 36) / 72;
}

struct Font {
    std::string face = "MS Sans Serif";
    int pixels = 11;  // character height without internal leading
    int points = 8;   // the same size in points
    bool bold = false;
    bool italic = false;
    Rgb colour = kBlack;

    static Font Pixels(std::string face, int pixels, Rgb colour, bool bold = false,
                       bool italic = false);
    static Font Points(std::string face, int points, Rgb colour, bool bold = false);
};

class Component {
  public:
    // Registers with its parent, which must outlive it: declare a parent before its children,
    // so that the children go first.
    Component(Component& parent, Kind kind, std::string name, Rect bounds, bool visible = true);
    // Leaves its parent's children (and the focus, if it holds it).
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    const std::string& Name() const { return name_; }
    Kind GetKind() const { return kind_; }
    Component* Parent() const { return parent_; }
    // Bottom to top: the stacking order in which the children are drawn.
    const std::vector<Component*>& Children() const { return children_; }
    Window& Owner() const { return window_; }

    int Left() const { return bounds_.left; }
    int Top() const { return bounds_.top; }
    int Width() const { return bounds_.width; }
    int Height() const { return bounds_.height; }
    const Rect& Bounds() const { return bounds_; }
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);
    void SetBounds(Rect bounds);

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // It and every parent up to the window are shown.
    bool Showing() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    Rgb Colour() const { return colour_; }
    void SetColour(Rgb colour);
    const Font& GetFont() const { return font_; }
    void SetFont(Font font);
    void SetFontColour(Rgb colour);
    void SetFontPoints(int points);

    // The mouse pointer is a cross over this component.
    bool crossPointer = false;

    // Where the component is drawn, in its parent's pixels (a picture that fills its parent
    // covers the parent's whole client area).
    virtual Rect DrawRect() const { return bounds_; }

  protected:
    explicit Component(Window& self);  // the window itself: the root of the tree

    // Applies a change and asks for a redraw when the component was or is on view.
    template <class Apply>
    void Change(Apply&& apply);

  private:
    Window& window_;
    Component* parent_ = nullptr;
    Kind kind_;
    std::string name_;
    std::vector<Component*> children_;
    Rect bounds_;
    bool visible_ = true;
    bool enabled_ = true;
    Rgb colour_ = kBlack;
    Font font_;
};

class Picture : public Component {
  public:
    struct Look {
        bool transparent = false;  // pixels of the key colour are not drawn
        bool stretched = false;    // scaled to the component's size
        bool fillsParent = false;  // always covers the parent's whole client area
        bool sizesToPicture = false;
    };
    Picture(Component& parent, std::string name, Rect bounds, bool visible, Look look);

    const Image& GetPicture() const { return picture_; }
    // Replaces the bitmap; a picture that sizes to its bitmap takes the bitmap's size.
    void SetPicture(Image picture);
    // Copies another picture's bitmap: a shared reference, since no bitmap ever changes.
    void AssignPicture(const Picture& from) { SetPicture(from.picture_); }

    bool Transparent() const { return look_.transparent; }
    void SetTransparent(bool transparent);
    const Look& GetLook() const { return look_; }

    Rect DrawRect() const override;

  private:
    Image picture_;
    Look look_;
};

class Label : public Component {
  public:
    struct Look {
        bool transparent = false;  // no background
        bool sizesToText = false;  // the box follows the caption and font
        bool centred = false;      // the text is centred in its box
        // A dark outline round the text, beyond its box, so that it reads over any picture.
        bool outlined = false;
    };
    Label(Component& parent, std::string name, Rect bounds, bool visible, std::string caption,
          Font font, Look look);

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);
    const Look& GetLook() const { return look_; }

    Rect DrawRect() const override;

  private:
    std::string caption_;
    Look look_;
};

class Panel : public Component {
  public:
    enum class Edge {
        Flat,         // no edge drawn
        RaisedBevel,  // the window system's raised edge
        Frame,        // the bevelled frame of the game's panels
    };
    Panel(Component& parent, std::string name, Rect bounds, bool visible, Rgb colour,
          Edge edge = Edge::Flat);
    Edge GetEdge() const { return edge_; }

  private:
    Edge edge_;
};

// A one-line text input; the caret is always at the end. It never holds a byte below 32: a
// line end, tab or other control byte typed or pasted is dropped. Pale text in a dark well,
// as the side panel shows its numbers.
class EditBox : public Component {
  public:
    EditBox(Component& parent, std::string name, Rect bounds, bool visible);

    const std::string& Text() const { return text_; }
    void SetText(std::string_view text);
    void Append(std::string_view text);
    // The most bytes the box holds; what comes beyond is dropped. 0: no limit.
    void SetMaxLength(std::size_t bytes) { maxLength_ = bytes; }
    // Deletes the last byte, or with `wholeCharacter` the last UTF-8 character.
    void Backspace(bool wholeCharacter);

    std::function<void(int key)> onKeyDown;

  private:
    std::string text_;
    std::size_t maxLength_ = 0;
};

class Button : public Component {
  public:
    Button(Component& parent, std::string name, Rect bounds, bool visible, std::string caption);
    const std::string& Caption() const { return caption_; }
    void Click();

    std::function<void()> onClick;

  private:
    std::string caption_;
};

class ListBox : public Component {
  public:
    ListBox(Component& parent, std::string name, Rect bounds, bool visible, int itemHeight,
            Font font, int itemCount);

    const std::vector<std::string>& Items() const { return items_; }
    const std::string& Item(int row) const;
    void SetItem(int row, std::string text);
    int ItemHeight() const { return itemHeight_; }

  private:
    std::vector<std::string> items_;
    int itemHeight_;
};

}  // namespace tk
