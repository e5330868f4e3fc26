// Names and emphasis as the decoder reads them: an English word of small
// letters joined by hyphens is one word (one token, which takes the
// candidates the dictionaries hold for it whole), and a word written in
// capitals for weight keeps its capitals in the translation.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "nlp/pagelight/decoder/offline_decoder_base.h"
#include "nlp/pagelight/decoder/pagelight_decoder.h"
#include "translating/native_app/dictionary/keptnames.h"
#include "translating/native_app/dictionary/mergeddictnums.h"
#include "translating/native_app/dictionary/readers/readers.h"
#include "translating/native_app/dictionary/readers/reading.h"
#include "translating/native_app/dictionary/textreading.h"
#include "translating/native_app/dictionary/wordlookup.h"
#include "util/utf8/internal/unilib.h"

namespace translating::native_app::mergeddict {
namespace readers {
namespace {

// Whether a token is an English word of small letters (its first may be a
// capital: it may open the sentence).
bool IsSmallLetterPart(absl::string_view token, bool first) {
  if (token.empty()) return false;
  for (size_t k = 0; k < token.size(); ++k) {
    if (!absl::ascii_islower(token[k]) && !(first && k == 0 && absl::ascii_isupper(token[k]))) {
      return false;
    }
  }
  return true;
}

// Whether the parts of a hyphened word, tokens [begin, end) every other
// one, are number words ("twenty-one"), which the readers of counts read
// part by part.
bool IsNumberWordParts(const std::vector<std::string>& tokens, size_t begin, size_t end) {
  std::vector<absl::string_view> parts;
  for (size_t k = begin; k < end; k += 2) parts.push_back(tokens[k]);
  return IsNumberWordOfParts(parts, "en");
}

}  // namespace

// The candidates of a word of small letters joined by hyphens that the
// dictionaries hold whole as a key of its parts, with blanks or with the
// hyphens ("sign in", "drag and drop"), or without its hyphens ("email"):
// the word is one token (JoinHyphenedEnglishWords) of no number, which
// takes the key's candidates. One they do not hold is copied as written.
void AddHyphenedWordsHeldWhole(const SentenceReading& s) {
  const MergedDictState& state = s.state;
  const std::vector<std::string>& tokens = s.tokens;
  const std::vector<uint32_t>& numbers = s.numbers;
  PhraseTable* table = s.table;
  if (state.src_lang != "en") return;
  for (size_t i = 0; i < tokens.size() && i < numbers.size(); ++i) {
    const std::string& token = tokens[i];
    if (numbers[i] != 0 || token.size() < 3 || token.find('-') == std::string::npos ||
        table->count(token) != 0) {
      continue;
    }
    const std::string lower = absl::AsciiStrToLower(token);
    const std::vector<std::string> parts = absl::StrSplit(lower, '-');
    // A word the package answers whole ("built-in": "integriert").
    std::string answer;
    if (GetSTT(state, lower, &answer) || GetSTT(state, absl::StrJoin(parts, " "), &answer)) {
      (*table)[token].insert(DecoderTargetAndCost{answer, 0.0f});
      continue;
    }
    if (std::any_of(parts.begin(), parts.end(),
                    [](const std::string& part) { return !IsSmallLetterPart(part, false); })) {
      continue;
    }
    const uint32_t hyphen = LookupSrcTextWord(state, "-");
    std::vector<uint32_t> blanked;
    std::vector<uint32_t> hyphened;
    for (const std::string& part : parts) {
      if (!hyphened.empty()) hyphened.push_back(hyphen);
      blanked.push_back(LookupSrcTextWord(state, part));
      hyphened.push_back(blanked.back());
    }
    std::vector<std::vector<uint32_t>> keys;
    if (std::find(blanked.begin(), blanked.end(), 0u) == blanked.end()) {
      keys.push_back(blanked);
      if (hyphen != 0) keys.push_back(hyphened);
    }
    const uint32_t unhyphened = LookupSrcTextWord(state, absl::StrJoin(parts, ""));
    if (unhyphened != 0) keys.push_back({unhyphened});
    for (const std::vector<uint32_t>& key : keys) {
      PhraseTable whole;
      TextTranslatePiece(state, key, &whole);
      std::string spelling;
      for (const uint32_t number : key) {
        if (!spelling.empty()) spelling.push_back(' ');
        spelling += SrcNumToUTF8(state, number);
      }
      const auto found = whole.find(spelling);
      if (found == whole.end() || found->second.empty()) continue;
      (*table)[token] = found->second;
      break;
    }
  }
}

void JoinHyphenedEnglishWords(OfflineDecoderBase::SourceTokens* source) {
  std::vector<std::pair<int, int>>& spans = source->spans;
  std::vector<std::string>& tokens = source->tokens;
  if (spans.size() != tokens.size() || spans.size() < 3 ||
      std::find(tokens.begin(), tokens.end(), "-") == tokens.end()) {
    return;
  }
  std::vector<std::string> joined;
  std::vector<std::pair<int, int>> joined_spans;
  size_t i = 0;
  while (i < tokens.size()) {
    size_t end = i + 1;
    if (IsSmallLetterPart(tokens[i], true)) {
      // The hyphen as written: the preprocessor reads dashes as "-" too.
      const auto hyphen_at = [&](size_t k) {
        return spans[k].second - spans[k].first == 1 &&
               source->source.substr(spans[k].first, 1) == "-";
      };
      while (end + 1 < tokens.size() && tokens[end] == "-" && hyphen_at(end) &&
             spans[end].first == spans[end - 1].second &&
             spans[end + 1].first == spans[end].second && IsSmallLetterPart(tokens[end + 1], false)) {
        end += 2;
      }
      // Not a part of a longer word ("Wi-Fi-enabled"): letters touch it on
      // neither side.
      const bool touched = (i > 0 && spans[i].first == spans[i - 1].second &&
                            (tokens[i - 1] == "-" || HasLetter(tokens[i - 1]))) ||
                           (end < tokens.size() && spans[end].first == spans[end - 1].second &&
                            (tokens[end] == "-" || HasLetter(tokens[end])));
      if (end > i + 1 && (touched || IsNumberWordParts(tokens, i, end))) end = i + 1;
    }
    if (end == i + 1) {
      joined.push_back(std::move(tokens[i]));
      joined_spans.push_back(spans[i]);
    } else {
      joined.emplace_back(source->source.substr(spans[i].first, spans[end - 1].second - spans[i].first));
      joined_spans.emplace_back(spans[i].first, spans[end - 1].second);
    }
    i = end;
  }
  tokens = std::move(joined);
  spans = std::move(joined_spans);
}

void KeepEmphasisInCapitals(const MergedDictState& state,
                            const OfflineDecoderBase::SourceTokens& source,
                            std::vector<TranslationEntry>* entries) {
  const std::vector<std::string>& tokens = source.tokens;
  const auto in_capitals = [](absl::string_view token) {
    return token.size() >= 2 && std::all_of(token.begin(), token.end(), absl::ascii_isupper);
  };
  if (source.spans.size() != tokens.size() ||
      std::none_of(tokens.begin(), tokens.end(), in_capitals) ||
      std::none_of(tokens.begin(), tokens.end(), [](const std::string& token) {
        return std::any_of(token.begin(), token.end(), absl::ascii_islower);
      })) {
    return;
  }
  const absl::string_view text = source.source;
  const auto stands_alone = [&](size_t k) {
    const int begin = source.spans[k].first;
    const int end = source.spans[k].second;
    if (begin < 0 || end > static_cast<int>(text.size())) return false;
    const char before = begin > 0 ? text[begin - 1] : ' ';
    const char after = end < static_cast<int>(text.size()) ? text[end] : ' ';
    return (absl::ascii_isspace(before) || before == '(' || before == '"') &&
           (absl::ascii_isspace(after) || absl::string_view(".,:;!?)\"").find(after) !=
                                              absl::string_view::npos);
  };
  // A name (after "field", in quotes) keeps its capitals as written; a word
  // of the language written for weight takes them into its translation.
  const auto read_at = [&](size_t k) {
    const int begin = source.spans[k].first;
    const int end = source.spans[k].second;
    const bool quoted = begin > 0 && end < static_cast<int>(text.size()) &&
                        absl::string_view("\"'").find(text[begin - 1]) != absl::string_view::npos &&
                        text[end] == text[begin - 1];
    const bool before_colon = end < static_cast<int>(text.size()) && text[end] == ':';
    return ReadWordInCapitals(state, tokens[k], k > 0 ? absl::string_view(tokens[k - 1]) : "",
                              k + 1 < tokens.size() ? absl::string_view(tokens[k + 1]) : "",
                              quoted, before_colon);
  };
  for (TranslationEntry& entry : *entries) {
    if (entry.src_start < 0 || entry.src_length < 1 ||
        static_cast<size_t>(entry.src_start + entry.src_length) > tokens.size()) {
      continue;
    }
    const auto stressed = [&](int k) {
      return in_capitals(tokens[k]) && stands_alone(k) && read_at(k) != CapitalsRead::kName &&
             (read_at(k) == CapitalsRead::kEmphasis || !IsAcronymOfNoWord(state, tokens[k]));
    };
    bool emphasis = true;
    for (int k = entry.src_start; k < entry.src_start + entry.src_length; ++k) {
      emphasis = emphasis && stressed(k);
    }
    if (emphasis) entry.target = UniLib::ToUpper(entry.target);
  }
}

}  // namespace readers
}  // namespace translating::native_app::mergeddict
