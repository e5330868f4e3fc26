#include "interface/translation_form.h"

#include <algorithm>
#include <cstdint>
#include <limits>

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
// An accelerator mark ("&Open", "_Save") belongs to the word it marks.
bool IsAcceleratorMark(UChar32 code) { return code == '&' || code == '_'; }

// The bytes from the start of the text's first placeholder or tag to the
// end of its last: they are never edge punctuation ("%s deleted",
// "{name} joined", "50%%"), which would move their "%" or "{" elsewhere.
struct PlaceholderReach {
  size_t begin = std::numeric_limits<size_t>::max();
  size_t end = 0;
};

PlaceholderReach ReachOfPlaceholders(absl::string_view text) {
  PlaceholderReach reach;
  size_t next = 0;
  // Listed in order and as written, so each is found after the one before.
  for (const std::string& placeholder :
       translating::native_app::mergeddict::FormatPlaceholders(text)) {
    const size_t at = text.find(placeholder, next);
    if (at == absl::string_view::npos) break;
    reach.begin = std::min(reach.begin, at);
    next = at + placeholder.size();
    reach.end = next;
  }
  return reach;
}

// The index of the character that closes the opener at `i`, or `characters.size()`.
size_t CloserOf(const std::vector<Character>& characters, size_t i) {
  for (const auto& pair : translating::native_app::mergeddict::EnclosingPairs()) {
    if (characters[i].code != pair.open) continue;
    int depth = 0;
    for (size_t j = i + 1; j < characters.size(); ++j) {
      if (characters[j].code == pair.close) {
        if (depth == 0) return j;
        --depth;
      } else if (characters[j].code == pair.open) {
        ++depth;
      }
    }
  }
  return characters.size();
}

// The index of the character that opens the closer at `j`, or `characters.size()`.
size_t OpenerOf(const std::vector<Character>& characters, size_t j) {
  for (const auto& pair : translating::native_app::mergeddict::EnclosingPairs()) {
    if (characters[j].code != pair.close) continue;
    int depth = 0;
    for (size_t i = j; i-- > 0;) {
      if (characters[i].code == pair.open) {
        if (depth == 0) return i;
        --depth;
      } else if (characters[i].code == pair.close) {
        ++depth;
      }
    }
  }
  return characters.size();
}

// A text cut into its leading edge (punctuation and blanks), its words and
// its trailing edge. A text of edge characters only is all lead.
struct Parts {
  std::vector<Character> characters;
  size_t first;  // the first character of the words
  size_t end;    // one past their last character
  absl::string_view lead;
  absl::string_view words;
  absl::string_view trail;
};

Parts Cut(absl::string_view text) {
  Parts parts;
  parts.characters = Characters(text);
  const auto& characters = parts.characters;
  const PlaceholderReach placeholders = ReachOfPlaceholders(text);
  const auto opensWord = [&](size_t i) {
    return characters[i].begin >= placeholders.begin ||
           (IsAcceleratorMark(characters[i].code) && i + 1 < characters.size() &&
            characters[i + 1].code >= 0 && u_isalpha(characters[i + 1].code));
  };
  size_t first = 0;
  while (first < characters.size() && IsEdge(characters[first].code) && !opensWord(first)) {
    ++first;
  }
  size_t end = characters.size();
  while (end > first && IsEdge(characters[end - 1].code) &&
         characters[end - 1].end > placeholders.end) {
    --end;
  }
  // A quote or bracket at an edge that pairs with one among the words
  // belongs to them: it moves with what it holds ("“%s” konnte nicht
  // gefunden werden." for "Could not find “%s”.").
  if (first < end) {
    for (size_t i = 0; i < first; ++i) {
      const size_t closer = CloserOf(characters, i);
      if (closer >= first && closer < end) {
        first = i;
        break;
      }
    }
    for (size_t j = characters.size(); j-- > end;) {
      const size_t opener = OpenerOf(characters, j);
      if (opener >= first && opener < end) {
        end = j + 1;
        break;
      }
    }
  }
  parts.first = first;
  parts.end = end;
  if (first == end) {
    parts.lead = text;
    return parts;
  }
  const size_t wordsBegin = characters[first].begin;
  const size_t wordsEnd = characters[end - 1].end;
  parts.lead = text.substr(0, wordsBegin);
  parts.words = text.substr(wordsBegin, wordsEnd - wordsBegin);
  parts.trail = text.substr(wordsEnd);
  return parts;
}

// Texts longer than this are left as they are (the decoder counts in
// 32 bits).
bool FitsTheDecoder(absl::string_view text) {
  return text.size() <= static_cast<size_t>(std::numeric_limits<int32_t>::max());
}

enum class CaseChange { kNone, kToCapital, kToLowerCase };

// What the source's first letter asks of the translation's.
CaseChange FirstLetterChange(const Parts& source, const Parts& translation) {
  if (source.words.empty() || translation.words.empty()) return CaseChange::kNone;
  const UChar32 sourceLetter = source.characters[source.first].code;
  const UChar32 letter = translation.characters[translation.first].code;
  // A capital inside the first word is its own spelling ("USB-Stick",
  // "eBook"), which no source case undoes.
  for (size_t i = translation.first + 1;
       i < translation.end && !IsBlank(translation.characters[i].code); ++i) {
    if (IsCapital(translation.characters[i].code)) return CaseChange::kNone;
  }
  if (IsCapital(sourceLetter) && IsLowerCase(letter)) return CaseChange::kToCapital;
  if (IsLowerCase(sourceLetter) && IsCapital(letter)) return CaseChange::kToLowerCase;
  return CaseChange::kNone;
}

std::string Encoded(UChar32 code) {
  uint8_t bytes[U8_MAX_LENGTH];
  int32_t length = 0;
  UBool error = false;
  U8_APPEND(bytes, length, U8_MAX_LENGTH, code, error);
  return std::string(reinterpret_cast<const char*>(bytes), error ? 0 : length);
}

// The words with their first letter changed as asked.
std::string WithFirstLetter(const Parts& parts, CaseChange change) {
  const Character& letter = parts.characters[parts.first];
  const absl::string_view rest = parts.words.substr(letter.end - letter.begin);
  switch (change) {
    case CaseChange::kToCapital:
      return absl::StrCat(Encoded(u_totitle(letter.code)), rest);
    case CaseChange::kToLowerCase:
      return absl::StrCat(Encoded(u_tolower(letter.code)), rest);
    case CaseChange::kNone:
      break;
  }
  return std::string(parts.words);
}

// A line after the first that opens with a capital in the source opens
// with one in the translation too, where both have as many lines: the
// engine reads the lines as one text and may write the second line's first
// word in lower case. A capital is never taken away there, as no look-up
// tells whether it is a noun's.
void CapitaliseLinesAsTheSource(absl::string_view source, std::string* translation) {
  const std::vector<absl::string_view> sourceLines = absl::StrSplit(source, '\n');
  std::vector<std::string> lines = absl::StrSplit(*translation, '\n');
  if (sourceLines.size() != lines.size()) return;
  bool changed = false;
  for (size_t i = 1; i < lines.size(); ++i) {
    const Parts sourceLine = Cut(sourceLines[i]);
    const Parts line = Cut(lines[i]);
    if (FirstLetterChange(sourceLine, line) != CaseChange::kToCapital) continue;
    lines[i] = absl::StrCat(line.lead, WithFirstLetter(line, CaseChange::kToCapital), line.trail);
    changed = true;
  }
  if (changed) *translation = absl::StrJoin(lines, "\n");
}

}  // namespace

namespace {

// A control's text and its translation with their kept tokens (addresses,
// file names, identifiers) behind stand-ins, as the engine reads them: no
// rule of form reads their letters or takes their quotes for edges.
struct HiddenPair {
  HiddenPair(absl::string_view source, absl::string_view translation)
      : source(translating::native_app::mergeddict::KeptStandIns::Of(source, Options())),
        translation(
            translating::native_app::mergeddict::KeptStandIns::Of(translation, Options())) {}

  static translating::native_app::mergeddict::InterfaceTextOptions Options() {
    translating::native_app::mergeddict::InterfaceTextOptions options;
    options.interface_string = true;
    return options;
  }

  const translating::native_app::mergeddict::KeptStandIns source;
  const translating::native_app::mergeddict::KeptStandIns translation;
};

}  // namespace

std::string TranslationInSourceForm(absl::string_view source, absl::string_view translation,
                                    bool keepCapital) {
  if (!FitsTheDecoder(source) || !FitsTheDecoder(translation)) return std::string(translation);
  const HiddenPair hidden(source, translation);
  const Parts sourceParts = Cut(hidden.source.text());
  if (sourceParts.words.empty()) return std::string(source);
  const Parts translationParts = Cut(hidden.translation.text());
  if (translationParts.words.empty()) return std::string(translation);
  CaseChange change = FirstLetterChange(sourceParts, translationParts);
  if (change == CaseChange::kToLowerCase && keepCapital) change = CaseChange::kNone;
  // The source's edges hold no stand-in: they are punctuation and blanks.
  std::string fitted = absl::StrCat(sourceParts.lead, WithFirstLetter(translationParts, change),
                                    sourceParts.trail);
  if (source.find('\n') != absl::string_view::npos) {
    CapitaliseLinesAsTheSource(hidden.source.text(), &fitted);
  }
  absl::optional<std::string> restored = hidden.translation.Restore(fitted);
  return restored.has_value() ? *std::move(restored) : std::string(translation);
}

absl::optional<std::string> CapitalTheSourceLowerCases(absl::string_view source,
                                                       absl::string_view translation) {
  if (!FitsTheDecoder(source) || !FitsTheDecoder(translation)) return absl::nullopt;
  const HiddenPair hidden(source, translation);
  if (FirstLetterChange(Cut(hidden.source.text()), Cut(hidden.translation.text())) !=
      CaseChange::kToLowerCase) {
    return absl::nullopt;
  }
  return FirstWord(translation);
}

std::string FirstWord(absl::string_view text) {
  if (!FitsTheDecoder(text)) return "";
  const Parts parts = Cut(text);
  if (parts.words.empty()) return "";
  size_t end = parts.first;
  while (end < parts.end && !IsBlank(parts.characters[end].code)) ++end;
  // Punctuation after the word goes; a placeholder's own ("{}", "%%", "%@")
  // is the word.
  const auto spans = translating::native_app::mergeddict::FindProtectedSpans(text);
  const auto inSpan = [&spans](const Character& c) {
    return std::any_of(spans.begin(), spans.end(), [&c](const auto& span) {
      return span.begin <= c.begin && c.end <= span.end;
    });
  };
  while (end > parts.first && IsEdge(parts.characters[end - 1].code) &&
         !inSpan(parts.characters[end - 1])) {
    --end;
  }
  if (end == parts.first) return "";
  const size_t begin = parts.characters[parts.first].begin;
  return std::string(text.substr(begin, parts.characters[end - 1].end - begin));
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
  const Parts parts = Cut(word);
  if (parts.words.empty()) return true;
  const std::string lowerCase = WithFirstLetter(parts, CaseChange::kToLowerCase);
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
      const Parts translationParts = Cut(translation);
      if (!translationParts.words.empty() &&
          IsCapital(translationParts.characters[translationParts.first].code)) {
        return true;
      }
    }
    otherPartOfSpeech = otherPartOfSpeech ||
                        (NamesAPartOfSpeech(sense.partOfSpeech) && !sense.translations.empty());
  }
  return !otherPartOfSpeech;
}
