// The game's twelve sounds by their part in the game: sound n of the library is cue n
// (sounds/sounds.txt makes them in this order).
#pragma once

namespace plimbo {

enum class TCue : int {
    Turn = 0,        // Up turns the piece, or ends a fast drop
    Row = 1,         // a row is cleared, or a bonus piece comes
    Start = 2,       // a new game
    Land = 3,        // a piece lands (with Row when a row goes or a bonus piece comes)
    Entered = 4,     // the result enters the high-score table
    Bite = 5,        // the bonus piece bites a block
    Drop = 6,        // Down starts a fast drop
    Shift = 7,       // Left or Right shifts the piece
    NotEntered = 8,  // the result does not enter the table
    GameMusic = 9,   // the game's music: stopped, never started, by the game's steps
    MenuMusic = 10,  // the menu music, kept going by the attract timer
    GameOver = 11,   // the game-over tune
};

// The jingles: a new game, and a result that enters the table or does not. While one sounds,
// the effects give way to it, so that a reward is never stepped on (the first piece of a game
// lands on the start fanfare).
constexpr bool IsJingle(TCue cue) {
    return cue == TCue::Start || cue == TCue::Entered || cue == TCue::NotEntered;
}

// The effects: the cues of play, which give way to the jingles.
constexpr bool IsEffect(TCue cue) {
    switch (cue) {
        case TCue::Turn:
        case TCue::Row:
        case TCue::Land:
        case TCue::Bite:
        case TCue::Drop:
        case TCue::Shift:
            return true;
        default:
            return false;
    }
}

// The sound number of a cue.
constexpr int SoundOf(TCue cue) {
    return static_cast<int>(cue);
}

}  // namespace plimbo
