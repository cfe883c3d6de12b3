#include "rules/wander.h"

#include <array>

namespace plimbo {

void WanderBlocks(TPlayfield& field) {
    // Cell 616, the bottom-right corner, is not visited; every visited cell draws once. The
    // draws do not depend on the blocks, so they are made together, in the same order.
    std::array<int, CellCount - 1> draws;
    field.RandomFill(5, draws);
    for (int n = 1; n < CellCount; ++n) {
        const int d = draws[static_cast<std::size_t>(n - 1)];
        TGridCell& cell = field.Grid(n);
        // The kind first: it lies in the grid, while the picture is a pointer away, and most
        // cells hold no wandering block.
        if (cell.Special != skHV && cell.Special != skUN) continue;
        const tk::Picture& image = *cell.Image;
        if (cell.Special == skHV && image.Visible()) {
            if (d == 1 && image.Left() < kPlayfieldWidth - CellSize && !field.Occupied(n + 1)) {
                MoveBlock(field, n, n + 1);
            } else if (d == 2 && image.Left() > 0 && !field.Occupied(n - 1)) {
                MoveBlock(field, n, n - 1);
            }
        }
        if (cell.Special == skUN && image.Visible()) {
            if (d == 3 && image.Top() < kPlayfieldHeight - CellSize &&
                !field.Occupied(n + GridColumns)) {
                MoveBlock(field, n, n + GridColumns);
            } else if (d == 4 && image.Top() > 0 && !field.Occupied(n - GridColumns)) {
                MoveBlock(field, n, n - GridColumns);
            }
        }
    }
}

}  // namespace plimbo
