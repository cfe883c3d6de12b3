// plimbo-pad-play: the real game (RunGame, as the game's program runs it) with a virtual game
// pad that a window test plugs in, presses and pulls out, by lines on standard input. The pad
// is SDL's virtual joystick, so its presses go through SDL's game controller layer as a real
// pad's do. It is a program of its own so that the game's program has no way in for tests.
//
//   plimbo-pad-play [--plugged]     --plugged: the pad is in before the game starts
//
// Lines: "plug", "unplug", "press CONTROL", "release CONTROL", "tap CONTROL" (pressed for
// 150 ms), "hammer CONTROL" (a tap every 200 ms, each pressed 100 ms, until the name box has
// been up for half a second: the game wants text then; at most three minutes), "stick X|Y
// VALUE" (the left stick's axis, -32768 ... 32767), "stick XY VALUE VALUE" (both axes at
// once), "sleep MILLISECONDS".
// CONTROL: a, b, y, back, start, up, down, left, right (the D-pad). Each line is carried out
// in turn; a line it does not understand ends the program with status 2.
#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "platform/startup.h"

namespace {

constexpr const char* kPadName = "Plimbo test pad";

const std::map<std::string, SDL_GameControllerButton> kControls = {
    {"a", SDL_CONTROLLER_BUTTON_A},
    {"b", SDL_CONTROLLER_BUTTON_B},
    {"y", SDL_CONTROLLER_BUTTON_Y},
    {"back", SDL_CONTROLLER_BUTTON_BACK},
    {"start", SDL_CONTROLLER_BUTTON_START},
    {"up", SDL_CONTROLLER_BUTTON_DPAD_UP},
    {"down", SDL_CONTROLLER_BUTTON_DPAD_DOWN},
    {"left", SDL_CONTROLLER_BUTTON_DPAD_LEFT},
    {"right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
};

std::atomic<bool> gameOver{false};

// A pad of SDL's standard layout: every button and axis SDL's game controller knows.
int Plug() {
    SDL_VirtualJoystickDesc pad;
    std::memset(&pad, 0, sizeof pad);
    pad.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    pad.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    pad.naxes = SDL_CONTROLLER_AXIS_MAX;
    pad.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    pad.name = kPadName;
    return SDL_JoystickAttachVirtualEx(&pad);
}

int IndexOfPad() {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        const char* name = SDL_JoystickNameForIndex(i);
        if (SDL_JoystickIsVirtual(i) && name != nullptr && std::strcmp(name, kPadName) == 0)
            return i;
    }
    return -1;
}

// A virtual pad tells the game only the state it is in when the game reads it: each change is
// held across many of the game's reads, as a player's hands hold it, and a press for less
// than the keys' repeat delay.
void Settle() {
    SDL_Delay(100);
}
void Hold() {
    SDL_Delay(150);
}

// Until the game has opened the pad (a game controller of its own on the pad's joystick), so
// that no press comes before the game listens.
bool GameHasOpened(SDL_Joystick* joystick) {
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
    for (int k = 0; k < 1000 && !gameOver; ++k) {
        if (SDL_GameControllerFromInstanceID(id) != nullptr) return true;
        SDL_Delay(10);
    }
    return false;
}

// A player hammering a control as the game ends: a tap every 200 ms until the name box has
// been up for half a second (the game wants text exactly while it is), or three minutes.
bool Hammer(SDL_Joystick* joystick, int button) {
    // By the clock, not by the taps: on a busy machine a delay may run long.
    const Uint64 start = SDL_GetTicks64();
    Uint64 boxSince = 0;  // when the name box was first seen up; 0 until it is
    const auto boxUpLongEnough = [&boxSince] {
        const Uint64 now = SDL_GetTicks64();
        if (!SDL_IsTextInputActive()) {
            boxSince = 0;
        } else if (boxSince == 0) {
            boxSince = now;
        }
        return boxSince != 0 && now - boxSince >= 500;
    };
    while (!gameOver && SDL_GetTicks64() - start < 180000) {
        if (boxUpLongEnough()) return true;
        SDL_JoystickSetVirtualButton(joystick, button, 1);
        SDL_Delay(100);
        boxUpLongEnough();
        SDL_JoystickSetVirtualButton(joystick, button, 0);
        SDL_Delay(100);
    }
    return false;
}

[[noreturn]] void Refuse(const std::string& line, const char* why) {
    std::fprintf(stderr, "plimbo-pad-play: %s: %s\n", line.c_str(), why);
    std::fflush(stderr);
    std::_Exit(2);
}

// Carries out the lines on standard input while the game runs on the main thread. SDL's
// joystick calls take SDL's joystick lock, so they may come from this thread.
void Drive() {
    SDL_Joystick* joystick = nullptr;
    std::string line;
    while (!gameOver && std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command.empty()) continue;
        if (command == "sleep") {
            int milliseconds = 0;
            if (!(words >> milliseconds)) Refuse(line, "no time");
            SDL_Delay(static_cast<Uint32>(milliseconds));
            continue;
        }
        // The game starts SDL's game controller subsystem after its first frame; the pad is
        // plugged in or used once it has.
        while (!gameOver && SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0)
            SDL_Delay(10);
        if (gameOver) break;
        if (command == "plug") {
            if (Plug() < 0) Refuse(line, SDL_GetError());
            continue;
        }
        if (joystick == nullptr) {
            const int index = IndexOfPad();
            if (index < 0) Refuse(line, "no pad plugged in");
            joystick = SDL_JoystickOpen(index);
            if (joystick == nullptr) Refuse(line, SDL_GetError());
            if (!GameHasOpened(joystick)) Refuse(line, "the game did not open the pad in 10 s");
        }
        if (command == "unplug") {
            SDL_JoystickClose(joystick);
            joystick = nullptr;
            if (SDL_JoystickDetachVirtual(IndexOfPad()) != 0) Refuse(line, SDL_GetError());
        } else if (command == "press" || command == "release" || command == "tap") {
            std::string name;
            words >> name;
            const auto control = kControls.find(name);
            if (control == kControls.end()) Refuse(line, "no such control");
            const int button = control->second;
            SDL_JoystickSetVirtualButton(joystick, button, command != "release");
            if (command == "tap") {
                Hold();
                SDL_JoystickSetVirtualButton(joystick, button, 0);
            }
        } else if (command == "hammer") {
            std::string name;
            words >> name;
            const auto control = kControls.find(name);
            if (control == kControls.end()) Refuse(line, "no such control");
            if (!Hammer(joystick, control->second)) Refuse(line, "no name box in three minutes");
        } else if (command == "stick") {
            std::string axis;
            int value = 0;
            if (!(words >> axis >> value) || (axis != "X" && axis != "Y" && axis != "XY")) {
                Refuse(line, "not X, Y or XY and a value");
            }
            int y = value;
            if (axis == "XY" && !(words >> y)) Refuse(line, "XY without a second value");
            // Set one right after the other: a read of the game's may still fall between.
            if (axis != "Y") {
                SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX,
                                           static_cast<Sint16>(value));
            }
            if (axis != "X") {
                SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY,
                                           static_cast<Sint16>(y));
            }
        } else {
            Refuse(line, "no such command");
        }
        Settle();
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--plugged") == 0) {
        // SDL keeps its virtual pads from before it starts: the game's SDL finds it there.
        if (Plug() < 0) {
            std::fprintf(stderr, "plimbo-pad-play: %s\n", SDL_GetError());
            return 2;
        }
    }
    std::thread driver(Drive);
    // Standard input may stay open after the game: the driver is left to the end of the
    // process then, and does nothing more.
    driver.detach();
    const int status = plimbo::platform::RunGame();
    gameOver = true;
    return status;
}
