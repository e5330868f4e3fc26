#include "interface/translation_form.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "translate/vnr_translator.h"
#include "translating/native_app/dictionary/interfacetext.h"
#include "translating/native_app/dictionary/keptstandins.h"
#include "translating/native_app/dictionary/keptwords.h"
#include "unicode/uchar.h"
#include "unicode/utf8.h"

namespace {

// The part of speech the packages give nouns.
constexpr char kNounPartOfSpeech[] = "noun";

// Whether a sense's part of speech says anything: the engine gives none as
// empty, but passes a package's own tag for it ("unknown") through.
bool NamesAPartOfSpeech(const std::string& partOfSpeech) {
  return !partOfSpeech.empty() && partOfSpeech != "unknown";
}

// One character of a text: its bytes and its code point, negative for a
// byte that is not UTF-8.
struct Character {
  size_t begin;
  size_t end;
  UChar32 code;
};

std::vector<Character> Characters(absl::string_view text) {
  std::vector<Character> characters;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t next = 0;
  while (next < length) {
    const int32_t begin = next;
    UChar32 code;
    U8_NEXT(bytes, next, length, code);
    characters.push_back(Character{static_cast<size_t>(begin), static_cast<size_t>(next), code});
  }
  return characters;
}

bool IsBlank(UChar32 code) { return code >= 0 && u_isUWhiteSpace(code); }
bool IsEdge(UChar32 code) { return code >= 0 && (u_ispunct(code) || u_isUWhiteSpace(code)); }
bool IsCapital(UChar32 code) { return code >= 0 && (u_isupper(code) || u_istitle(code)); }
bool IsLowerCase(UChar32 code) { return code >= 0 && u_islower(code); }
bool IsLetter(UChar32 code) { return code >= 0 && u_isalpha(code); }
bool IsCombiningMark(UChar32 code) { return code >= 0 && (U_GET_GC_MASK(code) & U_GC_M_MASK); }
// An accelerator mark ("&Open", "_Save") belongs to the word it marks.
bool IsAcceleratorMark(UChar32 code) { return code == '&' || code == '_'; }
// Braces are no brackets here: they open and close placeholders ("{n,
// plural, ...}").
bool IsQuoteOrBracket(UChar32 code) {
  if (code == '"' || code == '\'') return true;
  if (code < 0 || code == '{' || code == '}') return false;
  switch (u_charType(code)) {
    case U_START_PUNCTUATION:
    case U_END_PUNCTUATION:
    case U_INITIAL_PUNCTUATION:
    case U_FINAL_PUNCTUATION:
      return true;
    default:
      return false;
  }
}
// What closes a label or sentence: full stop, colon, question and
// exclamation marks, the ellipsis.
bool IsClosingPunctuation(UChar32 code) {
  return code >= 0 && (code == 0x2026 || u_hasBinaryProperty(code, UCHAR_TERMINAL_PUNCTUATION));
}

// The end of the text's last placeholder or tag: the punctuation of one
// ("{}", "%%") is never the text's closing punctuation.
size_t EndOfPlaceholders(absl::string_view text) {
  size_t end = 0;
  // Listed in order and as written, so each is found after the one before.
  for (const std::string& placeholder :
       translating::native_app::mergeddict::FormatPlaceholders(text)) {
    const size_t at = text.find(placeholder, end);
    if (at == absl::string_view::npos) break;
    end = at + placeholder.size();
  }
  return end;
}

// Texts longer than this are left as they are (the decoder counts in
// 32 bits).
bool FitsTheDecoder(absl::string_view text) {
  return text.size() <= static_cast<size_t>(std::numeric_limits<int32_t>::max());
}

// The index of the first letter of the line's first word: past blanks,
// quotes and brackets and an accelerator mark; `characters.size()` when it
// opens with no letter or with a placeholder or tag ("{name}", "<b>").
size_t FirstLetter(absl::string_view line, const std::vector<Character>& characters) {
  size_t i = 0;
  while (i < characters.size() &&
         (IsBlank(characters[i].code) || IsQuoteOrBracket(characters[i].code))) {
    ++i;
  }
  if (i + 1 < characters.size() && IsAcceleratorMark(characters[i].code) &&
      IsLetter(characters[i + 1].code)) {
    ++i;
  }
  if (i == characters.size() || !IsLetter(characters[i].code)) return characters.size();
  for (const auto& span : translating::native_app::mergeddict::FindProtectedSpans(line)) {
    if (span.begin > characters[i].begin) break;
    if (span.end > characters[i].begin) return characters.size();
  }
  return i;
}

// Whether the word that opens at `first` is of letters alone (combining
// marks and an accelerator mark before a letter aside) up to the blank,
// closing punctuation, quote or bracket after it, with no capital after
// its first letter: a word whose case is its own ("USB-Stick", "eBook",
// "i18n") or a token's is not.
bool IsWordOfLetters(const std::vector<Character>& characters, size_t first) {
  size_t end = first;
  while (end < characters.size() && !IsBlank(characters[end].code)) ++end;
  while (end > first && (IsClosingPunctuation(characters[end - 1].code) ||
                         IsQuoteOrBracket(characters[end - 1].code))) {
    --end;
  }
  for (size_t i = first + 1; i < end; ++i) {
    const UChar32 code = characters[i].code;
    if (IsCapital(code)) return false;
    const bool markBeforeLetter =
        IsAcceleratorMark(code) && i + 1 < end && IsLetter(characters[i + 1].code);
    if (!IsLetter(code) && !IsCombiningMark(code) && !markBeforeLetter) return false;
  }
  return true;
}

enum class CaseChange { kNone, kToCapital, kToLowerCase };

// What the source line's first letter asks of the translation line's first
// word, whose first letter is at `*letter`.
CaseChange FirstLetterChange(absl::string_view source, absl::string_view translation,
                             size_t* letter) {
  const std::vector<Character> sourceCharacters = Characters(source);
  const size_t sourceLetter = FirstLetter(source, sourceCharacters);
  if (sourceLetter == sourceCharacters.size()) return CaseChange::kNone;
  const std::vector<Character> characters = Characters(translation);
  const size_t first = FirstLetter(translation, characters);
  if (first == characters.size() || !IsWordOfLetters(characters, first)) {
    return CaseChange::kNone;
  }
  *letter = characters[first].begin;
  const UChar32 code = characters[first].code;
  const UChar32 sourceCode = sourceCharacters[sourceLetter].code;
  if (IsCapital(sourceCode) && IsLowerCase(code)) return CaseChange::kToCapital;
  if (IsLowerCase(sourceCode) && IsCapital(code)) return CaseChange::kToLowerCase;
  return CaseChange::kNone;
}

std::string Encoded(UChar32 code) {
  uint8_t bytes[U8_MAX_LENGTH];
  int32_t length = 0;
  UBool error = false;
  U8_APPEND(bytes, length, U8_MAX_LENGTH, code, error);
  return std::string(reinterpret_cast<const char*>(bytes), error ? 0 : length);
}

// The text with the letter at byte `at` changed as asked.
std::string WithLetterAt(absl::string_view text, size_t at, CaseChange change) {
  const std::vector<Character> characters = Characters(text.substr(at));
  if (characters.empty() || change == CaseChange::kNone) return std::string(text);
  const UChar32 code = characters[0].code;
  const UChar32 changed = change == CaseChange::kToCapital ? u_totitle(code) : u_tolower(code);
  return absl::StrCat(text.substr(0, at), Encoded(changed), text.substr(at + characters[0].end));
}

// The first word of each line in the case the source's asks. The first
// line with any text is fitted both ways (never to lower case with
// `keepCapital`); a later line, where both texts have as many lines, only
// to a capital: the engine reads the lines apart and may write a line's
// first word in lower case, and no look-up tells whether a later line's
// capital is a noun's.
std::string WithFirstWordsInSourceCase(absl::string_view source, absl::string_view translation,
                                       bool keepCapital) {
  std::vector<absl::string_view> sourceLines = absl::StrSplit(source, '\n');
  std::vector<std::string> lines = absl::StrSplit(translation, '\n');
  if (sourceLines.size() != lines.size()) {
    sourceLines = {source};
    lines = {std::string(translation)};
  }
  bool first = true;
  for (size_t i = 0; i < lines.size(); ++i) {
    size_t letter = 0;
    CaseChange change = FirstLetterChange(sourceLines[i], lines[i], &letter);
    if (change == CaseChange::kToLowerCase && (keepCapital || !first)) change = CaseChange::kNone;
    lines[i] = WithLetterAt(lines[i], letter, change);
    first = first && absl::StripAsciiWhitespace(sourceLines[i]).empty();
  }
  return absl::StrJoin(lines, "\n");
}

// The translation with the source's closing punctuation after its last
// word (before the blanks and line breaks that end it) where it has none
// there, quotes and brackets aside.
std::string WithClosingPunctuation(absl::string_view source, absl::string_view translation) {
  const std::vector<Character> sourceCharacters = Characters(source);
  size_t end = sourceCharacters.size();
  while (end > 0 && IsBlank(sourceCharacters[end - 1].code)) --end;
  const size_t placeholders = EndOfPlaceholders(source);
  size_t begin = end;
  while (begin > 0 && IsClosingPunctuation(sourceCharacters[begin - 1].code) &&
         sourceCharacters[begin - 1].begin >= placeholders) {
    --begin;
  }
  // A source of punctuation alone closes nothing.
  if (begin == end || begin == 0) return std::string(translation);
  const std::vector<Character> characters = Characters(translation);
  size_t last = characters.size();
  while (last > 0 && IsBlank(characters[last - 1].code)) --last;
  size_t closed = last;
  while (closed > 0 && IsQuoteOrBracket(characters[closed - 1].code)) --closed;
  if (closed == 0 || IsClosingPunctuation(characters[closed - 1].code)) {
    return std::string(translation);
  }
  const size_t at = characters[last - 1].end;
  const absl::string_view closing = source.substr(
      sourceCharacters[begin].begin, sourceCharacters[end - 1].end - sourceCharacters[begin].begin);
  return absl::StrCat(translation.substr(0, at), closing, translation.substr(at));
}

}  // namespace

namespace {

// A control's text and its translation with their kept tokens (addresses,
// file names, identifiers) behind stand-ins, as the engine reads them: no
// rule of form reads their letters or takes their signs for punctuation.
struct HiddenPair {
  HiddenPair(absl::string_view source, absl::string_view translation,
             const std::vector<std::string>& keptNames)
      : source(translating::native_app::mergeddict::KeptStandIns::Of(source, Options(keptNames))),
        translation(translating::native_app::mergeddict::KeptStandIns::Of(translation,
                                                                          Options(keptNames))) {}

  static translating::native_app::mergeddict::InterfaceTextOptions Options(
      const std::vector<std::string>& keptNames) {
    translating::native_app::mergeddict::InterfaceTextOptions options;
    options.interface_string = true;
    options.kept_names = keptNames;
    return options;
  }

  const translating::native_app::mergeddict::KeptStandIns source;
  const translating::native_app::mergeddict::KeptStandIns translation;
};

// The word with its first letter in lower case.
std::string WithLowerCaseFirst(absl::string_view word) {
  return WithLetterAt(word, 0, CaseChange::kToLowerCase);
}

}  // namespace

std::string TranslationInSourceForm(absl::string_view source, absl::string_view translation,
                                    bool keepCapital, const std::vector<std::string>& keptNames) {
  if (!FitsTheDecoder(source) || !FitsTheDecoder(translation)) return std::string(translation);
  const HiddenPair hidden(source, translation, keptNames);
  const std::string fitted = WithClosingPunctuation(
      hidden.source.text(),
      WithFirstWordsInSourceCase(hidden.source.text(), hidden.translation.text(), keepCapital));
  absl::optional<std::string> restored = hidden.translation.Restore(fitted);
  return restored.has_value() ? *std::move(restored) : std::string(translation);
}

absl::optional<std::string> CapitalTheSourceLowerCases(absl::string_view source,
                                                       absl::string_view translation,
                                                       const std::vector<std::string>& keptNames) {
  if (!FitsTheDecoder(source) || !FitsTheDecoder(translation)) return absl::nullopt;
  const HiddenPair hidden(source, translation, keptNames);
  if (WithFirstWordsInSourceCase(hidden.source.text(), hidden.translation.text(),
                                 /*keepCapital=*/true) ==
      WithFirstWordsInSourceCase(hidden.source.text(), hidden.translation.text(),
                                 /*keepCapital=*/false)) {
    return absl::nullopt;
  }
  return FirstWord(translation);
}

std::string FirstWord(absl::string_view text) {
  if (!FitsTheDecoder(text)) return "";
  const std::vector<Character> characters = Characters(text);
  size_t begin = 0;
  while (begin < characters.size() && IsBlank(characters[begin].code)) ++begin;
  size_t end = begin;
  while (end < characters.size() && !IsBlank(characters[end].code)) ++end;
  // Punctuation around the word goes; a placeholder's own ("{}", "%%",
  // "%@") is the word.
  const auto spans = translating::native_app::mergeddict::FindProtectedSpans(text);
  const auto isPunctuation = [&spans](const Character& c) {
    return IsEdge(c.code) && std::none_of(spans.begin(), spans.end(), [&c](const auto& span) {
             return span.begin <= c.begin && c.end <= span.end;
           });
  };
  while (begin < end && isPunctuation(characters[begin])) ++begin;
  while (end > begin && isPunctuation(characters[end - 1])) --end;
  if (end == begin) return "";
  return std::string(
      text.substr(characters[begin].begin, characters[end - 1].end - characters[begin].begin));
}

bool CapitalizesNouns(const VNRTranslateLanguage& language) {
  return language == VNRTranslateLanguageGerman;
}

bool KeepsNounCapital(absl::string_view word, const std::vector<VNRWordSense>& sourceWordSenses,
                      const std::vector<VNRWordSense>& wordSenses) {
  if (!FitsTheDecoder(word)) return true;
  for (const VNRWordSense& sense : wordSenses) {
    for (const std::string& translation : sense.translations) {
      if (!FitsTheDecoder(translation)) return true;
    }
  }
  if (FirstWord(word).empty()) return true;
  const std::string lowerCase = WithLowerCaseFirst(word);
  // The package's own spelling among what the source word means: lower
  // case wins, since the source, in lower case, can mean that word.
  bool spelledWithCapital = false;
  for (const VNRWordSense& sense : sourceWordSenses) {
    for (const std::string& translation : sense.translations) {
      const std::string first = FirstWord(translation);
      if (first == lowerCase) return false;
      spelledWithCapital = spelledWithCapital || first == word;
    }
  }
  if (spelledWithCapital) return true;
  // Else the word's own entry: a noun, or a name (English, which its senses
  // are in, writes names with a capital), keeps the capital; a word only of
  // other parts of speech loses it. Senses without a part of speech (the
  // packages' inflected forms, "Freunde") tell nothing.
  bool otherPartOfSpeech = false;
  for (const VNRWordSense& sense : wordSenses) {
    if (sense.partOfSpeech == kNounPartOfSpeech) return true;
    for (const std::string& translation : sense.translations) {
      const std::vector<Character> first = Characters(FirstWord(translation));
      if (!first.empty() && IsCapital(first[0].code)) return true;
    }
    otherPartOfSpeech = otherPartOfSpeech ||
                        (NamesAPartOfSpeech(sense.partOfSpeech) && !sense.translations.empty());
  }
  return !otherPartOfSpeech;
}
