#include "translating/native_app/dictionary/textreader.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/str_split.h"
#include "translating/native_app/dictionary/labels/label_text.h"
#include "translating/native_app/dictionary/names/name_reading.h"
#include "translating/native_app/dictionary/numbers/number_reading.h"
#include "translating/native_app/dictionary/numberwords.h"
#include "translating/native_app/dictionary/labels/state_pair_senses.h"
#include "translating/native_app/dictionary/states/state_reading.h"

namespace translating::native_app::mergeddict {
namespace {

// The first "/" or "|" of a token from byte `at` on, or its size.
size_t JoinerAt(absl::string_view token, size_t at) {
  while (at < token.size() && token[at] != '/' && token[at] != '|') ++at;
  return at;
}

// What the record leaves to the package it was read with: its sentences'
// kinds (DecideSentenceKinds), how a noun is written (NounNumberAt) and
// whether the text is a label (IsLabelText).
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

  // A German command whose verb opens it, a du-form before its object
  // that is a noun's form too ("Drucke die Seite", "Schließe den Ordner"),
  // is running text, whatever its shape: a label would read the noun
  // ("Printing Page"). Only a label's infinitive closes a command.
  bool ReadsAsLabel(const TextReading& reading) const override {
    if (!IsLabelText(reading.text(), reading.language())) return false;
    // Two sides of a pair joined by "or" are read each as a side by the
    // sentence path ("ERHÖHEN oder SENKEN"), never composed as a label.
    if (state_ != nullptr && HoldsPairJoinedByWord(*state_, reading.text())) return false;
    if (reading.language() != "de" || state_ == nullptr) return true;
    for (const TextSentence& sentence : reading.sentences()) {
      if (sentence.kind != SentenceKind::kCommand || sentence.verb < 0 ||
          !HasOtherThanVerbSense(*state_, reading.TokenText(sentence.verb))) {
        continue;
      }
      for (size_t i = sentence.verb + 1; i < sentence.end_token; ++i) {
        if (reading.tokens()[i].letter_case != LetterCase::kNoLetters) return false;
      }
    }
    return true;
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
  static absl::optional<TextReading> ReadPart(const MergedDictState* state,
                                              const TextReading& whole, size_t begin,
                                              size_t end, std::vector<KeptSpan> kept);

 private:
  // What each word class decides over the tokens as the text splits them,
  // and the sentences they make.
  static void Decide(const MergedDictState* state, TextReading* reading);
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
  // ("on/off", "Allow|Deny"), so that a pair of states reads as one. Most
  // texts hold none: their tokens stay where they are.
  std::vector<TextToken> split;
  bool splits = false;
  for (size_t k = 0; k < reading.tokens_.size(); ++k) {
    TextToken& token = reading.tokens_[k];
    const absl::string_view spelled = reading.TokenText(token);
    token.letter_case = LetterCaseOf(spelled);
    if (token.kept == KeptAs::kNotKept && token.letter_case != LetterCase::kNoLetters) {
      token.kept = KeptByShape(state, spelled, reading.language_);
    }
    token.tokenized_kept = token.kept;
    if (token.kept != KeptAs::kNotKept || spelled.size() < 3 ||
        JoinerAt(spelled, 0) == spelled.size()) {
      if (splits) split.push_back(token);
      continue;
    }
    if (!splits) {
      splits = true;
      split.reserve(reading.tokens_.size() + 2);
      split.assign(reading.tokens_.begin(), reading.tokens_.begin() + k);
    }
    size_t at = 0;
    while (at < spelled.size()) {
      const size_t next = JoinerAt(spelled, at);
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
  if (splits) reading.tokens_ = std::move(split);
  Decide(state, &reading);
  reading.decisions_ =
      std::make_shared<const DecisionsOfPackage>(state, opens_commands, reads_label);
  return reading;
}

void TextReader::Decide(const MergedDictState* state, TextReading* reading) {
  std::vector<TextToken>* tokens = &reading->tokens_;
  ReadNumberSigns(*reading, tokens);
  if (state != nullptr) ReadWordsInCapitals(*state, *reading, tokens);
  ReadTwoCapitalsAlone(state, *reading, tokens);
  ReadNumbers(state, reading->language_, *reading, tokens);
  ReadTimeUnits(*reading, tokens);
  ReadCounts(*reading, tokens);
  ReadStates(state, reading->language_, *reading, tokens);
  reading->BoundSentences();
}

absl::optional<TextReading> TextReader::ReadPart(const MergedDictState* state,
                                                 const TextReading& whole, size_t begin,
                                                 size_t end, std::vector<KeptSpan> kept) {
  if (begin > end || end > whole.text_.size()) return absl::nullopt;
  // The tokens split a text alike wherever it stands, unless the whole
  // joins across the part's bounds what the part splits there ("a,b" of
  // "a,b,c") or keeps other spans in it.
  const std::vector<TextToken>& tokens = whole.tokens_;
  const auto first = std::lower_bound(
      tokens.begin(), tokens.end(), begin,
      [](const TextToken& token, size_t byte) { return token.begin < byte; });
  if (first != tokens.begin() && std::prev(first)->end > begin) return absl::nullopt;
  auto last = first;
  for (; last != tokens.end() && last->begin < end; ++last) {
    if (last->end > end) return absl::nullopt;
  }
  std::vector<KeptSpan> own = TextReading::OutermostSpans(std::move(kept), end - begin);
  size_t next_own = 0;
  for (const KeptSpan& span : whole.kept_spans_) {
    if (span.end <= begin || span.begin >= end) continue;
    if (span.begin < begin || span.end > end || next_own == own.size() ||
        own[next_own].begin + begin != span.begin || own[next_own].end + begin != span.end ||
        own[next_own].why != span.why) {
      return absl::nullopt;
    }
    ++next_own;
  }
  if (next_own != own.size()) return absl::nullopt;
  TextReading part;
  part.text_ = whole.text_.substr(begin, end - begin);
  part.language_ = whole.language_;
  part.kept_spans_ = std::move(own);
  part.tokens_.reserve(static_cast<size_t>(last - first));
  for (auto at = first; at != last; ++at) {
    TextToken token;
    token.begin = at->begin - begin;
    token.end = at->end - begin;
    token.kept = token.tokenized_kept = at->tokenized_kept;
    token.letter_case = at->letter_case;
    part.tokens_.push_back(token);
  }
  // Every decision is made again over the part's tokens alone: what the
  // whole decided across the part's bounds ("On|Off" a pair, "alle DATEN"
  // a stressed word) is not the part's.
  Decide(state, &part);
  part.decisions_ = whole.decisions_;
  return part;
}

TextReading ReadText(const MergedDictState* state, absl::string_view text,
                     absl::string_view language, std::vector<KeptSpan> kept,
                     const OpensCommandsTest& opens_commands,
                     const ReadsLabelTest& reads_label) {
  return TextReader::Read(state, text, language, std::move(kept), opens_commands, reads_label);
}

absl::optional<TextReading> ReadPart(const MergedDictState* state, const TextReading& whole,
                                     size_t begin, size_t end, std::vector<KeptSpan> kept) {
  return TextReader::ReadPart(state, whole, begin, end, std::move(kept));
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
