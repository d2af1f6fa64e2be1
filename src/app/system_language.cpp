/*
 * Derives an English language name from the locale variables of the environment. The reader is
 * passed in as a function, so the search can run on other values than the real environment; the
 * overload without arguments supplies std::getenv.
 */
#include "app/system_language.hpp"

#include <cstdlib>
#include <utility>

namespace sobremesa::app {

namespace {

constexpr std::pair<std::string_view, std::string_view> LANGUAGE_CODES[] = {
    {"en", "English"},   {"fr", "French"},   {"it", "Italian"},  {"es", "Spanish"}, {"de", "German"},
    {"pt", "Portuguese"}, {"ko", "Korean"},  {"ja", "Japanese"}, {"tr", "Turkish"}, {"pl", "Polish"},
    {"ru", "Russian"},   {"nl", "Dutch"},    {"ca", "Catalan"},  {"sv", "Swedish"}, {"da", "Danish"},
    {"nb", "Norwegian"}, {"no", "Norwegian"}, {"fi", "Finnish"}, {"el", "Greek"},   {"cs", "Czech"},
    {"hu", "Hungarian"}, {"ro", "Romanian"}, {"uk", "Ukrainian"}, {"ar", "Arabic"}, {"he", "Hebrew"},
};

}  // namespace

std::string LanguageOfLocale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]
  const std::size_t end = locale.find_first_of(".@");
  const std::string_view name = locale.substr(0, end);
  // For "pt_BR.UTF-8" the name is "pt_BR", the language "pt" and the rest "BR", which gives
  // "Portuguese".
  const std::size_t sep = name.find_first_of("_-");
  const std::string_view language = name.substr(0, sep);
  // Without a separator, sep + 1 would wrap to 0 and make the whole name the rest.
  const std::string_view rest = sep == std::string_view::npos ? std::string_view() : name.substr(sep + 1);

  if (language == "zh") {
    // The prefix test covers a script followed by a territory, as in "zh-Hant-TW".
    if (rest == "TW" || rest == "HK" || rest == "MO" || rest == "Hant" || rest.starts_with("Hant")) {
      return "ChineseTraditional";
    }
    return "Chinese";
  }
  for (const auto& [code, english] : LANGUAGE_CODES) {
    if (language == code) return std::string(english);
  }
  return "Unknown";
}

std::string SystemLanguageName(const EnvironmentReader& getenv) {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = getenv(variable);
    // An empty variable counts as unset. The first non-empty one decides, even if its locale is
    // not recognized: LC_ALL set to "C" gives "Unknown" whatever LANG holds.
    if (value && *value) return LanguageOfLocale(value);
  }
  return "Unknown";
}

std::string SystemLanguageName() {
  return SystemLanguageName([](const char* name) { return std::getenv(name); });
}

}  // namespace sobremesa::app
