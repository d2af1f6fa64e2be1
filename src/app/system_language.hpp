#pragma once
// The device's language, named as the rest of the shell names languages
// ("English", "French", "Chinese", ...), from the process locale.

#include <functional>
#include <string>
#include <string_view>

namespace sobremesa::app {

// Reads an environment variable; nullptr when unset.
using EnvironmentReader = std::function<const char*(const char*)>;

// The language of the locale named by the first non-empty of LC_ALL,
// LC_MESSAGES and LANG (as the C library picks the message language):
// "fr_FR.UTF-8" gives "French", "zh_CN" (and "zh_SG", "zh_Hans") gives
// "Chinese", traditional Chinese ("zh_TW", "zh_HK", "zh_MO", "zh_Hant")
// gives "ChineseTraditional", other languages their English name where known
// ("Dutch", ...), and an unset, "C" or "POSIX" locale or an unknown code
// "Unknown". Only the twelve supported names survive normalization; every
// other one ends as "English".
std::string SystemLanguageName(const EnvironmentReader& getenv);
std::string SystemLanguageName();

// The language of one locale name such as "pt_BR.UTF-8@euro".
std::string LanguageOfLocale(std::string_view locale);

}  // namespace sobremesa::app
