#include "nlp/preproc/internal/preproc_universal_preprocessing.h"

#include <list>
#include <utility>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/strings/match.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_replace.h"
#include "i18n/utf8/encodingutils.h"
#include "nlp/components/component_utilities.h"
#include "nlp/preproc/internal/preproc_utilities.h"
#include "nlp/preproc/internal/tamil_preprocessor.h"
#include "nlp/preproc/internal/unicode_normalizer.h"
#include "nlp/preproc/upp2/universal_preprocessor2.h"
#include "nlp/preproc/upp2/upp2_utilities.h"
#include "re2/re2.h"
#include "util/utf8/internal/unicodeprops.h"
#include "util/utf8/internal/unilib.h"

namespace nlp {

using universal_preprocessor::UniversalPreprocessor2;
using universal_preprocessor::UPP2Utilities;
using UppToken = universal_preprocessor::Token;
using CustomizedTranslation =
    PreprocUniversalPreprocessing::CustomizedTranslation;

const char PreprocUniversalPreprocessing::kSymbolsTrailingURL[] =
    ",.!?:;|\\\"'`()[]<>{}";

const char PreprocUniversalPreprocessing::kOfflineTodo[] =
    "left:finalpunct:emoticons:right:punctseq:symboldquot:symbolbrack:units:"
    "num:symbolsep:symbolmisc:symbolcons:contractions_light:dates:"
    "kelp_segment:";

namespace {

const RE2& TagPattern() {
  static const RE2* const pattern = new RE2(
      "(<translation\\s+text\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')\\s*>(.*?)"
      "</translation\\s*>)");
  return *pattern;
}

// Positions in the text after tag removal, moved back into the text the
// tags were removed from.
struct TagFreeTextMap {
  // The original position of each byte of the tag-free text.
  std::vector<int32_t> original;
  // The original position of each custom translation's source text.
  std::vector<int32_t> source_starts;
  int32_t original_size = 0;

  int32_t Begin(int32_t position) const {
    if (position < static_cast<int32_t>(original.size())) {
      return original[position];
    }
    return original_size;
  }
  // One past the original position of the byte before `position`.
  int32_t End(int32_t position) const {
    if (position <= 0) return Begin(0);
    return original[position - 1] + 1;
  }
};

void RemoveTags(std::string* text,
                std::vector<CustomizedTranslation>* customized,
                TagFreeTextMap* map) {
  const RE2& pattern = TagPattern();
  const re2::StringPiece input(text->data(), text->size());
  std::string out;
  int32_t last = 0;
  re2::StringPiece groups[5];
  size_t position = 0;
  auto copy = [&](int32_t from, int32_t length) {
    out.append(*text, from, length);
    if (map != nullptr) {
      for (int32_t k = 0; k < length; ++k) map->original.push_back(from + k);
    }
  };
  while (position <= input.size() &&
         pattern.Match(input, position, input.size(), RE2::UNANCHORED, groups,
                       5)) {
    const int32_t p = static_cast<int32_t>(groups[0].data() - input.data());
    const re2::StringPiece translation =
        !groups[2].empty() ? groups[2] : groups[3];
    if (last < p) copy(last, p - last);
    customized->push_back({std::string(groups[4].data(), groups[4].size()),
                           std::string(translation.data(), translation.size()),
                           static_cast<int32_t>(out.size())});
    const int32_t source_start =
        static_cast<int32_t>(groups[4].data() - input.data());
    if (map != nullptr) map->source_starts.push_back(source_start);
    copy(source_start, static_cast<int32_t>(groups[4].size()));
    last = p + static_cast<int32_t>(groups[0].size());
    position = last;
  }
  if (last < static_cast<int32_t>(text->size())) {
    copy(last, static_cast<int32_t>(text->size()) - last);
  }
  if (map != nullptr) map->original_size = static_cast<int32_t>(text->size());
  *text = std::move(out);
}

constexpr int kEthiopicWordspace = 0x1361;

bool IsInvisibleSeparator(int code_point) {
  switch (code_point) {
    case 0x1360:
    case 0x1361:
    case 0x1368:
    case 0x200B:
    case 0x200E:
    case 0x200F:
    case 0x205F:
    case 0xFEFF:
      return true;
    default:
      return false;
  }
}

}  // namespace

void PreprocUniversalPreprocessing::Initialize(const std::string& options) {
  SetMode(PREPROC_TOKENIZE);
  todo_ = UniversalPreprocessor2::GetDefaultTodo();
  skip_pre_normalization_ = false;
  skip_post_normalization_ = false;
  bool use_offline_settings = false;
  ComponentUtilities::OptionList pairs;
  const absl::Status parsed =
      ComponentUtilities::ParseOptionsString(options, &pairs);
  if (!parsed.ok()) {
    SetConfigurationError(
        absl::StrCat("Could not parse options: ", parsed.message()));
    return;
  }
  for (const auto& [key, value] : pairs) {
    bool* flag = nullptr;
    if (key == "upp_todo") {
      todo_ = value;
      continue;
    } else if (key == "use_offline_settings") {
      flag = &use_offline_settings;
    } else if (key == "skip_pre_normalization") {
      flag = &skip_pre_normalization_;
    } else if (key == "skip_post_normalization") {
      flag = &skip_post_normalization_;
    } else {
      SetConfigurationError(absl::StrCat("Unknown option \"", key, "\""));
      return;
    }
    if (!absl::SimpleAtob(value, flag)) {
      SetConfigurationError(absl::StrCat("Could not parse bool '", value, "'"));
      return;
    }
  }
  if (use_offline_settings) todo_ = kOfflineTodo;
  const UniversalPreprocessor2* upp = UniversalPreprocessor2::GetSingleton();
  CHECK(universal_preprocessor::UniversalPreprocessor2::GetSingleton() !=
        nullptr);
  const absl::Status todo_status = upp->CheckTodo(todo_);
  if (!todo_status.ok()) SetConfigurationError(todo_status.message());
}

void PreprocUniversalPreprocessing::Tokenize(
    const ExtendedPreprocOptions& options,
    const std::vector<TokenizableSegment*>& segments) const {
  if (!GetConfigurationStatus().ok()) return;
  const UniversalPreprocessor2* upp = UniversalPreprocessor2::GetSingleton();
  std::vector<UppToken> tokens;
  for (TokenizableSegment* view : segments) {
    if (view == nullptr || view->segment() == nullptr) continue;
    const SegmentAnnotation* user_input =
        options.skip_user_input
            ? nullptr
            : PreprocUtilities::GetSegmentAnnotation(
                  *view->segment(), SegmentAnnotation::USER_INPUT);
    std::string text = options.skip_user_input
                           ? PreprocUtilities::GetTokenizedText(*view)
                           : PreprocUtilities::GetRawText(*view);
    std::vector<CustomizedTranslation> customized;
    TagFreeTextMap map;
    if (!options.skip_user_input && !options.keep_custom_translation_tags) {
      RemoveTags(&text, &customized, &map);
    }
    upp->Tokenize(options.language, todo_, text, &tokens);
    SplitHyphenatedWords(options, &tokens);
    if (!skip_post_normalization_) SplitMultiWords(options, &tokens);
    if (options.normalize_after_upp2 && !skip_post_normalization_) {
      NormalizeAfterUPP2(options, &tokens);
    }
    // The recorded user input keeps the tags: offsets and spans move from
    // the tag-free text into it.
    if (user_input != nullptr && !customized.empty()) {
      for (UppToken& token : tokens) {
        const int32_t begin = map.Begin(token.begin);
        token.end = token.end == token.begin ? begin : map.End(token.end);
        token.begin = begin;
      }
      for (size_t k = 0; k < customized.size(); ++k) {
        customized[k].position = map.source_starts[k];
      }
    }
    TokenizableSegment fresh(new Segment);
    fresh.AppendTokens(tokens);
    if (!options.skip_user_input) {
      if (user_input != nullptr) {
        CHECK(1 == user_input->labels_size());
        CHECK(1 == user_input->labels(0).spans_size());
        CHECK(user_input->labels(0).spans(0).has_data());
        SetUserInputAnnotation(user_input->labels(0).spans(0).data(), &fresh);
      } else {
        SetUserInputAnnotation(text, &fresh);
      }
      SetCustomizedTranslationAnnotations(customized, &fresh);
    }
    fresh.Swap(view);
  }
  if (!options.skip_user_input) {
    CHECK(PreprocUtilities::IsUserInputConsistent(segments));
  }
}

void PreprocUniversalPreprocessing::RemoveCustomTranslationTag2(
    std::string* text, std::vector<CustomizedTranslation>* customized) const {
  CHECK(text != nullptr);
  CHECK(customized != nullptr);
  RemoveTags(text, customized, nullptr);
}

void PreprocUniversalPreprocessing::SplitHyphenatedWords(
    const ExtendedPreprocOptions& options, std::vector<UppToken>* tokens) const {
  const UniversalPreprocessor2* upp = UniversalPreprocessor2::GetSingleton();
  std::vector<UppToken> result;
  std::vector<UppToken> pieces;
  for (UppToken& token : *tokens) {
    const std::string normalized = UnicodeNormalizer::NormalizeString(token.text);
    VLOG(1) << token.text << " ==> " << normalized;
    if (!absl::StrContains(normalized, "-") || IsUrlOrEmail(normalized)) {
      result.push_back(std::move(token));
    } else if (normalized == "-") {
      token.text = "--";
      result.push_back(std::move(token));
    } else {
      const std::list<UppToken> input = {token};
      upp->Tokenize(i18n::languages::UNKNOWN_LANGUAGE, "upp1_hyphen_splitter",
                    input, &pieces);
      result.insert(result.end(), pieces.begin(), pieces.end());
    }
  }
  *tokens = std::move(result);
}

void PreprocUniversalPreprocessing::SplitMultiWords(
    const ExtendedPreprocOptions& options, std::vector<UppToken>* tokens) const {
  std::vector<UppToken> result;
  struct Character {
    int code_point;
    int32_t offset;
    int32_t length;
  };
  std::vector<Character> characters;
  for (UppToken& token : *tokens) {
    // Each character is rewritten over the bytes it occupies, so offsets
    // inside the token stay exact even for ill-formed UTF-8.
    characters.clear();
    const char* data = token.text.data();
    const int32_t size = static_cast<int32_t>(token.text.size());
    for (int32_t offset = 0; offset < size;) {
      int code_point = 0;
      int length = EncodingUtils::DecodeUTF8Char(data + offset, size - offset,
                                                 &code_point);
      if (length <= 0) {
        length = 1;
        code_point = 0xFFFD;
      }
      characters.push_back({code_point, offset, length});
      offset += length;
    }
    std::string rewritten = token.text;
    bool has_space = false;
    for (size_t i = 0; i < characters.size(); ++i) {
      const Character& character = characters[i];
      const int cp = character.code_point;
      bool blank = false;
      if (cp == kEthiopicWordspace &&
          ((i > 0 && characters[i - 1].code_point == kEthiopicWordspace) ||
           (i + 1 < characters.size() &&
            characters[i + 1].code_point == kEthiopicWordspace))) {
        blank = false;
      } else if (UnicodeProps::IsWhitespace(cp) || IsInvisibleSeparator(cp) ||
                 !UniLib::IsInterchangeValid(cp)) {
        blank = true;
      }
      if (blank) {
        rewritten.replace(character.offset, character.length, character.length,
                          ' ');
        has_space = true;
      }
    }
    if (!has_space) {
      result.push_back(std::move(token));
      continue;
    }
    for (int32_t start = 0; start < size;) {
      if (rewritten[start] == ' ') {
        ++start;
        continue;
      }
      int32_t end = start;
      while (end < size && rewritten[end] != ' ') ++end;
      const int32_t begin = token.begin + start;
      result.emplace_back(absl::string_view(rewritten).substr(start, end - start),
                          false, begin, begin + (end - start));
      start = end;
    }
  }
  *tokens = std::move(result);
}

void PreprocUniversalPreprocessing::NormalizeAfterUPP2(
    const ExtendedPreprocOptions& options, std::vector<UppToken>* tokens) const {
  std::vector<UppToken> result;
  result.reserve(tokens->size());
  for (UppToken& token : *tokens) {
    NormalizeSingleWordAfterUPP2(options, &token.text);
    if (!token.text.empty()) result.push_back(std::move(token));
  }
  *tokens = std::move(result);
}

void PreprocUniversalPreprocessing::NormalizeSingleWordAfterUPP2(
    const ExtendedPreprocOptions& options, std::string* word) const {
  *word = UnicodeNormalizer::NormalizeString(*word);
  // All four marks start with byte E2 or E3, which no replacement holds:
  // one pass in place, and none for the many words without such a byte.
  if (word->find_first_of("\xE2\xE3") != std::string::npos) {
    absl::StrReplaceAll(
        {{"\u3002", "."}, {"\u3001", ","}, {"\u301C", "--"}, {"\u2026", "..."}}, word);
  }
  NormalizeMultigraphs(word);
  if (options.language == i18n::languages::TAMIL) {
    std::string normalized;
    TamilPreProcessor::ApplyTamilNormalization(*word, &normalized);
    *word = std::move(normalized);
    VLOG(3) << "Input after performing Tamil normalization:";
    VLOG(3) << *word;
  }
}

void PreprocUniversalPreprocessing::NormalizeMultigraphs(
    std::string* word) const {
  static constexpr std::pair<absl::string_view, absl::string_view> kTable[] = {
      {"\u0EB3", "\u0ECD\u0EB2"}, {"\u0EDD", "\u0EAB\u0EA1"},
      {"\u1361\u1361", "\u1362"}, {"\u09F7", "."},
      {"\u0B94", "\u0B92\u0BD7"}, {"\u0BCA", "\u0BC6\u0BBE"},
      {"\u0BCB", "\u0BC7\u0BBE"}, {"\u0BCC", "\u0BC6\u0BD7"},
      {"\u0F08", "\u0F0B."},      {"\u0F0D", "\u0F0B."},
      {"\u0F0E", "\u0F0B."},      {"\u0F0F", "\u0F0B."},
      {"\u0F11", "\u0F0B."},      {"\u0F14", "\u0F0B,"},
  };
  for (const auto& [from, to] : kTable) {
    if (absl::StrContains(*word, from)) {
      *word = absl::StrReplaceAll(*word, {{from, to}});
    }
  }
}

void PreprocUniversalPreprocessing::SetUserInputAnnotation(
    const std::string& text, TokenizableSegment* segment) const {
  SegmentAnnotation* annotation =
      segment->AddSegmentAnnotation(SegmentAnnotation::USER_INPUT);
  CHECK(annotation != nullptr);
  annotation->clear_labels();
  SegmentAnnotation::Label::Span* span =
      annotation->add_labels()->add_spans();
  span->set_data(text);
  span->set_start(0);
  span->set_end(segment->tokens_size());
}

void PreprocUniversalPreprocessing::SetCustomizedTranslationAnnotations(
    const std::vector<CustomizedTranslation>& customized,
    TokenizableSegment* segment) const {
  if (customized.empty()) return;
  SegmentAnnotation* annotation =
      segment->AddSegmentAnnotation(SegmentAnnotation::CUSTOM_TRANSLATION);
  CHECK(annotation != nullptr);
  annotation->clear_labels();
  SegmentAnnotation::Label* label = annotation->add_labels();
  for (const CustomizedTranslation& translation : customized) {
    SegmentAnnotation::Label::Span* span = label->add_spans();
    span->set_start(translation.position);
    span->set_end(translation.position +
                  static_cast<int32_t>(translation.source.size()));
    span->set_data(translation.translation);
  }
}

bool PreprocUniversalPreprocessing::IsUrlOrEmail(const std::string& text) const {
  if (!absl::StrContains(text, ".") || EndsWithTrailingSymbol(text)) {
    return false;
  }
  return UPP2Utilities::IsValidUrl(text) || UPP2Utilities::IsValidAddress(text);
}

bool PreprocUniversalPreprocessing::EndsWithTrailingSymbol(
    const std::string& text) const {
  if (text.empty()) return false;
  return absl::string_view(kSymbolsTrailingURL).find(text.back()) !=
         absl::string_view::npos;
}

REGISTER_NLP_COMPONENT(PreprocComponent, PreprocUniversalPreprocessing);

}  // namespace nlp
