/*
 * Holds the shared operations through which the rules change the playfield, so that each value and
 * the component showing it change in one call. SetPlayState picks the game timer's interval, and
 * StopPlay builds on it. AwardPoints goes through SetScore, then restarts the pop-up.
 */
#include "rules/playfield.h"

#include <string>

#include "rules/random.h"
#include "sound/audio.h"

namespace plimbo {

// Null for skNone, so a caller that dereferences the result must rule that kind out first.
const tk::Picture* TPictureStore::ForSpecial(TSpecialKind kind) const {
    switch (kind) {
        case skS:
            return ImgS;
        case skC:
            return ImgC;
        case skB:
            return ImgB;
        case skHV:
            return IMGHV;
        case skUN:
            return IMGUN;
        case skNone:
            break;
    }
    return nullptr;
}

int TPlayfield::Random(int n) {
    return Rng->Random(n);
}

void TPlayfield::RandomFill(int n, std::span<int> out) {
    Rng->RandomFill(n, out);
}

void SetPlayState(TPlayfield& field, TPlayState state) {
    field.Play = state;
    switch (state) {
        case TPlayState::NoGame:
            field.TimerSpel->SetInterval(kNoGameInterval);
            break;
        case TPlayState::Falling:
            // This is the uncapped interval; during a bonus piece BonusBookkeeping lowers it to
            // 200 again.
            field.TimerSpel->SetInterval(field.DropInterval);
            break;
        case TPlayState::FastDrop:
            field.TimerSpel->SetInterval(kFastDropInterval);
            break;
    }
}

void StopPlay(TPlayfield& field) {
    SetPlayState(field, TPlayState::NoGame);
    field.TimerSpel->Disable();
    field.Audio->StopCue(TCue::GameMusic);
}

void SetPaused(TPlayfield& field, bool paused) {
    field.Paused = paused;
    field.Labelpause->SetVisible(paused);
}

void SetScore(TPlayfield& field, int score) {
    field.Score = score;
    field.Point->SetCaption(std::to_string(score));
}

void SetLevel(TPlayfield& field, int level) {
    field.Level = level;
    field.LevelText->SetCaption(std::to_string(level));
}

// There is one pop-up, so awards in quick succession replace each other on screen while the score
// adds up: 50 then 500 adds 550 but leaves 500 showing.
void AwardPoints(TPlayfield& field, int amount, int left, int top) {
    SetScore(field, field.Score + amount);
    tk::Label& popup = *field.VisaPoint;
    popup.SetCaption(std::to_string(amount));
    popup.SetFontPoints(kPopupPoints);
    popup.SetLeft(left);
    popup.SetTop(top);
    field.TimerScore->Enable();
}

// The source must be occupied, as the target is shown regardless, and the two cells must differ,
// or the last line would wipe the kind just copied.
void MoveBlock(TPlayfield& field, int from, int to) {
    TGridCell& source = field.Grid(from);
    TGridCell& target = field.Grid(to);
    source.Image->Hide();
    target.Image->Show();
    target.Image->AssignPicture(*source.Image);
    target.Special = source.Special;
    source.Special = skNone;
}

// Cell 501 is column 16, row 22, so the picture goes to (320, 440).
void PlaceAtCell(tk::Picture& picture, int cell) {
    picture.SetLeft(ColumnOf(cell) * CellSize);
    picture.SetTop(RowOf(cell) * CellSize);
}

}  // namespace plimbo
