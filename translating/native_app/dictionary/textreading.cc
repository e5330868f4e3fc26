#include "translating/native_app/dictionary/textreading.h"

#include <algorithm>
#include <utility>

#include "absl/container/flat_hash_map.h"
#include "absl/strings/ascii.h"
#include "absl/strings/str_split.h"
#include "translating/native_app/dictionary/lookupletters.h"
#include "translating/native_app/dictionary/numberwords.h"
#include "translating/native_app/dictionary/wordshapes.h"
#include "unicode/uchar.h"

namespace translating::native_app::mergeddict {
namespace {

// Two spellings alike but for letter case, ASCII and the Latin-1 letters
// German writes ("MENÜ", "menü"): a text in capitals reaches the decoder in
// sentence case.
bool SameIgnoringCase(absl::string_view a, absl::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerByteAt(a, i) != LowerByteAt(b, i)) return false;
  }
  return true;
}

// A mark of punctuation standing as a token of its own.
bool IsMarkChar(char c) {
  switch (c) {
    case '.': case ',': case ';': case ':': case '!': case '?':
    case '(': case ')': case '[': case ']': case '"': case '\'':
      return true;
    default:
      return false;
  }
}

// Splits the text into tokens: the kept spans whole, then runs of
// characters that are neither blank nor a mark, and marks one by one.
void TokenizeText(absl::string_view text, const std::vector<KeptSpan>& kept,
                  std::vector<TextToken>* tokens) {
  size_t next_kept = 0;
  size_t at = 0;
  while (at < text.size()) {
    while (next_kept < kept.size() && kept[next_kept].end <= at) ++next_kept;
    if (next_kept < kept.size() && kept[next_kept].begin <= at) {
      TextToken token;
      token.begin = at;
      token.end = kept[next_kept].end;
      token.kept = kept[next_kept].why;
      tokens->push_back(token);
      at = token.end;
      continue;
    }
    const char c = text[at];
    if (absl::ascii_isspace(static_cast<unsigned char>(c))) {
      ++at;
      continue;
    }
    const size_t limit = next_kept < kept.size() ? kept[next_kept].begin : text.size();
    TextToken token;
    token.begin = at;
    if (IsMarkChar(c)) {
      // "..." is one mark.
      size_t end = at + 1;
      if (c == '.') {
        while (end < limit && text[end] == '.') ++end;
      }
      token.end = end;
    } else {
      size_t end = at;
      while (end < limit && !absl::ascii_isspace(static_cast<unsigned char>(text[end]))) {
        // A mark inside a run stays in it ("2.5", "don't", "e.g"), a mark
        // at its end or before a blank is one of its own.
        if (IsMarkChar(text[end]) &&
            (end + 1 >= limit || absl::ascii_isspace(static_cast<unsigned char>(text[end + 1])) ||
             IsMarkChar(text[end + 1]) || end == at || text[end] == '(' || text[end] == ')' ||
             text[end] == '"' || text[end] == '[' || text[end] == ']')) {
          break;
        }
        ++end;
      }
      token.end = std::max(end, at + 1);
    }
    tokens->push_back(token);
    at = token.end;
  }
}

}  // namespace

// A number in digits, with thousands separators or a decimal part
// ("1,000", "2.5"); its value is read where it is a whole number.
bool IsNumberInDigits(absl::string_view token) {
  if (token.empty() || !absl::ascii_isdigit(static_cast<unsigned char>(token[0])) ||
      !absl::ascii_isdigit(static_cast<unsigned char>(token.back()))) {
    return false;
  }
  return std::all_of(token.begin(), token.end(),
                     [](char c) { return absl::ascii_isdigit(c) || c == ',' || c == '.'; });
}

LetterCase LetterCaseOf(absl::string_view token) {
  bool lower = false;
  bool upper = false;
  bool first_upper = false;
  bool inner_upper = false;
  bool any = false;
  for (size_t at = 0, length = 1; at < token.size(); at += length) {
    const auto byte = static_cast<unsigned char>(token[at]);
    UChar32 point = byte;
    length = 1;
    if (byte >= 0x80) {
      point = static_cast<UChar32>(CodePointAt(token, at, &length));
      if (length == 0) length = 1;
    }
    const bool is_upper = point < 0x80 ? absl::ascii_isupper(byte) : u_isupper(point);
    const bool is_lower = point < 0x80 ? absl::ascii_islower(byte) : u_islower(point);
    if (!is_upper && !is_lower) continue;
    if (!any) first_upper = is_upper;
    else if (is_upper) inner_upper = true;
    any = true;
    (is_upper ? upper : lower) = true;
  }
  if (!any) return LetterCase::kNoLetters;
  if (!upper) return LetterCase::kLower;
  if (!lower) return LetterCase::kCapitals;
  // "Datei", but not "iPhone" nor "PowerPoint" (a capital inside).
  return first_upper && !inner_upper ? LetterCase::kCapitalised : LetterCase::kMixed;
}

bool EndsSentence(absl::string_view token) {
  return token == "." || token == "!" || token == "?" || token == "\xE2\x80\xA6" ||
         token == "...";
}

// A colon or semicolon closes what stands before it as a sentence of its
// own for its kind ("3 files: Save the pages.").
bool EndsKindScope(absl::string_view token) {
  return EndsSentence(token) || token == ":" || token == ";";
}

absl::string_view SentenceKindName(SentenceKind kind) {
  switch (kind) {
    case SentenceKind::kLabel: return "label";
    case SentenceKind::kCommand: return "command";
    case SentenceKind::kStatement: return "statement";
    case SentenceKind::kQuestion: return "question";
    case SentenceKind::kStatus: return "status";
    case SentenceKind::kStatusQuestion: return "status question";
  }
  return "statement";
}

const TextSentence& TextReading::SentenceOf(size_t i) const {
  DecideKinds();
  for (const TextSentence& sentence : sentences_) {
    if (i < sentence.end_token) return sentence;
  }
  return sentences_.back();
}

absl::optional<size_t> TextReading::FindWords(absl::Span<const std::string> words) const {
  std::vector<size_t> own;
  for (size_t i = 0; i < tokens_.size(); ++i) {
    if (tokens_[i].is_word()) own.push_back(i);
  }
  std::vector<absl::string_view> theirs;
  for (const std::string& word : words) {
    if (HasLetter(word)) theirs.push_back(word);
  }
  if (theirs.empty() || theirs.size() > own.size()) return absl::nullopt;
  for (size_t start = 0; start + theirs.size() <= own.size(); ++start) {
    bool same = true;
    for (size_t k = 0; k < theirs.size() && same; ++k) {
      same = SameIgnoringCase(TokenText(own[start + k]), theirs[k]);
    }
    if (same) return own[start];
  }
  return absl::nullopt;
}

namespace {

// A part of a token as Align compares it: words part by part between
// hyphens, since the decoder may split "forty-two" where the record holds
// it whole; a kept token whole.
struct AlignedPart {
  absl::string_view text;
  size_t token;
  bool kept;
};

void AppendAlignedParts(absl::string_view token, size_t index, bool kept,
                        std::vector<AlignedPart>* parts) {
  if (kept) {
    parts->push_back({token, index, true});
    return;
  }
  if (!HasLetter(token) && !IsNumberInDigits(token)) return;
  // The decoder keeps an abbreviation's full stop in it ("No."), the
  // record apart.
  if (HasLetter(token)) {
    while (token.size() > 1 && token.back() == '.') token.remove_suffix(1);
  }
  for (absl::string_view part : absl::StrSplit(token, '-')) {
    if (!part.empty()) parts->push_back({part, index, false});
  }
}

}  // namespace

// The record's parts by their place in the text (a moved record moves its
// text), and where each word in small letters and each kept token stands
// among them.
struct TextReading::AlignmentIndex {
  struct Part {
    size_t begin;
    size_t size;
    size_t token;
    bool kept;
  };
  std::vector<Part> parts;
  absl::flat_hash_map<std::string, std::vector<size_t>> words;
  std::vector<size_t> kept;
};

void TextReading::IndexForAlignment() {
  std::vector<AlignedPart> own;
  for (size_t i = 0; i < tokens_.size(); ++i) {
    AppendAlignedParts(TokenText(i), i, tokens_[i].kept != KeptAs::kNotKept, &own);
  }
  auto index = std::make_shared<AlignmentIndex>();
  index->parts.reserve(own.size());
  for (size_t at = 0; at < own.size(); ++at) {
    const AlignedPart& part = own[at];
    index->parts.push_back({static_cast<size_t>(part.text.data() - text_.data()),
                            part.text.size(), part.token, part.kept});
    if (part.kept) {
      index->kept.push_back(at);
    } else {
      index->words[InSmallLetters(part.text)].push_back(at);
    }
  }
  alignment_index_ = std::move(index);
}

std::vector<int> TextReading::Align(absl::Span<const std::string> tokens) const {
  std::vector<int> aligned(tokens.size(), -1);
  std::vector<AlignedPart> theirs;
  for (size_t i = 0; i < tokens.size(); ++i) AppendAlignedParts(tokens[i], i, false, &theirs);
  const AlignmentIndex* index = alignment_index_.get();
  std::vector<AlignedPart> own;
  if (index == nullptr) {
    for (size_t i = 0; i < tokens_.size(); ++i) {
      AppendAlignedParts(TokenText(i), i, tokens_[i].kept != KeptAs::kNotKept, &own);
    }
  }
  const size_t own_size = index != nullptr ? index->parts.size() : own.size();
  const auto own_at = [&](size_t at) {
    if (index == nullptr) return own[at];
    const AlignmentIndex::Part& part = index->parts[at];
    return AlignedPart{absl::string_view(text_).substr(part.begin, part.size), part.token,
                       part.kept};
  };
  if (theirs.empty()) return aligned;
  // A run can open only at a kept token or at a word equal to the
  // re-entry's first: the index names those places, in order.
  std::vector<size_t> starts;
  if (index != nullptr) {
    const auto found = index->words.find(InSmallLetters(theirs[0].text));
    const std::vector<size_t> none;
    const std::vector<size_t>& words = found != index->words.end() ? found->second : none;
    starts.resize(words.size() + index->kept.size());
    std::merge(words.begin(), words.end(), index->kept.begin(), index->kept.end(),
               starts.begin());
  } else {
    starts.resize(own_size);
    for (size_t at = 0; at < own_size; ++at) starts[at] = at;
  }
  // A kept token is first found only as written; where that finds no
  // slice, also in small letters (a text in capitals re-enters so) and, for
  // a placeholder that counts, as the number in digits that stands in for
  // it (CountStandIns).
  std::vector<std::pair<size_t, size_t>> matched;
  for (const bool lenient : {false, true}) {
    for (const size_t start : starts) {
      matched.clear();
      size_t k = 0;
      for (size_t at = start; at < own_size && k < theirs.size(); ++at) {
        const AlignedPart mine = own_at(at);
        if (mine.kept) {
          // Written as in the record (all of its parts), or hidden: skipped.
          const size_t token = theirs[k].token;
          const bool found =
              lenient ? SameIgnoringCase(mine.text, tokens[token]) ||
                            (tokens_[mine.token].kept == KeptAs::kPlaceholder &&
                             IsNumberInDigits(theirs[k].text))
                      : mine.text == tokens[token];
          if (found) {
            matched.emplace_back(token, mine.token);
            while (k < theirs.size() && theirs[k].token == token) ++k;
          }
          continue;
        }
        if (!SameIgnoringCase(mine.text, theirs[k].text)) break;
        matched.emplace_back(theirs[k].token, mine.token);
        ++k;
      }
      if (k < theirs.size()) continue;
      for (const auto& [their, mine] : matched) {
        if (aligned[their] < 0) aligned[their] = static_cast<int>(mine);
      }
      return aligned;
    }
  }
  return aligned;
}

bool TextReading::HoldsKeptTokens() const {
  return std::any_of(tokens_.begin(), tokens_.end(),
                     [](const TextToken& token) { return token.kept != KeptAs::kNotKept; });
}

absl::optional<size_t> TextReading::TokenAtByte(size_t at) const {
  const auto found = std::lower_bound(
      tokens_.begin(), tokens_.end(), at,
      [](const TextToken& token, size_t byte) { return token.begin < byte; });
  if (found == tokens_.end() || found->begin != at) return absl::nullopt;
  return static_cast<size_t>(found - tokens_.begin());
}

Count TextReading::NounNumberAt(size_t i) const {
  return decisions_ == nullptr ? Count::kNone : decisions_->NounNumberAt(*this, i);
}

bool TextReading::ReadsAsLabel() const {
  if (!reads_as_label_.has_value()) {
    reads_as_label_ = decisions_ != nullptr && decisions_->ReadsAsLabel(*this);
  }
  return *reads_as_label_;
}

bool TextReading::HoldsNumbers() const {
  return std::any_of(tokens_.begin(), tokens_.end(),
                     [](const TextToken& token) { return token.number.has_value(); });
}

std::vector<KeptSpan> TextReading::OutermostSpans(std::vector<KeptSpan> kept, size_t size) {
  // The outermost span wins where two overlap.
  std::sort(kept.begin(), kept.end(), [](const KeptSpan& a, const KeptSpan& b) {
    return a.begin != b.begin ? a.begin < b.begin : a.end > b.end;
  });
  std::vector<KeptSpan> outermost;
  for (const KeptSpan& span : kept) {
    if (span.begin >= span.end || span.end > size) continue;
    if (!outermost.empty() && span.begin < outermost.back().end) continue;
    outermost.push_back(span);
  }
  return outermost;
}

void TextReading::Tokenize(std::vector<KeptSpan> kept) {
  kept_spans_ = OutermostSpans(std::move(kept), text_.size());
  tokens_.reserve(text_.size() / 4 + 2);
  TokenizeText(text_, kept_spans_, &tokens_);
}

void TextReading::BoundSentences() {
  size_t first = 0;
  for (size_t i = 0; i <= tokens_.size(); ++i) {
    const bool at_end = i == tokens_.size();
    if (!at_end) {
      const TextToken& token = tokens_[i];
      if (token.kept != KeptAs::kNotKept || token.number_sign ||
          !EndsKindScope(TokenText(token))) {
        continue;
      }
      // Closing quotes and brackets stay with their sentence.
      while (i + 1 < tokens_.size() &&
             absl::string_view(")]\"'").find(TokenText(i + 1)) != absl::string_view::npos &&
             TokenText(i + 1).size() == 1) {
        ++i;
      }
    }
    const size_t end = at_end ? tokens_.size() : i + 1;
    if (end > first) {
      TextSentence sentence;
      sentence.first_token = first;
      sentence.end_token = end;
      sentence.begin = tokens_[first].begin;
      sentence.end = tokens_[end - 1].end;
      sentences_.push_back(sentence);
    }
    first = end;
  }
}

void TextReading::DecideKinds() const {
  if (kinds_decided_) return;
  kinds_decided_ = true;
  if (decisions_ != nullptr) decisions_->DecideKinds(*this, &sentences_);
}

namespace {

// Whether a token holds a letter of any script (a byte past ASCII may be
// one): the readers of counts compare and read only such tokens.
bool HoldsLetterByte(absl::string_view token) {
  return std::any_of(token.begin(), token.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 || absl::ascii_isalpha(byte);
  });
}

// Whether every reader of counts stops before a token: no number in words
// goes on over one without letters, but for a hyphen between blanks
// ("forty - two").
bool StopsCounts(absl::string_view token) {
  return token != "-" && token != "--" && !HoldsLetterByte(token);
}

}  // namespace

ReentryCounts::ReentryCounts(const std::vector<std::string>& tokens, absl::string_view language,
                             const TextReading* reading, const std::vector<int>* in_record)
    : SentenceCounts(tokens, language) {
  if (reading == nullptr || reading->empty() || language != reading->language()) return;
  reading_ = reading;
  if (in_record == nullptr) {
    aligned_ = reading->Align(tokens);
    in_record = &aligned_;
  }
  in_record_ = in_record;
  run_from_.resize(tokens.size());
  for (size_t k = 0; k < tokens.size(); ++k) {
    const int own = RecordTokenOf(k);
    const bool follows = own > 0 && k > 0 && run_from_[k - 1] < k &&
                         (*in_record)[k - 1] == own - 1;
    run_from_[k] = own < 0 ? static_cast<uint32_t>(k + 1)
                           : follows ? run_from_[k - 1] : static_cast<uint32_t>(k);
  }
  next_stop_.resize(tokens.size());
  uint32_t stop = static_cast<uint32_t>(tokens.size());
  for (size_t k = tokens.size(); k-- > 0;) {
    next_stop_[k] = stop;
    if (StopsCounts(tokens[k])) stop = static_cast<uint32_t>(k);
  }
}

int ReentryCounts::RecordTokenOf(size_t i) const {
  if (reading_ == nullptr || i >= tokens().size() || i >= in_record_->size() ||
      (*in_record_)[i] < 0) {
    return -1;
  }
  const int own = (*in_record_)[i];
  return reading_->TokenText(static_cast<size_t>(own)) == tokens()[i] ? own : -1;
}

CountSpan ReentryCounts::CountAt(size_t i, CountWords words) const {
  const std::vector<std::string>& sentence = tokens();
  const auto from_tokens = [&] { return SentenceCounts::CountAt(i, words); };
  if (reading_ == nullptr || i >= sentence.size() || run_from_[i] > i) return from_tokens();
  // A token that opens no count reads none wherever it stands.
  if (!MayOpenCount(sentence[i], language(), words)) return {};
  const size_t own = static_cast<size_t>((*in_record_)[i]);
  // A count reads back two tokens at most ("the one thousandth") and on
  // over words to the first token that stops it, the token after it at
  // least ("5 billion", "a few"): those must be the record's own, one for
  // one, and where the re-entry ends the record must end too or hold what
  // reads as nothing.
  const size_t last = StopsCounts(sentence[i]) ? i + 1 : next_stop_[i];
  const size_t first = i >= 2 ? i - 2 : 0;
  if (run_from_[std::min(last, sentence.size() - 1)] > first) return from_tokens();
  for (size_t back = i + 1; back <= 2; ++back) {
    if (own >= back && HoldsLetterByte(reading_->TokenText(own - back))) return from_tokens();
  }
  if (last >= sentence.size()) {
    const size_t after = own + (sentence.size() - i);
    if (after < reading_->size() && !StopsCounts(reading_->TokenText(after))) {
      return from_tokens();
    }
  }
  return reading_->CountAt(own, words);
}

Count ReentryCounts::CountOfToken(size_t i, absl::string_view spelt) const {
  const int own = RecordTokenOf(i);
  if (own < 0 || spelt != tokens()[i]) return SentenceCounts::CountOfToken(i, spelt);
  return reading_->CountOfToken(static_cast<size_t>(own));
}

std::string InSmallLetters(absl::string_view word) {
  std::string lower(word.size(), '\0');
  for (size_t i = 0; i < word.size(); ++i) lower[i] = static_cast<char>(LowerByteAt(word, i));
  return lower;
}

}  // namespace translating::native_app::mergeddict
