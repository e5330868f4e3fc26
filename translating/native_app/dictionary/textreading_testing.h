// The demo package of both directions, loaded once for the tests of a
// text's reading (the record, the maker and each room's decision), whose
// senses tell a verb from a noun.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_TEXTREADING_TESTING_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_TEXTREADING_TESTING_H_

#include <string>

#include "absl/strings/string_view.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "translating/native_app/dictionary/mergeddicttrans.h"
#include "translating/native_app/dictionary/textreader.h"
#include "translating/native_app/dictionary/textreading.h"

namespace translating::native_app::mergeddict {

class TextReadingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    english_ = new MergedDictState;
    german_ = new MergedDictState;
    const std::string dict = std::string(LW_DEMO_PACKAGE_DIR) + "/merged_dict";
    loaded_ = LoadDictionary(dict, "en", "de", "25", english_) &&
              LoadDictionary(dict, "de", "en", "25", german_);
  }
  static void TearDownTestSuite() {
    UnloadDictionary(english_);
    UnloadDictionary(german_);
    delete english_;
    delete german_;
  }
  void SetUp() override { ASSERT_TRUE(loaded_); }

  static SentenceKind KindOf(absl::string_view text, absl::string_view language) {
    const TextReading reading =
        ReadText(language == "en" ? english_ : german_, text, language, {});
    EXPECT_EQ(reading.sentences().size(), 1u) << text;
    return reading.sentences().empty() ? SentenceKind::kLabel : reading.sentences()[0].kind;
  }

  static inline MergedDictState* english_ = nullptr;
  static inline MergedDictState* german_ = nullptr;
  static inline bool loaded_ = false;
};

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_TEXTREADING_TESTING_H_
