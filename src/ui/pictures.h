// The built-in pictures, from the artwork in art/ that the build renders (ui/artwork.h).
// Each call makes a bitmap of its own; its pixels are decoded only when first asked for.
#pragma once

#include "toolkit/bitmap.h"

namespace plimbo::pictures {

// See-through colours (a transparent picture leaves out its bottom-left pixel's colour).
inline constexpr tk::Rgb kCream{247, 240, 224};  // the tiles
inline constexpr tk::Rgb kNearBlack{3, 5, 5};    // IMGHV and IMGUN; b4 has white
inline constexpr tk::Rgb kIconSeeThrough{255, 0, 255};

tk::Image MenuPicture();          // Img0, 1024 x 768
tk::Image GameBackdrop();         // Imageback, 1024 x 768
tk::Image PlayfieldBackground();  // imggameback, 440 x 560
tk::Image SidePanel();            // Imagescore, 70 x 400
tk::Image HighScoreBackdrop();    // Imagehighscore, 440 x 560
tk::Image BonusBanner();          // imgbonus, 70 x 100

// The 20 x 20 tiles of the picture store.
tk::Image BlockTile(int kind);  // b0 ... b11; b10 has the artwork of b1
tk::Image SpecialS();
tk::Image SpecialC();
tk::Image SpecialB();
tk::Image SpecialHV();
tk::Image SpecialUN();
tk::Image SmallBlock();

// The program's icon, 32 x 32 in the 16 colours of the classic palette; its corners, in the
// colour of its bottom-left pixel, are see-through.
tk::Image WindowIcon();

}  // namespace plimbo::pictures
