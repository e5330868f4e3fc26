#include "nlp/postproc/legacy/base_postprocessor.h"

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/str_split.h"
#include "i18n/utf8/encodingutils.h"
#include "i18n/utf8/letter.h"
#include "nlp/postproc/legacy/char_classes.h"
#include "nlp/preproc/internal/preproc_text.h"
#include "nlp/preproc/internal/unicode_normalizer.h"

namespace nlp {
namespace legacy_postproc {
namespace {

constexpr char kLogPrefix[] = "BasePostProcessor::PostProcess() ";

template <typename Function>
void ForEachToken(PreProcText* text, Function function) {
  for (int u = 0; u < text->NUnits(); ++u) {
    TextUnit* unit = text->GetUnit(u);
    for (int t = 0; t < unit->NTokens(); ++t) function(unit->GetToken(t));
  }
}

}  // namespace

bool IsDigits(absl::string_view s) {
  if (s.empty()) return false;
  for (size_t i = 0; i < s.size();) {
    int c;
    const int length =
        EncodingUtils::DecodeUTF8Char(s.data() + i, s.size() - i, &c);
    if (!CharClasses::IsDigit(c)) return false;
    i += length > 0 ? length : 1;
  }
  return true;
}

BasePostProcessor::BasePostProcessor(Language lang) : language_(lang) {
  CHECK(lang != i18n::languages::UNKNOWN_LANGUAGE);
}

bool BasePostProcessor::PostProcess(Language language,
                                    absl::string_view source_sentence,
                                    bool keep_initial_case, bool case_hint,
                                    PreProcText* text) const {
  VLOG(3) << kLogPrefix << "Input: " << text->GetRawString();
  RemoveSuffixes(text);
  VLOG(3) << kLogPrefix << "After RemoveSuffixes(): " << text->GetRawString();
  SelectiveTrueCase(source_sentence, keep_initial_case, case_hint, text);
  VLOG(3) << kLogPrefix
          << "After SelectiveTrueCase(): " << text->GetRawString();
  ApplyUnicodeMapping(text);
  VLOG(3) << kLogPrefix
          << "After ApplyUnicodeMapping(): " << text->GetRawString();
  MapCharacters(language, text);
  MergeCompoundParts(language, text);
  VLOG(3) << kLogPrefix
          << "After MergeCompoundParts(): " << text->GetRawString();
  SetSpace(text);
  VLOG(3) << kLogPrefix << "After SetSpace(): " << text->GetRawString();
  Glue(text);
  VLOG(3) << kLogPrefix << "After Glue(): " << text->GetRawString();
  MergeContractions(language, text);
  VLOG(3) << kLogPrefix
          << "After MergeContractions(): " << text->GetRawString();
  DeHyphenate(text);
  VLOG(3) << kLogPrefix << "After DeHyphenate(): " << text->GetRawString();
  Transliterate(text);
  VLOG(3) << kLogPrefix << "After Transliterate(): " << text->GetRawString();
  SelectiveTitleCase(source_sentence, keep_initial_case, case_hint, text);
  VLOG(3) << kLogPrefix
          << "After SelectiveTitleCase(): " << text->GetRawString();
  Finish(text);
  VLOG(3) << kLogPrefix << "After Finish(): " << text->GetRawString();
  return true;
}

bool BasePostProcessor::SpacePrecedesDefault() const { return true; }

bool BasePostProcessor::SpaceFollowsASCIIDefault() const { return true; }

bool BasePostProcessor::SpacePrecedesQuote(int count) const {
  return count % 2 == 1;
}

bool BasePostProcessor::SpaceFollowsQuote(int count) const {
  return count % 2 == 0;
}

void BasePostProcessor::SetSpace(PreProcText* text) const {
  int apostrophes = 0;
  int quotes = 0;
  for (int u = 0; u < text->NUnits(); ++u) {
    SetSpaceUnit(text->GetUnit(u), &apostrophes, &quotes);
  }
}

void BasePostProcessor::SetSpaceUnit(TextUnit* unit, int* apostrophes,
                                     int* quotes) const {
  const bool odd = OddNumberApostrophes(*unit);
  bool prev_is_ascii = true;
  std::string prev_ascii_text;
  std::string ascii_text;
  bool space_precedes = SpacePrecedesDefault();
  for (int i = 0; i < unit->NTokens(); ++i) {
    ::Token* prev;
    ::Token* cur;
    ::Token* next;
    unit->GetTokenContext(i, &prev, &cur, &next);
    bool space_follows = SpaceFollowsASCIIDefault();
    const bool is_ascii = TokenIsASCIILike(*cur, &ascii_text);
    const bool ok = SetSpaceToken(odd, &space_precedes, &space_follows,
                                  apostrophes, quotes, is_ascii, prev_is_ascii,
                                  ascii_text, prev_ascii_text, prev, cur, next);
    if (!ok && !SpacePrecedesDefault()) cur->space_before = false;
    // What follows this token precedes the next one.
    space_precedes = space_follows;
    prev_is_ascii = is_ascii;
    prev_ascii_text = ascii_text;
  }
  if (unit->NTokens() > 0) unit->GetToken(0)->space_before = false;
}

bool BasePostProcessor::SetSpaceToken(
    bool odd_number_apostrophes, bool* space_precedes, bool* space_follows,
    int* apostrophes, int* quotes, bool is_ascii, bool prev_is_ascii,
    const std::string& ascii_text, const std::string& prev_ascii_text,
    ::Token* prev, ::Token* cur, ::Token* next) const {
  const std::string& s = ascii_text;
  const int first_length = UTF8FirstLetterNumBytes(s.data(), s.size());
  const char c = s.empty() ? '\0' : s[0];
  if (static_cast<int>(s.size()) > first_length) {
    // 's and 'll attach to the word before; '90s keeps its space.
    if (c == '\'' && !CharClasses::IsDigit(static_cast<unsigned char>(s[1]))) {
      *space_precedes = false;
    }
    // An elided form such as l' attaches to the next word.
    if (static_cast<int>(s.size()) == first_length + 1 && s.back() == '\'' &&
        c != '\'') {
      *space_follows = false;
    }
  } else if (c == '/') {
    if (prev != nullptr && next != nullptr && IsDigits(prev->text) &&
        IsDigits(next->text)) {
      prev->attach_to_next_token = true;
      cur->attach_to_next_token = true;
      *space_precedes = false;
      *space_follows = false;
    }
  } else if (c == '\'') {
    bool counted = true;
    if (prev != nullptr && odd_number_apostrophes &&
        GetLanguage() == i18n::languages::ENGLISH) {
      if (!prev->text.empty() && prev->text.back() == 's') {
        // A plural possessive.
        *space_precedes = false;
        *space_follows = true;
        counted = false;
      }
    } else if (next != nullptr && GetLanguage() == i18n::languages::AFRIKAANS &&
               next->text == "n") {
      // The article 'n.
      *space_precedes = true;
      *space_follows = false;
      counted = false;
    }
    if (counted) {
      ++*apostrophes;
      *space_precedes = SpacePrecedesQuote(*apostrophes);
      *space_follows = SpaceFollowsQuote(*apostrophes);
    }
  } else if (CharClasses::IsOpenQuote(s) || CharClasses::IsCloseQuote(s)) {
    if (static_cast<int>(cur->text.size()) <= first_length) {
      ++*quotes;
      *space_precedes = SpacePrecedesQuote(*quotes);
      *space_follows = SpaceFollowsQuote(*quotes);
    } else {
      // A longer form of a quote, such as a full-width one.
      *space_precedes = SpacePrecedesDefault();
      *space_follows = SpaceFollowsASCIIDefault();
    }
  } else if (CharClasses::IsEndSentencePunctuation(s) ||
             CharClasses::IsCloseExpressionPunctuation(s) ||
             CharClasses::IsClosePunctuation(s) ||
             CharClasses::IsTrailingSentencePunctuation(s) || s == "%" ||
             s == "," || s == ":" || s == ";") {
    *space_precedes = false;
    *space_follows = true;
  } else if (CharClasses::IsStartSentencePunctuation(s) ||
             CharClasses::IsOpenExpressionPunctuation(s) ||
             CharClasses::IsOpenPunctuation(s) ||
             CharClasses::IsLeadingSentencePunctuation(s)) {
    *space_follows = false;
  } else {
    *space_follows = SpaceFollowsASCIIDefault();
  }
  cur->space_before = *space_precedes;
  if (!*space_follows) cur->attach_to_next_token = true;
  return true;
}

bool BasePostProcessor::TokenIsASCIILike(const ::Token& token,
                                         std::string* ascii_text) const {
  *ascii_text = token.text;
  return true;
}

void BasePostProcessor::DeHyphenate(PreProcText* text) const {
  for (int u = 0; u < text->NUnits(); ++u) {
    TextUnit* unit = text->GetUnit(u);
    for (int t = 0; t < unit->NTokens(); ++t) {
      ::Token* token = unit->GetToken(t);
      if (token->text == "-") {
        token->space_before = false;
        token->attach_to_next_token = true;
        if (t + 1 < unit->NTokens())
          unit->GetToken(t + 1)->space_before = false;
      } else if (token->text == "--") {
        token->text = "-";
        token->raw = "-";
      }
    }
  }
}

void BasePostProcessor::RemoveSuffixes(PreProcText* text) const {}

void BasePostProcessor::SelectiveTrueCase(absl::string_view source_sentence,
                                          bool keep_initial_case,
                                          bool case_hint,
                                          PreProcText* text) const {}

void BasePostProcessor::SelectiveTitleCase(absl::string_view source_sentence,
                                           bool keep_initial_case,
                                           bool case_hint,
                                           PreProcText* text) const {}

void BasePostProcessor::Glue(PreProcText* text) const {}

void BasePostProcessor::ApplyUnicodeMapping(PreProcText* text) const {
  if (unicode_map_ == nullptr || unicode_map_->empty()) return;
  ForEachToken(text, [this](::Token* token) {
    const auto entry =
        unicode_map_->find(UnicodeNormalizer::NormalizeString(token->text));
    if (entry == unicode_map_->end()) return;
    token->text = entry->second;
    token->raw = entry->second;
  });
}

void BasePostProcessor::MapCharactersInToken(Language language,
                                             std::string* s) const {}

void BasePostProcessor::MergeSpecialCharacters(PreProcText* text) const {}

void BasePostProcessor::Transliterate(PreProcText* text) const {}

void BasePostProcessor::MergeCompoundParts(Language language,
                                           PreProcText* text) const {}

void BasePostProcessor::MergeContractions(Language language,
                                          PreProcText* text) const {}

bool BasePostProcessor::FinishPostProcessing(::Token* token) const {
  return true;
}

bool BasePostProcessor::Finish(PreProcText* text) const {
  for (int u = 0; u < text->NUnits(); ++u) {
    TextUnit* unit = text->GetUnit(u);
    for (int t = 0; t < unit->NTokens(); ++t) {
      if (!FinishPostProcessing(unit->GetToken(t))) return false;
    }
  }
  return true;
}

bool BasePostProcessor::PostProcessString(Language language,
                                          absl::string_view text,
                                          absl::string_view source_sentence,
                                          bool keep_initial_case,
                                          bool case_hint,
                                          PreProcText* pptext) const {
  pptext->Clear();
  TextUnit* unit = pptext->AppendNewUnit();
  for (absl::string_view piece : absl::StrSplit(text, ' ', absl::SkipEmpty())) {
    ::Token token;
    token.text = std::string(piece);
    token.raw = token.text;
    unit->AppendToken(token);
  }
  return PostProcess(language, source_sentence, keep_initial_case, case_hint,
                     pptext);
}

void BasePostProcessor::MapCharacters(Language language,
                                      PreProcText* text) const {
  ForEachToken(text, [this, language](::Token* token) {
    std::string s = token->text;
    MapCharactersInToken(language, &s);
    token->text = std::move(s);
    s = token->raw;
    MapCharactersInToken(language, &s);
    token->raw = std::move(s);
  });
}

bool BasePostProcessor::OddNumberApostrophes(const TextUnit& unit) {
  int count = 0;
  for (int t = 0; t < unit.NTokens(); ++t) {
    if (unit.GetConstToken(t)->text == "'") ++count;
  }
  return count % 2 == 1;
}

}  // namespace legacy_postproc
}  // namespace nlp
