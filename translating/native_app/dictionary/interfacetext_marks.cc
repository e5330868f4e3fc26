// Accelerator marks ("&File", "E&xit", "_Open"): where a text holds one
// (FindAcceleratorMark) and where its translation takes it back
// (PlaceAcceleratorMark).
#include "translating/native_app/dictionary/interfacetext_internal.h"

#include <string>
#include <vector>

#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"
#include "absl/strings/strip.h"
#include "absl/types/optional.h"
#include "translating/native_app/dictionary/interfacetext.h"
#include "translating/native_app/dictionary/keptwords.h"
#include "translating/native_app/dictionary/mergeddictunits.h"
#include "translating/native_app/dictionary/timephrases.h"
#include "unicode/uchar.h"

namespace translating::native_app::mergeddict {
namespace interface_text {

// A text given to the translator reads an accelerator mark only when it
// is short enough to be a label.
constexpr size_t kMaxLabelWords = 5;
// Where an accelerator mark goes, at most this many places holding the
// mnemonic letter are tried before the first letter.
constexpr size_t kMaxMarkPlaces = 4;

// Whether a text is short enough to be a label: a few words and no
// sentence punctuation at its end ("Save &Barn As…" is one, "Open the file
// now." is not).
bool IsLabelLike(absl::string_view text) {
  size_t words = 0;
  for (size_t at = 0; at < text.size();) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    if (at == text.size()) break;
    if (++words > kMaxLabelWords) return false;
    while (at < text.size() && !IsBlank(text[at])) ++at;
  }
  const absl::string_view trimmed = absl::StripTrailingAsciiWhitespace(text);
  if (trimmed.empty()) return true;
  if (absl::EndsWith(trimmed, "...")) return true;
  return !IsOneOf(trimmed.back(), ".!?");
}

// Whether a text is running text, which holds no accelerator mark: more
// words than a label has and sentence punctuation at its end ("Copy the
// file to Backup_old first.").
bool IsRunningText(absl::string_view text) {
  const absl::string_view trimmed = absl::StripTrailingAsciiWhitespace(text);
  if (trimmed.empty() || absl::EndsWith(trimmed, "...") || !IsOneOf(trimmed.back(), ".!?")) {
    return false;
  }
  size_t words = 0;
  for (size_t at = 0; at < trimmed.size();) {
    while (at < trimmed.size() && IsBlank(trimmed[at])) ++at;
    if (at == trimmed.size()) break;
    if (++words > kMaxLabelWords) return true;
    while (at < trimmed.size() && !IsBlank(trimmed[at])) ++at;
  }
  return false;
}

bool MayHoldMark(absl::string_view text, const InterfaceTextOptions& options) {
  return options.interface_string ? !IsRunningText(text) : IsLabelLike(text);
}

// Whether the `_` of a word's core is an interface string's accelerator
// mark by GTK's convention, one `_` inside a word of a label ("Cu_t",
// "Pre_view", "E_xit": a capitalised word, the mark before a small
// letter), rather than joining the parts of an identifier ("My_Documents",
// "file_name", "x86_64", "MAX_SIZE").
bool IsMnemonicShaped(const CoreShape& shape) {
  return shape.underscores == 1 && !shape.has_digit && shape.lower_after_underscore &&
         shape.first_upper && shape.upper_letters == 1;
}

bool IsWordWithMark(absl::string_view core, KeptWordKind kind,
                    const InterfaceTextOptions& options) {
  if (kind == KeptWordKind::kJoinedName) {
    const size_t at = core.find('&');
    if (at == absl::string_view::npos || core.find('&', at + 1) != absl::string_view::npos) {
      return false;
    }
    const UChar32 before = CodePointBefore(core, at);
    size_t length;
    const UChar32 after = CodePointAt(core, at + 1, &length);
    return !(before >= 0 && u_isalpha(before) && (u_isUUppercase(after) || u_istitle(after)));
  }
  return kind == KeptWordKind::kIdentifier && options.interface_string &&
         IsMnemonicShaped(ShapeOf(core));
}

// Whether `after`, the spans of a text with one byte inserted (shift 1) or
// taken out (shift -1), are `before` moved by it: those from `from` on by
// the shift, the others where they were.
bool SpansMoveWith(const std::vector<TextSpan>& before,
                   const std::vector<TextSpan>& after, size_t from, int shift) {
  if (before.size() != after.size()) return false;
  for (size_t k = 0; k < before.size(); ++k) {
    const bool moved = before[k].begin >= from;
    const auto moved_to = [&](size_t offset) {
      return !moved ? offset : shift > 0 ? offset + 1 : offset - 1;
    };
    if (after[k].begin != moved_to(before[k].begin) ||
        after[k].end != moved_to(before[k].end) ||
        after[k].kind != before[k].kind) {
      return false;
    }
  }
  return true;
}

// Whether the `&` or `_` at `at` (outside spans) can be an accelerator
// mark: it stands before a letter or digit, and an `&` does not join a
// name ("AT&T", "Johnson&Johnson") nor an `_` an identifier.
bool CanBeMark(absl::string_view text, size_t at, const InterfaceTextOptions& options) {
  if (text[at] != '&' && text[at] != '_') return false;
  if (!IsLetterOrDigitAt(text, at + 1)) return false;
  const UChar32 before = CodePointBefore(text, at);
  const bool letter_before = before >= 0 && u_isalpha(before);
  if (text[at] == '&') {
    size_t length;
    const UChar32 after = CodePointAt(text, at + 1, &length);
    return !(letter_before && (u_isUUppercase(after) || u_istitle(after)));
  }
  // An `_` between letters or digits outside a kept identifier is read as
  // a mark only in an interface string ("Cu_t").
  return options.interface_string || !(before >= 0 && u_isalnum(before));
}

// Whether the blank-free words of a text hold a digit, read once each as
// a scan moves on: a mark stands in a word of letters, never inside a
// version or code ("v&2").
class WordsWithDigits {
 public:
  explicit WordsWithDigits(absl::string_view text) : text_(text) {}
  // Of the word at `at` (not a blank); `at` may only grow.
  const CoreShape& ShapeAt(size_t at) {
    MoveTo(at);
    return shape_;
  }
  // Whether the word at `at` is the unit of the number before it ("-14
  // LUFS:", "\"5 ms\""): no word of letters to hold a mark. Capitals
  // after a number read as its unit in a text in capitals too.
  bool IsUnitAt(size_t at) {
    MoveTo(at);
    if (!unit_.has_value()) unit_ = FollowsNumberAsUnit();
    return *unit_;
  }

 private:
  void MoveTo(size_t at) {
    if (at < word_end_) return;
    word_begin_ = WordBegin(text_, word_end_, at);
    word_end_ = WordEnd(text_, at, text_.size());
    shape_ = ShapeOf(text_.substr(word_begin_, word_end_ - word_begin_));
    unit_.reset();
  }

  // The word without the quotes, brackets and marks around it.
  static absl::string_view Core(absl::string_view word) {
    size_t begin = 0;
    while (const size_t length = PairOpenerAt(word, begin)) begin += length;
    size_t end = UrlEnd(word, begin, word.size());
    while (end > begin) {
      const size_t length = PairCloserBefore(word, end);
      if (length == 0) break;
      end -= length;
    }
    return word.substr(begin, end - begin);
  }

  bool FollowsNumberAsUnit() const {
    if (shape_.has_digit) return false;
    size_t before_end = word_begin_;
    while (before_end > 0 && IsBlank(text_[before_end - 1])) --before_end;
    if (before_end == word_begin_ || before_end == 0) return false;
    const size_t before_begin = WordBegin(text_, 0, before_end);
    const absl::string_view number =
        Core(text_.substr(before_begin, before_end - before_begin));
    const absl::string_view unit = Core(text_.substr(word_begin_, word_end_ - word_begin_));
    // A unit of time after its number is read with it too ("3 weeks").
    return !unit.empty() && IsNumberToken(number) &&
           (IsUnitAfterNumber(unit, /*text_in_capitals=*/false) ||
            IsTimeUnitWord(unit, "en") || IsTimeUnitWord(unit, "de"));
  }

  absl::string_view text_;
  size_t word_begin_ = 0;
  size_t word_end_ = 0;
  CoreShape shape_;
  absl::optional<bool> unit_;
};

std::vector<size_t> MarkCandidates(absl::string_view text,
                                   const std::vector<TextSpan>& spans,
                                   const InterfaceTextOptions& options, size_t limit) {
  std::vector<size_t> found;
  size_t next_span = 0;
  WordsWithDigits words(text);
  for (size_t at = 0; at + 1 < text.size() && found.size() < limit; ++at) {
    if (text[at] != '&' && text[at] != '_') continue;
    while (next_span < spans.size() && spans[next_span].end <= at) ++next_span;
    if (next_span < spans.size() && spans[next_span].begin <= at) continue;
    if (!CanBeMark(text, at, options)) continue;
    // Inside a word holding a digit ("MP&3") it is the word's own sign.
    const UChar32 before = CodePointBefore(text, at);
    if (before >= 0 && u_isalnum(before) && words.ShapeAt(at).has_digit) continue;
    found.push_back(at);
  }
  return found;
}

}  // namespace interface_text

absl::optional<AcceleratorMark> FindAcceleratorMark(absl::string_view text,
                                                    const std::vector<TextSpan>& spans,
                                                    const InterfaceTextOptions& options) {
  using namespace interface_text;
  // An interface string's mark opening a word is read in any text ("&Never
  // ask again."); one inside a word only in a label (the kept words
  // of running text hold no candidate).
  const bool running_line = !options.interface_string && !IsLabelLike(text);
  if (running_line && text.find('&') == absl::string_view::npos) return absl::nullopt;
  const std::vector<size_t> candidates = MarkCandidates(text, spans, options, 2);
  if (candidates.size() != 1) return absl::nullopt;
  // A line given to the translator that is running text holds one mark
  // only as an "&" that opens a word: left where it stood, it would stay
  // behind when its word moves ("Mach das Licht &an." is no "Turn on the
  // light &.").
  if (running_line) {
    const UChar32 before = CodePointBefore(text, candidates[0]);
    if (text[candidates[0]] != '&' || (before >= 0 && !u_isUWhiteSpace(before))) {
      return absl::nullopt;
    }
  }
  const AcceleratorMark found{candidates[0], text[candidates[0]]};
  // Taking the mark out must leave the spans as they are ("5%&d" is no
  // "5%d").
  const std::string unmarked =
      absl::StrCat(text.substr(0, found.position), text.substr(found.position + 1));
  if (!SpansMoveWith(spans, FindProtectedSpans(unmarked, options), found.position + 1, -1)) {
    return absl::nullopt;
  }
  return found;
}

std::string PlaceAcceleratorMark(absl::string_view translation, char mark,
                                 absl::string_view mnemonic) {
  return PlaceAcceleratorMark(translation, mark, mnemonic, InterfaceTextOptions());
}

std::string PlaceAcceleratorMark(absl::string_view translation, char mark,
                                 absl::string_view mnemonic,
                                 const InterfaceTextOptions& options) {
  using namespace interface_text;
  size_t mnemonic_length = 0;
  const UChar32 wanted = mnemonic.empty() ? -1 : CodePointAt(mnemonic, 0, &mnemonic_length);
  const UChar32 wanted_folded = wanted < 0 ? -1 : u_foldCase(wanted, U_FOLD_CASE_DEFAULT);
  const std::vector<TextSpan> hard = HardSpans(translation, options);
  const std::vector<TextSpan> spans = WithKeptText(translation, hard, options);
  // The same letter first, then the first letter or digit, then the start:
  // a few places, each checked once, so that placing stays linear.
  // A mark goes on a word of letters, not on a version or code ("v2");
  // a digit goes on a number ("Level &2").
  const bool digit_mnemonic = wanted >= 0 && u_isdigit(wanted);
  const bool translation_in_capitals = IsWrittenInCapitals(translation);
  std::vector<size_t> places;
  absl::optional<size_t> first_letter;
  size_t next_span = 0;
  WordsWithDigits words(translation);
  for (size_t at = 0; at < translation.size();) {
    size_t length;
    const UChar32 c = CodePointAt(translation, at, &length);
    while (next_span < spans.size() && spans[next_span].end <= at) ++next_span;
    const bool inside = next_span < spans.size() && spans[next_span].begin <= at;
    if (c >= 0 && u_isalnum(c) && !inside) {
      const CoreShape& word = words.ShapeAt(at);
      const bool number = digit_mnemonic && !word.has_letter;
      // No file name of any extension, nor an acronym amid small letters.
      const bool name = word.joined_dot || (word.upper_letters >= 2 && word.lower_letters == 0 &&
                                            !translation_in_capitals);
      const bool of_letters = !word.has_digit && !name && !words.IsUnitAt(at);
      if (!first_letter.has_value() && of_letters) first_letter = at;
      if (u_foldCase(c, U_FOLD_CASE_DEFAULT) == wanted_folded && (of_letters || number)) {
        places.push_back(at);
      }
      if (places.size() >= kMaxMarkPlaces) break;
    }
    at += length;
  }
  if (first_letter.has_value()) places.push_back(*first_letter);
  for (const size_t place : places) {
    std::string marked = absl::StrCat(translation.substr(0, place),
                                      absl::string_view(&mark, 1), translation.substr(place));
    // An "&" must not read as a name's ("Datei&Speichern"); nowhere may
    // the mark change what the placeholders are ("%9n&d" is no "%9nd").
    if (mark == '&' && !CanBeMark(marked, place, options)) continue;
    // Kept words may change ("B_earbeiten" reads as an identifier in a
    // translator's line); placeholders and markup may not.
    if (SpansMoveWith(hard, HardSpans(marked, options), place, 1)) return marked;
  }
  // No word of letters outside tokens, units and numbers takes it, or
  // nowhere it leaves the placeholders as they are: the label goes
  // without.
  return std::string(translation);
}

}  // namespace translating::native_app::mergeddict
