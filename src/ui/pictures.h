// The built-in pictures, drawn by code at start-up. For now placeholders of the right
// sizes and see-through colours, so that the layout can be seen.
#pragma once

#include "toolkit/bitmap.h"

namespace plimbo::pictures {

// See-through colours (a transparent picture leaves out its bottom-left pixel's colour).
inline constexpr tk::Rgb kCream{247, 240, 224};
inline constexpr tk::Rgb kNearBlack{3, 5, 5};

tk::Image MenuPicture();          // Img0, 1024 x 768
tk::Image GameBackdrop();         // Imageback, 1024 x 768
tk::Image PlayfieldBackground();  // imggameback, 440 x 560
tk::Image SidePanel();            // Imagescore, 70 x 400
tk::Image HighScoreBackdrop();    // Imagehighscore, 440 x 560
tk::Image BonusBanner();          // imgbonus, 70 x 100

// The 20 x 20 tiles of the picture store.
tk::Image BlockTile(int kind);  // b0 ... b11
tk::Image SpecialS();
tk::Image SpecialC();
tk::Image SpecialB();
tk::Image SpecialHV();
tk::Image SpecialUN();
tk::Image SmallBlock();

// The program's icon, 32 x 32 in the 16 colours of the classic palette.
tk::Image WindowIcon();

}  // namespace plimbo::pictures
