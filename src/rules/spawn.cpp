/*
 * Lays out new pieces from a table with one layout per shape code. SpawnPiece either starts a
 * bonus piece, code 0, or brings in the kind held in NextShape and draws its successor. The
 * preview has no layout of its own: the successor is laid out in field.Piece, UpdatePreview copies
 * it from there, and the current piece is then laid out over it. Both calls to LayOutShape
 * therefore have to stay in that order.
 */
#include "rules/spawn.h"

#include <array>
#include <cassert>

#include "sound/audio.h"

namespace plimbo {

namespace {

struct TSpawnCell {
    int Column;
    int Row;
    bool Shown;  // hidden cells are placed all the same
};

// A layout always fills five cells, and smaller kinds pad with hidden ones: code 50 shows just
// one. Entry k goes to Piece[k], and from there to Preview[k].
struct TSpawnLayout {
    std::array<TSpawnCell, 5> Cells;
    int Picture;  // index into b0 ... b11
};

// One layout per kind, shape code / 10. All spawned blocks lie in columns 5 ... 9, rows 0 ... 3.
constexpr std::array<TSpawnLayout, 12> kSpawnLayouts = {{
    {{{{5, 2, true}, {6, 0, false}, {7, 3, true}, {8, 0, false}, {9, 0, true}}}, 0},
    {{{{5, 0, true}, {6, 0, true}, {7, 0, true}, {8, 0, true}, {9, 0, true}}}, 1},
    {{{{6, 0, true}, {6, 1, true}, {7, 1, true}, {8, 1, true}, {9, 1, true}}}, 2},
    {{{{5, 0, false}, {6, 0, true}, {7, 0, true}, {8, 0, true}, {9, 0, false}}}, 3},
    {{{{5, 0, true}, {6, 0, true}, {5, 1, true}, {6, 1, true}, {9, 0, false}}}, 5},
    {{{{5, 0, true}, {6, 0, false}, {5, 1, false}, {6, 1, false}, {9, 0, false}}}, 4},
    {{{{7, 0, true}, {6, 1, true}, {7, 1, true}, {8, 1, true}, {7, 2, true}}}, 6},
    {{{{6, 2, true}, {6, 1, true}, {7, 1, true}, {8, 1, true}, {9, 1, true}}}, 7},
    {{{{5, 0, false}, {6, 0, true}, {7, 0, true}, {8, 0, false}, {9, 0, false}}}, 8},
    {{{{6, 0, true}, {6, 1, true}, {7, 1, true}, {8, 1, false}, {9, 1, false}}}, 9},
    {{{{6, 2, true}, {6, 1, true}, {7, 1, true}, {7, 0, true}, {6, 3, true}}}, 10},
    {{{{6, 0, true}, {6, 1, true}, {7, 1, true}, {6, 2, true}, {9, 1, false}}}, 11},
}};

// Runs at compile time, so a picture index outside the store stops the build instead of reading
// past b.
constexpr bool LayoutsUseStoredPictures() {
    for (const TSpawnLayout& layout : kSpawnLayouts) {
        if (layout.Picture < 0 || layout.Picture >= static_cast<int>(TPictureStore{}.b.size()))
            return false;
    }
    return true;
}
static_assert(LayoutsUseStoredPictures(), "a spawn layout's picture is one of b0 ... b11");

}  // namespace

void LayOutShape(TPlayfield& field, int code) {
    assert(code >= 0 && code / 10 < static_cast<int>(kSpawnLayouts.size()) &&
           "no spawn layout for this shape code: spawns lay out 0, 10, 20 ... 110");
    // The layout number is not the picture number: code 40 takes layout 4, which uses picture 5,
    // while code 50 takes layout 5 with picture 4.
    const TSpawnLayout& layout = kSpawnLayouts[static_cast<std::size_t>(code / 10)];
    const tk::Picture& blockPicture = *field.Store.b[static_cast<std::size_t>(layout.Picture)];
    for (std::size_t k = 0; k < 5; ++k) {
        TPieceCell& cell = field.Piece[k];
        const TSpawnCell& spawn = layout.Cells[k];
        cell.Shape = code;
        // Every cell draws, hidden or not and for code 0 too, so a layout uses exactly five draws.
        // A draw from skS to skUN is itself the kind; the others give skNone.
        const int draw = field.Random(30);
        cell.Special = draw >= skS && draw <= skUN ? static_cast<TSpecialKind>(draw) : skNone;
        cell.Image->SetVisible(spawn.Shown);
        cell.Cell = CellNumber(spawn.Row, spawn.Column);
        PlaceAtCell(*cell.Image, cell.Cell);
        cell.Image->AssignPicture(blockPicture);
    }
    // A special block looks like its kind, not like its shape (bonus cells never settle).
    if (code == 0) return;
    for (TPieceCell& cell : field.Piece) {
        if (cell.Special != skNone)
            cell.Image->AssignPicture(*field.Store.ForSpecial(cell.Special));
    }
}

// Reads position and visibility from field.Piece, so the shape to be shown must be laid out there
// first.
void UpdatePreview(TPlayfield& field) {
    for (tk::Picture* preview : field.Preview)
        preview->Hide();
    for (std::size_t k = 0; k < 5; ++k) {
        if (field.Piece[k].Image->Visible()) field.Preview[k]->Show();
    }
    for (tk::Picture* preview : field.Preview)
        preview->AssignPicture(*field.Store.Imgsmallblock);
    for (std::size_t k = 0; k < 5; ++k) {
        const tk::Picture& piece = *field.Piece[k].Image;
        // A block at left 100, top 40 gets its preview at left 10, top 70.
        field.Preview[k]->SetTop(piece.Top() / 2 + 50);
        field.Preview[k]->SetLeft(piece.Left() / 2 - 40);
    }
}

void SpawnPiece(TPlayfield& field) {
    field.SpawnPending = false;
    SetPlayState(field, TPlayState::Falling);  // also ends a fast drop
    // BonusMode may already be set, by a cleared row for instance; the draw can only switch it on.
    if (field.Random(10) == 1) field.BonusMode = true;
    if (!field.BonusMode) {
        const int current = field.NextShape;
        field.NextShape = (field.Random(11) + 1) * 10;
        if (field.imgbonus->Height() == kBannerHeight) field.Timerbonusdown->Enable();
        LayOutShape(field, field.NextShape);
        UpdatePreview(field);
        // Overwrites all five cells, including the special kinds drawn for the preview; the next
        // piece draws its own again when it comes in.
        LayOutShape(field, current);
    } else {
        // NextShape and the preview stay untouched here, so the piece already announced follows
        // the bonus piece.
        field.imgbonus->SetHeight(0);
        field.imgbonus->Show();
        field.TimerBonusup->Enable();
        field.Audio->RestartCue(TCue::Row);
        field.Audio->RestartCue(TCue::Land);
        LayOutShape(field, 0);
    }
}

}  // namespace plimbo
