#include "translating/native_app/dictionary/labels/label_text.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "absl/strings/strip.h"
#include "absl/types/optional.h"
#include "translating/native_app/dictionary/keptstandins.h"
#include "translating/native_app/dictionary/labels/label_entries_internal.h"
#include "translating/native_app/dictionary/labels/labels_internal.h"
#include "translating/native_app/dictionary/mergeddictnames.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "translating/native_app/dictionary/mergeddictunits.h"
#include "translating/native_app/dictionary/textreading.h"
#include "translating/native_app/dictionary/wordshapes.h"
#include "unicode/locid.h"
#include "unicode/uchar.h"
#include "unicode/unistr.h"
#include "unicode/utf8.h"

namespace translating::native_app::mergeddict {
namespace label_wording_internal {
namespace {

constexpr size_t kMaxLabelWords = 6;

bool IsGermanArticle(absl::string_view lower) {
  return Among(lower, {"der", "die", "das", "den", "dem", "des", "ein", "eine",
                       "einen", "einem", "einer", "eines"});
}

bool OpensSentenceOrAsks(absl::string_view lower, bool german) {
  if (german) {
    return Among(
        lower,
        {"der",  "die",   "das",   "den",   "dem",    "des",     "ein",
         "eine", "einen", "einem", "einer", "eines",  "was",     "wo",
         "wer",  "wann",  "warum", "wie",   "welche", "welcher", "welches"});
  }
  return Among(lower, {"a", "an", "the", "what", "where", "when", "who", "why",
                       "how", "which"});
}

// Personal pronouns, possessives and finite auxiliaries: words of
// sentences ("my new book").
bool IsSentenceWord(absl::string_view lower, bool german) {
  if (german) {
    return Among(
        lower,
        {"ich",    "du",     "er",     "sie",    "es",     "wir",    "ihr",
         "mich",   "dich",   "mir",    "dir",    "uns",    "euch",   "ihn",
         "ihm",    "ihnen",  "man",    "mein",   "meine",  "meinen", "meinem",
         "meiner", "dein",   "deine",  "deinen", "sein",   "seine",  "seinen",
         "unser",  "unsere", "ist",    "sind",   "war",    "waren",  "bin",
         "bist",   "seid",   "hat",    "hast",   "hatte",  "hatten", "wird",
         "wirst",  "wurde",  "wurden", "kann",   "kannst", "muss",   "musst",
         "soll",   "sollst", "will",   "willst", "darf",   "darfst", "mag",
         "möchte", "möchten"});
  }
  return Among(
      lower,
      {"i",     "you",   "he",    "she",    "it",    "we",      "they",
       "me",    "him",   "her",   "us",     "them",  "my",      "your",
       "his",   "its",   "our",   "their",  "mine",  "yours",   "is",
       "are",   "was",   "were",  "am",     "do",    "does",    "did",
       "can",   "could", "will",  "would",  "shall", "should",  "may",
       "might", "must",  "has",   "had",    "don't", "doesn't", "didn't",
       "can't", "won't", "isn't", "aren't", "i'm",   "it's",    "you're"});
}

// The text in small letters or in capitals, by the root locale's rules.
std::string CaseMapped(absl::string_view text, bool upper) {
  icu::UnicodeString mapped = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  if (upper) {
    mapped.toUpper(icu::Locale::getRoot());
  } else {
    mapped.toLower(icu::Locale::getRoot());
  }
  std::string out;
  mapped.toUTF8String(out);
  return out;
}

}  // namespace

bool Among(absl::string_view word,
           std::initializer_list<absl::string_view> list) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

std::string Lower(absl::string_view text) { return CaseMapped(text, /*upper=*/false); }

std::string InCapitalsOf(absl::string_view word) { return CaseMapped(word, /*upper=*/true); }

std::string Capitalised(absl::string_view text) {
  return WithFirstLetter(text, true);
}
std::string Uncapitalised(absl::string_view text) {
  return WithFirstLetter(text, false);
}

bool StartsWithCapital(absl::string_view text) {
  if (IsStandInShaped(text)) return true;
  if (text.empty() || Capitalised(text) != text || Lower(text) == text) return false;
  size_t length = 0;
  CodePointAt(text, 0, &length);
  if (!IsStandInShaped(text.substr(0, length))) return true;
  size_t next = 0;
  return !u_isalpha(static_cast<UChar32>(CodePointAt(text, length, &next)));
}

bool IsLabelWord(absl::string_view word) {
  if (word.empty()) return false;
  if (IsStandInShaped(word)) return true;
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(word.data(), static_cast<int32_t>(word.size())));
  bool letter_before = false;
  for (int32_t i = 0; i < text.length();) {
    const UChar32 c = text.char32At(i);
    i += U16_LENGTH(c);
    if (u_isalpha(c) || u_charType(c) == U_PRIVATE_USE_CHAR) {
      letter_before = true;
    } else if ((c == '-' || c == '\'' || c == 0x2019) && letter_before &&
               i < text.length()) {
      letter_before = false;
    } else {
      return false;
    }
  }
  return letter_before;
}

bool IsGermanPairWord(absl::string_view word) {
  const size_t slash = word.find('/');
  if (slash == absl::string_view::npos || word.find('/', slash + 1) != absl::string_view::npos) {
    return false;
  }
  absl::string_view first = word.substr(0, slash);
  absl::ConsumeSuffix(&first, "-");
  return IsLabelWord(first) && IsLabelWord(word.substr(slash + 1));
}

bool IsGerman(absl::string_view language) {
  return language == "de" || absl::StartsWith(language, "de-") ||
         absl::StartsWith(language, "de_");
}

bool IsEnglish(absl::string_view language) {
  return language == "en" || absl::StartsWith(language, "en-") ||
         absl::StartsWith(language, "en_");
}

bool IsGermanInfinitive(absl::string_view lower) {
  return absl::EndsWith(lower, "en") || absl::EndsWith(lower, "ern") ||
         absl::EndsWith(lower, "eln");
}

std::string CasedEnglish(const Entries& entries,
                         const std::vector<std::string>& words) {
  absl::optional<std::string> style;
  for (size_t n = words.size(); n >= 2 && !style.has_value(); --n) {
    style = entries.Single(kStyle, "english" + std::to_string(n));
  }
  const bool title_case = style != kSentenceCase;
  std::vector<std::string> out;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    const bool small = Among(
        word, {"a", "an", "the", "and", "or", "of", "to", "in", "on", "for",
               "from", "by", "with", "as", "at", "into", "via", "per"});
    if (i == 0 || (title_case && (!small || i + 1 == words.size()))) {
      out.push_back(Capitalised(word));
    } else {
      out.push_back(word);
    }
  }
  return absl::StrJoin(out, " ");
}

}  // namespace label_wording_internal

bool IsLabelText(absl::string_view text, absl::string_view language) {
  namespace internal = label_wording_internal;
  const bool german = internal::IsGerman(language);
  if (!german && !internal::IsEnglish(language)) return false;
  const std::vector<absl::string_view> words = absl::StrSplit(text, ' ');
  if (words.empty() || words.size() > internal::kMaxLabelWords) return false;
  // A German command label may say two of its words as a pair
  // ("Lineal ein-/ausblenden", "Als gelesen/ungelesen markieren", "Ordner
  // öffnen oder schließen"): its last word, or that word's second side, an
  // infinitive.
  const absl::string_view last_verb = words.back().substr(words.back().rfind('/') + 1);
  const bool command_with_pair = german && words.size() >= 2 &&
                                 !internal::StartsWithCapital(last_verb) &&
                                 internal::IsGermanInfinitive(last_verb);
  for (size_t i = 0; i < words.size(); ++i) {
    // German cuts a compound's first part short before "und" or "oder"
    // ("Kopf- und Fußzeilen").
    const bool part_cut_short =
        german && absl::EndsWith(words[i], "-") && i + 2 < words.size() &&
        internal::Among(internal::Lower(words[i + 1]), {"und", "oder"}) &&
        internal::IsLabelWord(words[i].substr(0, words[i].size() - 1));
    if (!part_cut_short && !internal::IsLabelWord(words[i]) &&
        !(command_with_pair && internal::IsGermanPairWord(words[i]))) {
      return false;
    }
    const std::string lower = internal::Lower(words[i]);
    // A German command may open with its object's article ("Das Bild
    // speichern"): it ends with an infinitive, no finite verb.
    const bool article_of_command =
        german && words.size() >= 3 && internal::IsGermanArticle(lower) &&
        !internal::StartsWithCapital(words.back()) &&
        internal::IsGermanInfinitive(internal::Lower(words.back()));
    if ((i == 0 && internal::OpensSentenceOrAsks(lower, german) &&
         !article_of_command) ||
        internal::IsSentenceWord(lower, german)) {
      return false;
    }
    // German writes "Sie" for the reader in sentences, not in labels.
    if (german && words[i] == "Sie") return false;
    // Two states joined by "or" ("An oder Aus") are each read as a state
    // by the sentence path, never joined into a compound; two infinitives
    // that close a command label are its verbs ("Ordner öffnen oder
    // schließen").
    if (i > 0 && i + 1 < words.size() && !(command_with_pair && i + 2 == words.size()) &&
        internal::Among(lower, {"or", "oder"}) &&
        IsStatePair(words[i - 1], words[i + 1], language)) {
      return false;
    }
  }
  return true;
}

bool IsLabelText(const TextReading* record, absl::string_view text,
                 absl::string_view language) {
  if (record != nullptr && record->text() == text && record->language() == language) {
    return record->ReadsAsLabel();
  }
  return IsLabelText(text, language);
}

bool IsInfinitiveLabelText(absl::string_view text, absl::string_view language) {
  namespace internal = label_wording_internal;
  if (!internal::IsGerman(language) || !IsLabelText(text, language)) return false;
  const size_t blank = text.rfind(' ');
  if (blank == absl::string_view::npos) return false;
  const absl::string_view last = text.substr(blank + 1);
  return internal::Lower(last) == last && internal::IsGermanInfinitive(last);
}

void StyleLabelAnswer(const MergedDictState& state, absl::string_view sentence,
                      std::string* translation) {
  namespace internal = label_wording_internal;
  if (!internal::IsGerman(state.src_lang) ||
      !internal::StartsWithCapital(sentence) ||
      !internal::IsLabelWord(sentence)) {
    return;
  }
  const std::vector<std::string> words = absl::StrSplit(*translation, ' ');
  if (words.size() < 2 || words.size() > internal::kMaxLabelWords ||
      !std::all_of(words.begin(), words.end(), [](const std::string& word) {
        return internal::IsLabelWord(word);
      })) {
    return;
  }
  const internal::PackageLabelEntries package_entries(state);
  if (!package_entries.Present()) return;
  const internal::Entries entries(package_entries);
  std::vector<std::string> lower;
  for (const std::string& word : words) {
    // Words in capitals ("USB") and names keep their letters.
    lower.push_back(internal::Lower(word) == word ||
                            internal::Capitalised(internal::Lower(word)) == word
                        ? internal::Lower(word)
                        : word);
  }
  *translation = internal::CasedEnglish(entries, lower);
}

namespace {

// Whether a word of a list a program parses is written as it is: a letter,
// a unit's symbol ("min", "Mb"), or a short form of a word before it in
// the list ("fur" after "furlong", "rad" after "Radiant").
bool IsKeptListWord(absl::string_view word, const std::vector<TextPiece>& before) {
  // A letter alone is a symbol there ("f", "K").
  if (word.size() == 1 || IsUnitSymbol(word)) return true;
  return word.size() <= 3 && std::any_of(before.begin(), before.end(), [&](const TextPiece& piece) {
           return piece.translated && piece.text.size() > word.size() &&
                  absl::StartsWithIgnoreCase(piece.text, word);
         });
}

}  // namespace

std::vector<TextPiece> PartsTranslatedAlone(absl::string_view text,
                                            absl::string_view language) {
  std::vector<TextPiece> pieces;
  const char joiner = text.find('|') != absl::string_view::npos ? '|' : ',';
  if (joiner == ',' && (text.find(',') == absl::string_view::npos ||
                        std::any_of(text.begin(), text.end(), absl::ascii_isspace))) {
    return pieces;
  }
  size_t copied = 0;
  for (size_t at = 0;;) {
    const size_t end = std::min(text.find(joiner, at), text.size());
    const absl::string_view part = absl::StripAsciiWhitespace(text.substr(at, end - at));
    const bool is_part =
        joiner == '|'
            ? IsLabelText(part, language)
            : !part.empty() && std::all_of(part.begin(), part.end(), [](char c) {
                return absl::ascii_isalpha(c) || static_cast<unsigned char>(c) >= 0x80;
              });
    if (!is_part) return {};
    const size_t begin = static_cast<size_t>(part.data() - text.data());
    // Labels glued to a "|" are one token ("File|Edit"), kept whole.
    if (joiner == '|' && end < text.size() && begin + part.size() == end &&
        end + 1 < text.size() && !absl::ascii_isspace(text[end + 1])) {
      return {};
    }
    if (begin > copied) pieces.push_back({text.substr(copied, begin - copied)});
    pieces.push_back({part, joiner == '|' || !IsKeptListWord(part, pieces), joiner == ','});
    copied = begin + part.size();
    if (end == text.size()) break;
    at = end + 1;
  }
  if (copied < text.size()) pieces.push_back({text.substr(copied)});
  return pieces;
}

std::string ListWordInCase(const TextPiece& source, std::string translation,
                           bool first_of_list, absl::string_view source_language) {
  if (!source.list_word || first_of_list || source_language != "de" ||
      translation == source.text ||
      translation.size() < 2 || !absl::ascii_isupper(translation[0]) ||
      !absl::ascii_islower(translation[1])) {
    return translation;
  }
  translation[0] = absl::ascii_tolower(translation[0]);
  return translation;
}

}  // namespace translating::native_app::mergeddict
