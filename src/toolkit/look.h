// The colours in which the toolkit's own widgets (the button, the edit box, the message box)
// are drawn: those of the game's artwork, the navy and gold of the side panel and the bevel
// of the frames round the side panel and the playfield, so that no widget looks like a
// stranger amid the pictures.
#pragma once

#include "toolkit/bitmap.h"

namespace tk::look {

// The side panel's night sky, top and bottom, and its dark wells under the score and level.
inline constexpr Rgb kNight{13, 38, 96};
inline constexpr Rgb kNightDeep{8, 26, 69};
inline constexpr Rgb kWell{3, 9, 24};
// The wells' edge, and the side panel's own.
inline constexpr Rgb kWellEdge{47, 85, 151};
// The frames' bevel, lit from the top left, and the dark line round them.
inline constexpr Rgb kLight{180, 212, 245};
inline constexpr Rgb kDark{23, 60, 112};
inline constexpr Rgb kOutline{3, 26, 63};
// The gold of the side panel's words: the focus and the button's caption.
inline constexpr Rgb kGold{255, 210, 28};
// The legend's pale text, and the muted one of what cannot be used now.
inline constexpr Rgb kText{230, 240, 255};
inline constexpr Rgb kMutedText{154, 163, 174};
// The message box's caption bar: the navy of the sky's top.
inline constexpr Rgb kCaptionBar{10, 36, 106};

}  // namespace tk::look
