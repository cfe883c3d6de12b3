// The game's pictures as the build renders them from the SVG files in art/: each one as PNG
// files at its own size, at twice and at three times that size (generated sources,
// art/CMakeLists.txt).
#pragma once

#include "toolkit/assets.h"

namespace plimbo::artwork {

struct TRendering {
    tk::PictureFile AtOne;
    tk::PictureFile AtTwo;  // these two empty for the window icon, which is only ever 32 x 32
    tk::PictureFile AtThree;
};

extern const TRendering Menu;            // menu.svg
extern const TRendering GameBackdrop;    // game-backdrop.svg
extern const TRendering Playfield;       // playfield.svg
extern const TRendering SidePanel;       // side-panel.svg
extern const TRendering HighScorePanel;  // high-score-panel.svg
extern const TRendering BonusBanner;     // bonus-banner.svg
extern const TRendering Drop;            // drop.svg
extern const TRendering Block1;          // block-1.svg ... block-11.svg; kind 10 uses block-1.svg
extern const TRendering Block2;
extern const TRendering Block3;
extern const TRendering Block4;
extern const TRendering Block5;
extern const TRendering Block6;
extern const TRendering Block7;
extern const TRendering Block8;
extern const TRendering Block9;
extern const TRendering Block11;
extern const TRendering SpecialS;         // special-s.svg
extern const TRendering SpecialC;         // special-c.svg
extern const TRendering SpecialB;         // special-b.svg
extern const TRendering SmallBlock;       // small-block.svg
extern const TRendering ArrowsLeftRight;  // arrows-left-right.svg
extern const TRendering ArrowsUpDown;     // arrows-up-down.svg
extern const TRendering Icon;             // icon.svg

}  // namespace plimbo::artwork
