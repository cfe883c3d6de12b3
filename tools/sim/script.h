// plimbo-sim scripts: the commands that drive the main window with no screen, checked whole
// before anything runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plimbo::sim {

enum class Op { Seed, Draws, Wait, Key, Type, Click, Resize, Dump };

struct Command {
    Op op = Op::Dump;
    int line = 0;                        // 1-based line of the script
    std::vector<std::uint64_t> numbers;  // seed N, draws V..., wait MS, resize W H
    std::string text;                    // key: its name; type: the text, byte for byte
    int keyCode = 0;                     // key: the virtual-key code
};

struct Script {
    int screenWidth = 1024;  // pixels; `screen W H` as the first command changes them
    int screenHeight = 768;
    std::vector<Command> commands;  // everything but `screen`, in script order
};

struct ScriptError {
    int line = 0;
    std::string what;
};

struct ParseResult {
    std::optional<Script> script;
    std::optional<ScriptError> error;  // the first fault, when there is one
};

// The whole script, as bytes: lines end at LF, one CR before it is dropped.
ParseResult ParseScript(std::string_view bytes);

// The virtual-key code of a key name (F1, Esc, A, 7, ...), or nullopt for an unknown one.
std::optional<int> KeyCode(std::string_view name);

}  // namespace plimbo::sim
