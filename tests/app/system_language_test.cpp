/*
 * Checks how a POSIX locale name becomes a language name and which environment variable decides
 * it. The lookup goes through an injected reader, so a map stands in for the real process
 * environment. The last steps pass the result to NormalizeLenguage, which may rename it or fall
 * back to English.
 */
#include "app/system_language.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "localization/translation_table.hpp"

namespace sobremesa::app {
namespace {

TEST(SystemLanguageTest, LocaleNamesToLanguages) {
  const std::pair<const char*, const char*> cases[] = {
      {"fr_FR.UTF-8", "French"},       {"zh_CN", "Chinese"},          {"zh_CN.UTF-8", "Chinese"},
      {"zh_SG", "Chinese"},            {"zh_TW.UTF-8", "ChineseTraditional"}, {"zh_HK", "ChineseTraditional"},
      {"pt_BR.UTF-8@euro", "Portuguese"}, {"de", "German"},           {"en_US.UTF-8", "English"},
      {"nl_NL.UTF-8", "Dutch"},        {"C", "Unknown"},              {"POSIX", "Unknown"},
      {"C.UTF-8", "Unknown"},          {"xx_YY", "Unknown"},          {"", "Unknown"},
  };
  for (const auto& [locale, language] : cases) EXPECT_EQ(LanguageOfLocale(locale), language) << locale;
}

TEST(SystemLanguageTest, FirstNonEmptyVariableDecidesAndOnlySupportedNamesSurvive) {
  std::map<std::string, std::string> env;
  // The map is captured by reference, so the same reader sees each later edit of env. An unset
  // name gives null, a set but empty one gives an empty string.
  const EnvironmentReader read = [&env](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  };
  EXPECT_EQ(SystemLanguageName(read), "Unknown");
  env["LANG"] = "ru_RU.UTF-8";
  EXPECT_EQ(SystemLanguageName(read), "Russian");
  env["LC_MESSAGES"] = "ja_JP.UTF-8";
  EXPECT_EQ(SystemLanguageName(read), "Japanese");
  env["LC_ALL"] = "";  // empty counts as unset
  EXPECT_EQ(SystemLanguageName(read), "Japanese");
  env["LC_ALL"] = "zh_CN.UTF-8";
  EXPECT_EQ(localization::NormalizeLenguage(SystemLanguageName(read)), "ChineseSimplified");
  // ChineseTraditional and Dutch are known to the locale mapping but do not survive normalising,
  // so both end as English.
  env["LC_ALL"] = "zh_TW.UTF-8";
  EXPECT_EQ(localization::NormalizeLenguage(SystemLanguageName(read)), "English");
  env["LC_ALL"] = "nl_BE";
  EXPECT_EQ(localization::NormalizeLenguage(SystemLanguageName(read)), "English");
}

}  // namespace
}  // namespace sobremesa::app
