// Option strings of the period, target-language, spelling, Chinese-script
// and lower-casing components, as packages carry them, and language-pair
// strings. Nothing stops the process; a configured component keeps the
// segments well formed and adds at most its one token.
//
// Input: a mode byte (low three bits pick the component, bit 3 sets
// inference_mode, bit 4 parses language pairs instead), a language byte,
// then the option string up to '\n', the "2xx" value (also the language
// code) up to '\n', and the text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/strings/str_cat.h"
#include "fuzz/fuzz_input.h"
#include "nlp/common/internal/language_name_to_code.h"
#include "nlp/common/internal/language_pair.h"
#include "nlp/preproc/internal/extended_preprocessor.h"
#include "nlp/preproc/internal/preproc_utilities.h"
#include "nlp/protos/segment.pb.h"

namespace {

constexpr const char* kTypes[] = {
    "PreprocAddPeriod",  "PreprocAddTrgLangToken", "PreprocB2A",
    "PreprocC2C",        "PreprocLowercaser",      "PreprocAddPeriod",
    "PreprocB2A",        "PreprocLowercaser",
};

void ParsePairs(absl::string_view text, absl::string_view separator) {
  const std::string sep(separator);
  nlp::GetLanguagePairFromString(text, sep).status().IgnoreError();
  const nlp::LanguageCodePair codes =
      nlp::GetLanguageCodePairFromString(text, separator, true);
  nlp::PrintLanguageCodePair(codes, sep.c_str());
  nlp::GetDisplayLanguageNames(text);
  nlp::GetLanguageCode(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lw_fuzz::FuzzInput input(data, size);
  const uint8_t mode = input.Byte();
  const uint8_t language = input.Byte();
  const std::string options(input.Until('\n'));
  const std::string target(input.Until('\n'));
  const std::string text(input.Rest());
  if (mode & 16) {
    ParsePairs(text, options);
    return 0;
  }
  auto epp = nlp::ExtendedPreprocessor::Create(
      absl::StrCat(kTypes[mode & 7], "/c:", options), "", "", "", false);
  if (!epp.ok()) return 0;
  // A few values past the enumeration too.
  nlp::ExtendedPreprocOptions call(
      static_cast<i18n::languages::Language>(language % 190), target);
  call.inference_mode = mode & 8;
  call.options[nlp::ExtendedPreprocOptions::k2xx] = target;
  std::vector<nlp::Segment> segments;
  nlp::PreprocUtilities::ConvertTextToSegments(text, &segments, false, true);
  const int before = nlp::PreprocUtilities::NumTokens(segments);
  if (!(*epp)->PreprocessUsingSegments(call, "c", &segments).ok()) return 0;
  const int after = nlp::PreprocUtilities::NumTokens(segments);
  CHECK_LE(before, after);
  CHECK_LE(after, before + static_cast<int>(segments.size()));
  for (const nlp::Segment& segment : segments) {
    CHECK(nlp::PreprocUtilities::IsWellFormed(segment));
  }
  return 0;
}
