#include "pad/initials.h"

#include <optional>
#include <string>

#include "toolkit/window.h"

namespace plimbo::pad {

namespace {

// The letters the pad steps through, in order; after the last comes the first again.
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ ";
constexpr int kBlank = 26;  // the space's place

// The place of a character among the letters, none for one the pad does not step through.
std::optional<int> PlaceOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a';
    if (c == ' ') return kBlank;
    return std::nullopt;
}

}  // namespace

std::vector<Action> StepLetter(std::string_view name, int steps) {
    const int count = static_cast<int>(kLetters.size());
    const int from = name.empty() ? kBlank : PlaceOf(name.back()).value_or(kBlank);
    const int to = ((from + steps) % count + count) % count;
    std::vector<Action> actions;
    // Backspace takes the whole character, an accented letter's every byte.
    if (!name.empty()) actions.push_back({tk::vk::kBack, {}});
    actions.push_back({0, std::string(1, kLetters[static_cast<std::size_t>(to)])});
    return actions;
}

std::vector<Action> MoveOn(std::string_view name) {
    if (name.empty()) return {};
    return {{0, " "}};
}

std::vector<Action> GoBack() {
    return {{tk::vk::kBack, {}}};
}

}  // namespace plimbo::pad
