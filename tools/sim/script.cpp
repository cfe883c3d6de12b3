/*
 * Turns a script's bytes into a list of commands, or into the first fault with its line number.
 * ParseScript cuts the lines, skips blank ones and comments, deals with `type` and a leading
 * `screen` itself, and hands the other lines as words to a LineParser, which fills one Command.
 * The words are views into the caller's bytes, which must stay alive until the parse returns; what
 * a Command keeps is copied.
 */
#include "sim/script.h"

#include <limits>
#include <utility>

#include "sim/trace_text.h"
#include "toolkit/window.h"

namespace plimbo::sim {

namespace {

// Sizes and waits stop here so that a width or height fits an int when it is cast later.
constexpr std::uint64_t kMaxSize = std::numeric_limits<std::int32_t>::max();    // 2^31 - 1
constexpr std::uint64_t kMaxValue = std::numeric_limits<std::uint64_t>::max();  // 2^64 - 1

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::vector<std::string_view> SplitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && IsBlank(line[at]))
            ++at;
        const std::size_t start = at;
        while (at < line.size() && !IsBlank(line[at]))
            ++at;
        // Trailing blanks leave `at` and `start` both at the end, which must not add an empty
        // word.
        if (at > start) words.push_back(line.substr(start, at - start));
    }
    return words;
}

std::string Quoted(std::string_view word) {
    // Built by appending: prepending to a temporary string makes GCC 12 at -O3 warn of an
    // overlap that cannot occur.
    std::string quoted = "\"";
    quoted += EscapeText(word);
    quoted += '"';
    return quoted;
}

// One line's command, or the reason it is not one.
class LineParser {
  public:
    // There must be at least one word: Numbers and Parse read words_[0] unchecked, and Numbers
    // subtracts one from the unsigned count. ParseScript sees to it by skipping blank lines.
    LineParser(int line, std::vector<std::string_view> words) : words_(std::move(words)) {
        command_.line = line;
    }

    // Appends the value to the command's numbers, so their order is that of the calls. After a
    // fault the command may be half filled and is to be dropped.
    std::optional<std::string> Number(std::string_view word, std::uint64_t max) {
        std::uint64_t value = 0;
        for (const char c : word) {
            if (c < '0' || c > '9') return Quoted(word) + " is not an unsigned decimal number";
            const auto digit = static_cast<std::uint64_t>(c - '0');
            // Tested before multiplying, so the value cannot wrap even when max is 2^64 - 1. With
            // max 2147483647 and 214748364 read so far, a 7 passes, as (max - 7) / 10 is
            // 214748364, but an 8 gives 214748363 and is refused.
            if (value > (max - digit) / 10) {
                return Quoted(word) + " is out of range (at most " + std::to_string(max) + ")";
            }
            value = value * 10 + digit;
        }
        command_.numbers.push_back(value);
        return std::nullopt;
    }

    // The arguments after the command word, each a number up to max.
    std::optional<std::string> Numbers(std::size_t count, std::uint64_t max, const char* needs) {
        if (words_.size() - 1 != count) return std::string(words_[0]) + " needs " + needs;
        for (std::size_t k = 1; k < words_.size(); ++k) {
            if (auto fault = Number(words_[k], max)) return fault;
        }
        return std::nullopt;
    }

    std::optional<std::string> Parse() {
        const std::string_view word = words_[0];
        if (word == "seed") {
            command_.op = Op::Seed;
            return Numbers(1, kMaxValue, "one number");
        }
        if (word == "draws") {
            command_.op = Op::Draws;
            // The count asked for is the count given, so any number of values passes, none
            // included.
            return Numbers(words_.size() - 1, kMaxValue, "numbers");
        }
        if (word == "wait") {
            command_.op = Op::Wait;
            return Numbers(1, kMaxSize, "one number of milliseconds");
        }
        if (word == "resize") {
            command_.op = Op::Resize;
            return Numbers(2, kMaxSize, "a width and a height");
        }
        if (word == "key") {
            command_.op = Op::Key;
            if (words_.size() != 2) return "key needs one key name";
            const auto code = KeyCode(words_[1]);
            if (!code) return "unknown key name " + Quoted(words_[1]);
            command_.text = std::string(words_[1]);
            command_.keyCode = *code;
            return std::nullopt;
        }
        if (word == "click") {
            command_.op = Op::Click;
            if (words_.size() != 2 || words_[1] != "OK") return "click needs the word OK";
            return std::nullopt;
        }
        if (word == "dump") {
            command_.op = Op::Dump;
            if (words_.size() != 1) return "dump takes no arguments";
            return std::nullopt;
        }
        // A `screen` in first place is handled by ParseScript and does not get here.
        if (word == "screen") return "screen is allowed only as the first command";
        return "unknown command " + Quoted(word);
    }

    // Moves the command out, so call it once, after a parse without a fault.
    Command Take() { return std::move(command_); }

  private:
    std::vector<std::string_view> words_;
    Command command_;
};

}  // namespace

std::optional<int> KeyCode(std::string_view name) {
    struct Named {
        std::string_view name;
        int code;
    };
    static constexpr Named kKeys[] = {
        {"F1", tk::vk::kF1},          {"F2", tk::vk::kF2},        {"Esc", tk::vk::kEscape},
        {"Left", tk::vk::kLeft},      {"Right", tk::vk::kRight},  {"Up", tk::vk::kUp},
        {"Down", tk::vk::kDown},      {"Enter", tk::vk::kReturn}, {"Space", tk::vk::kSpace},
        {"Backspace", tk::vk::kBack},
    };
    for (const Named& key : kKeys) {
        if (key.name == name) return key.code;
    }
    if (name.size() == 1) {
        const char c = name[0];
        // The virtual-key codes of capitals and digits equal their ASCII codes, so "7" gives 55.
        // Small letters are unknown names.
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<int>(c);
    }
    return std::nullopt;
}

ParseResult ParseScript(std::string_view bytes) {
    Script script;
    bool first = true;  // no command seen yet: `screen` is still allowed
    int number = 0;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find('\n', start);
        std::string_view line = bytes.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // A last line without LF is still read, and a LF at the very end starts no extra line.
        start = end == std::string_view::npos ? bytes.size() : end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        const std::size_t lead = line.find_first_not_of(" \t");
        // A '#' makes a comment only as the first character after the blanks: "type #1" types
        // "#1", and "key A # jump" is a fault for its extra words.
        if (lead == std::string_view::npos || line[lead] == '#') continue;
        line.remove_prefix(lead);

        const std::size_t wordEnd = line.find_first_of(" \t");
        const std::string_view word = line.substr(0, wordEnd);
        // Cleared only after the skips above, so blank lines and comments may stand before
        // `screen`.
        const bool wasFirst = std::exchange(first, false);
        // Taken before the split into words, which would lose the spacing. "type" followed by two
        // blanks and "hi" keeps the second blank, and "type" alone gives an empty text.
        if (word == "type") {
            // Everything after the one blank or tab that ends the word, trailing blanks too.
            Command command;
            command.op = Op::Type;
            command.line = number;
            if (wordEnd != std::string_view::npos) command.text = line.substr(wordEnd + 1);
            script.commands.push_back(std::move(command));
            continue;
        }
        LineParser parser(number, SplitWords(line));
        if (word == "screen" && wasFirst) {
            if (auto fault = parser.Numbers(2, kMaxSize, "a width and a height")) {
                return {std::nullopt, ScriptError{number, *fault}};
            }
            // Used only to carry the two numbers; it is not added to the commands.
            const Command screen = parser.Take();
            script.screenWidth = static_cast<int>(screen.numbers[0]);
            script.screenHeight = static_cast<int>(screen.numbers[1]);
            continue;
        }
        if (auto fault = parser.Parse()) return {std::nullopt, ScriptError{number, *fault}};
        script.commands.push_back(parser.Take());
    }
    return {std::move(script), std::nullopt};
}

}  // namespace plimbo::sim
