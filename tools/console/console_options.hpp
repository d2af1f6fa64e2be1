#pragma once

// What the console games share: whole numbers and trimmed input lines, and
// the command line: "--help" and "--name value" pairs, with every fault
// reported as "sobremesa-console <game>: <what>." on the error stream.

#include <charconv>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace sobremesa::console {

// The whole of `text` as a number; none for anything else (signs where the
// type has none, spaces, an empty text, overflow).
template <typename Integer>
std::optional<Integer> ParseInteger(std::string_view text) {
    Integer value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

// `text` without the spaces, tabs and line ends around it.
std::string_view Trim(std::string_view text);

// Takes the value of one option: "" when taken, otherwise what is wrong with
// it (for example "--depth takes a depth from 0 to 4, not 'x'").
using OptionValueReader = std::function<std::string(const std::string& name, const std::string& value)>;

// Reads `args`: "--help" and "-h" set `help`; every other argument must be a
// name from `valued` followed by its value, handed to `take`. False, with
// the fault written to `err`, on an unknown name, a missing value or a value
// that `take` refuses.
bool ReadOptions(std::string_view game, const std::vector<std::string>& args,
                 std::initializer_list<std::string_view> valued, bool& help, std::ostream& err,
                 const OptionValueReader& take);

// The shared options: "--first human|computer" and "--seed N".
std::string ReadFirst(const std::string& value, std::optional<bool>& humanFirst);
std::string ReadSeed(const std::string& value, std::optional<std::uint64_t>& seed);

// `seed`, or a fresh one from the system when none was given.
std::uint64_t SeedOrRandom(const std::optional<std::uint64_t>& seed);

}  // namespace sobremesa::console
