#include "nlp/postproc/legacy/latin_postprocessor.h"

#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/str_split.h"
#include "i18n/icu/casemap.h"
#include "i18n/languages/internal/languages.h"
#include "i18n/utf8/letter.h"
#include "nlp/postproc/legacy/ascii_utf8_utils.h"
#include "nlp/postproc/legacy/char_classes.h"
#include "nlp/postproc/legacy/okina_whitelists.h"
#include "nlp/postproc/legacy/postproc_utilities.h"
#include "nlp/preproc/internal/preproc_text.h"
#include "re2/re2.h"

namespace nlp {
namespace legacy_postproc {

const char kInternalBylineEndToken[] = "#--#";
const char kTrueBylineEndToken[] = "--";

namespace {

constexpr char kOkina[] = "\u02BB";

// The units' token texts, tokens joined by a space and units by a tab, in
// the form PreProcText::Set reads back.
std::string JoinedTokenTexts(const PreProcText& text) {
  std::vector<std::string> units;
  for (int u = 0; u < text.NUnits(); ++u) {
    const TextUnit* unit = text.GetUnit(u);
    std::vector<absl::string_view> tokens;
    for (int t = 0; t < unit->NTokens(); ++t) {
      tokens.push_back(unit->GetConstToken(t)->text);
    }
    units.push_back(absl::StrJoin(tokens, " "));
  }
  return absl::StrJoin(units, "\t");
}

const std::set<std::string>& EnglishContractionHosts() {
  static const std::set<std::string>* const hosts = new std::set<std::string>{
      "might", "are",  "ca",    "could", "did",  "do", "does",
      "had",   "has",  "have",  "is",    "need", "ai", "should",
      "was",   "were", "would", "must",  "wo",   "sha"};
  return *hosts;
}

std::set<std::string>* WordSet(const char* words) {
  auto* set = new std::set<std::string>;
  for (absl::string_view word :
       absl::StrSplit(words, absl::ByAnyChar(" \n"), absl::SkipEmpty())) {
    set->emplace(word);
  }
  return set;
}

}  // namespace

void LatinPostProcessor::RemoveSuffixes(PreProcText* text) const {
  text->Set(JoinedTokenTexts(*text));
}

void LatinPostProcessor::SelectiveTrueCase(absl::string_view source_sentence,
                                           bool keep_initial_case,
                                           bool case_hint,
                                           PreProcText* text) const {
  const bool capitalise =
      !keep_initial_case &&
      !PostprocUtilities::StartsWithLowerCase(source_sentence);
  VLOG(2) << "source_sentence: '" << source_sentence << "'";
  const char* locale = LanguageCode(GetLanguage());

  // The words of each unit are cased in place, token by token: units and
  // tokens stay as they are whatever their texts hold (a text rebuilt from
  // the joined words would split a token holding a space or a tab and drop
  // an empty one).
  for (int u = 0; u < text->NUnits(); ++u) {
    TextUnit* unit = text->GetUnit(u);
    VLOG(1) << "TrueCase input (" << u << "): " << unit->GetString(" ");
    bool done = false;
    for (int t = 0; t < unit->NTokens(); ++t) {
      ::Token* token = unit->GetToken(t);
      std::vector<std::string> pieces =
          absl::StrSplit(token->text, ' ', absl::SkipEmpty());
      for (std::string& piece : pieces) {
        if (capitalise) {
          if (!done && !CharClasses::IsPunctuation(piece)) {
            velkicu::ToTitleFirst(locale, &piece);
            done = true;
          }
          if (piece == kInternalBylineEndToken || piece == "." ||
              piece == "!" || piece == "?") {
            done = false;
          }
        }
        if (piece == kInternalBylineEndToken) piece = kTrueBylineEndToken;
      }
      // As PreProcText::Set makes a token: raw as text, default spacing.
      *token = ::Token();
      token->text = absl::StrJoin(pieces, " ");
      token->raw = token->text;
    }
    VLOG(1) << "TrueCase output (" << u << "): " << unit->GetString(" ");
  }
  VLOG(3) << "LatinPostProcessor::PostProcess() After SelectiveTrueCase(): "
          << text->GetRawString();
}

void LatinPostProcessor::SelectiveTitleCase(absl::string_view source_sentence,
                                            bool keep_initial_case,
                                            bool case_hint,
                                            PreProcText* text) const {}

void LatinPostProcessor::MapCharactersInToken(Language language,
                                              std::string* s) const {
  if (language != i18n::languages::ROMANIAN) return;
  absl::StrReplaceAll({{"\u015F", "\u0219"}}, s);
  absl::StrReplaceAll({{"\u015E", "\u0218"}}, s);
  absl::StrReplaceAll({{"\u0163", "\u021B"}}, s);
  absl::StrReplaceAll({{"\u0162", "\u021A"}}, s);
}

void LatinPostProcessor::MergeCompoundParts(Language language,
                                            PreProcText* text) const {}

void LatinPostProcessor::MergeContractions(Language language,
                                           PreProcText* text) const {
  if (language != i18n::languages::ENGLISH) return;
  const std::set<std::string>& hosts = EnglishContractionHosts();
  for (int u = 0; u < text->NUnits(); ++u) {
    TextUnit* unit = text->GetUnit(u);
    for (int i = 1; i < unit->NTokens(); ++i) {
      if (absl::AsciiStrToLower(unit->GetToken(i)->text) != "n't") continue;
      ::Token* host = unit->GetToken(i - 1);
      if (hosts.count(absl::AsciiStrToLower(host->text)) > 0) {
        host->attach_to_next_token = true;
      }
    }
  }
}

const char KazakhPostProcessor::kASCIIQuotation[] = "\"";
const char KazakhPostProcessor::kUTF8LeftDoubleAngleQuotation[] = "\u00AB";
const char KazakhPostProcessor::kUTF8RightDoubleAngleQuotation[] = "\u00BB";

bool KazakhPostProcessor::Finish(PreProcText* text) const {
  for (int u = 0; u < text->NUnits(); ++u) {
    TextUnit* unit = text->GetUnit(u);
    int quotes = 0;
    for (int t = 0; t < unit->NTokens(); ++t) {
      ::Token* token = unit->GetToken(t);
      if (token->text == kASCIIQuotation) {
        token->text = quotes % 2 == 0 ? kUTF8LeftDoubleAngleQuotation
                                      : kUTF8RightDoubleAngleQuotation;
        token->raw = token->text;
        ++quotes;
      }
      FinishPostProcessing(token);
    }
  }
  return true;
}

DandaPostProcessor::DandaPostProcessor(Language lang)
    : LatinPostProcessor(lang) {
  if (lang != i18n::languages::MARATHI) {
    unicode_map_ = ASCIIUTF8Utils::DandaAsciiToUTF8Map();
  }
}

bool PolynesianPostProcessor::FinishPostProcessing(::Token* token) const {
  std::string normalized = NormalizeApostrophesToOkinas(token->raw);
  token->text = normalized;
  token->raw = std::move(normalized);
  return true;
}

std::string PolynesianPostProcessor::NormalizeApostrophesToOkinas(
    const std::string& word) const {
  static const RE2* const apostrophe_before_vowel = new RE2("'([aeiouAEIOU])");
  std::string result = word;
  RE2::GlobalReplace(&result, *apostrophe_before_vowel, "\u02BB\\1");
  if (absl::StartsWith(word, "'") && absl::StartsWith(result, kOkina)) {
    if (GetWhitelist().count(absl::AsciiStrToLower(result)) == 0) {
      result.replace(0, sizeof(kOkina) - 1, "'");
      VLOG(3) << result << " is not on ʻokina-initial whitelist, so the initial"
              << " apostrophe in " << word << " was not converted to an ʻokina";
    }
  }
  if (result != word) {
    VLOG(3) << "ʻOkina normalization changed " << word << " into " << result;
  }
  return result;
}

const std::set<std::string>& PolynesianPostProcessor::GetWhitelist() const {
  static const std::set<std::string>* const hawaiian_whitelist =
      WordSet(kHawaiianOkinaInitialWords);
  static const std::set<std::string>* const samoan_whitelist =
      WordSet(kSamoanOkinaInitialWords);
  static const std::set<std::string>* const empty_whitelist =
      new std::set<std::string>;
  static const bool logged = [] {
    LOG(INFO) << "Loaded " << hawaiian_whitelist->size()
              << " Hawaiian words and " << samoan_whitelist->size()
              << " Samoan words into okina-initial whitelists.";
    return true;
  }();
  (void)logged;
  switch (GetLanguage()) {
    case i18n::languages::HAWAIIAN:
      return *hawaiian_whitelist;
    case i18n::languages::SAMOAN:
      return *samoan_whitelist;
    default:
      LOG(ERROR) << "PolynesianPostProcessor used for a language other than "
                 << "Hawaiian or Samoan.";
      return *empty_whitelist;
  }
}

TitleCase::TitleCase()
    : minor_words_({"a", "an", "the", "and", "or", "nor", "as", "at", "atop",
                    "by", "for", "in", "into", "of", "on", "onto", "to", "unto",
                    "upon"}) {}

bool TitleCase::Process(PreProcText* text) const {
  for (int u = 0; u < text->NUnits(); ++u) ProcessTextUnit(text->GetUnit(u));
  return true;
}

bool TitleCase::ProcessTextUnit(TextUnit* unit) const {
  ::Token* last_minor = nullptr;
  bool first = true;
  for (int t = 0; t < unit->NTokens(); ++t) {
    ::Token* token = unit->GetToken(t);
    TokenClass token_class = DetermineTokenClass(token->raw);
    if (first && token_class == kMinorWord) token_class = kCapitalize;
    CHECK(static_cast<int>(token_class) < 4) << "Invalid value " << token_class
                           << " returned by DetermineTokenClass";
    switch (token_class) {
      case kNoLetters:
        break;
      case kMinorWord:
        last_minor = token;
        first = false;
        break;
      case kCapitalize:
        UTF8UpperFirstChar(&token->raw);
        last_minor = nullptr;
        first = false;
        break;
      case kKeep:
        last_minor = nullptr;
        first = false;
        break;
    }
  }
  // A minor word that ends the unit is capitalised too.
  if (last_minor != nullptr) UTF8UpperFirstChar(&last_minor->raw);
  return true;
}

TitleCase::TokenClass TitleCase::DetermineTokenClass(
    const std::string& text) const {
  const char* p = text.data();
  const char* const end = p + text.size();
  bool has_letter = false;
  while (p < end) {
    int length = 0;
    if (IsQuillonUTF8Letter(p, end, &length)) {
      has_letter = true;
      break;
    }
    p += length > 0 ? length : 1;
  }
  if (!has_letter) return kNoLetters;
  return minor_words_.count(text) > 0 ? kMinorWord : kCapitalize;
}

bool TitleCase::IsUpperChar(const char* c, int length) {
  return length == 1 && absl::ascii_isupper(static_cast<unsigned char>(*c));
}

}  // namespace legacy_postproc
}  // namespace nlp
