/*
 * Walks a game's arguments once, left to right, and leaves the meaning of each value to a callback
 * that answers with an empty string or a complaint. ReadFirst and ReadSeed answer in the same way,
 * so such a callback can return their result as it is. A seed that was not given stays empty until
 * SeedOrRandom draws one.
 */
#include "console/console_options.hpp"

#include <algorithm>
#include <random>

namespace sobremesa::console {

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

bool ReadOptions(std::string_view game, const std::vector<std::string>& args,
                 std::initializer_list<std::string_view> valued, bool& help, std::ostream& err,
                 const OptionValueReader& take) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (name == "--help" || name == "-h") {
            help = true;
            continue;
        }
        if (std::find(valued.begin(), valued.end(), name) == valued.end()) {
            err << "sobremesa-console " << game << ": unknown option '" << name << "' (try --help).\n";
            return false;
        }
        if (i + 1 >= args.size()) {
            err << "sobremesa-console " << game << ": " << name << " needs a value.\n";
            return false;
        }
        // The increment steps over the value, so in "--seed --help" the second word is the seed's
        // value and not a request for help.
        const std::string fault = take(name, args[++i]);
        if (!fault.empty()) {
            err << "sobremesa-console " << game << ": " << fault << ".\n";
            return false;
        }
    }
    return true;
}

std::string ReadFirst(const std::string& value, std::optional<bool>& humanFirst) {
    if (value != "human" && value != "computer") {
        return "--first takes 'human' or 'computer', not '" + value + "'";
    }
    humanFirst = value == "human";
    return {};
}

std::string ReadSeed(const std::string& value, std::optional<std::uint64_t>& seed) {
    seed = ParseInteger<std::uint64_t>(value);
    if (!seed.has_value()) {
        return "--seed takes a non-negative whole number, not '" + value + "'";
    }
    return {};
}

std::uint64_t SeedOrRandom(const std::optional<std::uint64_t>& seed) {
    if (seed.has_value()) {
        return *seed;
    }
    std::random_device device;
    // The cast comes before the shift because shifting a 32-bit value by 32 is undefined; the
    // second draw fills the low half.
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

}  // namespace sobremesa::console
