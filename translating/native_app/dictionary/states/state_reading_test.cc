// The states of a reading on the demo package.
#include "translating/native_app/dictionary/states/state_reading.h"

#include <string>

#include "gtest/gtest.h"
#include "translating/native_app/dictionary/textreader.h"
#include "translating/native_app/dictionary/textreading_testing.h"

namespace translating::native_app::mergeddict {
namespace {

TEST_F(TextReadingTest, StatesAloneAfterANameAndThePoliteSubject) {
  const struct {
    const char* language;
    const char* text;
    const char* state;  // the state word read, or ""
  } kCases[] = {
      {"en", "Garden (QZX on)", "on"},
      {"en", "QZX disabled: water the garden.", "disabled"},
      {"de", "Garten (QZX aus)", "aus"},
      // A noun phrase after it, or a German particle before a full stop.
      {"en", "Press OK on the dialog.", ""},
      {"de", "Geben Sie die PIN ein.", ""},
      // A question asks about the state where the name opens it or follows
      // a label's colon; after a verb the particle is the verb's.
      {"en", "Garden: QZX off?", "off"},
      {"de", "PZK ein?", "ein"},
      {"de", "Schalten Sie PZK ein?", ""},
  };
  for (const auto& c : kCases) {
    const TextReading reading =
        ReadText(absl::string_view(c.language) == "en" ? english_ : german_, c.text, c.language, {});
    std::string read;
    for (const TextToken& token : reading.tokens()) {
      if (token.state) read = std::string(reading.TokenText(token));
    }
    EXPECT_EQ(read, c.state) << c.text;
  }
  const TextReading polite = ReadText(german_, "Im Garten finden Sie das Fenster.", "de", {});
  ASSERT_EQ(polite.sentences().size(), 1u);
  EXPECT_TRUE(polite.sentences()[0].polite_subject);
  const TextReading they = ReadText(german_, "Im Garten finden sie das Fenster.", "de", {});
  EXPECT_FALSE(they.sentences()[0].polite_subject);
  // A count in capitals writes "ß" as "SS".
  const TextReading capitals = ReadText(german_, "DREISSIG FENSTER", "de", {});
  ASSERT_TRUE(capitals.tokens()[0].number.has_value());
  EXPECT_EQ(capitals.tokens()[0].number->value, 30u);
}

}  // namespace
}  // namespace translating::native_app::mergeddict
