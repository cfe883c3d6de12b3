// What becomes of an X protocol error. The X library's own handler ends the program at any
// error; SDL 2.26 can post its wake-up event to the game's window just as the window goes
// (a thread of SDL's posts an event while the game ends), and the X server then answers that
// the window is no more: the game would end with status 1 at Esc.
#pragma once

namespace plimbo::platform {

// The error (its X error and request codes) is that of an event sent to a window that no
// longer exists: nothing is lost, since the window is gone.
bool IsEventToGoneWindow(int errorCode, int requestCode);

// Lets that error pass; every other goes on to the handler there was (the X library's own,
// which reports it and ends the program). After SDL has opened the display.
void LetEventsToGoneWindowsPass();

}  // namespace plimbo::platform
