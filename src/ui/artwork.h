// The game's pictures as the build renders them from the SVG files in art/: each one as PNG
// files at its own size and at twice that size (generated sources, art/CMakeLists.txt).
#pragma once

#include "toolkit/bitmap.h"

namespace plimbo::artwork {

struct Rendering {
    tk::PictureFile atOne;
    tk::PictureFile atTwo;  // empty for the window icon, which is only ever 32 x 32
};

extern const Rendering Menu;            // menu.svg
extern const Rendering GameBackdrop;    // game-backdrop.svg
extern const Rendering Playfield;       // playfield.svg
extern const Rendering SidePanel;       // side-panel.svg
extern const Rendering HighScorePanel;  // high-score-panel.svg
extern const Rendering BonusBanner;     // bonus-banner.svg
extern const Rendering Drop;            // drop.svg
extern const Rendering Block1;          // block-1.svg ... block-11.svg; kind 10 uses block-1.svg
extern const Rendering Block2;
extern const Rendering Block3;
extern const Rendering Block4;
extern const Rendering Block5;
extern const Rendering Block6;
extern const Rendering Block7;
extern const Rendering Block8;
extern const Rendering Block9;
extern const Rendering Block11;
extern const Rendering SpecialS;         // special-s.svg
extern const Rendering SpecialC;         // special-c.svg
extern const Rendering SpecialB;         // special-b.svg
extern const Rendering SmallBlock;       // small-block.svg
extern const Rendering ArrowsLeftRight;  // arrows-left-right.svg
extern const Rendering ArrowsUpDown;     // arrows-up-down.svg
extern const Rendering Icon;             // icon.svg

}  // namespace plimbo::artwork
