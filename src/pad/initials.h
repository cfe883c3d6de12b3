// Initials with the pad in the name box, as on an arcade machine: up and down change the
// letter under the caret through A ... Z and a space, right moves on to a new place, left goes
// back. The name box keeps its caret at the end, so the letter under it is the last character;
// every change is made of the keys and text the keyboard would give, and so keeps to the
// box's limits.
#pragma once

#include <string_view>
#include <vector>

#include "pad/mapping.h"

namespace plimbo::pad {

// The letter under the caret `steps` places on (negative: back), A after the space and the
// space before A. With no letter there yet (an empty name) it starts from the space, and so
// does a character the pad does not step through (a digit, an accented letter typed on the
// keyboard), which it replaces; a small letter steps as its capital.
std::vector<Action> StepLetter(std::string_view name, int steps);
// A new place after the letter under the caret, blank until stepped: nothing with no letter.
std::vector<Action> MoveOn(std::string_view name);
// Back to the letter before, taking away the one under the caret.
std::vector<Action> GoBack();

}  // namespace plimbo::pad
