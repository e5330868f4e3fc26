#include "examples/translate/line_translator.h"

#include <algorithm>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/strip.h"
#include "util/utf8/internal/unilib.h"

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

}  // namespace

// The sentence cut at blanks into pieces of at most kMaxRequestWords words
// each; the blanks between pieces belong to none.
std::vector<absl::string_view> RequestPieces(absl::string_view sentence) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  std::vector<std::pair<size_t, size_t>> words;  // [begin, end)
  for (size_t i = 0; i < sentence.size();) {
    while (i < sentence.size() && blank(sentence[i])) ++i;
    const size_t begin = i;
    while (i < sentence.size() && !blank(sentence[i])) ++i;
    if (i > begin) words.emplace_back(begin, i);
  }
  if (words.size() <= kMaxRequestWords) return {sentence};
  const size_t count = (words.size() + kMaxRequestWords - 1) / kMaxRequestWords;
  std::vector<absl::string_view> pieces;
  size_t first = 0;
  for (size_t k = 0; k < count; ++k) {
    const size_t last = (words.size() * (k + 1)) / count;  // one past
    const size_t begin = k == 0 ? 0 : words[first].first;
    const size_t end = k + 1 == count ? sentence.size() : words[last - 1].second;
    pieces.push_back(sentence.substr(begin, end - begin));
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

size_t TextSpan(absl::string_view bytes) {
  const absl::string_view before_nul = bytes.substr(0, bytes.find('\0'));
  return UniLib::SpanStructurallyValid(before_nul);
}

size_t NotTextSpan(absl::string_view bytes, bool* invalid) {
  // A character of UTF-8 takes at most 4 bytes.
  constexpr size_t kLongestCharacter = 4;
  size_t at = 0;
  while (at < bytes.size()) {
    if (bytes[at] == '\0') {
      ++at;
    } else if (UniLib::SpanStructurallyValid(
                   bytes.substr(at, kLongestCharacter)) == 0) {
      *invalid = true;
      ++at;
    } else {
      break;
    }
  }
  return at;
}

LineTranslator::Result LineTranslator::Translate(absl::string_view line) {
  Result result;
  size_t sentences = 0, translated = 0;
  for (size_t at = 0; at < line.size();) {
    const size_t text = TextSpan(line.substr(at));
    TranslateText(line.substr(at, text), &result, &sentences, &translated);
    at += text;
    const size_t other = NotTextSpan(line.substr(at), &result.invalid);
    result.text.append(line.data() + at, other);
    at += other;
  }
  if (!result.untranslated.empty() || result.invalid) {
    result.copied = result.text == line ? Copied::kAll : Copied::kPart;
  }
  if (result.copied == Copied::kAll) {
    result.path = "copied";
  } else if (translated == 0) {
    result.path = "none";
  } else if (sentences > 1) {
    result.path = "several sentences";
  }
  return result;
}

void LineTranslator::TranslateText(absl::string_view text, Result* result,
                                   size_t* sentences, size_t* translated) {
  ranges_.clear();
  SentenceSplitter::BreakTextWithType(text, language_, &ranges_);
  size_t at = 0;
  auto add_untranslated = [result](absl::string_view item) {
    if (std::find(result->untranslated.begin(), result->untranslated.end(),
                  item) == result->untranslated.end()) {
      result->untranslated.emplace_back(item);
    }
  };
  for (const auto& [length, type] : ranges_) {
    const absl::string_view piece = text.substr(at, length);
    at += length;
    if (type != SentenceSplitter::kSentence) {
      result->text.append(piece.data(), piece.size());
      continue;
    }
    ++*sentences;
    bool sentence_translated = false;
    const char* previous_end = piece.data();
    for (const absl::string_view part : RequestPieces(piece)) {
      // The blanks between two pieces.
      result->text.append(previous_end, part.data() - previous_end);
      previous_end = part.data() + part.size();
      request_.set_text(std::string(part));
      request_.set_include_transliteration(false);
      request_.set_include_lexicon_items(lexicon_);
      request_.set_split_into_sentences(false);
      const TranslateResponse response = manager_->DoTranslate(request_);
      const std::string& out = response.translation();
      if (response.result() ==
              translating::offline::service::RESULT_SUCCESS &&
          !absl::StripAsciiWhitespace(out).empty()) {
        sentence_translated = true;
        result->text += out;
        result->path = PathName(response);
        for (const std::string& word :
             response.execution_info().untranslated()) {
          add_untranslated(word);
        }
        for (const auto& item : response.lexicon_items().items()) {
          // Senses whose part of speech the package does not give are
          // listed without a label.
          result->lexicon.push_back(absl::StrCat(
              "  ", item.part_of_speech(),
              item.part_of_speech().empty() ? "" : ": ",
              absl::StrJoin(item.translations(), "; ")));
        }
      } else {
        result->text.append(part.data(), part.size());
        add_untranslated(absl::StripAsciiWhitespace(part));
      }
    }
    if (sentence_translated) ++*translated;
  }
}

}  // namespace lingoweave::examples
