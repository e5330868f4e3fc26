#include "nlp/preproc/upp2/universal_preproc_final_punct.h"

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "re2/re2.h"
#include "util/utf8/internal/rune.h"

namespace nlp {
namespace universal_preprocessor {

namespace {

constexpr size_t kNeedsPatterns = std::string::npos - 1;

bool IsFinalPunct(char c) {
  static const upp_internal::ByteSet kFinalPuncts(
      UniversalPreprocFinalPunct::kPuncts);
  return kFinalPuncts.Contains(c);
}

// The length of the well-formed UTF-8 character that ends at `end`, or 0.
int CharacterEndingAt(absl::string_view text, size_t end) {
  if (end == 0) return 0;
  if (static_cast<unsigned char>(text[end - 1]) < 0x80) return 1;
  for (int length = 2; length <= 4 && length <= static_cast<int>(end);
       ++length) {
    if ((static_cast<unsigned char>(text[end - length]) & 0xC0) == 0x80) {
      continue;  // a continuation byte: the lead byte lies further back
    }
    Rune rune;
    const int decoded = charntorune(&rune, text.data() + end - length, length);
    const bool valid = decoded == length && rune != Runeerror &&
                       !(rune >= 0xD800 && rune <= 0xDFFF) && rune <= 0x10FFFF;
    return valid ? length : 0;
  }
  return 0;
}

// Where the patterns would put the space, without running them: the start
// of the one or two final marks (after a period only the last of "!?,"),
// or npos when they match nothing. kNeedsPatterns when the character before
// the marks is not well-formed UTF-8, which the patterns treat their own
// way.
size_t FinalPunctSplit(absl::string_view text) {
  const size_t n = text.size();
  size_t run = 0;
  while (run < n && IsFinalPunct(text[n - 1 - run])) ++run;
  // "([^P]\.)([!?,])$": the period is one of the marks.
  const bool abbreviation = run == 2 && text[n - 2] == '.' &&
                            (text[n - 1] == '!' || text[n - 1] == '?' ||
                             text[n - 1] == ',');
  if (run == 0 || run > 2 || run == n) return std::string::npos;
  if (CharacterEndingAt(text, n - run) == 0) return kNeedsPatterns;
  return abbreviation ? n - 1 : n - run;
}

}  // namespace

UniversalPreprocFinalPunct::UniversalPreprocFinalPunct() = default;
UniversalPreprocFinalPunct::~UniversalPreprocFinalPunct() = default;

void UniversalPreprocFinalPunct::Initialize(const std::string& options) {
  const std::string quoted = re2::RE2::QuoteMeta(kPuncts);
  // One or two marks at the end, after a character that is not one.
  final_pattern_ = std::make_unique<re2::RE2>(
      absl::StrCat("([^", quoted, "])([", quoted, "]{1,2}$)"));
  // A period closing a word stays with it; only the mark after it is cut.
  abbreviation_pattern_ = std::make_unique<re2::RE2>(
      absl::StrCat("([^", quoted, "]\\.)([\\!\\?\\,])$"));
  SetNeededBytes(upp_internal::ByteMask::Where(IsFinalPunct));
}

void UniversalPreprocFinalPunct::TokenizeText(
    i18n::languages::Language language, absl::string_view text,
    std::vector<Token>* new_tokens) const {
  if (text.empty() || !IsFinalPunct(text.back())) return;
  bool matched;
  const size_t split = FinalPunctSplit(text);
  if (split != kNeedsPatterns) {
    matched = split != std::string::npos;
    if (matched) upp_internal::PiecesOfBothSides(text, split, new_tokens);
  } else {
    std::string cut(text);
    matched = re2::RE2::Replace(&cut, *abbreviation_pattern_, "\\1 \\2") ||
              re2::RE2::Replace(&cut, *final_pattern_, "\\1 \\2");
    if (matched) TextToTokens(cut, new_tokens);
  }
  if (matched) {
    CHECK_EQ(new_tokens->size(), 2);
    new_tokens->back().is_fixed = true;
    return;
  }
  VLOG(1) << "No final punct match for: " << text;
}

REGISTER_NLP_COMPONENT(UniversalPreprocComponent, UniversalPreprocFinalPunct);

}  // namespace universal_preprocessor
}  // namespace nlp
