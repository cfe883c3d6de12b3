#include "rules/playfield.h"

#include <charconv>
#include <string>

#include "rules/random.h"

namespace plimbo {

namespace {

// The labels only ever hold decimal numbers that the rules wrote.
int ReadNumber(const tk::Label& label) {
    const std::string& text = label.Caption();
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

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

int Score(const TPlayfield& field) {
    return ReadNumber(*field.Point);
}
int Level(const TPlayfield& field) {
    return ReadNumber(*field.LevelText);
}
void SetLevel(TPlayfield& field, int level) {
    field.LevelText->SetCaption(std::to_string(level));
}

void AwardPoints(TPlayfield& field, int amount, int left, int top) {
    field.Point->SetCaption(std::to_string(Score(field) + amount));
    tk::Label& popup = *field.VisaPoint;
    popup.SetCaption(std::to_string(amount));
    popup.SetFontPoints(kPopupPoints);
    popup.SetLeft(left);
    popup.SetTop(top);
    field.TimerScore->Enable();
}

void MoveBlock(TPlayfield& field, int from, int to) {
    TGridCell& source = field.Grid(from);
    TGridCell& target = field.Grid(to);
    source.Image->Hide();
    target.Image->Show();
    target.Image->AssignPicture(*source.Image);
    target.Special = source.Special;
    source.Special = skNone;
}

void PlaceAtCell(tk::Picture& picture, int cell) {
    picture.SetLeft(ColumnOf(cell) * CellSize);
    picture.SetTop(RowOf(cell) * CellSize);
}

}  // namespace plimbo
