// Mapping stored and system language names to the supported languages.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "localization/translation_table.hpp"

namespace sobremesa::localization {
namespace {

// One stored name and the supported language it must map to. Both views point at string literals,
// so copies of a case stay valid without owning any text.
struct NameCase {
    std::string_view name;
    std::string_view expected;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NameCase. PrintToString quotes and escapes the names, which makes a trailing space, "\r" or NUL
// visible in a failure.
void PrintTo(const NameCase& c, std::ostream* out) {
    *out << testing::PrintToString(c.name) << " gives " << testing::PrintToString(c.expected);
}

class NormalizeLenguageTest : public testing::TestWithParam<NameCase> {};

TEST_P(NormalizeLenguageTest, GivesASupportedName) {
    EXPECT_EQ(NormalizeLenguage(GetParam().name), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(SupportedNamesStay, NormalizeLenguageTest,
                         testing::Values(NameCase{"English", "English"}, NameCase{"Spanish", "Spanish"},
                                         NameCase{"French", "French"}, NameCase{"German", "German"},
                                         NameCase{"ChineseSimplified", "ChineseSimplified"},
                                         NameCase{"Polish", "Polish"}, NameCase{"Italian", "Italian"},
                                         NameCase{"Portuguese", "Portuguese"},
                                         NameCase{"Japanese", "Japanese"}, NameCase{"Korean", "Korean"},
                                         NameCase{"Russian", "Russian"}, NameCase{"Turkish", "Turkish"}));

// The bare name is accepted only in this exact spelling: "chinese" and "Chinese " are in the
// English list below.
INSTANTIATE_TEST_SUITE_P(ChineseMeansSimplified, NormalizeLenguageTest,
                         testing::Values(NameCase{"Chinese", "ChineseSimplified"}));

// Near misses must not match: another case, a space at either end, a leftover carriage return, a
// prefix or a longer word leads to English. The NUL case passes its length 7 explicitly, since a
// view built from the bare literal would stop at "French", a supported name.
INSTANTIATE_TEST_SUITE_P(
    EverythingElseIsEnglish, NormalizeLenguageTest,
    testing::Values(NameCase{"ChineseTraditional", "English"}, NameCase{"Dutch", "English"},
                    NameCase{"English_noRevision", "English"}, NameCase{"", "English"},
                    NameCase{"Unknown", "English"}, NameCase{"french", "English"},
                    NameCase{"FRENCH", "English"}, NameCase{"chinese", "English"},
                    NameCase{"Chinese ", "English"}, NameCase{" French", "English"},
                    NameCase{"French\r", "English"}, NameCase{"Frenc", "English"},
                    NameCase{"Frenchman", "English"}, NameCase{"Español", "English"},
                    NameCase{std::string_view("French\0", 7), "English"}));

}  // namespace
}  // namespace sobremesa::localization
