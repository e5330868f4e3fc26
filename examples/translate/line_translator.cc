#include "examples/translate/line_translator.h"

#include <algorithm>

#include "absl/strings/ascii.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/strip.h"
#include "unicode/uchar.h"
#include "unicode/unorm2.h"
#include "unicode/utf8.h"

namespace lingoweave::examples {
namespace {

using ::translating::native_app::mergeddict::DictionaryManager;
using ::translating::offline::service::TranslateResponse;

std::string PathName(const TranslateResponse& response) {
  switch (response.execution_info().source()) {
    case translating::offline::service::SOURCE_STT:
      return "dictionary";
    case translating::offline::service::SOURCE_PBMT_PRIMARY:
    case translating::offline::service::SOURCE_PBMT_FALLBACK:
      return "phrase-based";
    case translating::offline::service::SOURCE_OSSEL:
    case translating::offline::service::SOURCE_BRINDOW:
      return "neural";
    default:
      return "none";
  }
}

// The code point at the start of `bytes` (not empty) and its length, or a
// negative value for a byte that starts no valid UTF-8.
UChar32 FirstCodePoint(absl::string_view bytes, size_t* length) {
  // A character of UTF-8 takes at most 4 bytes.
  const int32_t end = static_cast<int32_t>(std::min<size_t>(bytes.size(), 4));
  int32_t at = 0;
  UChar32 code_point;
  U8_NEXT(bytes.data(), at, end, code_point);
  *length = code_point < 0 ? 1 : static_cast<size_t>(at);
  return code_point;
}

void AddOnce(absl::string_view item, std::vector<std::string>* items) {
  if (std::find(items->begin(), items->end(), item) == items->end()) {
    items->emplace_back(item);
  }
}

bool IsPartOfWord(CharacterClass type) {
  return type == CharacterClass::kWord || type == CharacterClass::kJoiner ||
         type == CharacterClass::kInvalid;
}

bool HoldsLetterOrDigit(absl::string_view text) {
  for (size_t at = 0; at < text.size();) {
    size_t length;
    const UChar32 code_point = FirstCodePoint(text.substr(at), &length);
    if (code_point >= 0 && u_isalnum(code_point)) return true;
    at += length;
  }
  return false;
}

// The run of blanks that stands between every two words of `text` when
// the source spaced all of them alike and not with one space ("guten
// Morgen" with two); empty otherwise.
absl::string_view OwnSpacing(absl::string_view text) {
  absl::string_view spacing;
  bool first = true;
  for (size_t at = 0; at < text.size();) {
    const size_t begin = at;
    while (at < text.size()) {
      const Character c = ReadCharacter(text.substr(at));
      if (c.type != CharacterClass::kBlank) break;
      at += c.length;
    }
    if (at > begin) {
      const absl::string_view run = text.substr(begin, at - begin);
      if (!first && run != spacing) return {};
      spacing = run;
      first = false;
    } else {
      at += ReadCharacter(text.substr(at)).length;
    }
  }
  return spacing == " " ? absl::string_view() : spacing;
}

// Whether a sentence ends with a full stop that is its own end mark: it
// has more than one word (one word with a full stop is an abbreviation
// looked up), and nothing or a capital follows in the text, `rest` (in
// "at 3 p.m. now" the full stop is the abbreviation's alone).
bool EndsWithFullStop(absl::string_view sentence, absl::string_view rest) {
  if (sentence.empty() || sentence.back() != '.') return false;
  bool several_words = false;
  for (size_t at = 0; !several_words && at < sentence.size();) {
    const Character c = ReadCharacter(sentence.substr(at));
    several_words = c.type == CharacterClass::kBlank;
    at += c.length;
  }
  if (!several_words) return false;
  // The next sentence opens with a capital, after any blanks, quotes and
  // brackets.
  for (size_t at = 0; at < rest.size();) {
    size_t length;
    const UChar32 code_point = FirstCodePoint(rest.substr(at), &length);
    if (code_point < 0) return false;
    const int8_t type = u_charType(code_point);
    if (type == U_SPACE_SEPARATOR || type == U_START_PUNCTUATION ||
        type == U_INITIAL_PUNCTUATION || type == U_FINAL_PUNCTUATION ||
        code_point == '"' || code_point == '\'') {
      at += length;
      continue;
    }
    return u_isupper(code_point) || u_istitle(code_point);
  }
  return true;
}

// Puts a full stop after a translation that ends in a word ("um 5 Uhr
// abends"): the source's abbreviation carried the sentence's full stop.
void EndWithFullStop(std::string* translation) {
  int32_t end = static_cast<int32_t>(translation->size());
  while (end > 0 && absl::ascii_isspace((*translation)[end - 1])) --end;
  if (end == 0) return;
  int32_t at = end;
  UChar32 last;
  U8_PREV(translation->data(), 0, at, last);
  if (last >= 0 && u_isalnum(last)) translation->insert(end, ".");
}

}  // namespace

Character ReadCharacter(absl::string_view bytes) {
  const uint8_t first = static_cast<uint8_t>(bytes[0]);
  if (first < 0x80) {
    if (first == ' ') return {CharacterClass::kBlank, 1};
    if (first < 0x20 || first == 0x7F) return {CharacterClass::kNotText, 1};
    return {CharacterClass::kWord, 1};
  }
  size_t length;
  const UChar32 code_point = FirstCodePoint(bytes, &length);
  if (code_point < 0) return {CharacterClass::kInvalid, 1};
  if (code_point == 0x200C || code_point == 0x200D) {
    return {CharacterClass::kJoiner, length};
  }
  switch (u_charType(code_point)) {
    case U_SPACE_SEPARATOR:
      // The engine deletes the narrow no-break space, which would glue the
      // words around it, and normalises the quads into other spaces.
      if (code_point == 0x202F ||
          u_getIntPropertyValue(code_point, UCHAR_NFC_QUICK_CHECK) ==
              UNORM_NO) {
        return {CharacterClass::kNotText, length};
      }
      return {CharacterClass::kBlank, length};
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return {CharacterClass::kNotText, length};
    default:
      return {CharacterClass::kWord, length};
  }
}

// The sentence cut at blanks into pieces of at most kMaxRequestWords words
// each; the blanks between pieces belong to none.
std::vector<absl::string_view> RequestPieces(absl::string_view sentence) {
  std::vector<std::pair<size_t, size_t>> words;  // [begin, end)
  size_t begin = 0;
  bool in_word = false;
  for (size_t at = 0; at < sentence.size();) {
    const Character c = ReadCharacter(sentence.substr(at));
    const bool blank = c.type == CharacterClass::kBlank ||
                       c.type == CharacterClass::kNotText;
    if (!blank && !in_word) begin = at;
    if (blank && in_word) words.emplace_back(begin, at);
    in_word = !blank;
    at += c.length;
  }
  if (in_word) words.emplace_back(begin, sentence.size());
  if (words.size() <= kMaxRequestWords) return {sentence};
  const size_t count = (words.size() + kMaxRequestWords - 1) / kMaxRequestWords;
  std::vector<absl::string_view> pieces;
  size_t first = 0;
  for (size_t k = 0; k < count; ++k) {
    const size_t last = (words.size() * (k + 1)) / count;  // one past
    const size_t piece_begin = k == 0 ? 0 : words[first].first;
    const size_t piece_end =
        k + 1 == count ? sentence.size() : words[last - 1].second;
    pieces.push_back(sentence.substr(piece_begin, piece_end - piece_begin));
    first = last;
  }
  return pieces;
}

LineTranslator::LineTranslator(DictionaryManager* manager,
                               const std::string& from, bool lexicon)
    : manager_(manager), lexicon_(lexicon) {
  if (!LanguageFromCode(from, &language_)) {
    language_ = i18n::languages::ENGLISH;
  }
}

LineTranslator::Result LineTranslator::Translate(absl::string_view line) {
  Result result;
  Counts counts;
  size_t text_start = 0;  // of the text not yet translated
  size_t word_start = 0;  // of the word being read
  for (size_t at = 0; at < line.size();) {
    Character c = ReadCharacter(line.substr(at));
    // A joiner belongs to a word only between two of its characters.
    if (c.type == CharacterClass::kJoiner &&
        (at == word_start || at + c.length == line.size() ||
         !IsPartOfWord(ReadCharacter(line.substr(at + c.length)).type))) {
      c.type = CharacterClass::kNotText;
    }
    switch (c.type) {
      case CharacterClass::kWord:
        at += c.length;
        break;
      case CharacterClass::kBlank:
        at += c.length;
        word_start = at;
        break;
      case CharacterClass::kNotText:
        TranslateText(line.substr(text_start, at - text_start), &result,
                      &counts);
        result.text.append(line.data() + at, c.length);
        at += c.length;
        text_start = word_start = at;
        break;
      case CharacterClass::kJoiner:
      case CharacterClass::kInvalid: {
        // The whole word goes through as written.
        TranslateText(line.substr(text_start, word_start - text_start),
                      &result, &counts);
        bool invalid = false;
        size_t end = at;
        while (end < line.size()) {
          const Character next = ReadCharacter(line.substr(end));
          if (!IsPartOfWord(next.type)) break;
          invalid |= next.type == CharacterClass::kInvalid;
          end += next.length;
        }
        const absl::string_view word = line.substr(word_start, end - word_start);
        result.text.append(word.data(), word.size());
        if (invalid) {
          AddOnce(word, &result.not_utf8);
        } else if (HoldsLetterOrDigit(word)) {
          AddOnce(word, &result.untranslated);
        }
        at = text_start = word_start = end;
        break;
      }
    }
  }
  TranslateText(line.substr(text_start), &result, &counts);
  if (!result.untranslated.empty() || !result.not_utf8.empty()) {
    result.copied = result.text == line ? Copied::kAll : Copied::kPart;
  }
  if (result.copied == Copied::kAll) {
    result.path = "copied";
  } else if (counts.translated == 0) {
    result.path = "none";
  } else if (counts.sentences > 1) {
    result.path = "several sentences";
  }
  return result;
}

void LineTranslator::TranslateText(absl::string_view text, Result* result,
                                   Counts* counts) {
  if (text.empty()) return;
  ranges_.clear();
  SentenceSplitter::BreakTextWithType(text, language_, &ranges_);
  size_t at = 0;
  for (const auto& [length, type] : ranges_) {
    const absl::string_view piece = text.substr(at, length);
    at += length;
    if (type != SentenceSplitter::kSentence) {
      result->text.append(piece.data(), piece.size());
      continue;
    }
    ++counts->sentences;
    const bool full_stop = EndsWithFullStop(piece, text.substr(at));
    bool sentence_translated = false;
    const char* previous_end = piece.data();
    std::string translation;
    for (const absl::string_view part : RequestPieces(piece)) {
      // The blanks between two pieces.
      result->text.append(previous_end, part.data() - previous_end);
      previous_end = part.data() + part.size();
      if (!TranslatePiece(part, result, &translation)) {
        result->text.append(part.data(), part.size());
        AddOnce(absl::StripAsciiWhitespace(part), &result->untranslated);
        continue;
      }
      sentence_translated = true;
      if (full_stop && previous_end == piece.data() + piece.size()) {
        EndWithFullStop(&translation);
      }
      result->text += translation;
    }
    if (sentence_translated) ++counts->translated;
  }
}

bool LineTranslator::TranslatePiece(absl::string_view piece, Result* result,
                                    std::string* translation) {
  request_.set_text(std::string(piece));
  request_.set_include_transliteration(false);
  request_.set_include_lexicon_items(lexicon_);
  request_.set_split_into_sentences(false);
  TranslateResponse response = manager_->DoTranslate(request_);
  if (response.result() != translating::offline::service::RESULT_SUCCESS ||
      absl::StripAsciiWhitespace(response.translation()).empty()) {
    return false;
  }
  *translation = std::move(*response.mutable_translation());
  // A dictionary entry is a phrase whole: the source's own spacing, where
  // all of its words share it, goes between the entry's words.
  if (response.execution_info().source() ==
      translating::offline::service::SOURCE_STT) {
    const absl::string_view spacing = OwnSpacing(piece);
    if (!spacing.empty()) absl::StrReplaceAll({{" ", spacing}}, translation);
  }
  result->path = PathName(response);
  for (const std::string& word : response.execution_info().untranslated()) {
    AddOnce(word, &result->untranslated);
  }
  for (const auto& item : response.lexicon_items().items()) {
    // Senses whose part of speech the package does not give are listed
    // without a label.
    result->lexicon.push_back(absl::StrCat(
        "  ", item.part_of_speech(),
        item.part_of_speech().empty() ? "" : ": ",
        absl::StrJoin(item.translations(), "; ")));
  }
  return true;
}

}  // namespace lingoweave::examples
