/*
 * Turns the form's current state into text, reading it through const references. WriteStateBlock
 * prints the single-line sections in a fixed order, then passes the same stream to the grid and
 * score writers, so one dump comes out top to bottom. The helpers above it reduce timers, flags,
 * positions and cells to short tokens, and captions and typed text pass through EscapeText so that
 * a control byte cannot split a line.
 */
#include "sim/state_dump.h"

#include <string>

#include "sim/trace_text.h"
#include "ui/main_form.h"

namespace plimbo::sim {

namespace {

const char* OnOff(const tk::Timer& timer) {
    return timer.Enabled() ? "on" : "off";
}

char Flag(bool on) {
    return on ? '1' : '0';
}

std::string At(const tk::Component& c) {
    return std::to_string(c.Left()) + "," + std::to_string(c.Top());
}

// The caller picks the letter for an ordinary cell: the grid passes 'o' and the falling piece 'N'.
// With no default case, a compiler that warns about switches can point out a newly added kind.
char SpecialLetter(TSpecialKind kind, char none) {
    switch (kind) {
        case skNone:
            return none;
        case skS:
            return 'S';
        case skC:
            return 'C';
        case skB:
            return 'B';
        case skHV:
            return 'H';
        case skUN:
            return 'U';
    }
    return '?';  // a value no rule writes
}

// Focus is told by address, so only these two controls of this very form get a name.
const char* FocusName(const TMainForm& form) {
    const tk::Component* focus = form.window.Focus();
    if (focus == nullptr) return "window";
    if (focus == &form.Hightext) return "name";
    if (focus == &form.Buttonok) return "ok";
    return "other";
}

// Which picture of the store a cell was given, told by its bitmap.
char LookOf(const TMainForm& form, const tk::Picture& cell) {
    // The index is the letter's position: b[3] gives '3' and b[10] gives 'a'. The bound of 12
    // keeps k inside this string if b holds more.
    static constexpr char kBlocks[] = "0123456789ab";
    const tk::Bitmap* bitmap = cell.GetPicture().get();
    // Bitmaps are matched by pointer, not by pixels, so an equal copy still gives '?'. Without the
    // null test, an empty cell would match an empty store picture.
    if (bitmap != nullptr) {
        for (std::size_t k = 0; k < form.b.size() && k < 12; ++k) {
            if (form.b[k]->GetPicture().get() == bitmap) return kBlocks[k];
        }
        const std::pair<const tk::Picture*, char> specials[] = {
            {&form.ImgS, 'S'},  {&form.ImgC, 'C'},  {&form.ImgB, 'B'},
            {&form.IMGHV, 'H'}, {&form.IMGUN, 'U'}, {&form.Imgsmallblock, 'p'},
        };
        for (const auto& [picture, letter] : specials) {
            if (picture->GetPicture().get() == bitmap) return letter;
        }
    }
    return '?';  // a bitmap from outside the store
}

void WriteGrid(const TMainForm& form, std::ostream& out) {
    const TPlayfield& field = form.Playfield();
    out << "grid\n";
    for (int row = 0; row < GridRows; ++row) {
        std::string kinds;
        std::string looks;
        for (int column = 0; column < GridColumns; ++column) {
            const TGridCell& cell = field.Grid(CellNumber(row, column));
            // A hidden cell is '.' in both halves, whatever kind or bitmap it still holds. A
            // visible ordinary cell with the bitmap of b[3] adds 'o' on the left and '3' on the
            // right.
            const bool shown = cell.Image->Visible();
            kinds += shown ? SpecialLetter(cell.Special, 'o') : '.';
            looks += shown ? LookOf(form, *cell.Image) : '.';
        }
        out << kinds << ' ' << looks << '\n';
    }
}

void WriteScores(const TMainForm& form, std::ostream& out) {
    out << "scores\n";
    for (int place = 1; place <= 9; ++place) {
        // Places count from 1 but both sources from 0, so place 1 reads entry 0. The numbers come
        // from the score table and the text from the list box; the bars make blanks at its ends
        // visible.
        const THighScore& entry = form.HighScores[static_cast<std::size_t>(place - 1)];
        out << place << ' ' << entry.Level << ' ' << entry.Score << " |"
            << EscapeText(form.HighList.Item(place - 1)) << "|\n";
    }
}

}  // namespace

void WriteStateBlock(const TMainForm& form, std::ostream& out) {
    const TPlayfield& field = form.Playfield();
    out << "screen=" << ScreenStateName(form.ScreenState()) << " focus=" << FocusName(form)
        << " pause=" << Flag(form.Labelpause.Visible()) << '\n';

    // Score and level are the captions as displayed, while the drop interval and the flags come
    // from the playfield itself.
    out << "score=" << EscapeText(form.Point.Caption())
        << " level=" << EscapeText(form.LevelText.Caption()) << " drop=" << field.DropInterval
        << " next=" << field.NextShape << " spawn=" << Flag(field.SpawnPending)
        << " bonus=" << Flag(field.BonusMode) << " finallevel=" << form.FinalLevel << '\n';

    out << "timers spel=" << form.TimerSpel.Interval() << ':' << OnOff(form.TimerSpel)
        << " score=" << OnOff(form.TimerScore) << " high=" << OnOff(form.TimerHigh)
        << " cool=" << OnOff(form.TimerCool) << " music=" << OnOff(form.TimerStartMusic)
        << " bonusup=" << OnOff(form.TimerBonusup) << " bonusdown=" << OnOff(form.Timerbonusdown)
        << '\n';

    // One shape stands for the whole piece, taken from its first cell.
    out << "piece shape=" << field.Piece[0].Shape;
    for (const TPieceCell& cell : field.Piece) {
        // The null test must come first: a piece cell without a picture prints '-', just like a
        // hidden one.
        const bool shown = cell.Image != nullptr && cell.Image->Visible();
        out << ' ' << cell.Cell << ':' << (shown ? SpecialLetter(cell.Special, 'N') : '-');
    }
    out << '\n';

    out << "preview";
    for (const tk::Picture* cell : {&form.s1, &form.s2, &form.s3, &form.s4, &form.s5}) {
        // A hidden preview cell still writes '-', so the five positions keep their order.
        out << ' ' << (cell->Visible() ? At(*cell) : std::string("-"));
    }
    out << '\n';

    out << "popup=" << EscapeText(form.VisaPoint.Caption()) << '@' << At(form.VisaPoint) << '/'
        << form.VisaPoint.GetFont().points
        << "pt banner=" << (form.imgbonus.Visible() ? "shown" : "hidden") << '/'
        << form.imgbonus.Height() << " marker=" << form.MarkerPlace() << '\n';

    out << "panels intro=" << Flag(form.PanelIntro.Visible())
        << " high=" << Flag(form.HighPanel.Visible()) << " ok=" << Flag(form.PanelOK.Visible())
        << " name=" << Flag(form.Hightext.Enabled()) << ':' << EscapeText(form.Hightext.Text())
        << '\n';

    out << "layout intro=" << At(form.PanelIntro) << " back=" << At(form.Imageback)
        << " spel=" << At(form.PanelSpel) << " high=" << At(form.HighPanel)
        << " fakta=" << At(form.PanelFakta) << " pause=" << At(form.Labelpause) << '\n';

    WriteGrid(form, out);
    WriteScores(form, out);
}

}  // namespace plimbo::sim
