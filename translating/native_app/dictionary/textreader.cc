#include "translating/native_app/dictionary/textreader.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/str_split.h"
#include "translating/native_app/dictionary/names/name_reading.h"
#include "translating/native_app/dictionary/numbers/number_reading.h"
#include "translating/native_app/dictionary/numberwords.h"
#include "translating/native_app/dictionary/states/state_reading.h"

namespace translating::native_app::mergeddict {
namespace {

// What the record leaves to the package it was read with: its sentences'
// kinds (DecideSentenceKinds) and how a noun is written (NounNumberAt).
class DecisionsOfPackage final : public PackageDecisions {
 public:
  DecisionsOfPackage(const MergedDictState* state, const OpensCommandsTest& opens_commands,
                     const ReadsLabelTest& reads_label)
      : state_(state), opens_commands_(opens_commands), reads_label_(reads_label) {}

  void DecideKinds(const TextReading& reading,
                   std::vector<TextSentence>* sentences) const override {
    DecideSentenceKinds(state_, reading, opens_commands_, reads_label_, sentences);
  }

  Count NounNumberAt(const TextReading& reading, size_t i) const override {
    return mergeddict::NounNumberAt(state_, reading, i);
  }

 private:
  const MergedDictState* state_;
  OpensCommandsTest opens_commands_;
  ReadsLabelTest reads_label_;
};

}  // namespace

// Fills the record it makes (a friend of TextReading).
class TextReader {
 public:
  static TextReading Read(const MergedDictState* state, absl::string_view text,
                          absl::string_view language, std::vector<KeptSpan> kept,
                          const OpensCommandsTest& opens_commands,
                          const ReadsLabelTest& reads_label);
};

TextReading TextReader::Read(const MergedDictState* state, absl::string_view text,
                             absl::string_view language, std::vector<KeptSpan> kept,
                             const OpensCommandsTest& opens_commands,
                             const ReadsLabelTest& reads_label) {
  TextReading reading;
  reading.text_ = std::string(text);
  reading.language_ = std::string(language.substr(0, 2));
  reading.Tokenize(std::move(kept));
  // Words joined by "/" or "|" that make no code are words of their own
  // ("on/off", "Allow|Deny"), so that a pair of states reads as one.
  std::vector<TextToken> split;
  split.reserve(reading.tokens_.size());
  for (TextToken& token : reading.tokens_) {
    const absl::string_view spelled = reading.TokenText(token);
    token.letter_case = LetterCaseOf(spelled);
    if (token.kept == KeptAs::kNotKept && token.letter_case != LetterCase::kNoLetters) {
      token.kept = KeptByShape(state, spelled, reading.language_);
    }
    const size_t joiner = spelled.find_first_of("/|");
    if (token.kept != KeptAs::kNotKept || joiner == absl::string_view::npos || spelled.size() < 3) {
      split.push_back(token);
      continue;
    }
    size_t at = 0;
    while (at < spelled.size()) {
      const size_t next = std::min(spelled.find_first_of("/|", at), spelled.size());
      if (next > at) {
        TextToken part;
        part.begin = token.begin + at;
        part.end = token.begin + next;
        part.letter_case = LetterCaseOf(spelled.substr(at, next - at));
        split.push_back(part);
      }
      if (next < spelled.size()) {
        TextToken mark;
        mark.begin = token.begin + next;
        mark.end = mark.begin + 1;
        split.push_back(mark);
      }
      at = next + 1;
    }
  }
  reading.tokens_ = std::move(split);
  ReadNumberSigns(reading, &reading.tokens_);
  if (state != nullptr) ReadWordsInCapitals(*state, reading, &reading.tokens_);
  ReadTwoCapitalsAlone(state, reading, &reading.tokens_);
  ReadNumbers(state, reading.language_, reading, &reading.tokens_);
  ReadTimeUnits(reading, &reading.tokens_);
  ReadCounts(reading, &reading.tokens_);
  ReadStates(reading.language_, reading, &reading.tokens_);
  reading.BoundSentences();
  reading.decisions_ =
      std::make_shared<const DecisionsOfPackage>(state, opens_commands, reads_label);
  return reading;
}

TextReading ReadText(const MergedDictState* state, absl::string_view text,
                     absl::string_view language, std::vector<KeptSpan> kept,
                     const OpensCommandsTest& opens_commands,
                     const ReadsLabelTest& reads_label) {
  return TextReader::Read(state, text, language, std::move(kept), opens_commands, reads_label);
}

std::vector<uint64_t> LabelOrdinals(const TextReading* reading, absl::string_view text,
                                    absl::string_view language) {
  const std::vector<std::string> words = absl::StrSplit(text, ' ');
  std::vector<uint64_t> ordinals(words.size(), 0);
  const auto holds_ordinal = [](const TextReading& reading) {
    return std::any_of(reading.tokens().begin(), reading.tokens().end(), [](const TextToken& token) {
      return token.number.has_value() && token.number->kind == NumberKind::kOrdinal;
    });
  };
  std::vector<int> at;
  if (reading != nullptr && reading->language() == language.substr(0, 2)) {
    // Most texts hold no ordinal: told before the words are aligned.
    if (!holds_ordinal(*reading)) return ordinals;
    at = reading->Align(words);
  }
  TextReading own;
  if (std::none_of(at.begin(), at.end(), [](int token) { return token >= 0; })) {
    own = ReadText(nullptr, text, language, {});
    if (!holds_ordinal(own)) return ordinals;
    reading = &own;
    at = own.Align(words);
  }
  for (size_t k = 0; k < words.size(); ++k) {
    if (at[k] < 0) continue;
    const absl::optional<ReadNumber>& number = reading->tokens()[at[k]].number;
    if (!number.has_value() || number->kind != NumberKind::kOrdinal) continue;
    // The number ends inside this word.
    if (k + 1 < words.size() && at[k + 1] >= 0 &&
        static_cast<size_t>(at[k + 1]) < at[k] + number->tokens) {
      continue;
    }
    ordinals[k] = number->value;
  }
  return ordinals;
}

bool HoldsNothingToRead(absl::string_view text, absl::string_view language) {
  constexpr size_t kMostWords = 3;
  size_t words = 0;
  for (size_t at = 0; at < text.size();) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    size_t end = at;
    while (end < text.size() && text[end] != ' ') {
      const char c = text[end];
      if (!absl::ascii_islower(static_cast<unsigned char>(c)) &&
          !((c == '\'' || c == '-') && end > at && end + 1 < text.size() &&
            absl::ascii_islower(static_cast<unsigned char>(text[end + 1])))) {
        return false;
      }
      ++end;
    }
    const absl::string_view word = text.substr(at, end - at);
    const absl::string_view first_part = word.substr(0, word.find('-'));
    if (++words > kMostWords || word == "or" || word == "oder" ||
        ReadNumberWord(first_part, language).has_value()) {
      return false;
    }
    at = end;
  }
  return words > 0;
}

}  // namespace translating::native_app::mergeddict
