#include "nlp/preproc/upp2/universal_preproc_segment.h"

#include "absl/container/flat_hash_set.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "absl/synchronization/mutex.h"
#include "i18n/utf8/encodingutils.h"
#include "i18n/utf8/strutil.h"
#include "nlp/components/component_utilities.h"
#include "nlp/preproc/upp2/kelp_slim_segmenter.h"
#include "nlp/preproc/upp2/universal_preprocessor2.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

// The script of the first character that is not Common, with kana and
// bopomofo counted as Han and Greek and Cyrillic as Latin; Common when
// there is none.
UnicodeScript TokenScript(absl::string_view text) {
  const char* p = text.data();
  int left = static_cast<int>(text.size());
  while (left > 0) {
    int code_point = 0;
    int length = EncodingUtils::DecodeUTF8Char(p, left, &code_point);
    // A sequence cut short at the end decodes to nothing: one byte of
    // Runeerror.
    if (length <= 0) {
      length = 1;
      code_point = 0xFFFD;
    }
    const UnicodeScript script = GetUnicodeScript(code_point);
    if (script != UScript_Common) {
      return static_cast<UnicodeScript>(ScriptClass(script));
    }
    p += length;
    left -= length;
  }
  return UScript_Common;
}

bool CutIntoCharacters(UnicodeScript script) { return IsNoSpaceClass(script); }

bool CutIntoWords(UnicodeScript script) {
  return script == UScript_Thai || script == UScript_Hangul ||
         script == UScript_Han;
}

// Each unknown option is reported once per process: the built-in
// option strings name the other platforms' segmenters in every instance.
bool FirstTimeUnknown(const std::string& key) {
  static absl::Mutex mutex(absl::kConstInit);
  static auto* const reported = new absl::flat_hash_set<std::string>;
  absl::MutexLock lock(&mutex);
  return reported->insert(key).second;
}

// The options that name the segmenter of each language. The registered
// options name the compact segmenter for all four, and that is the
// one this component uses: the options need no reading.
bool NamesTheCompactSegmenter(const std::string& key,
                              const std::string& value) {
  return (key == "chinese_segmenter" || key == "japanese_segmenter" ||
          key == "korean_segmenter" || key == "thai_segmenter") &&
         value == "KELP_SLIM";
}

bool IsAsciiDigit(absl::string_view piece) {
  return piece.size() == 1 && piece[0] >= '0' && piece[0] <= '9';
}

}  // namespace

UniversalPreprocSegment::UniversalPreprocSegment() = default;
UniversalPreprocSegment::~UniversalPreprocSegment() = default;

void UniversalPreprocSegment::Initialize(const std::string& options) {
  use_char_segmenter_ = false;
  ComponentUtilities::OptionList option_list;
  const absl::Status parsed =
      ComponentUtilities::ParseOptionsString(options, &option_list);
  CHECK(parsed.ok()) << "Could not parse options '" << options
                     << "': " << parsed;
  for (const auto& option : option_list) {
    if (option.first == "use_char_segmenter") {
      if (!absl::SimpleAtob(option.second, &use_char_segmenter_)) {
        LOG(FATAL) << "Check failed: "
                   << "strings::safe_strtob(option.second, "
                      "&use_char_segmenter_) "
                   << "'" << option.second << "'";
      }
    } else if (!NamesTheCompactSegmenter(option.first, option.second)) {
      if (FirstTimeUnknown(option.first)) {
        LOG(WARNING) << "unknown argument: '" + option.first + "'";
      }
    }
  }
  CHECK(Singleton<KELPSlimSegmenter>::get() != nullptr);
}

void UniversalPreprocSegment::TokenizeText(
    i18n::languages::Language language, absl::string_view text,
    std::vector<Token>* new_tokens) const {
  const UnicodeScript script = TokenScript(text);
  if (script == UScript_Common) return;
  if (use_char_segmenter_) {
    if (!CutIntoCharacters(script)) return;
    std::vector<std::string> pieces;
    for (const absl::string_view character :
         absl::StrSplit(text, UTF8StringUtils::FixedUTF8Length(1))) {
      if (!pieces.empty() && IsAsciiDigit(character) &&
          IsAsciiDigit(absl::string_view(pieces.back()).substr(
              pieces.back().size() - 1))) {
        pieces.back().append(character.data(), character.size());
      } else {
        pieces.emplace_back(character);
      }
    }
    TextToTokens(absl::StrJoin(pieces, " "), new_tokens);
  } else {
    if (!CutIntoWords(script)) return;
    ProcessWithKELPSegmenter(text, new_tokens);
  }
  size_t covered = 0;
  for (Token& token : *new_tokens) {
    token.is_fixed = true;
    covered += token.text.size();
  }
  if (covered != text.size()) new_tokens->clear();
}

void UniversalPreprocSegment::ProcessWithKELPSegmenter(
    absl::string_view text, std::vector<Token>* new_tokens) const {
  const KELPSlimSegmenter* segmenter = Singleton<KELPSlimSegmenter>::get();
  if (!segmenter->has_segmenter()) return;
  std::vector<std::string> segments;
  segmenter->Segment(std::string(text), &segments);
  // Text the segmenter rejects (a zero byte, a final character cut short)
  // gives no words; the token then stays as it is.
  if (segments.empty()) return;
  TextToTokens(absl::StrJoin(segments, " "), new_tokens);
}

REGISTER_NLP_COMPONENT(UniversalPreprocComponent, UniversalPreprocSegment);

}  // namespace universal_preprocessor
}  // namespace nlp
