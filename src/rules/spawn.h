// A new piece at the top of the playfield, and the preview of the one after it.
#pragma once

#include "rules/playfield.h"

namespace plimbo {

// Consumes SpawnPending: a bonus piece, or the next normal kind with a new kind drawn for
// the preview.
void SpawnPiece(TPlayfield& field);
// Places the five piece cells for a shape code, with their pictures and special kinds.
void LayOutShape(TPlayfield& field, int code);
// Copies the piece cells into the preview at half scale.
void UpdatePreview(TPlayfield& field);

}  // namespace plimbo
