#include "translating/native_app/dictionary/keptnames.h"

#include <vector>

#include "absl/strings/string_view.h"
#include "gtest/gtest.h"

namespace translating::native_app::mergeddict {
namespace {

// A hyphened number word is the language's own, never a name: every part
// a count as the number table reads it, tens included.
TEST(KeptNamesTest, NumberWordsOfParts) {
  const struct {
    std::vector<absl::string_view> parts;
    absl::string_view language;
    bool number;
  } kCases[] = {
      {{"twenty", "one"}, "en", true},
      {{"Ninety", "nine"}, "en", true},
      {{"seventy", "three"}, "en", true},
      {{"forty"}, "en", true},
      {{"twenty", "first"}, "en", false},  // an ordinal counts nothing
      {{"built", "in"}, "en", false},
      {{"gnome", "weather"}, "en", false},
      {{"zwei", "drei"}, "de", true},
      {{"forty", "two"}, "de", false},
      {{}, "en", false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(IsNumberWordOfParts(c.parts, c.language), c.number)
        << (c.parts.empty() ? "" : c.parts[0]) << " (" << c.language << ")";
  }
}

}  // namespace
}  // namespace translating::native_app::mergeddict
