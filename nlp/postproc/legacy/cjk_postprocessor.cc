#include "nlp/postproc/legacy/cjk_postprocessor.h"

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/match.h"
#include "i18n/utf8/encodingutils.h"
#include "nlp/postproc/legacy/ascii_utf8_utils.h"
#include "nlp/preproc/internal/preproc_text.h"
#include "nlp/preproc/internal/unicode_normalizer.h"

namespace nlp {
namespace legacy_postproc {

const char kLeftDoubleQuotation[] = "\u201C";
const char kRightDoubleQuotation[] = "\u201D";

namespace {

bool IsAscii(const std::string& s) {
  return EncodingUtils::IsASCII7BIT(s.data(), s.size());
}

}  // namespace

bool CJKPostProcessor::SpacePrecedesDefault() const { return false; }

bool CJKPostProcessor::SpaceFollowsASCIIDefault() const { return true; }

bool CJKPostProcessor::SetSpaceToken(
    bool odd_number_apostrophes, bool* space_precedes, bool* space_follows,
    int* apostrophes, int* quotes, bool is_ascii, bool prev_is_ascii,
    const std::string& ascii_text, const std::string& prev_ascii_text,
    ::Token* prev, ::Token* cur, ::Token* next) const {
  if (is_ascii) {
    *space_follows = true;
    if (prev != nullptr && prev->AttachToNextToken()) {
      *space_precedes = false;
    } else if (prev_is_ascii) {
      *space_precedes = true;
    } else if (no_space_between_scripts_) {
      *space_precedes = false;
    }
    BasePostProcessor::SetSpaceToken(odd_number_apostrophes, space_precedes,
                                     space_follows, apostrophes, quotes,
                                     is_ascii, prev_is_ascii, ascii_text,
                                     prev_ascii_text, prev, cur, next);
    return true;
  }
  if (!prev_is_ascii || !*space_precedes || no_space_between_scripts_) {
    return false;
  }
  // An ASCII-like token with a space after it, and the scripts keep their
  // space apart.
  if (prev != nullptr) {
    CHECK(!prev->AttachToNextToken()) << prev->text;
  }
  return true;
}

bool CJKPostProcessor::TokenIsASCIILike(const ::Token& token,
                                        std::string* ascii_text) const {
  *ascii_text = token.text;
  if (IsAscii(*ascii_text)) return true;
  *ascii_text = UnicodeNormalizer::NormalizeString(token.text);
  if (unicode_map_ != nullptr) {
    const auto entry = unicode_map_->find(*ascii_text);
    if (entry != unicode_map_->end()) return token.text != entry->second;
  }
  return IsAscii(*ascii_text) || *ascii_text != token.text;
}

ChinesePostProcessor::ChinesePostProcessor(Language lang)
    : CJKPostProcessor(lang, /*no_space_between_scripts=*/true) {
  unicode_map_ = ASCIIUTF8Utils::ChineseAsciiToUTF8Map();
}

bool ChinesePostProcessor::SpacePrecedesQuote(int count) const { return false; }

bool ChinesePostProcessor::SpaceFollowsQuote(int count) const { return false; }

bool ChinesePostProcessor::FinishPostProcessing(::Token* token) const {
  return true;
}

bool ChinesePostProcessor::Finish(PreProcText* text) const {
  for (int u = 0; u < text->NUnits(); ++u) {
    TextUnit* unit = text->GetUnit(u);
    uint8_t quotes = 0;
    for (int t = 0; t < unit->NTokens(); ++t) {
      ::Token* token = unit->GetToken(t);
      if (token->text != "\"") continue;
      token->text =
          quotes % 2 == 0 ? kLeftDoubleQuotation : kRightDoubleQuotation;
      token->raw = token->text;
      ++quotes;
    }
  }
  return true;
}

JapanesePostProcessor::JapanesePostProcessor(Language lang)
    : CJKPostProcessor(lang, /*no_space_between_scripts=*/true) {
  unicode_map_ = ASCIIUTF8Utils::JapaneseAsciiToUTF8Map();
}

ThaiPostProcessor::ThaiPostProcessor(Language lang)
    : CJKPostProcessor(lang, /*no_space_between_scripts=*/false),
      space_offset_tokens_({"\u0E46", "\u0EC6", "\u17D7", "\u0E2F\u0E25\u0E2F",
                            "\u0E2F\u0EA5\u0E2F", "\u17D4\u179B\u17D4 ",
                            "\u17D4\u1794\u17D4", "\u0E2F\u0E1E\u0E13\u0E2F",
                            "\u0E13", "\u0E18",
                            "\u0E1A\u0E23\u0E34\u0E29\u0E31\u0E17",
                            "\u0E08\u0E33\u0E01\u0E31\u0E14",
                            "\u0E44\u0E14\u0E49\u0E41\u0E01\u0E48"}),
      space_before_tokens_({"\u0E41\u0E15\u0E48"}),
      space_after_tokens_({"\u0E2F", "\u0EAF", "\u17D4", "\u104B", "\u104A"}) {
  if (lang == i18n::languages::BURMESE) {
    unicode_map_ = ASCIIUTF8Utils::BurmeseAsciiToUTF8Map();
  } else if (lang == i18n::languages::KHMER) {
    unicode_map_ = ASCIIUTF8Utils::KhmerAsciiToUTF8Map();
  }
}

bool ThaiPostProcessor::SpaceOffset(const std::string& text) const {
  return (text.size() > 1 && text.back() == '.') ||
         space_offset_tokens_.contains(text);
}

bool ThaiPostProcessor::SpaceBefore(const std::string& text) const {
  return space_before_tokens_.contains(text);
}

bool ThaiPostProcessor::SpaceAfter(const std::string& text) const {
  return space_after_tokens_.contains(text);
}

bool ThaiPostProcessor::Finish(PreProcText* text) const {
  VLOG(2) << "ThaiPostProcessor, After CJK postproc: '" << text->GetString()
          << "'";
  const bool zero_width_boundaries = GetLanguage() == i18n::languages::KHMER ||
                                     GetLanguage() == i18n::languages::LAOTHIAN;
  for (int u = 0; u < text->NUnits(); ++u) {
    TextUnit* unit = text->GetUnit(u);
    ::Token* prev = nullptr;
    std::string prev_text;
    for (int t = 0; t < unit->NTokens(); ++t) {
      ::Token* cur = unit->GetToken(t);
      if (prev != nullptr && SpaceOffset(prev->text)) {
        prev->space_before = true;
        cur->space_before = true;
      }
      if (SpaceOffset(cur->text)) cur->space_before = true;
      if (SpaceBefore(cur->text)) cur->space_before = true;
      if (prev != nullptr && SpaceAfter(prev_text)) cur->space_before = true;
      if (zero_width_boundaries && prev != nullptr && !cur->space_before) {
        cur->zero_width_space_before = true;
      }
      prev_text = cur->text;
      prev = cur;
    }
  }
  return true;
}

}  // namespace legacy_postproc
}  // namespace nlp
