#include "rules/wander.h"

namespace plimbo {

void WanderBlocks(TPlayfield& field) {
    // Cell 616, the bottom-right corner, is not visited; every visited cell draws once.
    for (int n = 1; n < CellCount; ++n) {
        const int d = field.Random(5);
        TGridCell& cell = field.Grid(n);
        const tk::Picture& image = *cell.Image;
        if (image.Visible() && cell.Special == skHV) {
            if (d == 1 && image.Left() < PlayfieldWidth - CellSize && !field.Occupied(n + 1)) {
                MoveBlock(field, n, n + 1);
            } else if (d == 2 && image.Left() > 0 && !field.Occupied(n - 1)) {
                MoveBlock(field, n, n - 1);
            }
        }
        if (image.Visible() && cell.Special == skUN) {
            if (d == 3 && image.Top() < PlayfieldHeight - CellSize &&
                !field.Occupied(n + GridColumns)) {
                MoveBlock(field, n, n + GridColumns);
            } else if (d == 4 && image.Top() > 0 && !field.Occupied(n - GridColumns)) {
                MoveBlock(field, n, n - GridColumns);
            }
        }
    }
}

}  // namespace plimbo
