// The start-up registrations of the library, read from the registries only:
// the library is linked whole, so they happen in every program linking it.
#include <string>
#include <vector>

#include "base/callback.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/utf8/char_properties.h"
#include "util/registration/registerer.h"

namespace {

using ::testing::UnorderedElementsAreArray;

const char* const kNames[] = {
    "start_sentence_punc", "end_sentence_punc",
    "open_expr_punc",      "close_expr_punc",
    "open_quote",          "close_quote",
    "open_punc",           "close_punc",
    "leading_sentence_punc", "trailing_sentence_punc",
    "currency_symbol",     "open_bookquote",
    "close_bookquote",     "noncurrency_token_prefix_symbol",
    "token_prefix_symbol", "token_suffix_symbol",
    "subscript_symbol",    "superscript_symbol",
    "connector_punc",      "dash_punc",
    "other_punc",          "punctuation",
    "line_separator",      "paragraph_separator",
    "space_separator",     "separator",
    "digit",               "katakana",
    "directional_formatting_code", "punctuation_or_symbol",
};

TEST(CharPropertyRegistrationTest, AllThirtyAreRegistered) {
  std::vector<std::string> class_names;
  for (const char* name : kNames) {
    class_names.push_back(std::string(name) + "CharPropertyWrapper");
  }
  ASSERT_EQ(class_names.size(), 30);

  const auto* registry = util_registration::internal::GetRegistry<
      ResultCallback<CharPropertyWrapper*>>();
  EXPECT_THAT(registry->GetNames(), UnorderedElementsAreArray(class_names));

  const auto* aliases =
      util_registration::internal::GetAliasRegistry<CharPropertyWrapper>();
  std::vector<std::string> alias_names;
  aliases->GetAliases(&alias_names);
  EXPECT_THAT(alias_names, UnorderedElementsAreArray(
                               std::vector<std::string>(std::begin(kNames),
                                                        std::end(kNames))));

  for (const char* name : kNames) {
    SCOPED_TRACE(name);
    const std::string class_name = aliases->Lookup(name);
    EXPECT_EQ(class_name, std::string(name) + "CharPropertyWrapper");
    EXPECT_EQ(registry->Lookup(class_name).filename,
              "i18n/utf8/char_properties");
  }
}

TEST(CharPropertyRegistrationTest, FactoriesMakeWrappersOfTheSingletons) {
  const auto* registry = util_registration::internal::GetRegistry<
      ResultCallback<CharPropertyWrapper*>>();
  auto* factory = static_cast<ResultCallback<CharPropertyWrapper*>*>(
      registry->Lookup("digitCharPropertyWrapper").object);
  EXPECT_TRUE(factory->IsRepeatable());
  for (int i = 0; i < 2; ++i) {
    CharPropertyWrapper* wrapper = factory->Run();
    EXPECT_EQ(wrapper->GetCharProperty(), digit_char_property());
    delete wrapper;
  }
}

}  // namespace
