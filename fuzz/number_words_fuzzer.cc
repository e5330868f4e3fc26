// The reader of numbers in words over any bytes: the text cut at blanks
// into tokens, read as English and as German from every token. A number
// read takes tokens that lie in the text, and what the writer makes of
// its value and kind the reader reads back as the same number, taking the
// writer's words whole; no soft hyphen of ICU's spellings reaches them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/strings/match.h"
#include "absl/strings/str_split.h"
#include "absl/strings/string_view.h"
#include "fuzz/fuzz_input.h"
#include "translating/native_app/dictionary/numberwords.h"

namespace {

namespace md = ::translating::native_app::mergeddict;

void CheckWritesBack(const md::NumberWords& number, const char* language) {
  if (number.kind == md::NumberKind::kFraction) return;
  const std::string text = md::WriteNumberWords(number.value, number.kind, language);
  if (text.empty()) return;  // beyond what the writer spells
  CHECK(!absl::StrContains(text, "\u00ad")) << text;
  const std::vector<std::string> words = absl::StrSplit(text, ' ');
  const absl::optional<md::NumberWords> again = md::ReadNumberWords(words, 0, language);
  // "ein" alone is German's article.
  if (number.value == 1 && number.kind == md::NumberKind::kCardinal &&
      absl::string_view(language) == "de") {
    return;
  }
  CHECK(again.has_value()) << language << ": " << text;
  CHECK_EQ(again->value, number.value) << language << ": " << text;
  CHECK_EQ(again->tokens, words.size()) << language << ": " << text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lw_fuzz::FuzzInput input(data, size);
  const lw_fuzz::ExactCopy copy(input.TakeRest());
  const std::vector<std::string> tokens = absl::StrSplit(copy.view(), ' ', absl::SkipEmpty());
  for (const char* language : {"en", "de"}) {
    for (size_t i = 0; i < tokens.size(); ++i) {
      const absl::optional<md::NumberWords> number = md::ReadNumberWords(tokens, i, language);
      if (!number.has_value()) continue;
      CHECK(number->tokens >= 1 && number->tokens <= tokens.size() - i)
          << language << ": " << copy.view();
      CheckWritesBack(*number, language);
      (void)md::TranslateNumberWords(tokens, i, *number, language, md::GermanEnding::kEn);
    }
  }
  return 0;
}
