#include "translating/native_app/dictionary/negation/negation_frames.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "absl/types/span.h"
#include "translating/native_app/dictionary/closedwords.h"
#include "translating/native_app/dictionary/countreading.h"
#include "translating/native_app/dictionary/negation/negation_words.h"
#include "translating/native_app/dictionary/timephrases.h"
#include "translating/native_app/dictionary/wordshapes.h"

namespace translating::native_app::mergeddict {
namespace {

constexpr size_t kMaxObjectWords = 8;

constexpr size_t kMaxSubjectWords = 6;

bool IsBlankByte(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Whether the code point is punctuation around a word: neither a letter
// nor a digit, nor a sign that joins words into one token ("_", "@",
// "/", "&", "+", "%", "#", "=", "~", "\\").
bool IsPunctuationAround(uint32_t point) {
  if (IsLetter(point) || (point >= '0' && point <= '9')) return false;
  if (point < 0x80) {
    return absl::string_view("_@/&+%#=~\\").find(static_cast<char>(point)) ==
           absl::string_view::npos;
  }
  // Quotes, dashes and the ellipsis of General Punctuation, Latin-1's
  // guillemets and marks.
  return (point >= 0x2010 && point <= 0x2027) || (point >= 0x2030 && point <= 0x205E) ||
         (point >= 0xA1 && point <= 0xBF);
}

// The start of a blank-free chunk's word after the punctuation that opens it.
size_t AfterPunctuation(absl::string_view chunk) {
  size_t at = 0;
  while (at < chunk.size()) {
    size_t length = 1;
    if (!IsPunctuationAround(CodePointAt(chunk, at, &length))) break;
    at += length;
  }
  return at;
}

// The end of the chunk's word before the punctuation that closes it.
size_t BeforePunctuation(absl::string_view chunk, size_t begin) {
  size_t end = chunk.size();
  while (end > begin) {
    // The code point that ends at `end`.
    size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(chunk[start]) & 0xC0) == 0x80) --start;
    size_t length = 1;
    const uint32_t point = CodePointAt(chunk, start, &length);
    if (start + length != end || !IsPunctuationAround(point)) break;
    end = start;
  }
  return end;
}

// The ending kept as written, cut off `text`.
std::string CutEnding(absl::string_view* text) {
  for (absl::string_view ending : {"\xE2\x80\xA6", "...", ".", ":"}) {
    if (absl::EndsWith(*text, ending)) {
      absl::string_view rest = text->substr(0, text->size() - ending.size());
      rest = absl::StripTrailingAsciiWhitespace(rest);
      const std::string cut(text->substr(rest.size()));
      *text = rest;
      return cut;
    }
  }
  return "";
}

// Whether the object may stand in a frame.
bool IsFrameObject(absl::string_view object, bool english) {
  if (object.empty()) return false;
  for (absl::string_view stop : {". ", "? ", "! ", "; ", ": ", ", ", " ("}) {
    if (absl::StrContains(object, stop)) return false;
  }
  if (absl::StartsWith(object, " ") || absl::EndsWith(object, " ")) {
    return false;
  }
  const std::vector<absl::string_view> words = absl::StrSplit(object, ' ');
  if (words.size() > kMaxObjectWords) return false;
  if (english && Closed().english_prepositions_opening_no_object.HoldsIgnoringAsciiCase(words[0])) {
    return false;
  }
  for (absl::string_view word : words) {
    if (word.empty()) return false;
    const std::string lower = absl::AsciiStrToLower(word);
    if (english ? Closed().english_object_clause_words.HoldsAsWritten(lower)
                : Closed().german_object_clause_words.HoldsAsWritten(lower)) {
      return false;
    }
  }
  return true;
}

// The object opening the message with a capital, but a first word that is
// spelt with capitals of its own ("iPhone", "eBook") or digits, which no
// position re-cases.
std::string WithOpeningCapital(absl::string_view object) {
  const absl::string_view first = object.substr(0, object.find(' '));
  for (size_t at = 0; at < first.size(); ++at) {
    if ((at > 0 && absl::ascii_isupper(first[at])) || absl::ascii_isdigit(first[at])) {
      return std::string(object);
    }
  }
  return WithFirstLetter(object, /*upper=*/true);
}

// An English object in lower case as inside a message ("File": "file"),
// but words in capitals ("PDF") and what opens with no letter.
std::string EnglishObject(absl::string_view object) {
  if (object.size() >= 2 && absl::ascii_isupper(object[0]) &&
      absl::ascii_islower(object[1])) {
    return WithFirstLetter(object, /*upper=*/false);
  }
  return std::string(object);
}

absl::optional<NegatedFrame> ParseEnglish(absl::string_view text,
                                          std::string ending) {
  struct Opener {
    absl::string_view written;
    absl::string_view frame;
  };
  static constexpr Opener kOpeners[] = {
      {"Cannot ", "cannot"},
      {"Can't ", "cannot"},
      {"Can\xE2\x80\x99t ", "cannot"},
      {"Could not ", "could not"},
      {"Couldn't ", "could not"},
      {"Couldn\xE2\x80\x99t ", "could not"},
      {"Unable to ", "unable to"},
      {"Failed to ", "failed to"},
  };
  // "<subject> failed" ("Failed" in title case).
  if (absl::EndsWith(text, " failed") || absl::EndsWith(text, " Failed")) {
    const absl::string_view subject = text.substr(0, text.size() - 7);
    if (!IsFrameObject(subject, /*english=*/true) ||
        IsNegated(subject, "en")) {
      return absl::nullopt;
    }
    NegatedFrame frame;
    frame.frame = "failed";
    frame.object = std::string(subject);
    frame.ending = std::move(ending);
    return frame;
  }
  for (const Opener& opener : kOpeners) {
    if (!absl::StartsWith(text, opener.written)) continue;
    absl::string_view rest = text.substr(opener.written.size());
    size_t verb_end = 0;
    while (verb_end < rest.size() && absl::ascii_islower(rest[verb_end])) {
      ++verb_end;
    }
    if (verb_end == 0) return absl::nullopt;
    NegatedFrame frame;
    frame.frame = std::string(opener.frame);
    frame.verb = std::string(rest.substr(0, verb_end));
    frame.ending = std::move(ending);
    if (verb_end == rest.size()) return frame;
    if (rest[verb_end] != ' ') return absl::nullopt;
    absl::string_view object = rest.substr(verb_end + 1);
    if (!IsFrameObject(object, /*english=*/true)) return absl::nullopt;
    for (absl::string_view article : {"the", "a", "an"}) {
      if (object.size() > article.size() + 1 &&
          absl::StartsWith(object, article) &&
          object[article.size()] == ' ') {
        frame.article = std::string(article);
        frame.bare_object = std::string(object.substr(article.size() + 1));
      }
    }
    frame.object = std::string(object);
    return frame;
  }
  return absl::nullopt;
}

absl::optional<NegatedFrame> ParseGerman(absl::string_view text,
                                         std::string ending) {
  NegatedFrame frame;
  frame.ending = std::move(ending);
  // "<object> kann nicht <participle> werden".
  if (absl::EndsWith(text, " werden")) {
    const absl::string_view before = text.substr(0, text.size() - 7);
    const size_t blank = before.rfind(' ');
    if (blank == absl::string_view::npos) return absl::nullopt;
    const absl::string_view participle = before.substr(blank + 1);
    absl::string_view head = before.substr(0, blank);
    for (absl::string_view modal : {"kann", "können", "konnte", "konnten"}) {
      const std::string tail = absl::StrCat(" ", modal, " nicht");
      if (!absl::EndsWith(head, tail)) continue;
      const absl::string_view object =
          head.substr(0, head.size() - tail.size());
      if (!IsWordOfLetters(participle) ||
          !IsFrameObject(object, /*english=*/false)) {
        return absl::nullopt;
      }
      frame.frame = absl::StartsWith(modal, "konnt") ? "konnte" : "kann";
      frame.verb = std::string(participle);
      frame.object = std::string(object);
      return frame;
    }
    return absl::nullopt;
  }
  // "Kann nicht öffnen", "Konnte nicht öffnen".
  for (absl::string_view modal : {"Kann nicht ", "Konnte nicht "}) {
    if (!absl::StartsWith(text, modal)) continue;
    const absl::string_view verb = text.substr(modal.size());
    if (!IsWordOfLetters(verb) || !absl::ascii_islower(verb[0])) {
      return absl::nullopt;
    }
    frame.frame = absl::StartsWith(modal, "Konnte") ? "konnte" : "kann";
    frame.verb = std::string(verb);
    return frame;
  }
  // "<subject> ist fehlgeschlagen", "<subject> gescheitert"; where the
  // subject is a verb as a noun, alone or with "von <object>", that verb's
  // frame ("Öffnen von %s fehlgeschlagen": "Failed to open %s").
  for (absl::string_view failed : {" fehlgeschlagen", " gescheitert"}) {
    if (!absl::EndsWith(text, failed)) continue;
    absl::string_view head = text.substr(0, text.size() - failed.size());
    if (absl::EndsWith(head, " ist")) head.remove_suffix(4);
    if (!IsFrameObject(head, /*english=*/false) || IsNegated(head, "de")) {
      return absl::nullopt;
    }
    frame.frame = std::string(kGermanSubjectFailed);
    frame.object = std::string(head);
    frame.subject = std::string(head);
    const size_t blank = head.find(' ');
    const absl::string_view verb = head.substr(0, blank);
    absl::string_view rest =
        blank == absl::string_view::npos ? "" : head.substr(blank + 1);
    if (IsWordOfLetters(verb) && absl::EndsWith(verb, "en") &&
        WithFirstLetter(verb, /*upper=*/true) == verb &&
        (rest.empty() || absl::ConsumePrefix(&rest, "von "))) {
      frame.frame = "fehlgeschlagen";
      frame.verb = WithFirstLetter(verb, /*upper=*/false);
      frame.object = std::string(rest);
    }
    return frame;
  }
  return absl::nullopt;
}

}  // namespace

namespace {

absl::optional<NegatedFrame> ParseWhole(absl::string_view text,
                                        absl::string_view language) {
  // A question's or an exclamation's mark ends the frame as a full stop
  // does: it stays at the end of the message, never on an object that
  // the other language puts first ("notes.txt konnte nicht gefunden
  // werden?").
  std::string ending;
  for (const absl::string_view mark : {"?", "!"}) {
    if (!absl::EndsWith(text, mark)) continue;
    text.remove_suffix(mark.size());
    text = absl::StripTrailingAsciiWhitespace(text);
    ending = std::string(mark);
    break;
  }
  if (ending.empty()) ending = CutEnding(&text);
  if (language == "en") return ParseEnglish(text, std::move(ending));
  if (language == "de") return ParseGerman(text, std::move(ending));
  return absl::nullopt;
}

}  // namespace

std::string WithPlainNegations(absl::string_view text,
                               absl::string_view language) {
  struct Plain {
    absl::string_view word;
    absl::string_view plain;
  };
  static constexpr Plain kEnglish[] = {{"unable", "not able"},
                                       {"failed", "not successful"}};
  static constexpr Plain kGerman[] = {{"fehlgeschlagen", "nicht erfolgreich"},
                                      {"gescheitert", "nicht erfolgreich"}};
  absl::Span<const Plain> plain_words;
  if (language == "en") plain_words = kEnglish;
  if (language == "de") plain_words = kGerman;
  std::string out;
  out.reserve(text.size());
  // Only a whole word is replaced: a blank-free stretch that is the word
  // with nothing but punctuation around it. A word that goes on into
  // digits, an address or a file name ("fehlgeschlagen87", "unable.txt")
  // is another word.
  for (size_t at = 0; at < text.size();) {
    if (IsBlankByte(text[at])) {
      out.push_back(text[at++]);
      continue;
    }
    size_t end = at;
    while (end < text.size() && !IsBlankByte(text[end])) ++end;
    const absl::string_view chunk = text.substr(at, end - at);
    at = end;
    const size_t core_begin = AfterPunctuation(chunk);
    const size_t core_end = BeforePunctuation(chunk, core_begin);
    const absl::string_view word = chunk.substr(core_begin, core_end - core_begin);
    const std::string lower = absl::AsciiStrToLower(word);
    std::string replaced(word);
    for (const Plain& entry : plain_words) {
      if (lower != entry.word) continue;
      if (word == lower) {
        replaced = std::string(entry.plain);
      } else if (word == absl::AsciiStrToUpper(word)) {
        replaced = absl::AsciiStrToUpper(entry.plain);
      } else if (word == WithFirstLetter(lower, /*upper=*/true)) {
        replaced = WithFirstLetter(entry.plain, /*upper=*/true);
      }
    }
    absl::StrAppend(&out, chunk.substr(0, core_begin), replaced, chunk.substr(core_end));
  }
  return out;
}

absl::optional<NegatedFrame> ParseNegatedFrame(absl::string_view text,
                                               absl::string_view language) {
  text = absl::StripAsciiWhitespace(text);
  for (char c : text) {
    if (c == '\n' || c == '\t' || c == '\r') return absl::nullopt;
  }
  absl::optional<NegatedFrame> frame = ParseWhole(text, language);
  if (frame.has_value()) return frame;
  // A frame before a colon or a parenthesis ("Could not open %s: %s").
  size_t cut = absl::string_view::npos;
  for (absl::string_view separator : {": ", " ("}) {
    cut = std::min(cut, text.find(separator));
  }
  if (cut == absl::string_view::npos || cut == 0) return absl::nullopt;
  frame = ParseWhole(text.substr(0, cut), language);
  if (!frame.has_value() || !frame->ending.empty()) return absl::nullopt;
  const bool colon = text[cut] == ':';
  frame->tail_separator = colon ? ": " : " ";
  frame->tail = std::string(text.substr(cut + (colon ? 2 : 1)));
  return frame;
}

std::string GermanSubjectArticle(absl::string_view english_article,
                                 const std::vector<std::string>& noun_entry,
                                 absl::string_view translated_noun) {
  if (noun_entry.size() < 2 || noun_entry[1] != translated_noun) return "";
  const absl::string_view gender = noun_entry[0];
  if (english_article == "the") {
    if (gender == "_m_") return "der";
    if (gender == "_f_" || gender == "_p_") return "die";
    if (gender == "_n_") return "das";
  } else if (english_article == "a" || english_article == "an") {
    if (gender == "_m_" || gender == "_n_") return "ein";
    if (gender == "_f_") return "eine";
  }
  return "";
}

absl::optional<std::string> ComposeNegatedFrame(
    const NegatedFrame& frame, absl::string_view source_language,
    const std::vector<std::string>& frame_answer,
    const std::vector<std::string>& verb_answer, absl::string_view object) {
  for (const std::string& word : verb_answer) {
    if (!IsWordOfLetters(word)) return absl::nullopt;
  }
  if (source_language == "en" && frame.frame == "failed") {
    // "ist fehlgeschlagen", "gescheitert", ...
    if (frame_answer.empty() || frame_answer.size() > 2 ||
        (frame_answer.size() == 2 && frame_answer[0] != "ist") ||
        (frame_answer.back() != "fehlgeschlagen" &&
         frame_answer.back() != "gescheitert")) {
      return absl::nullopt;
    }
    return absl::StrCat(WithOpeningCapital(object), " ",
                        absl::StrJoin(frame_answer, " "), frame.ending);
  }
  if (source_language == "en") {
    if (frame_answer.size() != 1 || verb_answer.size() != 2) {
      return absl::nullopt;
    }
    const std::string& modal = frame_answer[0];
    const std::string& participle = verb_answer[0];
    const std::string& infinitive = verb_answer[1];
    if (modal == "fehlgeschlagen") {
      return absl::StrCat(WithFirstLetter(infinitive, /*upper=*/true),
                          object.empty() ? "" : " von ", object,
                          " fehlgeschlagen", frame.ending);
    }
    if (modal != "kann" && modal != "konnte") return absl::nullopt;
    if (object.empty()) {
      return absl::StrCat(WithFirstLetter(modal, /*upper=*/true), " nicht ",
                          infinitive, frame.ending);
    }
    // A plural subject takes the modal's plural.
    const bool plural = IsPluralObject(frame.object);
    return absl::StrCat(WithOpeningCapital(object), " ",
                        !plural ? modal : modal == "kann" ? "können" : "konnten",
                        " nicht ", participle, " werden", frame.ending);
  }
  if (source_language == "de" && frame.frame == kGermanSubjectFailed) {
    // "failed": one word that is a negation.
    if (frame_answer.size() != 1 || !IsWordOfLetters(frame_answer[0]) ||
        !IsNegated(frame_answer[0], "en")) {
      return absl::nullopt;
    }
    return absl::StrCat(WithOpeningCapital(object), " ",
                        frame_answer[0], frame.ending);
  }
  if (source_language != "de" || verb_answer.size() != 1) return absl::nullopt;
  const std::string opener = absl::StrJoin(frame_answer, " ");
  if (opener != "cannot" && opener != "could not" && opener != "unable to" &&
      opener != "failed to") {
    return absl::nullopt;
  }
  return absl::StrCat(WithFirstLetter(opener, /*upper=*/true), " ",
                      verb_answer[0], object.empty() ? "" : " ",
                      EnglishObject(object), frame.ending);
}

namespace {

// The signs no status's subject holds; a placeholder's "%" is none. A
// count may open it ("2 Elemente", also a counting placeholder read as a
// number), but a number alone is none ("2010 wurde das Haus verkauft").
bool IsStatusSubject(absl::string_view subject) {
  if (subject.empty() || subject.front() == ' ' || subject.back() == ' ' ||
      (absl::ascii_isdigit(subject[0]) &&
       subject.find(' ') == absl::string_view::npos)) {
    return false;
  }
  // Quotes may stand around a name or placeholder ("“%s” was deleted").
  for (absl::string_view sign : {",", ";", ":", "(", ")", "[", "]", "?", "!"}) {
    if (absl::StrContains(subject, sign)) return false;
  }
  // A point inside a word is a version's or a file name's ("v3.1.4").
  for (size_t at = subject.find('.'); at != absl::string_view::npos;
       at = subject.find('.', at + 1)) {
    if (at == 0 || at + 1 == subject.size() ||
        !absl::ascii_isalnum(subject[at - 1]) ||
        !absl::ascii_isalnum(subject[at + 1])) {
      return false;
    }
  }
  const std::vector<absl::string_view> words = absl::StrSplit(subject, ' ');
  if (words.size() > kMaxSubjectWords) return false;
  for (absl::string_view word : words) {
    if (word.empty() || Closed().passive_clause_words.HoldsIgnoringAsciiCase(word)) {
      return false;
    }
  }
  return true;
}

bool IsTailPreposition(absl::string_view word, bool english) {
  const std::string lower = absl::AsciiStrToLower(word);
  return english ? Closed().english_tail_prepositions.HoldsAsWritten(lower)
                 : Closed().german_tail_prepositions.HoldsAsWritten(lower);
}

constexpr size_t kMaxTailWords = 6;

// Whether the words say how long ago, English "<count> <unit> ago" ("3
// days ago", "%d minutes ago"); German says it with a preposition ("vor 3
// Tagen").
bool IsEnglishTimeAgo(absl::Span<const absl::string_view> words) {
  static const WordSet* const kUnits = new WordSet({
      "second", "seconds", "minute", "minutes", "hour",  "hours",
      "day",    "days",    "week",   "weeks",   "month", "months",
      "year",   "years"});
  if (words.size() != 3 || absl::AsciiStrToLower(words[2]) != "ago" ||
      !kUnits->HoldsIgnoringAsciiCase(words[1])) {
    return false;
  }
  return absl::ascii_isdigit(words[0][0]) || absl::StartsWith(words[0], "%") ||
         absl::StartsWith(words[0], "{") ||
         Closed().english_vague_counts.HoldsIgnoringAsciiCase(words[0]) ||
         CountOfToken(words[0], "en") != Count::kNone;
}

// Whether the words may be a status's tail (see kEnglishTailPrepositions):
// none of them a clause word, verb or negation, none ending a sentence or
// a clause.
bool IsStatusTail(absl::Span<const absl::string_view> words, bool english) {
  if (words.empty()) return true;
  if (english && IsEnglishTimeAgo(words)) return true;
  if (words.size() > kMaxTailWords) return false;
  for (absl::string_view word : words) {
    for (absl::string_view sign : {",", ";", "?", "!", "(", ")", "[", "]"}) {
      if (absl::StrContains(word, sign)) return false;
    }
    if (absl::EndsWith(word, ".") || absl::EndsWith(word, ":")) return false;
    const std::string lower = absl::AsciiStrToLower(word);
    // German "als" opens a clause, or a phrase ("als %s gespeichert").
    if ((Closed().passive_clause_words.HoldsAsWritten(lower) &&
         !IsTailPreposition(word, english)) ||
        Closed().status_verbs.HoldsAsWritten(lower) || IsNegated(word, english ? "en" : "de")) {
      return false;
    }
  }
  size_t at = 0;
  if (!IsTailPreposition(words[0], english)) {
    if (!IsLowerWord(words[0]) || Closed().noun_openers.HoldsAsWritten(words[0])) return false;
    at = 1;
  }
  if (at == words.size()) return true;
  return IsTailPreposition(words[at], english) && words.size() > at + 1;
}

bool HasEnglishParticipleForm(absl::string_view word) {
  return HasParticipleShape(word, "en") ||
         Closed().english_irregular_participles.HoldsAsWritten(word);
}

}  // namespace

namespace {

// An auxiliary of a status as written and what it says.
struct StatusAuxiliary {
  absl::string_view written;
  bool plural;
  bool perfect;
  bool negated;
  absl::string_view modal;
};

// English auxiliaries, the longer of two that open alike first.
constexpr StatusAuxiliary kEnglishAuxiliaries[] = {
    {"was not", false, false, true, ""},
    {"wasn't", false, false, true, ""},
    {"wasn\xE2\x80\x99t", false, false, true, ""},
    {"was", false, false, false, ""},
    {"were not", true, false, true, ""},
    {"weren't", true, false, true, ""},
    {"weren\xE2\x80\x99t", true, false, true, ""},
    {"were", true, false, false, ""},
    {"has not been", false, true, true, ""},
    {"hasn't been", false, true, true, ""},
    {"hasn\xE2\x80\x99t been", false, true, true, ""},
    {"has been", false, true, false, ""},
    {"have not been", true, true, true, ""},
    {"haven't been", true, true, true, ""},
    {"haven\xE2\x80\x99t been", true, true, true, ""},
    {"have been", true, true, false, ""},
    {"could not be", false, false, true, "could"},
    {"couldn't be", false, false, true, "could"},
    {"couldn\xE2\x80\x99t be", false, false, true, "could"},
    {"can not be", false, false, true, "can"},
    {"cannot be", false, false, true, "can"},
    {"can't be", false, false, true, "can"},
    {"can\xE2\x80\x99t be", false, false, true, "can"},
    // The future's number is its subject's.
    {"will not be", false, false, true, "will"},
    {"won't be", false, false, true, "will"},
    {"won\xE2\x80\x99t be", false, false, true, "will"},
    {"will be", false, false, false, "will"},
};
// German auxiliaries: "ist" and "sind" need "worden" ("ist geschlossen"
// says a state), the modals "nicht" and "werden".
constexpr StatusAuxiliary kGermanAuxiliaries[] = {
    {"wurde", false, false, false, ""},
    {"wurden", true, false, false, ""},
    {"ist", false, true, false, ""},
    {"sind", true, true, false, ""},
    {"kann", false, false, false, "can"},
    {"k\xC3\xB6nnen", true, false, false, "can"},
    {"konnte", false, false, false, "could"},
    {"konnten", true, false, false, "could"},
    // The present passive ("Die Datei wird gelöscht": "is deleted").
    {"wird", false, false, false, "present"},
    {"werden", true, false, false, "present"},
};

// The number of words of `auxiliary` where `words` open with it, else 0.
size_t OpensWith(absl::Span<const absl::string_view> words,
                 absl::string_view auxiliary) {
  size_t count = 0;
  for (absl::string_view part : absl::StrSplit(auxiliary, ' ')) {
    if (count == words.size() || words[count] != part) return 0;
    ++count;
  }
  return count;
}

// Reads the auxiliary, participle and tail of `words`, the subject being
// the words before the auxiliary; false where they are no status.
bool ReadStatusWords(absl::Span<const absl::string_view> words, bool english,
                     bool perfect_end, bool modal_end, PassiveStatus* status) {
  const absl::Span<const StatusAuxiliary> auxiliaries =
      english ? absl::Span<const StatusAuxiliary>(kEnglishAuxiliaries)
              : absl::Span<const StatusAuxiliary>(kGermanAuxiliaries);
  for (size_t at = 1; at <= kMaxSubjectWords && at + 1 < words.size(); ++at) {
    for (const StatusAuxiliary& auxiliary : auxiliaries) {
      const size_t length = OpensWith(words.subspan(at), auxiliary.written);
      if (length == 0) continue;
      // The first auxiliary decides. A preposition or a time opens no
      // subject ("Täglich wird %s gesichert" has it after the auxiliary).
      if (IsTailPreposition(words[0], english) ||
          (!english && OpensGermanTimePhrase(words[0]))) {
        return false;
      }
      status->subject = absl::StrJoin(words.subspan(0, at), " ");
      status->plural = auxiliary.plural;
      status->perfect = auxiliary.perfect;
      status->negated = auxiliary.negated;
      status->modal = std::string(auxiliary.modal);
      absl::Span<const absl::string_view> rest = words.subspan(at + length);
      if (rest.empty()) return false;
      if (english) {
        // An adverb between the auxiliary and the participle ("has been
        // externally modified") opens the tail, as after the participle.
        if (rest.size() >= 2 && IsStatusAdverb(rest[0]) &&
            HasEnglishParticipleForm(rest[1])) {
          status->participle = std::string(rest[1]);
          std::vector<absl::string_view> tail = {rest[0]};
          tail.insert(tail.end(), rest.begin() + 2, rest.end());
          if (!IsLowerWord(status->participle) || !IsStatusTail(tail, english)) {
            return false;
          }
          status->tail = absl::StrJoin(tail, " ");
          return true;
        }
        status->participle = std::string(rest[0]);
        rest.remove_prefix(1);
      } else {
        // "wurde [nicht] <tail> [nicht] <participle> [worden|werden]".
        const bool present = auxiliary.modal == "present";
        if (perfect_end != auxiliary.perfect ||
            modal_end != (!auxiliary.modal.empty() && !present)) {
          return false;
        }
        status->participle = std::string(rest.back());
        rest.remove_suffix(1);
        for (bool front : {true, false}) {
          if (!rest.empty() && !status->negated &&
              (front ? rest.front() : rest.back()) == "nicht") {
            status->negated = true;
            front ? rest.remove_prefix(1) : rest.remove_suffix(1);
          }
        }
        if (!status->modal.empty() && !present && !status->negated) return false;
      }
      if (!IsLowerWord(status->participle) || !IsStatusTail(rest, english)) {
        return false;
      }
      status->tail = absl::StrJoin(rest, " ");
      return true;
    }
  }
  return false;
}

// Auxiliaries that open a question, its subject after them.
constexpr StatusAuxiliary kEnglishQuestionAuxiliaries[] = {
    {"has", false, true, false, ""},
    {"hasn't", false, true, true, ""},
    {"hasn\xE2\x80\x99t", false, true, true, ""},
    {"have", true, true, false, ""},
    {"haven't", true, true, true, ""},
    {"haven\xE2\x80\x99t", true, true, true, ""},
    {"was", false, false, false, ""},
    {"wasn't", false, false, true, ""},
    {"wasn\xE2\x80\x99t", false, false, true, ""},
    {"were", true, false, false, ""},
    {"weren't", true, false, true, ""},
    {"weren\xE2\x80\x99t", true, false, true, ""},
    // The future asks "Will <subject> be <participle>?".
    {"will", false, false, false, "will"},
    {"won't", false, false, true, "will"},
    {"won\xE2\x80\x99t", false, false, true, "will"},
};
constexpr StatusAuxiliary kGermanQuestionAuxiliaries[] = {
    {"ist", false, true, false, ""},
    {"sind", true, true, false, ""},
    {"wurde", false, false, false, ""},
    {"wurden", true, false, false, ""},
};

// Whether the words may be the subject of a status question: a determiner
// or a word not in small letters opens it (a noun, name, number or
// placeholder), no determiner, preposition or negation ends it.
bool IsQuestionSubject(absl::Span<const absl::string_view> words,
                       bool english) {
  if (words.empty() || words.size() > kMaxSubjectWords) return false;
  const std::string first = absl::AsciiStrToLower(words.front());
  const std::string last = absl::AsciiStrToLower(words.back());
  // A stand-in of a kept token is no word in small letters.
  const unsigned char lead = static_cast<unsigned char>(words.front()[0]);
  const bool small_letters =
      IsLowerWord(words.front()) &&
      (absl::ascii_islower(lead) ||
       (lead == 0xC3 && words.front().size() > 1 &&
        static_cast<unsigned char>(words.front()[1]) >= 0x9F));
  // A count ends no subject: its noun follows ("%d scheunen" of a text
  // read in small letters).
  const absl::string_view end = words.back();
  const bool count =
      absl::ascii_isdigit(end[0]) ||
      (end.size() >= 2 && end[0] == '%' &&
       absl::string_view("diu").find(end.back()) != absl::string_view::npos);
  if (count || (small_letters && !Closed().subject_determiners.HoldsAsWritten(first)) ||
      IsTailPreposition(first, english) || Closed().noun_openers.HoldsAsWritten(last) ||
      IsTailPreposition(last, english) || IsNegated(last, english ? "en" : "de")) {
    return false;
  }
  return IsStatusSubject(absl::StrJoin(words, " "));
}

// Takes a "not" or "nicht" that ends the words off them into `negated`.
void CutTrailingNegation(absl::Span<const absl::string_view>* words,
                         bool english, bool* negated) {
  if (!*negated && !words->empty() &&
      absl::AsciiStrToLower(words->back()) == (english ? "not" : "nicht")) {
    words->remove_suffix(1);
    *negated = true;
  }
}

// Reads a status question, its auxiliary the first word: "Has|Have
// <subject> [not] been <participle> [<tail>]", "Was|Were <subject> [not]
// <participle> [<tail>]", German "Ist|Sind|Wurde|Wurden <subject>
// [nicht] [<tail>] [nicht] <participle> [worden]"; false where the words
// are none.
bool ReadStatusQuestion(absl::Span<const absl::string_view> words,
                        bool english, bool perfect_end, bool modal_end,
                        PassiveStatus* status) {
  if (words.size() < 3 || modal_end) return false;
  const std::string opening = absl::AsciiStrToLower(words[0]);
  const StatusAuxiliary* auxiliary = nullptr;
  for (const StatusAuxiliary& candidate :
       english ? absl::MakeConstSpan(kEnglishQuestionAuxiliaries)
               : absl::MakeConstSpan(kGermanQuestionAuxiliaries)) {
    if (candidate.written == opening) auxiliary = &candidate;
  }
  if (auxiliary == nullptr || (!english && perfect_end != auxiliary->perfect)) {
    return false;
  }
  status->question = true;
  status->plural = auxiliary->plural;
  status->perfect = auxiliary->perfect;
  status->modal = std::string(auxiliary->modal);
  const auto read = [&](absl::Span<const absl::string_view> subject,
                        absl::string_view participle,
                        absl::Span<const absl::string_view> tail) {
    bool negated = auxiliary->negated;
    CutTrailingNegation(&subject, english, &negated);
    if (!english) {
      if (!negated && !tail.empty() && tail.front() == "nicht") {
        tail.remove_prefix(1);
        negated = true;
      }
      CutTrailingNegation(&tail, english, &negated);
    }
    if (!IsQuestionSubject(subject, english) || !IsLowerWord(participle) ||
        Closed().noun_openers.HoldsAsWritten(participle) || IsTailPreposition(participle, english) ||
        IsNegated(participle, english ? "en" : "de") ||
        !IsStatusTail(tail, english)) {
      return false;
    }
    status->subject = absl::StrJoin(subject, " ");
    status->participle = std::string(participle);
    status->tail = absl::StrJoin(tail, " ");
    status->negated = negated;
    return true;
  };
  const absl::Span<const absl::string_view> after = words.subspan(1);
  if (!english) {
    // The participle ends the question; the shortest subject that leaves
    // a tail is the subject ("die Datei" of "die Datei in %s").
    const absl::Span<const absl::string_view> middle =
        after.subspan(0, after.size() - 1);
    for (size_t length = 1; length <= middle.size(); ++length) {
      if (read(middle.subspan(0, length), after.back(),
               middle.subspan(length))) {
        return true;
      }
    }
    return false;
  }
  if (auxiliary->perfect || !auxiliary->modal.empty()) {
    // "been" of the perfect, "be" of the future.
    const absl::string_view be = auxiliary->perfect ? "been" : "be";
    for (size_t been = 1; been + 1 < after.size() && been <= kMaxSubjectWords + 1;
         ++been) {
      if (absl::AsciiStrToLower(after[been]) == be) {
        return read(after.subspan(0, been), after[been + 1],
                    after.subspan(been + 2));
      }
    }
    return false;
  }
  // The first word after the subject that has a participle's form, else
  // the last that leaves a tail.
  for (size_t at = 1; at < after.size() && at <= kMaxSubjectWords + 1; ++at) {
    if (HasEnglishParticipleForm(after[at]) &&
        read(after.subspan(0, at), after[at], after.subspan(at + 1))) {
      return true;
    }
  }
  for (size_t at = std::min(after.size() - 1, kMaxSubjectWords + 1); at >= 1;
       --at) {
    if (read(after.subspan(0, at), after[at], after.subspan(at + 1))) {
      return true;
    }
  }
  return false;
}

}  // namespace

absl::optional<PassiveStatus> ParsePassiveStatus(absl::string_view text,
                                                 absl::string_view language) {
  const bool english = language == "en";
  if (!english && language != "de") return absl::nullopt;
  text = absl::StripAsciiWhitespace(text);
  for (char c : text) {
    if (c == '\n' || c == '\t' || c == '\r') return absl::nullopt;
  }
  PassiveStatus status;
  if (absl::EndsWith(text, "!") || absl::EndsWith(text, "?")) {
    status.ending = std::string(text.substr(text.size() - 1));
    text.remove_suffix(1);
  } else {
    status.ending = CutEnding(&text);
  }
  const bool modal_end = !english && absl::ConsumeSuffix(&text, " werden");
  const bool perfect_end =
      !english && !modal_end && absl::ConsumeSuffix(&text, " worden");
  const std::vector<absl::string_view> words = absl::StrSplit(text, ' ');
  for (absl::string_view word : words) {
    if (word.empty()) return absl::nullopt;
  }
  if (status.ending == "?" &&
      ReadStatusQuestion(words, english, perfect_end, modal_end, &status)) {
    // Read whole.
  } else if (status.question ||
             !ReadStatusWords(words, english, perfect_end, modal_end,
                              &status) ||
             !IsStatusSubject(status.subject)) {
    return absl::nullopt;
  }
  const absl::string_view subject = status.subject;
  if (english && !status.modal.empty()) status.plural = IsPluralObject(subject);
  const size_t blank = subject.find(' ');
  if (blank != absl::string_view::npos &&
      subject.find(' ', blank + 1) == absl::string_view::npos) {
    const std::string article = absl::AsciiStrToLower(subject.substr(0, blank));
    if (english ? Closed().english_articles.HoldsAsWritten(article)
                : Closed().german_articles_of_subjects.HoldsAsWritten(article)) {
      status.article = article;
      status.bare_subject = std::string(subject.substr(blank + 1));
    }
  }
  return status;
}

std::string EnglishSubject(absl::string_view german_article,
                           absl::string_view english_noun,
                           absl::optional<bool> plural) {
  if (english_noun.empty() || english_noun.find(' ') != absl::string_view::npos) {
    return "";
  }
  absl::string_view article;
  if (german_article == "der" || german_article == "die" ||
      german_article == "das") {
    article = "the";
  } else if (!plural.value_or(false) &&
             (german_article == "ein" || german_article == "eine")) {
    article = EnglishIndefiniteArticle(english_noun);
  } else {
    return "";
  }
  std::string noun = EnglishObject(english_noun);
  // A label may name the thing in the other number ("Fotos": "Photo").
  if (plural.has_value() && IsPluralObject(noun) != *plural) {
    if (!*plural) return "";
    noun = EnglishPluralOf(noun);
    if (noun.empty()) return "";
  }
  return absl::StrCat(article, " ", noun);
}

std::string GermanDative(absl::string_view nominative, bool plural) {
  const size_t blank = nominative.find(' ');
  if (blank == absl::string_view::npos) return std::string(nominative);
  const absl::string_view article = nominative.substr(0, blank);
  absl::string_view noun = nominative.substr(blank + 1);
  static constexpr std::pair<absl::string_view, absl::string_view> kDative[] = {
      {"der", "dem"}, {"das", "dem"}, {"die", "der"}, {"ein", "einem"},
      {"eine", "einer"}};
  if (plural && article == "die") {
    // A plural takes "-n" in the dative where it ends in neither "n" nor
    // "s" ("den Benutzern", "den Dateien", "den Fotos").
    const bool ends_n_or_s =
        absl::EndsWith(noun, "n") || absl::EndsWith(noun, "s");
    return absl::StrCat("den ", noun, ends_n_or_s ? "" : "n");
  }
  for (const auto& [nominative_article, dative] : kDative) {
    if (article == nominative_article) {
      return absl::StrCat(dative, " ", noun);
    }
  }
  return std::string(nominative);
}

absl::optional<std::string> ComposePassiveStatus(
    const PassiveStatus& status, absl::string_view source_language,
    const std::vector<std::string>& participle_answer,
    absl::string_view subject, absl::string_view tail) {
  tail = absl::StripAsciiWhitespace(tail);
  if (participle_answer.size() != 1 || subject.empty() ||
      status.tail.empty() != tail.empty()) {
    return absl::nullopt;
  }
  // A participle said in several words ("mit einem Sternchen versehen",
  // "marked with a star") opens and ends with a word in small letters.
  const std::vector<absl::string_view> participle_words =
      absl::StrSplit(participle_answer[0], ' ');
  if (participle_words.size() > kMaxTailWords ||
      !IsLowerWord(participle_words.front()) ||
      !IsLowerWord(participle_words.back()) ||
      !std::all_of(participle_words.begin(), participle_words.end(),
                   IsWordOfLetters)) {
    return absl::nullopt;
  }
  const std::string& participle = participle_answer[0];
  // German puts the tail before the participle, English after it, inside
  // the sentence ("Below": "below"); a German preposition that opens it is
  // written in small letters there ("Vor 3 Tagen": "vor 3 Tagen").
  const std::string german_tail =
      IsTailPreposition(tail.substr(0, tail.find(' ')), /*english=*/false)
          ? WithFirstLetter(tail, /*upper=*/false)
          : std::string(tail);
  const std::string german_participle =
      tail.empty() ? participle : absl::StrCat(german_tail, " ", participle);
  const std::string english_participle =
      tail.empty() ? participle
                   : absl::StrCat(participle, " ", EnglishObject(tail));
  if (status.question && (status.modal.empty() || status.modal == "will")) {
    // The subject after the auxiliary opens in small letters where a
    // determiner opens it ("die Datei", "the file"), never a name's.
    const absl::string_view first = subject.substr(0, subject.find(' '));
    const std::string inside =
        Closed().subject_determiners.HoldsIgnoringAsciiCase(first)
            ? WithFirstLetter(subject, /*upper=*/false)
            : std::string(subject);
    if (source_language == "en" && status.modal == "will") {
      return absl::StrCat(status.plural ? "Werden " : "Wird ", inside,
                          status.negated ? " nicht " : " ", german_participle,
                          status.ending);
    }
    if (source_language == "en") {
      // The catalogues word "has been" as "wurde", in a question too.
      return absl::StrCat(status.plural ? "Wurden " : "Wurde ", inside,
                          status.negated ? " nicht " : " ", german_participle,
                          status.ending);
    }
    if (source_language != "de") return absl::nullopt;
    return absl::StrCat(status.perfect ? (status.plural ? "Have " : "Has ")
                                       : (status.plural ? "Were " : "Was "),
                        inside, status.negated ? " not" : "",
                        status.perfect ? " been " : " ", english_participle,
                        status.ending);
  }
  if (status.modal == "will" && source_language == "en") {
    return absl::StrCat(WithOpeningCapital(subject), " ",
                        status.plural ? "werden" : "wird",
                        status.negated ? " nicht " : " ", german_participle,
                        status.ending);
  }
  if (!status.modal.empty() && source_language == "en") {
    const bool could = status.modal == "could";
    return absl::StrCat(WithOpeningCapital(subject), " ",
                        could ? (status.plural ? "konnten" : "konnte")
                              : (status.plural ? "k\xC3\xB6nnen" : "kann"),
                        " nicht ", german_participle, " werden", status.ending);
  }
  if (status.modal == "present" && source_language == "de") {
    const std::vector<absl::string_view> tail = absl::StrSplit(status.tail, ' ');
    if (std::any_of(tail.begin(), tail.end(), IsGermanWordOfTimeAhead)) {
      return absl::StrCat(WithOpeningCapital(subject), " will",
                          status.negated ? " not" : "", " be ",
                          english_participle, status.ending);
    }
    return absl::StrCat(WithOpeningCapital(subject), " ",
                        status.plural ? "are" : "is", status.negated ? " not " : " ",
                        english_participle, status.ending);
  }
  if (!status.modal.empty() && source_language == "de") {
    return absl::StrCat(WithOpeningCapital(subject), " ",
                        status.modal == "could" ? "could not" : "cannot",
                        " be ", english_participle, status.ending);
  }
  if (source_language == "en") {
    // The catalogues word "has been" as "wurde".
    return absl::StrCat(WithOpeningCapital(subject), " ",
                        status.plural ? "wurden" : "wurde",
                        status.negated ? " nicht " : " ", german_participle,
                        status.ending);
  }
  if (source_language != "de") return absl::nullopt;
  const absl::string_view auxiliary =
      status.perfect ? (status.plural ? "have" : "has")
                     : (status.plural ? "were" : "was");
  return absl::StrCat(WithOpeningCapital(subject), " ", auxiliary,
                      status.negated ? " not" : "",
                      status.perfect ? " been " : " ", english_participle,
                      status.ending);
}

}  // namespace translating::native_app::mergeddict
