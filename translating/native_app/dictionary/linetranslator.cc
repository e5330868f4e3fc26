#include "translating/native_app/dictionary/linetranslator.h"

#include <algorithm>
#include <map>
#include <set>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/strip.h"
#include "translating/native_app/dictionary/keptwords.h"
#include "translating/native_app/dictionary/labels/label_text.h"
#include "translating/native_app/dictionary/mergeddictnames.h"
#include "unicode/bytestream.h"
#include "unicode/normalizer2.h"
#include "unicode/uchar.h"
#include "unicode/unorm2.h"
#include "unicode/utf8.h"

namespace translating::native_app::mergeddict {
namespace {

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

void KeepFirstFailure(translating::offline::service::Result failure,
                      LineTranslator::Result* result) {
  if (result->failure == translating::offline::service::RESULT_SUCCESS) {
    result->failure = failure;
  }
}

void AddOnce(absl::string_view item, std::vector<std::string>* items) {
  if (std::find(items->begin(), items->end(), item) == items->end()) {
    items->emplace_back(item);
  }
}

bool IsPartOfWord(CharacterClass type) {
  return type == CharacterClass::kWord || type == CharacterClass::kJoiner ||
         type == CharacterClass::kInvalid || type == CharacterClass::kMark ||
         type == CharacterClass::kInWordFormat;
}

bool IsLetterDigitOrMark(UChar32 code_point) {
  return code_point >= 0 &&
         (u_isalnum(code_point) || (U_GET_GC_MASK(code_point) & U_GC_M_MASK));
}

bool IsLetterOrDigit(UChar32 code_point) {
  return code_point >= 0 && u_isalnum(code_point);
}

bool IsInWordFormat(UChar32 code_point) {
  return code_point == 0x00AD || code_point == 0xFEFF;
}

// The code point that ends at `end` of `text`, or a negative value.
UChar32 CodePointBefore(absl::string_view text, size_t end) {
  if (end == 0) return -1;
  int32_t at = static_cast<int32_t>(end);
  UChar32 code_point;
  U8_PREV(text.data(), 0, at, code_point);
  return code_point;
}

// What a word is made of: letters, digits, marks and the format
// characters that stand inside words.
bool IsWordCharacter(UChar32 code_point) {
  return IsLetterDigitOrMark(code_point) || IsInWordFormat(code_point);
}

UChar32 CodePointAt(absl::string_view text, size_t at) {
  if (at >= text.size()) return -1;
  size_t length;
  return FirstCodePoint(text.substr(at), &length);
}

// Whether the character of `length` bytes at `at` stands inside a word:
// after a letter, digit or mark and before a letter or digit. A mark after
// it would have no letter of its own.
bool StandsInsideWord(absl::string_view text, size_t at, size_t length) {
  return IsLetterDigitOrMark(CodePointBefore(text, at)) &&
         IsLetterOrDigit(CodePointAt(text, at + length));
}

// Spaces the engine keeps as written between two words it keeps side by
// side; one that the text lacks marks the blanks that carry a format
// character, which the engine would otherwise lose.
constexpr absl::string_view kGapMarks[] = {"\u2005", "\u2006", "\u2004",
                                           "\u2008"};

// What the engine reads of a stretch of text, and how to write back what
// it changed of it. The engine composes characters (NFC) and drops a soft
// hyphen or zero-width no-break space: inside a word the word is read
// without it, and the blanks that it stands beside (at the edge of a word)
// are read as one space the engine keeps, a gap mark. A word that comes out
// as the engine read it (copied through, a name, a unit) is written back
// with the source's bytes, and each gap mark as the blanks it stands for.
class EngineReading {
 public:
  // Whether the engine would read `text` other than as written.
  static bool Differs(absl::string_view text) {
    bool ascii = true;
    for (const char c : text) ascii &= static_cast<uint8_t>(c) < 0x80;
    if (ascii) return false;
    if (absl::StrContains(text, "\u00AD") || absl::StrContains(text, "\uFEFF")) {
      return true;
    }
    UErrorCode error = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(error);
    return U_FAILURE(error) ||
           !nfc->isNormalizedUTF8(icu::StringPiece(text.data(), text.size()),
                                  error) ||
           U_FAILURE(error);
  }

  explicit EngineReading(absl::string_view text) {
    for (absl::string_view mark : kGapMarks) {
      if (!absl::StrContains(text, mark)) {
        gap_mark_ = mark;
        break;
      }
    }
    std::string read, plain;
    for (size_t at = 0; at < text.size();) {
      const Character c = ReadCharacter(text.substr(at));
      if (c.type == CharacterClass::kBlank ||
          c.type == CharacterClass::kInWordFormat) {
        // A run of blanks and format characters.
        size_t end = at;
        bool format = false;
        while (end < text.size()) {
          const Character next = ReadCharacter(text.substr(end));
          if (next.type == CharacterClass::kInWordFormat) {
            if (end == at && StandsInsideWord(text, end, next.length)) break;
            format = true;
          } else if (next.type != CharacterClass::kBlank) {
            break;
          }
          end += next.length;
        }
        if (end == at) {  // inside a word: read without it
          at += c.length;
          continue;
        }
        const absl::string_view run = text.substr(at, end - at);
        if (format) {
          // Without a free mark the engine would lose the format character.
          unkept_gap_ |= gap_mark_.empty();
          read.append(gap_mark_.data(), gap_mark_.size());
          Gap& gap = gaps_.emplace_back();
          gap.written = std::string(run);
          for (size_t k = 0; k < run.size();) {
            const Character in_run = ReadCharacter(run.substr(k));
            if (in_run.type == CharacterClass::kBlank) {
              gap.blanks.append(run.data() + k, in_run.length);
            }
            k += in_run.length;
          }
          plain += gap.blanks;
        } else {
          read.append(run.data(), run.size());
          plain.append(run.data(), run.size());
        }
        at = end;
        continue;
      }
      read.append(text.data() + at, c.length);
      plain.append(text.data() + at, c.length);
      at += c.length;
    }
    text_ = Composed(read);
    if (!gaps_.empty()) plain_text_ = Composed(plain);
    // The words, with what the engine reads of each.
    for (size_t at = 0; at < text.size();) {
      size_t end = at;
      while (end < text.size()) {
        size_t length;
        const UChar32 code_point = FirstCodePoint(text.substr(end), &length);
        const bool inside =
            IsLetterDigitOrMark(code_point) ||
            (IsInWordFormat(code_point) && end > at &&
             IsLetterOrDigit(CodePointAt(text, end + length)));
        if (!inside) break;
        end += length;
      }
      if (end == at) {
        size_t length;
        FirstCodePoint(text.substr(at), &length);
        // A sign the engine composes otherwise goes back as written too
        // ("〈" of U+2329 is U+3008 to the engine).
        const absl::string_view sign = text.substr(at, length);
        if (static_cast<uint8_t>(sign[0]) >= 0x80) {
          std::string composed = Composed(std::string(sign));
          if (composed != sign) {
            words_[composed].emplace_back(sign);
            signs_.insert(std::move(composed));
          }
        }
        at += length;
        continue;
      }
      const absl::string_view word = text.substr(at, end - at);
      std::string without;
      for (size_t k = 0; k < word.size();) {
        size_t length;
        if (!IsInWordFormat(FirstCodePoint(word.substr(k), &length))) {
          without.append(word.data() + k, length);
        }
        k += length;
      }
      words_[Composed(without)].emplace_back(word);
      at = end;
    }
    // Only words the engine reads otherwise need writing back.
    for (auto it = words_.begin(); it != words_.end();) {
      const bool differs =
          std::any_of(it->second.begin(), it->second.end(),
                      [&it](absl::string_view w) { return w != it->first; });
      it = differs ? std::next(it) : words_.erase(it);
    }
  }

  // What the engine reads: the gaps as marks.
  const std::string& text() const { return text_; }
  // Whether the text holds blanks that carry a format character; then
  // `plain_text` is what the engine reads without those characters.
  bool has_gaps() const { return !gaps_.empty(); }
  const std::string& plain_text() const { return plain_text_; }

  // Whether a translation of text() kept every gap mark, in order, and
  // translated as plain_text() was translated, `plain`: then the format
  // characters stand where they stood and change no word around them.
  bool KeptGaps(absl::string_view translation, absl::string_view plain) const {
    if (unkept_gap_) return false;
    std::string without;
    if (!ReplaceMarks(translation, 0, &Gap::blanks, &without)) return false;
    return without == plain;
  }

  // Writes back, in a translation of text(), the gaps and the words as
  // written.
  void WriteBack(std::string* translation) const {
    if (!gaps_.empty()) {
      std::string written;
      ReplaceMarks(*translation, 0, &Gap::written, &written);
      *translation = std::move(written);
    }
    WriteWordsBack(translation);
  }

  // Writes back the words of a part of the text (a word or sentence the
  // engine reports untranslated), with the gaps it holds.
  void WriteBackPart(std::string* part) const {
    if (!gaps_.empty() && absl::StrContains(*part, gap_mark_)) {
      const size_t found = text_.find(*part);
      if (found == std::string::npos) return;
      size_t first = 0;  // the gap the part's first mark stands for
      for (size_t k = 0;
           (k = absl::string_view(text_).find(gap_mark_, k)) < found;
           k += gap_mark_.size()) {
        ++first;
      }
      std::string written;
      ReplaceMarks(*part, first, &Gap::written, &written);
      *part = std::move(written);
    }
    WriteWordsBack(part);
  }

 private:
  struct Gap {
    std::string written;  // blanks with format characters
    std::string blanks;   // the blanks alone
  };

  // `text` with its gap marks replaced, in order from gap `first`, by what
  // `form` gives of each gap; false when the marks and the gaps do not pair
  // up.
  bool ReplaceMarks(absl::string_view text, size_t first,
                    std::string Gap::*form, std::string* out) const {
    out->clear();
    size_t gap = first;
    for (size_t found; (found = text.find(gap_mark_)) != text.npos;) {
      if (gap == gaps_.size()) return false;
      absl::StrAppend(out, text.substr(0, found), gaps_[gap++].*form);
      text.remove_prefix(found + gap_mark_.size());
    }
    absl::StrAppend(out, text);
    return first != 0 || gap == gaps_.size();
  }

  static std::string Composed(const std::string& text) {
    UErrorCode error = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(error);
    std::string composed;
    icu::StringByteSink<std::string> sink(&composed);
    if (U_SUCCESS(error)) {
      nfc->normalizeUTF8(0, icu::StringPiece(text.data(), text.size()), sink,
                         nullptr, error);
    }
    return U_SUCCESS(error) ? composed : text;
  }

  // Each word the engine read otherwise that stands whole in `text` as the
  // engine read it goes back as written: the k-th where the source holds as
  // many, otherwise only where the source wrote all alike.
  void WriteWordsBack(std::string* text) const {
    for (const auto& entry : words_) {
      const std::string& read = entry.first;
      const std::vector<absl::string_view>& written = entry.second;
      if (read.empty()) continue;
      std::vector<size_t> places;
      for (size_t k = 0; (k = text->find(read, k)) != std::string::npos;
           k += read.size()) {
        if (signs_.count(read) != 0 ||
            (!IsWordCharacter(CodePointBefore(*text, k)) &&
             !IsWordCharacter(CodePointAt(*text, k + read.size())))) {
          places.push_back(k);
        }
      }
      const bool alike = std::all_of(
          written.begin(), written.end(),
          [&written](absl::string_view w) { return w == written.front(); });
      if (places.empty() || (places.size() != written.size() && !alike)) {
        continue;
      }
      std::string rewritten;
      size_t from = 0;
      for (size_t k = 0; k < places.size(); ++k) {
        const absl::string_view bytes =
            places.size() == written.size() ? written[k] : written.front();
        absl::StrAppend(&rewritten,
                        absl::string_view(*text).substr(from, places[k] - from),
                        bytes);
        from = places[k] + read.size();
      }
      absl::StrAppend(&rewritten, absl::string_view(*text).substr(from));
      *text = std::move(rewritten);
    }
  }

  std::string text_;
  std::string plain_text_;
  absl::string_view gap_mark_;
  bool unkept_gap_ = false;
  std::vector<Gap> gaps_;
  // Each word the engine reads otherwise, with every word of the text it
  // reads so, in order.
  std::map<std::string, std::vector<absl::string_view>> words_;
  // Those of words_ that are signs, written back wherever they stand.
  std::set<std::string> signs_;
};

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

// Whether the text's last word is a token that is no word whose own sign
// ends it ("Ctrl+.", "“Ctrl+.”"): its full stop ends no sentence.
bool EndsWithKeptSign(absl::string_view text) {
  text = absl::StripTrailingAsciiWhitespace(text);
  const size_t blank = text.find_last_of(' ');
  const absl::string_view word = blank == absl::string_view::npos ? text : text.substr(blank + 1);
  const absl::optional<KeptWord> kept =
      KeptWordIn(word);
  if (!kept.has_value() || kept->end == 0 || !absl::ascii_ispunct(word[kept->end - 1])) {
    return false;
  }
  // Only closing quotes and brackets after it.
  return word.find_first_of(".!?", kept->end) == absl::string_view::npos;
}

// Whether the text's last word is a path of dots alone ("find .",
// "“grep -r x .”": DotsPathLength): a full stop that stands apart from
// every word ends no sentence.
bool EndsWithDotsAlone(absl::string_view text) {
  text = absl::StripTrailingAsciiWhitespace(text);
  const size_t blank = text.find_last_of(' ');
  return blank != absl::string_view::npos && DotsPathLength(text.substr(blank + 1)) > 0;
}

// Whether a sentence ends with a full stop that is its own end mark: it
// has more than one word (one word with a full stop is an abbreviation
// looked up), and nothing or a capital follows in the text, `rest` (in
// "at 3 p.m. now" the full stop is the abbreviation's alone).
bool EndsWithFullStop(absl::string_view sentence, absl::string_view rest) {
  if (sentence.empty() || sentence.back() != '.' || EndsWithKeptSign(sentence)) return false;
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
  if (code_point == 0x00AD || code_point == 0xFEFF) {
    return {CharacterClass::kInWordFormat, length};
  }
  // The engine deletes noncharacters and the tatweel, which only stretches
  // the letters around it.
  if (code_point == 0x0640 ||
      u_hasBinaryProperty(code_point, UCHAR_NONCHARACTER_CODE_POINT)) {
    return {CharacterClass::kNotText, length};
  }
  switch (u_charType(code_point)) {
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_COMBINING_SPACING_MARK:
      return {CharacterClass::kMark, length};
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
                               const std::string& from, bool lexicon,
                               const InterfaceTextOptions& options)
    : manager_(manager), lexicon_(lexicon), from_(absl::AsciiStrToLower(from)) {
  if (!LanguageFromCode(from, &language_)) {
    language_ = i18n::languages::ENGLISH;
  }
  if (options.interface_string) request_.set_interface_string(true);
  for (const std::string& flag : options.format_flags) {
    request_.add_format_flags(flag);
  }
  for (const std::string& name : options.kept_names) request_.add_kept_names(name);
}

LineTranslator::Result LineTranslator::Translate(absl::string_view line) {
  if (line.find('|') == absl::string_view::npos) return TranslateAsWritten(line);
  std::vector<size_t> pipes;
  const std::string read = WithStatePipesAsSlashes(line, from_, &pipes);
  if (!pipes.empty()) {
    Result slashed = TranslateAsWritten(read);
    if (RestoreStatePipes(read, pipes, &slashed.text)) return slashed;
  }
  // Labels joined by "|" are each a label of their own ("File | Edit").
  const std::vector<TextPiece> pieces = PartsTranslatedAlone(line, from_);
  if (pieces.empty()) return TranslateAsWritten(line);
  Result joined;
  bool first_part = true;
  for (const TextPiece& piece : pieces) {
    if (!piece.translated) {
      joined.text.append(piece.text.data(), piece.text.size());
      continue;
    }
    Result part = TranslateAsWritten(piece.text);
    joined.text += ListWordInCase(piece, std::move(part.text), first_part, from_);
    first_part = false;
    for (const std::string& word : part.untranslated) AddOnce(word, &joined.untranslated);
    for (const std::string& word : part.not_utf8) AddOnce(word, &joined.not_utf8);
    for (const std::string& note : part.unchecked) AddOnce(note, &joined.unchecked);
    for (const std::string& word : part.kept_undecided) AddOnce(word, &joined.kept_undecided);
    for (std::string& item : part.lexicon) joined.lexicon.push_back(std::move(item));
    if (joined.failure == translating::offline::service::RESULT_SUCCESS) {
      joined.failure = part.failure;
    }
    if (joined.path.empty() || joined.path == "copied") joined.path = part.path;
  }
  if (!joined.untranslated.empty() || !joined.not_utf8.empty()) {
    joined.copied = joined.text == line ? Copied::kAll : Copied::kPart;
  }
  if (joined.copied == Copied::kAll) joined.path = "copied";
  return joined;
}

LineTranslator::Result LineTranslator::TranslateAsWritten(absl::string_view line) {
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
    if (c.type == CharacterClass::kMark) {
      c.type = at == word_start ? CharacterClass::kNotText
                                : CharacterClass::kWord;
    }
    if (c.type == CharacterClass::kInWordFormat) {
      // Inside a word it is part of it, and beside blanks it goes with them
      // (the engine reads both); elsewhere it is no text.
      const bool after_letter =
          at != word_start && IsLetterDigitOrMark(CodePointBefore(line, at));
      // Within the text a word starts after a blank only.
      const bool after_blank = at == word_start && at > text_start;
      const size_t next = at + c.length;
      // A combining mark after it is no letter: read without the format
      // character the mark would go onto whatever stood before it, and
      // beside a blank the engine deletes it with the blank.
      const bool letter_follows = IsLetterOrDigit(CodePointAt(line, next));
      const bool blank_follows =
          next < line.size() &&
          ReadCharacter(line.substr(next)).type == CharacterClass::kBlank;
      c.type = (after_letter || after_blank) && (letter_follows || blank_follows)
                   ? CharacterClass::kWord
                   : CharacterClass::kNotText;
    }
    switch (c.type) {
      case CharacterClass::kWord:
      case CharacterClass::kMark:  // read above as a word or no text
      case CharacterClass::kInWordFormat:
        at += c.length;
        break;
      case CharacterClass::kBlank:
        at += c.length;
        word_start = at;
        break;
      case CharacterClass::kNotText:
        TranslateStretch(line.substr(text_start, at - text_start), &result,
                         &counts);
        result.text.append(line.data() + at, c.length);
        at += c.length;
        text_start = word_start = at;
        break;
      case CharacterClass::kJoiner:
      case CharacterClass::kInvalid: {
        // The whole word goes through as written.
        TranslateStretch(line.substr(text_start, word_start - text_start),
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
  TranslateStretch(line.substr(text_start), &result, &counts);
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

void LineTranslator::TranslateStretch(absl::string_view text, Result* result,
                                      Counts* counts) {
  if (!EngineReading::Differs(text)) {
    TranslateText(text, result, counts);
    return;
  }
  const EngineReading reading(text);
  Result read;
  Counts read_counts;
  TranslateText(reading.text(), &read, &read_counts);
  bool kept = true;
  if (reading.has_gaps()) {
    Result plain;
    Counts plain_counts;
    TranslateText(reading.plain_text(), &plain, &plain_counts);
    KeepFirstFailure(plain.failure, result);
    kept = reading.KeptGaps(read.text, plain.text);
  }
  if (!kept) {
    // The engine did not keep the blanks that carry a format character
    // where they stood (it reordered the words around them, or read them
    // as one phrase): the format character is no text, and the text on
    // each side is translated apart.
    size_t start = 0;
    for (size_t at = 0; at < text.size();) {
      const Character c = ReadCharacter(text.substr(at));
      if (c.type == CharacterClass::kInWordFormat &&
          !StandsInsideWord(text, at, c.length)) {
        TranslateStretch(text.substr(start, at - start), result, counts);
        result->text.append(text.data() + at, c.length);
        start = at + c.length;
      }
      at += c.length;
    }
    TranslateStretch(text.substr(start), result, counts);
    return;
  }
  reading.WriteBack(&read.text);
  result->text += read.text;
  KeepFirstFailure(read.failure, result);
  for (std::string& word : read.untranslated) {
    reading.WriteBackPart(&word);
    AddOnce(word, &result->untranslated);
  }
  for (const std::string& word : read.not_utf8) AddOnce(word, &result->not_utf8);
  for (const std::string& note : read.unchecked) AddOnce(note, &result->unchecked);
  for (std::string& word : read.kept_undecided) {
    reading.WriteBackPart(&word);
    AddOnce(word, &result->kept_undecided);
  }
  if (!read.path.empty()) result->path = read.path;
  for (std::string& item : read.lexicon) result->lexicon.push_back(std::move(item));
  counts->sentences += read_counts.sentences;
  counts->translated += read_counts.translated;
}

void LineTranslator::TranslateText(absl::string_view text, Result* result,
                                   Counts* counts) {
  if (text.empty()) return;
  ranges_.clear();
  SentenceSplitter::BreakTextWithType(text, language_, &ranges_);
  // A sentence cut after a token's own sign ("Press Ctrl+. to zoom.") or
  // a full stop that stands apart ("Run 'find . -name x'.") goes on into
  // the next.
  size_t joined_to = 0;
  size_t offset = 0;
  for (size_t k = 0; k < ranges_.size(); ++k) {
    const size_t length = static_cast<size_t>(ranges_[k].first);
    const absl::string_view before =
        joined_to > 0 ? text.substr(offset - ranges_[joined_to - 1].first,
                                    ranges_[joined_to - 1].first)
                      : absl::string_view();
    if (joined_to > 0 && ranges_[joined_to - 1].second == SentenceSplitter::kSentence &&
        (EndsWithKeptSign(before) || EndsWithDotsAlone(before)) &&
        (ranges_[k].second == SentenceSplitter::kSentence ||
         (k + 1 < ranges_.size() && ranges_[k + 1].second == SentenceSplitter::kSentence))) {
      ranges_[joined_to - 1].first += static_cast<int>(length);
    } else {
      ranges_[joined_to++] = ranges_[k];
    }
    offset += length;
  }
  ranges_.resize(joined_to);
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
  if (response.result() != translating::offline::service::RESULT_SUCCESS) {
    if (response.result() >= translating::offline::service::RESULT_ERROR_CORRUPTED) {
      KeepFirstFailure(response.result(), result);
    }
    return false;
  }
  if (absl::StripAsciiWhitespace(response.translation()).empty()) return false;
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
  for (const std::string& note : response.execution_info().unchecked()) {
    AddOnce(note, &result->unchecked);
  }
  for (const std::string& word : response.execution_info().kept_undecided()) {
    AddOnce(word, &result->kept_undecided);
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

}  // namespace translating::native_app::mergeddict
