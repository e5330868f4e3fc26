#include "nlp/preproc/internal/preproc_utilities.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <unordered_map>

#include "absl/log/check.h"
#include "absl/strings/ascii.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/str_split.h"
#include "i18n/utf8/encodingutils.h"
#include "i18n/utf8/strutil.h"
#include "nlp/corvin/nlp/languages.h"
#include "util/task/status_builder.h"
#include "util/utf8/internal/normalizeutf8.h"
#include "util/utf8/internal/unilib.h"

namespace nlp {
namespace {

using TokenType = TokenAnnotation_AnnotationTypes;
using SegmentType = SegmentAnnotation_AnnotationTypes;
using Language = i18n::languages::Language;
namespace L = i18n::languages;

// The scripts each language is written in.
constexpr std::pair<Language, UnicodeScript> kLanguageScriptPairs[] = {
    // Latin
    {L::AFAR, UScript_Latin},
    {L::AFRIKAANS, UScript_Latin},
    {L::ALBANIAN, UScript_Latin},
    {L::AYMARA, UScript_Latin},
    {L::AZERBAIJANI, UScript_Latin},
    {L::BASQUE, UScript_Latin},
    {L::BISLAMA, UScript_Latin},
    {L::BOSNIAN, UScript_Latin},
    {L::BRETON, UScript_Latin},
    {L::CATALAN, UScript_Latin},
    {L::CORSICAN, UScript_Latin},
    {L::CREOLES_AND_PIDGINS_ENGLISH_BASED, UScript_Latin},
    {L::CREOLES_AND_PIDGINS_FRENCH_BASED, UScript_Latin},
    {L::CREOLES_AND_PIDGINS_OTHER, UScript_Latin},
    {L::CREOLES_AND_PIDGINS_PORTUGUESE_BASED, UScript_Latin},
    {L::CROATIAN, UScript_Latin},
    {L::CZECH, UScript_Latin},
    {L::DANISH, UScript_Latin},
    {L::DUTCH, UScript_Latin},
    {L::ENGLISH, UScript_Latin},
    {L::ESPERANTO, UScript_Latin},
    {L::ESTONIAN, UScript_Latin},
    {L::FAROESE, UScript_Latin},
    {L::FIJIAN, UScript_Latin},
    {L::FINNISH, UScript_Latin},
    {L::FRENCH, UScript_Latin},
    {L::FRISIAN, UScript_Latin},
    {L::GALICIAN, UScript_Latin},
    {L::GANDA, UScript_Latin},
    {L::GERMAN, UScript_Latin},
    {L::GREENLANDIC, UScript_Latin},
    {L::GUARANI, UScript_Latin},
    {L::HAITIAN_CREOLE, UScript_Latin},
    {L::HAUSA, UScript_Latin},
    {L::HUNGARIAN, UScript_Latin},
    {L::ICELANDIC, UScript_Latin},
    {L::INDONESIAN, UScript_Latin},
    {L::INTERLINGUA, UScript_Latin},
    {L::INTERLINGUE, UScript_Latin},
    {L::INUPIAK, UScript_Latin},
    {L::IRISH, UScript_Latin},
    {L::ITALIAN, UScript_Latin},
    {L::JAVANESE, UScript_Latin},
    {L::KHASI, UScript_Latin},
    {L::KINYARWANDA, UScript_Latin},
    {L::KURDISH, UScript_Latin},
    {L::LATIN, UScript_Latin},
    {L::LATVIAN, UScript_Latin},
    {L::LINGALA, UScript_Latin},
    {L::LITHUANIAN, UScript_Latin},
    {L::LUXEMBOURGISH, UScript_Latin},
    {L::MALAGASY, UScript_Latin},
    {L::MALAY, UScript_Latin},
    {L::MALTESE, UScript_Latin},
    {L::MANX, UScript_Latin},
    {L::MAORI, UScript_Latin},
    {L::MOLDAVIAN, UScript_Latin},
    {L::NAURU, UScript_Latin},
    {L::NORWEGIAN, UScript_Latin},
    {L::NORWEGIAN_N, UScript_Latin},
    {L::OCCITAN, UScript_Latin},
    {L::OROMO, UScript_Latin},
    {L::POLISH, UScript_Latin},
    {L::PORTUGUESE, UScript_Latin},
    {L::PORTUGUESE_B, UScript_Latin},
    {L::PORTUGUESE_P, UScript_Latin},
    {L::QUECHUA, UScript_Latin},
    {L::RHAETO_ROMANCE, UScript_Latin},
    {L::ROMANIAN, UScript_Latin},
    {L::RUNDI, UScript_Latin},
    {L::SAMOAN, UScript_Latin},
    {L::SANGO, UScript_Latin},
    {L::SCOTS, UScript_Latin},
    {L::SCOTS_GAELIC, UScript_Latin},
    {L::SERBIAN, UScript_Latin},
    {L::SERBO_CROATIAN, UScript_Latin},
    {L::SESOTHO, UScript_Latin},
    {L::SHONA, UScript_Latin},
    {L::SISWANT, UScript_Latin},
    {L::SLOVAK, UScript_Latin},
    {L::SLOVENIAN, UScript_Latin},
    {L::SOMALI, UScript_Latin},
    {L::SPANISH, UScript_Latin},
    {L::SUNDANESE, UScript_Latin},
    {L::SWAHILI, UScript_Latin},
    {L::SWEDISH, UScript_Latin},
    {L::TAGALOG, UScript_Latin},
    {L::TATAR, UScript_Latin},
    {L::TONGA, UScript_Latin},
    {L::TSONGA, UScript_Latin},
    {L::TSWANA, UScript_Latin},
    {L::TURKISH, UScript_Latin},
    {L::TURKMEN, UScript_Latin},
    {L::TWI, UScript_Latin},
    {L::UIGHUR, UScript_Latin},
    {L::UZBEK, UScript_Latin},
    {L::VIETNAMESE, UScript_Latin},
    {L::VOLAPUK, UScript_Latin},
    {L::WELSH, UScript_Latin},
    {L::WOLOF, UScript_Latin},
    {L::XHOSA, UScript_Latin},
    {L::YORUBA, UScript_Latin},
    {L::ZULU, UScript_Latin},
    // Cyrillic
    {L::ABKHAZIAN, UScript_Cyrillic},
    {L::AZERBAIJANI, UScript_Cyrillic},
    {L::BASHKIR, UScript_Cyrillic},
    {L::BELARUSIAN, UScript_Cyrillic},
    {L::BULGARIAN, UScript_Cyrillic},
    {L::KAZAKH, UScript_Cyrillic},
    {L::KURDISH, UScript_Cyrillic},
    {L::KYRGYZ, UScript_Cyrillic},
    {L::MACEDONIAN, UScript_Cyrillic},
    {L::MONGOLIAN, UScript_Cyrillic},
    {L::RUSSIAN, UScript_Cyrillic},
    {L::SERBIAN, UScript_Cyrillic},
    {L::TAJIK, UScript_Cyrillic},
    {L::TATAR, UScript_Cyrillic},
    {L::TURKMEN, UScript_Cyrillic},
    {L::UIGHUR, UScript_Cyrillic},
    {L::UKRAINIAN, UScript_Cyrillic},
    {L::UZBEK, UScript_Cyrillic},
    // Arabic
    {L::ARABIC, UScript_Arabic},
    {L::AZERBAIJANI, UScript_Arabic},
    {L::KASHMIRI, UScript_Arabic},
    {L::KURDISH, UScript_Arabic},
    {L::PASHTO, UScript_Arabic},
    {L::PERSIAN, UScript_Arabic},
    {L::SINDHI, UScript_Arabic},
    {L::TAJIK, UScript_Arabic},
    {L::UIGHUR, UScript_Arabic},
    {L::URDU, UScript_Arabic},
    {L::UZBEK, UScript_Arabic},
    // Devanagari
    {L::BIHARI, UScript_Devanagari},
    {L::HINDI, UScript_Devanagari},
    {L::LIMBU, UScript_Devanagari},
    {L::MARATHI, UScript_Devanagari},
    {L::NEPALI, UScript_Devanagari},
    {L::SANSKRIT, UScript_Devanagari},
    // Han
    {L::CHINESE, UScript_Han},
    {L::CHINESE_T, UScript_Han},
    {L::JAPANESE, UScript_Han},
    {L::KOREAN, UScript_Han},
    {L::ZHUANG, UScript_Han},
    // Ethiopic
    {L::AMHARIC, UScript_Ethiopic},
    {L::TIGRINYA, UScript_Ethiopic},
    // Bengali
    {L::ASSAMESE, UScript_Bengali},
    {L::BENGALI, UScript_Bengali},
    // Tibetan
    {L::DZONGKHA, UScript_Tibetan},
    {L::TIBETAN, UScript_Tibetan},
    // Hebrew
    {L::HEBREW, UScript_Hebrew},
    {L::YIDDISH, UScript_Hebrew},
    // Armenian
    {L::ARMENIAN, UScript_Armenian},
    // Myanmar
    {L::BURMESE, UScript_Myanmar},
    // Cherokee
    {L::CHEROKEE, UScript_Cherokee},
    // Bopomofo
    {L::CHINESE_T, UScript_Bopomofo},
    // Thaana
    {L::DHIVEHI, UScript_Thaana},
    // Georgian
    {L::GEORGIAN, UScript_Georgian},
    // Greek
    {L::GREEK, UScript_Greek},
    // Gujarati
    {L::GUJARATI, UScript_Gujarati},
    // Canadian_Aboriginal
    {L::INUKTITUT, UScript_Canadian_Aboriginal},
    // Hiragana
    {L::JAPANESE, UScript_Hiragana},
    // Katakana
    {L::JAPANESE, UScript_Katakana},
    // Kannada
    {L::KANNADA, UScript_Kannada},
    // Khmer
    {L::KHMER, UScript_Khmer},
    // Hangul
    {L::KOREAN, UScript_Hangul},
    // Lao
    {L::LAOTHIAN, UScript_Lao},
    // Limbu
    {L::LIMBU, UScript_Limbu},
    // Malayalam
    {L::MALAYALAM, UScript_Malayalam},
    // Mongolian
    {L::MONGOLIAN, UScript_Mongolian},
    // Oriya
    {L::ORIYA, UScript_Oriya},
    // Gurmukhi
    {L::PUNJABI, UScript_Gurmukhi},
    // Sinhala
    {L::SINHALESE, UScript_Sinhala},
    // Syriac
    {L::SYRIAC, UScript_Syriac},
    // Tagalog
    {L::TAGALOG, UScript_Tagalog},
    // Tamil
    {L::TAMIL, UScript_Tamil},
    // Telugu
    {L::TELUGU, UScript_Telugu},
    // Thai
    {L::THAI, UScript_Thai},
};

const Segment& SegmentOf(const Segment& segment) { return segment; }

const Segment& SegmentOf(const TokenizableSegment& view) {
  return view.segment() == nullptr ? Segment::default_instance()
                                   : *view.segment();
}

const Segment& SegmentOf(const AnnotatableSegment& view) {
  return *view.segment();
}

const Segment& SegmentOf(const TokenizableSegment* view) {
  return SegmentOf(*view);
}

const Segment& SegmentOf(const AnnotatableSegment* view) {
  return SegmentOf(*view);
}

// The text views of segment lists: the texts of the segments joined with
// the segment separator, cleaned up once more.
template <typename List, typename View>
std::string JoinSegments(const List& segments, View view) {
  std::string text;
  bool first = true;
  for (const auto& segment : segments) {
    if (!first) text += PreprocUtilities::kSegmentSeparator;
    first = false;
    text += view(SegmentOf(segment));
  }
  PreprocUtilities::RemoveTokenSegmentSeparator(&text);
  PreprocUtilities::RemoveExtraTokenSeparators(&text);
  return text;
}

template <typename List, typename View>
std::string ConcatenateSegments(const List& segments, View view) {
  std::string text;
  for (const auto& segment : segments) text += view(SegmentOf(segment));
  return text;
}

template <typename List>
int CountTokens(const List& segments) {
  int count = 0;
  for (const auto& segment : segments) {
    count += SegmentOf(segment).tokens_size();
  }
  return count;
}

bool HasSkip(const Token& token) {
  return PreprocUtilities::HasAnnotation(token, TokenAnnotation::SKIP);
}

// Joins with the token separator and cleans up.
std::string JoinTokens(const std::vector<absl::string_view>& pieces) {
  std::string text = absl::StrJoin(pieces, PreprocUtilities::kTokenSeparator);
  PreprocUtilities::RemoveTokenSegmentSeparator(&text);
  PreprocUtilities::RemoveExtraTokenSeparators(&text);
  return text;
}

bool IsWellFormedUserInput(const SegmentAnnotation& annotation) {
  return annotation.labels_size() == 1 &&
         annotation.labels(0).spans_size() == 1 &&
         annotation.labels(0).spans(0).has_data();
}

// A byte span that lies inside a text of `size` bytes.
bool IsSpanInside(std::pair<int, int> span, int size) {
  return span.first >= 0 && span.first <= span.second && span.second <= size;
}

void CheckTokenRange(const Segment& segment, int begin, int end) {
  CHECK_GE(begin, 0);
  CHECK_LE(end, segment.tokens_size());
}

}  // namespace

const char PreprocUtilities::kTokenSeparator[] = " ";
const char PreprocUtilities::kSegmentSeparator[] = "\t";
const char PreprocUtilities::kSurfaceAnnotationSeparator[] = "~~";

bool ProblematicCharacters::HoldsFor(int c) const {
  if (code_points_.count(c) > 0) return true;
  return (c < 32 || c == 127) && c != '\t' && c != '\n';
}

int PreprocUtilities::NumTokens(const Segment& segment) {
  return segment.tokens_size();
}
int PreprocUtilities::NumTokens(const TokenizableSegment& segment) {
  return segment.tokens_size();
}
int PreprocUtilities::NumTokens(const AnnotatableSegment& segment) {
  return segment.tokens_size();
}
int PreprocUtilities::NumTokens(const std::vector<Segment>& segments) {
  return CountTokens(segments);
}
int PreprocUtilities::NumTokens(
    const std::vector<TokenizableSegment*>& segments) {
  return CountTokens(segments);
}
int PreprocUtilities::NumTokens(
    const std::vector<AnnotatableSegment*>& segments) {
  return CountTokens(segments);
}

bool PreprocUtilities::IsEmpty(const Segment& segment) {
  return segment.tokens_size() == 0;
}
bool PreprocUtilities::IsEmpty(const TokenizableSegment& segment) {
  return segment.tokens_size() == 0;
}
bool PreprocUtilities::IsEmpty(const AnnotatableSegment& segment) {
  return segment.tokens_size() == 0;
}
bool PreprocUtilities::IsEmpty(const SplittableSegment& segment) {
  return segment.GetText().empty();
}
bool PreprocUtilities::IsEmpty(const std::vector<Segment>& segments) {
  return CountTokens(segments) == 0;
}

std::string PreprocUtilities::GetRawText(const Segment& segment) {
  const SegmentAnnotation* annotation =
      GetSegmentAnnotation(segment, SegmentAnnotation::USER_INPUT);
  if (annotation == nullptr || !IsWellFormedUserInput(*annotation)) return "";
  return annotation->labels(0).spans(0).data();
}
std::string PreprocUtilities::GetRawText(const TokenizableSegment& segment) {
  return GetRawText(SegmentOf(segment));
}
std::string PreprocUtilities::GetRawText(const SplittableSegment& segment) {
  return segment.GetText();
}
std::string PreprocUtilities::GetRawText(const Token& token) {
  return token.raw();
}
std::string PreprocUtilities::GetRawText(const std::vector<Segment>& segments) {
  return ConcatenateSegments(
      segments, [](const Segment& s) { return GetRawText(s); });
}
std::string PreprocUtilities::GetRawText(
    const std::vector<TokenizableSegment*>& segments) {
  return ConcatenateSegments(
      segments, [](const Segment& s) { return GetRawText(s); });
}
std::string PreprocUtilities::GetRawText(
    const std::vector<AnnotatableSegment*>& segments) {
  return ConcatenateSegments(
      segments, [](const Segment& s) { return GetRawText(s); });
}

std::string PreprocUtilities::GetTrimmedRawText(const Segment& segment) {
  if (!IsWellFormed(segment)) return "";
  std::string text = GetRawText(segment);
  std::set<std::pair<int, int>> spans;
  for (const Token& token : segment.tokens()) {
    if (!HasSkip(token)) continue;
    const std::pair<int, int> span = GetByteOffsets(token);
    // An empty span (a token without offsets, or one inserted between
    // others) covers no byte of the text.
    if (span.first == span.second) continue;
    spans.insert(span);
  }
  // From the last span to the first, so that the offsets of the earlier
  // spans stay valid; bytes under overlapping spans are erased once.
  int limit = static_cast<int>(text.size());
  for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
    const int end = std::min(it->second, limit);
    if (it->first < end) text.erase(it->first, end - it->first);
    limit = std::min(limit, it->first);
  }
  return text;
}
std::string PreprocUtilities::GetTrimmedRawText(
    const TokenizableSegment& segment) {
  return GetTrimmedRawText(SegmentOf(segment));
}
std::string PreprocUtilities::GetTrimmedRawText(
    const SplittableSegment& segment) {
  return segment.GetText();
}
std::string PreprocUtilities::GetTrimmedRawText(
    const std::vector<Segment>& segments) {
  return ConcatenateSegments(
      segments, [](const Segment& s) { return GetTrimmedRawText(s); });
}
std::string PreprocUtilities::GetTrimmedRawText(
    const std::vector<TokenizableSegment*>& segments) {
  return ConcatenateSegments(
      segments, [](const Segment& s) { return GetTrimmedRawText(s); });
}
std::string PreprocUtilities::GetTrimmedRawText(
    const std::vector<AnnotatableSegment*>& segments) {
  return ConcatenateSegments(
      segments, [](const Segment& s) { return GetTrimmedRawText(s); });
}

std::string PreprocUtilities::GetTokenizedText(const Segment& segment) {
  std::string text;
  for (const Token& token : segment.tokens()) {
    if (!text.empty()) text += kTokenSeparator;
    text += token.raw();
  }
  RemoveTokenSegmentSeparator(&text);
  RemoveExtraTokenSeparators(&text);
  return text;
}
std::string PreprocUtilities::GetTokenizedText(const Token& token) {
  return token.raw();
}
std::string PreprocUtilities::GetTokenizedText(
    const TokenizableSegment& segment) {
  return GetTokenizedText(SegmentOf(segment));
}
std::string PreprocUtilities::GetTokenizedText(
    const AnnotatableSegment& segment) {
  return GetTokenizedText(SegmentOf(segment));
}
std::string PreprocUtilities::GetTokenizedText(
    const std::vector<Segment>& segments) {
  return JoinSegments(segments,
                      [](const Segment& s) { return GetTokenizedText(s); });
}
std::string PreprocUtilities::GetTokenizedText(
    const std::vector<TokenizableSegment*>& segments) {
  return JoinSegments(segments,
                      [](const Segment& s) { return GetTokenizedText(s); });
}
std::string PreprocUtilities::GetTokenizedText(
    const std::vector<AnnotatableSegment*>& segments) {
  return JoinSegments(segments,
                      [](const Segment& s) { return GetTokenizedText(s); });
}

std::string PreprocUtilities::GetSurfaceText(const Segment& segment) {
  return JoinTokens(GetSurfaceVector(segment, /*use_positions=*/true));
}
std::string PreprocUtilities::GetSurfaceText(const Token& token) {
  return token.surface();
}
std::string PreprocUtilities::GetSurfaceText(
    const TokenizableSegment& segment) {
  return GetSurfaceText(SegmentOf(segment));
}
std::string PreprocUtilities::GetSurfaceText(
    const AnnotatableSegment& segment) {
  return GetSurfaceText(SegmentOf(segment));
}
std::string PreprocUtilities::GetSurfaceText(
    const std::vector<Segment>& segments) {
  return JoinSegments(segments,
                      [](const Segment& s) { return GetSurfaceText(s); });
}
std::string PreprocUtilities::GetSurfaceText(
    const std::vector<TokenizableSegment*>& segments) {
  return JoinSegments(segments,
                      [](const Segment& s) { return GetSurfaceText(s); });
}
std::string PreprocUtilities::GetSurfaceText(
    const std::vector<AnnotatableSegment*>& segments) {
  return JoinSegments(segments,
                      [](const Segment& s) { return GetSurfaceText(s); });
}

std::string PreprocUtilities::GetTrimmedSurfaceText(const Segment& segment) {
  std::vector<absl::string_view> surfaces;
  for (const Token& token : segment.tokens()) {
    if (!HasSkip(token)) surfaces.push_back(token.surface());
  }
  return JoinTokens(surfaces);
}
std::string PreprocUtilities::GetTrimmedSurfaceText(const Token& token) {
  return HasSkip(token) ? "" : token.surface();
}
std::string PreprocUtilities::GetTrimmedSurfaceText(
    const TokenizableSegment& segment) {
  return GetTrimmedSurfaceText(SegmentOf(segment));
}
std::string PreprocUtilities::GetTrimmedSurfaceText(
    const AnnotatableSegment& segment) {
  return GetTrimmedSurfaceText(SegmentOf(segment));
}
std::string PreprocUtilities::GetTrimmedSurfaceText(
    const std::vector<Segment>& segments) {
  return JoinSegments(
      segments, [](const Segment& s) { return GetTrimmedSurfaceText(s); });
}
std::string PreprocUtilities::GetTrimmedSurfaceText(
    const std::vector<TokenizableSegment*>& segments) {
  return JoinSegments(
      segments, [](const Segment& s) { return GetTrimmedSurfaceText(s); });
}
std::string PreprocUtilities::GetTrimmedSurfaceText(
    const std::vector<AnnotatableSegment*>& segments) {
  return JoinSegments(
      segments, [](const Segment& s) { return GetTrimmedSurfaceText(s); });
}

std::vector<absl::string_view> PreprocUtilities::GetSurfaceVector(
    const Segment& segment, bool use_positions) {
  std::vector<absl::string_view> multi_tokens(segment.tokens_size());
  for (int i = 0; i < segment.tokens_size(); ++i) {
    const Token& token = segment.tokens(i);
    // A negative position wraps around and fails the check as well.
    const size_t pos = static_cast<size_t>(
        use_positions ? GetPosition(i, token, TokenAnnotation::REORDERING)
                      : i);
    // Positions come from stored records: one outside the tokens makes the
    // whole order unusable.
    if (pos >= multi_tokens.size()) return {};
    multi_tokens[pos] = token.surface();
  }
  std::vector<absl::string_view> words;
  for (const absl::string_view surface : multi_tokens) {
    for (const absl::string_view word :
         absl::StrSplit(surface, ' ', absl::SkipEmpty())) {
      words.push_back(word);
    }
  }
  return words;
}
std::vector<absl::string_view> PreprocUtilities::GetSurfaceVector(
    const TokenizableSegment& segment, bool use_positions) {
  return GetSurfaceVector(SegmentOf(segment), use_positions);
}
std::vector<absl::string_view> PreprocUtilities::GetSurfaceVector(
    const AnnotatableSegment& segment, bool use_positions) {
  return GetSurfaceVector(SegmentOf(segment), use_positions);
}

std::vector<absl::string_view> PreprocUtilities::GetTokenVector(
    const Segment& segment) {
  std::vector<absl::string_view> tokens;
  tokens.reserve(segment.tokens_size());
  for (const Token& token : segment.tokens()) tokens.push_back(token.raw());
  return tokens;
}
std::vector<absl::string_view> PreprocUtilities::GetTokenVector(
    const TokenizableSegment& segment) {
  return GetTokenVector(SegmentOf(segment));
}
std::vector<absl::string_view> PreprocUtilities::GetTokenVector(
    const AnnotatableSegment& segment) {
  return GetTokenVector(SegmentOf(segment));
}

bool PreprocUtilities::IsWellFormed(const Segment& segment) {
  int text_size = 0;
  for (const SegmentAnnotation& annotation : segment.annotations()) {
    if (annotation.type() != SegmentAnnotation::USER_INPUT) continue;
    if (!IsWellFormedUserInput(annotation)) return false;
    if (text_size == 0) {
      text_size = static_cast<int>(annotation.labels(0).spans(0).data().size());
    }
  }
  const int num_tokens = segment.tokens_size();
  for (int i = 0; i < num_tokens; ++i) {
    const Token& token = segment.tokens(i);
    for (const TokenAnnotation& annotation : token.annotations()) {
      if (annotation.type() != TokenAnnotation::BEGIN_AND_END_BYTES) continue;
      if (annotation.labels_size() != 2 ||
          !IsSpanInside({annotation.labels(0).int_value(),
                         annotation.labels(1).int_value()},
                        text_size)) {
        return false;
      }
    }
    const int position = GetPosition(i, token, TokenAnnotation::REORDERING);
    if (position < 0 || position >= num_tokens) return false;
  }
  return true;
}

bool PreprocUtilities::IsUserInputConsistent(const Segment& segment) {
  if (!IsWellFormed(segment)) return false;
  const std::string raw = GetRawText(segment);
  const int size = static_cast<int>(raw.size());
  const bool has_user_input =
      segment.tokens_size() == 0 ||
      HasAnnotation(segment, SegmentAnnotation::USER_INPUT);
  bool consistent = true;
  int previous_end = 0;
  for (const Token& token : segment.tokens()) {
    if (IsMetaToken(token) || IsContextToken(token)) continue;
    if (token.raw().empty()) return false;
    const auto [begin, end] = GetByteOffsets(token);
    if (begin < 0 || end < 0 || begin >= end || begin >= size || end > size ||
        begin < previous_end) {
      consistent = false;
    }
    previous_end = end;
  }
  return consistent && has_user_input;
}
bool PreprocUtilities::IsUserInputConsistent(
    const TokenizableSegment& segment) {
  return IsUserInputConsistent(SegmentOf(segment));
}
bool PreprocUtilities::IsUserInputConsistent(const SplittableSegment& segment) {
  std::string pieces;
  for (const absl::string_view piece : segment) {
    pieces.append(piece.data(), piece.size());
  }
  return pieces == segment.GetText();
}
bool PreprocUtilities::IsUserInputConsistent(
    const std::vector<Segment>& segments) {
  return std::all_of(segments.begin(), segments.end(), [](const Segment& s) {
    return IsUserInputConsistent(s);
  });
}
bool PreprocUtilities::IsUserInputConsistent(
    const std::vector<TokenizableSegment*>& segments) {
  return std::all_of(
      segments.begin(), segments.end(),
      [](const TokenizableSegment* s) { return IsUserInputConsistent(*s); });
}

const SegmentAnnotation* PreprocUtilities::GetSegmentAnnotation(
    const Segment& segment, SegmentType type) {
  const int index = GetSegmentAnnotationIndex(segment, type);
  return index < 0 ? nullptr : &segment.annotations(index);
}

int PreprocUtilities::GetSegmentAnnotationIndex(const Segment& segment,
                                                int type) {
  for (int i = 0; i < segment.annotations_size(); ++i) {
    if (segment.annotations(i).type() == type) return i;
  }
  return -1;
}

bool PreprocUtilities::HasAnnotation(const Segment& segment, SegmentType type) {
  return GetSegmentAnnotationIndex(segment, type) >= 0;
}

bool PreprocUtilities::HasAnnotation(const Token& token, TokenType type) {
  return GetTokenAnnotationIndex(token, type) >= 0;
}

const TokenAnnotation* PreprocUtilities::GetTokenAnnotation(const Token& token,
                                                            TokenType type) {
  const int index = GetTokenAnnotationIndex(token, type);
  return index < 0 ? nullptr : &token.annotations(index);
}

int PreprocUtilities::GetTokenAnnotationIndex(const Token& token,
                                              TokenType type) {
  for (int i = 0; i < token.annotations_size(); ++i) {
    if (token.annotations(i).type() == type) return i;
  }
  return -1;
}

bool PreprocUtilities::IsMetaToken(const Token& token) {
  return HasAnnotation(token, TokenAnnotation::META_TOKEN);
}

bool PreprocUtilities::IsContextToken(const Token& token) {
  return HasAnnotation(token, TokenAnnotation::CONTEXT_TOKEN);
}

std::pair<int, int> PreprocUtilities::GetByteOffsets(const Token& token) {
  const int idx =
      GetTokenAnnotationIndex(token, TokenAnnotation::BEGIN_AND_END_BYTES);
  if (idx < 0 || token.annotations(idx).labels_size() != 2) return {0, 0};
  return {token.annotations(idx).labels(0).int_value(),
          token.annotations(idx).labels(1).int_value()};
}

std::pair<int, int> PreprocUtilities::GetByteOffsets(const Segment& segment) {
  if (segment.tokens_size() == 0) return {0, 0};
  return {GetByteOffsets(segment.tokens(0)).first,
          GetByteOffsets(segment.tokens(segment.tokens_size() - 1)).second};
}

int PreprocUtilities::GetPosition(int default_position, const Token& token,
                                  const TokenType& type) {
  const TokenAnnotation* annotation = GetTokenAnnotation(token, type);
  if (annotation == nullptr || annotation->labels_size() == 0 ||
      !annotation->labels(0).has_int_value()) {
    return default_position;
  }
  return annotation->labels(0).int_value();
}

std::string PreprocUtilities::GetRawTextForTokenRange(const Segment& segment,
                                                      int begin, int end) {
  const std::string user_input = GetRawText(segment);
  if (user_input.empty() || begin >= end) return "";
  CheckTokenRange(segment, begin, end);
  const int bytes_begin = GetByteOffsets(segment.tokens(begin)).first;
  const int bytes_end = GetByteOffsets(segment.tokens(end - 1)).second;
  if (!IsSpanInside({bytes_begin, bytes_end},
                    static_cast<int>(user_input.size()))) {
    return "";
  }
  return user_input.substr(bytes_begin, bytes_end - bytes_begin);
}

std::string PreprocUtilities::GetSurfaceTextForTokenRange(
    const Segment& segment, int begin, int end) {
  if (begin >= end) return "";
  CheckTokenRange(segment, begin, end);
  std::string text;
  for (int i = begin; i < end; ++i) {
    if (i > begin) text += kTokenSeparator;
    text += segment.tokens(i).surface();
  }
  return text;
}

void PreprocUtilities::RemoveTokenSegmentSeparator(std::string* text) {
  CHECK(text);
  absl::StrReplaceAll({{" \t", "\t"}}, text);
  absl::StrReplaceAll({{"\t ", "\t"}}, text);
}

void PreprocUtilities::RemoveExtraTokenSeparators(std::string* text) {
  CHECK(std::string(kTokenSeparator) == " ");
  CHECK(text);
  if (text->size() < 2) return;
  std::string result;
  result.reserve(text->size());
  bool blank_before = false;
  for (const char c : *text) {
    if (c == ' ') {
      blank_before = !result.empty();
      continue;
    }
    if (blank_before) result.push_back(' ');
    blank_before = false;
    result.push_back(c);
  }
  *text = std::move(result);
}

std::string PreprocUtilities::GetRearrangedSurface(const Token& token) {
  std::string result = token.raw();
  if (IsMetaToken(token) || IsContextToken(token)) result = token.surface();
  const TokenAnnotation* replacement =
      GetTokenAnnotation(token, TokenAnnotation::SURFACE_REPLACEMENT);
  if (replacement != nullptr && replacement->labels_size() > 0) {
    result = replacement->labels(replacement->labels_size() - 1).data();
  }
  if (!result.empty()) {
    if (const TokenAnnotation* annotation =
            GetTokenAnnotation(token, TokenAnnotation::SURFACE_ANNOTATION)) {
      for (const auto& label : annotation->labels()) {
        result += kSurfaceAnnotationSeparator;
        result += label.data();
      }
    }
  }
  if (const TokenAnnotation* left =
          GetTokenAnnotation(token, TokenAnnotation::SURFACE_INSERTION_LEFT)) {
    for (const auto& label : left->labels()) {
      if (!result.empty()) result.insert(0, " ");
      result.insert(0, label.data());
    }
  }
  if (const TokenAnnotation* right =
          GetTokenAnnotation(token, TokenAnnotation::SURFACE_INSERTION_RIGHT)) {
    for (const auto& label : right->labels()) {
      if (!result.empty()) result += " ";
      result += label.data();
    }
  }
  return result;
}

std::pair<std::string, std::string> PreprocUtilities::GetBracketView(
    const Segment& segment) {
  std::vector<std::string> raws;
  std::vector<std::string> surfaces;
  for (const Token& token : segment.tokens()) {
    std::string raw = token.raw();
    std::string surface = token.surface();
    const int raw_length = EncodingUtils::UTF8StrLen(raw);
    const int surface_length = EncodingUtils::UTF8StrLen(surface);
    if (raw_length < surface_length) {
      raw.append(surface_length - raw_length, ' ');
    } else {
      surface.append(raw_length - surface_length, ' ');
    }
    raws.push_back("[" + raw + "]");
    surfaces.push_back("[" + surface + "]");
  }
  return {absl::StrJoin(raws, kTokenSeparator),
          absl::StrJoin(surfaces, kTokenSeparator)};
}

std::string PreprocUtilities::Sanitize(absl::string_view text) {
  std::string valid(text);
  UniLib::CoerceToStructurallyValid(&valid, ' ');
  static const ProblematicCharacters* const kProblematic =
      new ProblematicCharacters({0x00AD, 0x2028, 0x2029, 0x202F});
  static const UTF8StringUtils::UnicodePropertyDelimiter* const kDelimiter =
      new UTF8StringUtils::UnicodePropertyDelimiter(*kProblematic);
  const std::string cleaned =
      absl::StrJoin(absl::StrSplit(valid, *kDelimiter), "");
  std::string normalized;
  NormalizeUTF8::NormalizeForDisplay(cleaned, /*plain_text=*/true, &normalized,
                                     nullptr);
  // Two Ethiopic word spaces are a full stop.
  absl::StrReplaceAll({{"\u1361\u1361", "\u1362"}}, &normalized);
  return normalized;
}

Segment PreprocUtilities::ConvertTextToSegment(absl::string_view text,
                                               bool skip_user_input,
                                               bool sanitize) {
  Segment segment;
  ConvertTextToSegment(text, &segment, skip_user_input, sanitize);
  return segment;
}

void PreprocUtilities::ConvertTextToSegment(absl::string_view text,
                                            Segment* segment,
                                            bool skip_user_input,
                                            bool sanitize) {
  CHECK(segment != nullptr);
  // Filled in place: a segment used before keeps its tokens' memory.
  segment->Clear();
  if (text.empty()) return;
  const std::string source = sanitize ? Sanitize(text) : std::string(text);
  const std::vector<absl::string_view> pieces =
      absl::StrSplit(source, absl::ByAnyChar(" \t\n"), absl::SkipEmpty());
  TokenizableSegment view(segment);
  view.SetText(pieces, skip_user_input ? absl::string_view() : source);
  view.Release();
}

void PreprocUtilities::RefillSegments(absl::string_view text,
                                      bool split_at_tabs,
                                      std::vector<Segment>* segments,
                                      bool skip_user_input, bool sanitize) {
  CHECK(segments != nullptr);
  std::vector<absl::string_view> pieces = {text};
  if (split_at_tabs) pieces = absl::StrSplit(text, kSegmentSeparator);
  segments->resize(pieces.size());
  for (size_t i = 0; i < pieces.size(); ++i) {
    ConvertTextToSegment(pieces[i], &(*segments)[i], skip_user_input, sanitize);
  }
}

void PreprocUtilities::ConvertTextToSegments(absl::string_view text,
                                             std::vector<Segment>* segments,
                                             bool skip_user_input,
                                             bool sanitize) {
  CHECK(segments != nullptr);
  const std::vector<absl::string_view> pieces =
      absl::StrSplit(text, kSegmentSeparator);
  ConvertTextToSegments(pieces, segments, skip_user_input, sanitize);
}

void PreprocUtilities::ConvertTextToSegments(
    const std::vector<absl::string_view>& texts,
    std::vector<Segment>* segments, bool skip_user_input, bool sanitize) {
  CHECK(segments != nullptr);
  segments->reserve(segments->size() + texts.size());
  for (const absl::string_view text : texts) {
    segments->emplace_back();
    ConvertTextToSegment(text, &segments->back(), skip_user_input, sanitize);
  }
}

void PreprocUtilities::ConvertTextToSegments(
    const std::vector<std::string>& texts, std::vector<Segment>* segments,
    bool skip_user_input, bool sanitize) {
  CHECK(segments != nullptr);
  segments->reserve(segments->size() + texts.size());
  for (const std::string& text : texts) {
    segments->emplace_back();
    ConvertTextToSegment(text, &segments->back(), skip_user_input, sanitize);
  }
}

const std::set<Language>& PreprocUtilities::GetLanguagesFromScript(
    UnicodeScript script) {
  static const auto* const kMap = [] {
    auto* map = new std::unordered_map<UnicodeScript, std::set<Language>>;
    for (const auto& [language, s] : kLanguageScriptPairs) {
      (*map)[s].insert(language);
    }
    return map;
  }();
  static const std::set<Language>* const kEmpty = new std::set<Language>;
  const auto it = kMap->find(script);
  return it == kMap->end() ? *kEmpty : it->second;
}

const std::set<UnicodeScript>& PreprocUtilities::GetScriptsFromLanguage(
    Language language) {
  static const auto* const kMap = [] {
    auto* map = new std::unordered_map<Language, std::set<UnicodeScript>>;
    for (const auto& [l, script] : kLanguageScriptPairs) {
      (*map)[l].insert(script);
    }
    return map;
  }();
  static const std::set<UnicodeScript>* const kEmpty =
      new std::set<UnicodeScript>;
  const auto it = kMap->find(language);
  return it == kMap->end() ? *kEmpty : it->second;
}

absl::Status PreprocUtilities::GetLanguagesFromString(
    const std::string& list, std::set<Language>* languages) {
  CHECK(languages != nullptr);
  for (absl::string_view piece : absl::StrSplit(list, ',')) {
    piece = absl::StripAsciiWhitespace(piece);
    if (piece.empty()) continue;
    Language language;
    if (!corvin_nlp::Languages::LanguageFromCodeOrName(piece, &language)) {
      return util::InvalidArgumentErrorBuilder()
             << "Unknown language '" << piece << "'";
    }
    languages->insert(language);
  }
  return absl::OkStatus();
}

}  // namespace nlp
