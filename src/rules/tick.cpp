#include "rules/tick.h"

#include "rules/bonus.h"
#include "rules/fall.h"
#include "rules/rows.h"
#include "rules/spawn.h"
#include "rules/wander.h"

namespace plimbo {

void GameTick(TPlayfield& field) {
    if (field.SpawnPending) SpawnPiece(field);
    bool canFall = TestFall(field);
    if (field.BonusMode) BonusBookkeeping(field);
    if (!canFall && field.BonusMode) {
        BonusBite(field);
        canFall = true;  // every block that stood on something has eaten it and gone
    }
    if (canFall) {
        MovePieceDown(field);
    } else {
        LandPiece(field);
        ClearFullRows(field);
    }
    WanderBlocks(field);
}

}  // namespace plimbo
