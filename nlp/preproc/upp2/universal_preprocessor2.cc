#include "nlp/preproc/upp2/universal_preprocessor2.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>
#include <set>
#include <typeinfo>
#include <utility>

#include "absl/base/attributes.h"
#include "absl/base/optimization.h"
#include "absl/container/flat_hash_map.h"
#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/numeric/bits.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "i18n/langid/unicode/internal/unicode_to_scripts.h"
#include "i18n/utf8/encodingutils.h"
#include "i18n/utf8/letter.h"
#include "nlp/components/component_utilities.h"
#include "nlp/preproc/internal/malayalam_normalization.h"
#include "nlp/preproc/upp2/universal_preproc_component.h"
#include "nlp/preproc/upp2/universal_token_list.h"
#include "nlp/preproc/upp2/upp2_utilities.h"
#include "re2/re2.h"
#include "strings/util.h"
#include "util/utf8/internal/normalizeutf8.h"
#include "util/utf8/internal/offsetmap.h"
#include "util/utf8/internal/rune.h"
#include "util/utf8/internal/unicodeprops.h"
#include "util/utf8/internal/unilib.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

using ::i18n::languages::Language;

// The script list of the abbreviation pattern: letters of these scripts may
// make up an abbreviation.
#define LW_ABBREVIATION_SCRIPTS                                              \
  "\\p{Latin}\\p{Cyrillic}\\p{Greek}\\p{Arabic}\\p{Armenian}\\p{Georgian}"   \
  "\\p{Hebrew}\\p{Bengali}\\p{Tamil}\\p{Telugu}\\p{Kannada}\\p{Gujarati}"    \
  "\\p{Malayalam}\\p{Gurmukhi}\\p{Devanagari}\\p{Sinhala}\\p{Khmer}"         \
  "\\p{Thai}\\p{Tibetan}\\p{Oriya}\\p{Myanmar}\\p{Lao}\\p{Ethiopic}"         \
  "\\p{Cherokee}\\p{Canadian_Aboriginal}"

constexpr char kPhonePattern[] =
    R"((\+\d{1,2})?\(\d{3}\)(\d{3}|[A-Z]{3})\-(\d{4}|[A-Z]{4}))";
constexpr char kAbbreviationPattern[] =
    "-?([[:alnum:]" LW_ABBREVIATION_SCRIPTS "]{1,4}\\.-?)+[[:alpha:]"
    LW_ABBREVIATION_SCRIPTS "]{1,2}\\.";
constexpr char kHashtagPattern[] = R"([@#][_a-zA-Z]+([\_da-zA-Z]*))";
constexpr char kTagPattern[] = R"(</[A-Za-z]+>|<[A-Za-z]+(\b[^>]*)?/?>)";

#undef LW_ABBREVIATION_SCRIPTS

re2::StringPiece AsPiece(absl::string_view text) {
  return re2::StringPiece(text.data(), text.size());
}

std::unique_ptr<re2::RE2> Compile(const char* pattern) {
  auto re = std::make_unique<re2::RE2>(pattern);
  CHECK(re->ok()) << "Bad pattern '" << pattern << "': " << re->error();
  return re;
}

// DecodeOne of what its inline part leaves: four-byte and ill-formed
// sequences.
ABSL_ATTRIBUTE_NOINLINE int DecodeOther(const char* s, int len,
                                        int* code_point) {
  Rune r;
  const int n = charntorune(&r, s, len);
  if (r == Runeerror && n != 3) {
    *code_point = Runeerror;
    return 1;
  }
  *code_point = r;
  return n;
}

// Decodes the character at the start of `s` (len > 0) into *code_point and
// returns its length. An ill-formed byte decodes on its own as U+FFFD, so
// that positions stay exact.
inline int DecodeOne(const char* s, int len, int* code_point) {
  const auto* const u = reinterpret_cast<const unsigned char*>(s);
  if (u[0] < 0x80) {
    *code_point = u[0];
    return 1;
  }
  // Well-formed two- and three-byte characters, most of the rest of a text,
  // decoded here as charntorune would.
  if (u[0] >= 0xC2 && u[0] < 0xE0 && len >= 2 && (u[1] & 0xC0) == 0x80) {
    *code_point = ((u[0] & 0x1F) << 6) | (u[1] & 0x3F);
    return 2;
  }
  if (u[0] >= 0xE0 && u[0] < 0xF0 && len >= 3 && (u[1] & 0xC0) == 0x80 &&
      (u[2] & 0xC0) == 0x80) {
    const int c = ((u[0] & 0x0F) << 12) | ((u[1] & 0x3F) << 6) | (u[2] & 0x3F);
    if (c >= 0x800) {
      *code_point = c;
      return 3;
    }
  }
  return DecodeOther(s, len, code_point);
}

// Whether the `length` bytes that decoded to `code_point` are what
// EncodingUtils::EncodeAsUTF8Char writes for it: not for an ill-formed byte
// or a surrogate, which it writes as U+FFFD.
bool IsOwnEncoding(int code_point, int length) {
  if (code_point >= 0xD800 && code_point <= 0xDFFF) return false;
  return length == (code_point < 0x800     ? 2
                    : code_point < 0x10000 ? 3
                                           : 4);
}

bool IsHalfWidthKatakana(int c) { return c >= 0xFF65 && c <= 0xFF9F; }
bool IsHalfWidthSoundMark(int c) { return c == 0xFF9E || c == 0xFF9F; }
bool IsArmenian(int c) { return c >= 0x0530 && c <= 0x058F; }

bool BecomesSpace(int c) {
  return (c >= 0x2000 && c <= 0x200B) || UnicodeProps::IsWhitespace(c) ||
         c == 0x200E || c == 0x200F || c == 0x205F || c == 0xFEFF;
}

// Iteration and repetition marks take the script of what precedes them.
bool IsInheritingMark(int c) {
  return c == 0x3005 || (c >= 0x3031 && c <= 0x3035) || c == 0x303B ||
         c == 0x309D || c == 0x309E || c == 0x30FD || c == 0x30FE;
}



bool AreCompatibleClasses(int x, int y) {
  if (x == y) return true;  // also both Common
  if (x == 0) return !IsNoSpaceClass(y);
  if (y == 0) return !IsNoSpaceClass(x);
  return false;
}

bool IsAsciiDigitCodePoint(int c) { return c >= '0' && c <= '9'; }

// Year, day and month: "2020年" stays one token.
bool IsDateSuffix(int c) { return c == 0x5E74 || c == 0x65E5 || c == 0x6708; }

// Hand-written full matches of the fixed-token patterns, which every token
// is tried against; the patterns' \w and \d are ASCII.
size_t SkipDigits(absl::string_view text, size_t i) {
  while (i < text.size() && absl::ascii_isdigit(text[i])) ++i;
  return i;
}

size_t SkipSign(absl::string_view text) {
  return !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
}

// What the fixed-token test asks of a token's bytes, read in one pass.
enum ByteClass : uint8_t {
  kWordByte = 1,  // \w
  kDigitByte = 2,
  kPeriodByte = 4,
  kOpeningParenthesisByte = 8,
};

constexpr std::array<uint8_t, 256> kByteClasses = [] {
  std::array<uint8_t, 256> classes{};
  for (int c = 0; c < 0x80; ++c) {
    const bool digit = c >= '0' && c <= '9';
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    classes[c] = (digit || letter || c == '_' ? kWordByte : 0) |
                 (digit ? kDigitByte : 0) | (c == '.' ? kPeriodByte : 0) |
                 (c == '(' ? kOpeningParenthesisByte : 0);
  }
  return classes;
}();

// The classes some byte of a text has, and those all its bytes have.
struct ByteClasses {
  ByteClasses() = default;
  ByteClasses(uint8_t any, uint8_t all) : any(any), all(all) {}
  explicit ByteClasses(absl::string_view text) {
    for (const char c : text) Add(c);
  }
  void Add(char c) {
    const uint8_t classes = kByteClasses[static_cast<unsigned char>(c)];
    any |= classes;
    all &= classes;
  }

  uint8_t any = 0;
  uint8_t all = 0xFF;
};


// ([\+\-]?\.?)(\d+)([,\.]\d+)*(\+?)
bool IsNumber(absl::string_view text) {
  size_t i = SkipSign(text);
  if (i < text.size() && text[i] == '.') ++i;
  size_t end = SkipDigits(text, i);
  if (end == i) return false;
  i = end;
  while (i + 1 < text.size() && (text[i] == ',' || text[i] == '.') &&
         absl::ascii_isdigit(text[i + 1])) {
    i = SkipDigits(text, i + 1);
  }
  if (i < text.size() && text[i] == '+') ++i;
  return i == text.size();
}

// [\+\-]?\d+(/\d+)+
bool IsFraction(absl::string_view text) {
  size_t i = SkipSign(text);
  size_t end = SkipDigits(text, i);
  if (end == i) return false;
  i = end;
  int parts = 0;
  while (i < text.size() && text[i] == '/') {
    end = SkipDigits(text, i + 1);
    if (end == i + 1) return false;
    i = end;
    ++parts;
  }
  return parts > 0 && i == text.size();
}

bool TwoDigitsAt(absl::string_view text, size_t i) {
  return i + 2 <= text.size() && absl::ascii_isdigit(text[i]) &&
         absl::ascii_isdigit(text[i + 1]);
}

// \d{1,2}:\d{2}(:\d{2})?
bool IsTime(absl::string_view text) {
  const size_t hours = SkipDigits(text, 0);
  if (hours < 1 || hours > 2 || hours == text.size() || text[hours] != ':' ||
      !TwoDigitsAt(text, hours + 1)) {
    return false;
  }
  const size_t i = hours + 3;
  return i == text.size() || (i + 3 == text.size() && text[i] == ':' &&
                              TwoDigitsAt(text, i + 1));
}

// \d+\.
bool IsCardinal(absl::string_view text) {
  return text.size() >= 2 && text.back() == '.' &&
         SkipDigits(text, 0) == text.size() - 1;
}

// The abbreviation pattern on ASCII text, where its script classes hold
// only the ASCII letters: -?([0-9A-Za-z]{1,4}\.-?)+[A-Za-z]{1,2}\.
// Runs of letters and digits are cut apart by the periods, so the match is
// read off the runs.
bool IsAsciiAbbreviation(absl::string_view text) {
  const size_t n = text.size();
  size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
  int runs = 0;
  size_t last_start = 0;
  size_t last_length = 0;
  while (i < n) {
    const size_t start = i;
    while (i < n && absl::ascii_isalnum(static_cast<unsigned char>(text[i]))) {
      ++i;
    }
    const size_t length = i - start;
    if (length == 0 || i == n || text[i] != '.') return false;
    ++i;  // the period
    // Every run but the last is an inner one.
    if (runs > 0 && last_length > 4) return false;
    ++runs;
    last_start = start;
    last_length = length;
    if (i < n && text[i] == '-') {
      ++i;
      if (i == n) return false;  // the text ends with the final period
    }
  }
  if (runs < 2 || last_length > 2) return false;
  return std::all_of(text.begin() + last_start,
                     text.begin() + last_start + last_length,
                     [](char c) { return absl::ascii_isalpha(c); });
}

bool IsSingleCodePoint(absl::string_view text) {
  if (text.empty()) return false;
  int code_point;
  return DecodeOne(text.data(), text.size(), &code_point) ==
         static_cast<int>(text.size());
}

Language DetectLanguage(absl::string_view text) {
  const char* const data = text.data();
  const int size = static_cast<int>(text.size());
  for (int i = 0; i < size;) {
    // ASCII is Latin or Common.
    if (static_cast<unsigned char>(data[i]) < 0x80) {
      ++i;
      continue;
    }
    int c;
    i += DecodeOne(data + i, size - i, &c);
    switch (GetUnicodeScript(c)) {
      case UScript_Bopomofo:
        return i18n::languages::CHINESE;
      case UScript_Hiragana:
      case UScript_Katakana:
        return i18n::languages::JAPANESE;
      default:
        break;
    }
  }
  return i18n::languages::UNKNOWN_LANGUAGE;
}

[[noreturn]] ABSL_ATTRIBUTE_NOINLINE void StopOnBadSpan(
    absl::string_view orig_text, int b, int e) {
  LOG(FATAL) << "Bad token:" << " begin=" << b << " end=" << e
             << " orig_text.length()=" << orig_text.size()
             << " orig_text: " << orig_text;
  std::abort();  // not reached
}

// The span of the input that the working-copy span [begin, end) covers;
// a span the map does not place stops the process.
inline std::pair<int, int> MapSpanBack(
    absl::string_view orig_text,
    const std::vector<int>& norm_to_orig_position_map, int begin, int end) {
  const auto entry = [&norm_to_orig_position_map](int position) {
    return position >= 0 && position < static_cast<int>(
                                           norm_to_orig_position_map.size())
               ? norm_to_orig_position_map[position]
               : -1;
  };
  const int b = entry(begin);
  const int e = entry(end);
  if (ABSL_PREDICT_FALSE(e < b || b == -1 || e == -1 ||
                         e > static_cast<int>(orig_text.size()))) {
    StopOnBadSpan(orig_text, b, e);
  }
  return {b, e};
}

// UnNormalizeCharacters over any text.
void MapTokensBack(absl::string_view orig_text,
                   const std::vector<int>& norm_to_orig_position_map,
                   int offset, std::list<Token>* tokens) {
  CHECK(tokens);
  for (Token& token : *tokens) {
    const auto [b, e] = MapSpanBack(orig_text, norm_to_orig_position_map,
                                    token.begin, token.end);
    token.text.assign(orig_text.data() + b, e - b);
    token.begin = b + offset;
    token.end = e + offset;
  }
}

// A token of TokenizeOne: the span [begin, end) of the working copy. Its
// text is the working copy's bytes there, or, when a sub-component returned
// other bytes for it, those at `rewritten` in a buffer of such texts. The
// classes of its bytes come with the tokens of the first cut.
struct WorkingToken {
  WorkingToken(int32_t begin, int32_t end, bool is_fixed,
               int32_t rewritten = -1)
      : begin(begin), end(end), is_fixed(is_fixed), rewritten(rewritten) {}
  WorkingToken(int32_t begin, int32_t end, const ByteClasses& bytes)
      : begin(begin),
        end(end),
        is_fixed(false),
        has_classes(true),
        any_classes(bytes.any),
        all_classes(bytes.all) {}

  int32_t begin;
  int32_t end;
  bool is_fixed;
  bool has_classes = false;
  uint8_t any_classes = 0;
  uint8_t all_classes = 0;
  int32_t rewritten = -1;  // -1: the working copy's bytes
};

}  // namespace

const char UniversalPreprocessor2::kSymbolsTrailingURL[] =
    ",.!?:;|\\\"'`()[]<>{}";

bool IsNoSpaceClass(int script_class) {
  switch (script_class) {
    case UScript_Thai:
    case UScript_Lao:
    case UScript_Tibetan:
    case UScript_Myanmar:
    case UScript_Hangul:
    case UScript_Khmer:
    case UScript_Han:
      return true;
    default:
      return false;
  }
}

int ScriptClass(int script) {
  switch (script) {
    case UScript_Hiragana:
    case UScript_Katakana:
    case UScript_Bopomofo:
      return UScript_Han;
    case UScript_Greek:
    case UScript_Cyrillic:
      return UScript_Latin;
    default:
      return script;
  }
}

namespace {

UnicodeScript ComputeUnicodeScript(int code_point) {
  // The models were trained with the scripts these code points had before
  // Unicode 8.0.
  static const auto* const kScriptOverrides =
      new absl::node_hash_map<int32_t, UnicodeScript>(
          UPP2Utilities::GetScriptEnumMap());
  const auto it = kScriptOverrides->find(code_point);
  if (it != kScriptOverrides->end()) return it->second;
  if ((code_point >= 'A' && code_point <= 'Z') ||
      (code_point >= 'a' && code_point <= 'z')) {
    return UScript_Latin;
  }
  if (code_point < 0x80) return UScript_Common;
  const int block = code_point / 16;
  if (block < LangId::kUnicodeToScriptsSize &&
      LangId::kUnicodeToScripts[block] != UScript_Latin) {
    return static_cast<UnicodeScript>(LangId::kUnicodeToScripts[block]);
  }
  return UnicodeProps::GetScriptNum(code_point);
}

}  // namespace

UnicodeScript GetUnicodeScript(int code_point) {
  // Asked for every character of every text: the answers for the BMP are
  // worked out once.
  static_assert(UScript_NUM_SCRIPTS <= 256, "scripts fit in a byte");
  constexpr int kBmpSize = 0x10000;
  static const uint8_t* const kBmpScripts = [] {
    auto* scripts = new uint8_t[kBmpSize];
    for (int c = 0; c < kBmpSize; ++c) {
      scripts[c] = static_cast<uint8_t>(ComputeUnicodeScript(c));
    }
    return scripts;
  }();
  if (code_point >= 0 && code_point < kBmpSize) {
    return static_cast<UnicodeScript>(kBmpScripts[code_point]);
  }
  return ComputeUnicodeScript(code_point);
}

UniversalPreprocessor2::UniversalPreprocessor2()
    : UniversalPreprocessor2(UPP2Options()) {}

const char kUniversalPreprocComponents[] =
    "UniversalPreprocContractions/contractions,"
    "UniversalPreprocContractions/contractions_light:"
    "skip_contraction_list=true,"
    "UniversalPreprocAmpersand/ampersand,"
    "UniversalPreprocSymbolSeparator/symboldquot:set=doublequotes,"
    "UniversalPreprocSymbolSeparator/symbolbrack:set=brackets,"
    "UniversalPreprocSymbolSeparator/symbolsep:set=separators,"
    "UniversalPreprocSymbolSeparator/symbolmisc:set=misc,"
    "UniversalPreprocSymbolSeparator/symbolcons:set=constrained,"
    "UniversalPreprocEmoticons/emoticons,"
    "UniversalPreprocFinalPunct/finalpunct,"
    "UniversalPreprocIdentity/identity,"
    "UniversalPreprocPunctSequence/punctseq,"
    "UniversalPreprocPlaceholder/placeholder,"
    "UniversalPreprocLeftOpenings/left,"
    "UniversalPreprocRightClosings/right,"
    "UniversalPreprocNumbers/num,"
    "UniversalPreprocDates/dates,"
    "UniversalPreprocUnits/units,"
    "UniversalPreprocTags/tags,"
    "UniversalPreprocUPP1HyphenSplitter/upp1_hyphen_splitter,";

const char kUniversalPreprocKelpSlimSegmenter[] =
    "UniversalPreprocSegment/kelp_segment:chinese_segmenter=KELP_SLIM:"
    "japanese_segmenter=KELP_SLIM:korean_segmenter=KELP_SLIM:"
    "thai_segmenter=KELP_SLIM";

const char kUniversalPreprocSegmenters[] =
    "UniversalPreprocSegment/segment:chinese_segmenter=KELP_SLIM:"
    "japanese_segmenter=KELP_SLIM:korean_segmenter=KELP_SLIM:"
    "thai_segmenter=KELP_SLIM,"
    "UniversalPreprocSegment/char_segment:use_char_segmenter=true,";

struct UniversalPreprocessor2::Operations {
  // Sub-components past this many are asked with MayCut.
  static constexpr size_t kIndexed = 64;

  explicit Operations(std::vector<const UniversalPreprocComponent*> todo)
      : list(std::move(todo)) {
    for (int byte = 0; byte < 256; ++byte) {
      upp_internal::ByteMask alone;
      alone.Add(static_cast<char>(byte));
      for (size_t k = 0; k < list.size() && k < kIndexed; ++k) {
        if (list[k]->MayCut(alone)) askers[byte] |= uint64_t{1} << k;
      }
    }
  }

  // The sub-components that may cut `text` (not empty), as bits: those
  // MayCut admits for one of its bytes.
  uint64_t Askers(absl::string_view text) const {
    uint64_t bits = 0;
    for (const char c : text) bits |= askers[static_cast<unsigned char>(c)];
    return bits;
  }

  // The first index from `k` on of a sub-component that may cut `text`,
  // whose Askers are `askers`; list.size() when there is none.
  size_t NextAsker(absl::string_view text, uint64_t askers, size_t k) const {
    if (k < kIndexed) {
      const uint64_t later = askers & (~uint64_t{0} << k);
      if (later != 0) return absl::countr_zero(later);
      k = kIndexed;
    }
    for (; k < list.size(); ++k) {
      if (list[k]->MayCut(upp_internal::ByteMask(text))) return k;
    }
    return list.size();
  }

  std::vector<const UniversalPreprocComponent*> list;
  // Bit k of askers[b]: list[k] may cut a text that holds the byte b.
  uint64_t askers[256] = {};
};

struct UniversalPreprocessor2::OperationsCache {
  absl::Mutex mutex;
  // Nodes stay where they are, so that callers keep references.
  absl::node_hash_map<std::string, Operations> operations
      ABSL_GUARDED_BY(mutex);
};

UniversalPreprocessor2::UniversalPreprocessor2(const UPP2Options& options)
    : operations_cache_(std::make_unique<OperationsCache>()) {
  token_matcher_.LoadFromString(kUniversalTokenList);
  CHECK(UScript_Common == GetUnicodeScript(0));
  absl::StatusOr<std::set<std::string>> specs =
      ComponentUtilities::GetComponentSpecs(kUniversalPreprocComponents);
  CHECK(specs.ok()) << specs.status();
  CHECK(specs->insert(kUniversalPreprocKelpSlimSegmenter).second);
  absl::StatusOr<std::set<std::string>> segmenters =
      ComponentUtilities::GetComponentSpecs(kUniversalPreprocSegmenters);
  CHECK(segmenters.ok()) << segmenters.status();
  for (const std::string& spec : *segmenters) {
    CHECK(specs->insert(spec).second);
  }
  factory_ = std::make_unique<UniversalPreprocComponentFactory>();
  for (const std::string& spec : *specs) factory_->CreateComponent(spec);
  phone_pattern_ = Compile(kPhonePattern);
  abbreviation_pattern_ = Compile(kAbbreviationPattern);
  hashtag_pattern_ = Compile(kHashtagPattern);
  tag_pattern_ = Compile(kTagPattern);
  tag_names_ = {"a", "br"};
  FillNormalizationMap();
}

UniversalPreprocessor2::~UniversalPreprocessor2() = default;

// ---- Character normalisation ----

void UniversalPreprocessor2::FillNormalizationMap() {
  auto& map = normalization_map_;
  // Decimal digits of sixteen scripts; the zero of each.
  for (int zero : {0x0660, 0x06F0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0BE6,
                   0x0C66, 0x0CE6, 0x0D66, 0x0E50, 0x0ED0, 0x0F20, 0x1040,
                   0x1090, 0x17E0}) {
    for (int k = 0; k < 10; ++k) map[zero + k] = '0' + k;
  }
  // Full-width ASCII; the reverse solidus stays, the grave accent becomes an
  // apostrophe.
  for (int c = 0xFF01; c <= 0xFF5E; ++c) {
    if (c != 0xFF3C) map[c] = c - 0xFEE0;
  }
  map[0xFF40] = '\'';

  struct Range {
    int first;
    int last;
  };
  auto add = [&map](int target, std::initializer_list<Range> sources) {
    for (const Range& r : sources) {
      for (int c = r.first; c <= r.last; ++c) map[c] = target;
    }
  };
  add('!', {{0x203C, 0x203C}, {0xFE57, 0xFE57}});
  add('"', {{0x00AB, 0x00AB}, {0x00BB, 0x00BB}, {0x201C, 0x201F},
            {0x2033, 0x2034}, {0x2036, 0x2037}, {0x2057, 0x2057},
            {0x300A, 0x3011}, {0x3014, 0x3017}, {0x301D, 0x301F},
            {0xFF62, 0xFF63}});
  add('#', {{0xFE5F, 0xFE5F}});
  add('$', {{0xFE69, 0xFE69}});
  add('%', {{0x066A, 0x066A}, {0x2030, 0x2031}, {0xFE6A, 0xFE6A}});
  add('&', {{0xFE60, 0xFE60}});
  add('\'', {{0x2018, 0x201B}, {0x2032, 0x2032}, {0x2035, 0x2035},
             {0xFF40, 0xFF40}});
  add('(', {{0x0F3A, 0x0F3A}, {0x0F3C, 0x0F3C}, {0xFE59, 0xFE59},
            {0xFF5F, 0xFF5F}});
  add(')', {{0x0F3B, 0x0F3B}, {0x0F3D, 0x0F3D}, {0xFE5A, 0xFE5A},
            {0xFF60, 0xFF60}});
  add('*', {{0x2217, 0x2217}, {0xFE61, 0xFE61}});
  add('+', {{0xFE62, 0xFE62}});
  add(',', {{0x055D, 0x055D}, {0x060C, 0x060C}, {0x0F14, 0x0F14},
            {0x1363, 0x1363}, {0x3001, 0x3001}, {0xFE50, 0xFE51},
            {0xFF64, 0xFF64}});
  add('-', {{0x00AD, 0x00AD}, {0x2010, 0x2015}, {0x2212, 0x2212},
            {0xFE58, 0xFE58}, {0xFE63, 0xFE63}});
  add('.', {{0x0589, 0x0589}, {0x06D4, 0x06D4}, {0x0964, 0x0965},
            {0x0970, 0x0970}, {0x09F7, 0x09F7}, {0x0F08, 0x0F08},
            {0x0F0D, 0x0F0F}, {0x0F11, 0x0F11}, {0x104A, 0x104B},
            {0x1362, 0x1362}, {0x17D4, 0x17D5}, {0x2024, 0x2024},
            {0x3002, 0x3002}, {0xFE52, 0xFE52}, {0xFF61, 0xFF61}});
  add('/', {{0x2215, 0x2215}});
  add(':', {{0x1365, 0x1366}, {0x17D6, 0x17D6}, {0xFE55, 0xFE55}});
  add(';', {{0x061B, 0x061B}, {0x1364, 0x1364}, {0xFE54, 0xFE54}});
  add('<', {{0x2039, 0x2039}, {0x3008, 0x3008}, {0xFE64, 0xFE64}});
  add('=', {{0xFE66, 0xFE66}});
  add('>', {{0x203A, 0x203A}, {0x3009, 0x3009}, {0xFE65, 0xFE65}});
  add('?', {{0x061F, 0x061F}, {0x1367, 0x1367}, {0x2047, 0x2047},
            {0xFE56, 0xFE56}});
  add('@', {{0xFE6B, 0xFE6B}});
  add('[', {{0xFE5D, 0xFE5D}});
  add('\\', {{0x2216, 0x2216}, {0xFE68, 0xFE68}});
  add(']', {{0xFE5E, 0xFE5E}});
  add('{', {{0xFE5B, 0xFE5B}});
  add('}', {{0xFE5C, 0xFE5C}});
  add(0x00A2, {{0xFFE0, 0xFFE0}});
  add(0x00A3, {{0xFFE1, 0xFFE1}});
  add(0x00A5, {{0xFFE5, 0xFFE5}});
  add(0x20A9, {{0xFFE6, 0xFFE6}});

  bmp_normalization_.resize(0x10000);
  for (int c = 0; c < 0x10000; ++c) {
    bmp_normalization_[c] = static_cast<uint16_t>(NormalizedCharacter(c));
  }
  // MakeWorkingCopy copies ASCII byte by byte.
  for (int c = 0; c < 0x80; ++c) CHECK_LT(bmp_normalization_[c], 0x80);
}

int UniversalPreprocessor2::NormalizedCharacter(int c) const {
  if (BecomesSpace(c) || !UniLib::IsInterchangeValid(c)) return ' ';
  const auto it = normalization_map_.find(c);
  return it == normalization_map_.end() ? c : it->second;
}

void UniversalPreprocessor2::NormalizeCharacters(
    Language language, const std::string& text, std::string* normalized,
    std::vector<int>* norm_to_orig_position_map) const {
  CHECK(norm_to_orig_position_map);
  CHECK(normalized);
  MakeWorkingCopy(text, normalized, norm_to_orig_position_map);
  // At most four output bytes per input byte, and the end entry.
  norm_to_orig_position_map->resize(4 * text.size() + 1, -1);
}

void UniversalPreprocessor2::MakeWorkingCopy(absl::string_view text,
                                             std::string* normalized,
                                             std::vector<int>* map) const {
  const char* const data = text.data();
  const int size = static_cast<int>(text.size());
  // Both are written through pointers and kept large enough for the
  // character being written (UTFmax bytes) and the rest of the text byte
  // for byte, so that ASCII runs, most of a text, need no test. They grow
  // when that room runs short: an ill-formed byte is written as the three
  // bytes of U+FFFD.
  normalized->clear();
  map->clear();
  normalized->resize(text.size());
  map->resize(text.size() + 1);
  char* bytes = normalized->data();
  int* positions = map->data();
  const uint16_t* const table = bmp_normalization_.data();
  size_t out = 0;
  int previous = -1;  // the code point decoded last
  int orig = 0;
  while (orig < size) {
    // ASCII other than the grave accent maps to one ASCII byte.
    const int run_start = orig;
    while (orig < size) {
      const unsigned char byte = data[orig];
      if (byte >= 0x80 || byte == '`') break;
      bytes[out] = static_cast<char>(table[byte]);
      positions[out] = orig;
      ++out;
      ++orig;
    }
    if (orig > run_start) previous = data[orig - 1];
    if (orig == size) break;
    int c;
    int consumed = DecodeOne(data + orig, size - orig, &c);
    int output;
    if (c < 0x80 && c != '`') {
      output = table[c];
    } else if (IsHalfWidthKatakana(c)) {
      int mark = -1;
      int mark_length = 0;
      if (orig + consumed < size) {
        mark_length = DecodeOne(data + orig + consumed, size - orig - consumed,
                                &mark);
      }
      const bool has_mark = IsHalfWidthSoundMark(mark);
      const std::string half_width(data + orig,
                                   consumed + (has_mark ? mark_length : 0));
      CHECK(half_width.size() == 3 || half_width.size() == 6);
      std::string full_width;
      UTF8HalfWidthKatakanaToFullWidth(half_width, &full_width);
      DecodeOne(full_width.data(), full_width.size(), &output);
      // The mark combined with the letter: both input characters map to the
      // one output character.
      if (has_mark && full_width.size() == 3) consumed += mark_length;
    } else if (c == 0x1361) {
      // Two Ethiopic wordspaces end a sentence.
      int next = -1;
      int next_length = 0;
      if (orig + consumed < size) {
        next_length = DecodeOne(data + orig + consumed, size - orig - consumed,
                                &next);
      }
      if (next == 0x1361) {
        output = '.';
        consumed += next_length;
      } else {
        output = c;
      }
    } else if (c == '`' && IsArmenian(previous)) {
      // The Armenian comma is often typed as a grave accent.
      output = normalization_map_.at(0x055D);
    } else if (c < static_cast<int>(bmp_normalization_.size())) {
      output = table[c];
    } else {
      output = NormalizedCharacter(c);
    }
    // Only an Armenian letter before it matters, so a sound mark taken
    // with its letter need not be remembered.
    previous = c;
    const int start = orig;
    orig += consumed;
    // Room for this character, UTFmax bytes at most, and the rest.
    const size_t needed = out + UTFmax + (size - orig);
    if (needed > normalized->size()) {
      normalized->resize(needed + text.size() / 4);
      map->resize(normalized->size() + 1);
      bytes = normalized->data();
      positions = map->data();
    }
    // Stored one by one: a call to copy or fill a few bytes costs more.
    positions[out] = start;
    positions[out + 1] = -1;  // past the end of a shorter character, the
    positions[out + 2] = -1;  // entries are written again
    positions[out + 3] = -1;
    int length;
    if (output < 0x80) {
      bytes[out] = static_cast<char>(output);
      length = 1;
    } else if (output == c && IsOwnEncoding(c, consumed)) {
      // Unchanged and well-formed: the input bytes are its encoding.
      for (int k = 0; k < consumed; ++k) bytes[out + k] = data[start + k];
      length = consumed;
    } else {
      length = EncodingUtils::EncodeAsUTF8Char(output, bytes + out);
    }
    out += length;
  }
  positions[out] = orig;
  normalized->resize(out);
  map->resize(out + 1);
}

void UniversalPreprocessor2::UnNormalizeCharacters(
    const std::string& orig_text,
    const std::vector<int>& norm_to_orig_position_map, int offset,
    std::list<Token>* tokens) const {
  MapTokensBack(orig_text, norm_to_orig_position_map, offset, tokens);
}

Language UniversalPreprocessor2::DetectTextLanguage(
    const std::string& text) const {
  return DetectLanguage(text);
}

// ---- Splitting ----

std::list<Token>::iterator UniversalPreprocessor2::SplitToken(
    const std::vector<Token>& splice, std::list<Token>* tokens,
    std::list<Token>::iterator position, bool advance) const {
  CHECK(!splice.empty());
  int cursor = position->begin;
  for (const Token& piece : splice) {
    const absl::string_view text = absl::StripAsciiWhitespace(piece.text);
    CHECK(!text.empty());
    const int length = static_cast<int>(text.size());
    tokens->insert(position, Token(text, piece.is_fixed, cursor,
                                   cursor + length));
    cursor += length;
  }
  if (cursor != position->end) {
    LOG(FATAL) << "invalid token splice:\n'" << splice << "'\n"
               << "original text: '" << position->text << "'";
  }
  const auto first = std::prev(position, splice.size());
  const auto after = tokens->erase(position);
  return advance ? after : first;
}

void UniversalPreprocessor2::GetTagSeparatedTokens(
    std::list<Token>* tokens) const {
  auto it = tokens->begin();
  while (it != tokens->end()) {
    if (it->is_fixed) {
      ++it;
      continue;
    }
    const std::string& text = it->text;
    bool cut = false;
    size_t search_start = 0;
    while (!cut) {
      const size_t lt = text.find('<', search_start);
      if (lt == std::string::npos) break;
      const size_t gt = text.find('>', lt);
      if (gt == std::string::npos) break;
      const std::string candidate = text.substr(lt, gt - lt + 1);
      if (!IsTag(candidate)) {
        search_start = gt + 1;
        continue;
      }
      const int b = it->begin;
      const int n = candidate.size();
      const absl::string_view before = absl::string_view(text).substr(0, lt);
      const absl::string_view after = absl::string_view(text).substr(gt + 1);
      if (!before.empty() && !OnlyWhitespace(before)) {
        tokens->insert(it, Token(before, it->is_fixed, b, b + lt));
      }
      tokens->insert(it, Token(candidate, true, b + lt, b + lt + n));
      auto resume = std::next(it);
      if (!after.empty() && !OnlyWhitespace(after)) {
        resume = tokens->insert(
            it, Token(after, it->is_fixed, b + lt + n, it->end));
      }
      tokens->erase(it);
      it = resume;
      cut = true;
    }
    if (!cut) ++it;
  }
}

void UniversalPreprocessor2::GetWhitespaceSeparatedTokens(
    std::list<Token>* tokens) const {
  auto it = tokens->begin();
  while (it != tokens->end()) {
    if (it->is_fixed) {
      ++it;
      continue;
    }
    const absl::string_view text = it->text;
    size_t start = 0;
    while (start < text.size()) {
      size_t space = text.find(' ', start);
      if (space == absl::string_view::npos) space = text.size();
      if (space > start) {
        tokens->insert(it, Token(text.substr(start, space - start), false,
                                 it->begin + start));
      }
      start = space + 1;
    }
    it = tokens->erase(it);
  }
}

namespace {

// The byte offsets of `text` (a token without spaces) where neighbouring
// characters belong to scripts written apart. `running`, the script of the
// text before, carries over from one token to the next.
void FindScriptCuts(absl::string_view text, int* running,
                    std::vector<int>* cuts) {
  const char* const data = text.data();
  const int size = static_cast<int>(text.size());
  cuts->clear();
  int previous = 0;
  for (int i = 0; i < size;) {
    int c;
    const int length = DecodeOne(data + i, size - i, &c);
    int script = GetUnicodeScript(c);
    if (script == UScript_Common) {
      if (IsInheritingMark(c)) {
        script = *running;
      } else if (c == '.' && *running == UScript_Thai) {
        script = UScript_Thai;
      }
    }
    int effective;
    if (IsAsciiDigitCodePoint(previous) && IsDateSuffix(c)) {
      effective = script;
    } else if (AreCompatibleClasses(ScriptClass(script),
                                    ScriptClass(*running))) {
      effective = *running != UScript_Common ? *running : script;
    } else {
      if (i > 0) cuts->push_back(i);
      effective = script;
    }
    *running = i == 0 ? script : effective;
    previous = c;
    i += length;
  }
}

}  // namespace

void UniversalPreprocessor2::GetScriptSeparatedTokens(
    std::list<Token>* tokens) const {
  int running = UScript_Common;
  std::vector<int> cuts;  // byte offsets where a space goes in
  std::string output;
  std::vector<Token> pieces;
  auto it = tokens->begin();
  while (it != tokens->end()) {
    if (it->is_fixed) {
      ++it;
      continue;
    }
    const std::string& text = it->text;
    FindScriptCuts(text, &running, &cuts);
    if (cuts.empty()) {
      ++it;
      continue;
    }
    // The input bytes, not a re-encoding, so that lengths stay exact.
    output.clear();
    int copied = 0;
    for (const int cut : cuts) {
      output.append(text, copied, cut - copied);
      output.push_back(' ');
      copied = cut;
    }
    output.append(text, copied, std::string::npos);
    VLOG(1) << "Script separated: " << output;
    pieces.clear();
    TextToTokens(output, &pieces);
    it = SplitToken(pieces, tokens, it, true);
  }
}

namespace {

// ScriptClass and IsNoSpaceClass of every script, looked up per character.
struct ScriptClassTable {
  ScriptClassTable() {
    for (int script = 0; script < 256; ++script) {
      script_class[script] = static_cast<uint8_t>(ScriptClass(script));
      no_space[script] = IsNoSpaceClass(script_class[script]);
    }
    for (int c = 0; c < 0x80; ++c) {
      ascii_script[c] = static_cast<uint8_t>(GetUnicodeScript(c));
      // CutAtSpacesAndScripts counts on it.
      CHECK(ascii_script[c] == UScript_Latin ||
            ascii_script[c] == UScript_Common);
    }
  }
  // AreCompatibleClasses of the classes of two scripts.
  bool Compatible(int x, int y) const {
    const int a = script_class[x];
    const int b = script_class[y];
    if (a == b) return true;
    if (a == 0) return !no_space[y];
    if (b == 0) return !no_space[x];
    return false;
  }
  // Scripts fit in a byte (GetUnicodeScript).
  uint8_t script_class[256];
  bool no_space[256];
  // GetUnicodeScript of ASCII, without a call per character.
  uint8_t ascii_script[0x80];
};

static_assert(UScript_Common == 0, "Common is class 0");

// GetWhitespaceSeparatedTokens and then GetScriptSeparatedTokens of one
// unfixed token in one pass over its characters: calls emit(from, to,
// classes) for every piece [from, to) of `text`, with the ByteClasses of
// its bytes. The working copy holds no other ASCII
// space than " ". `running`, the script of the text before, carries over
// from one token to the next.
template <typename Emit>
void CutAtSpacesAndScripts(absl::string_view text, int* running, Emit emit) {
  static const ScriptClassTable* const kClasses = new ScriptClassTable;
  const ScriptClassTable& classes = *kClasses;
  const char* const data = text.data();
  const int size = static_cast<int>(text.size());
  int piece_start = -1;  // of the piece being scanned; -1 between words
  int previous = 0;      // the character before, within the word
  ByteClasses bytes;     // of the piece being scanned
  for (int i = 0; i < size;) {
    if (data[i] == ' ') {
      if (piece_start >= 0) emit(piece_start, i, bytes);
      piece_start = -1;
      ++i;
      continue;
    }
    if (piece_start >= 0 &&
        (*running == UScript_Latin || *running == UScript_Common)) {
      // Within a Latin or Common word an ASCII character (Latin or Common
      // itself) cuts nothing and is no date suffix: a letter only makes the
      // word Latin. Most of a text goes this way.
      int word_script = *running;
      const int run_start = i;
      while (i < size) {
        const unsigned char byte = data[i];
        if (byte >= 0x80 || byte == ' ') break;
        if (word_script == UScript_Common) {
          word_script = classes.ascii_script[byte];
        }
        bytes.Add(byte);
        ++i;
      }
      *running = word_script;
      if (i > run_start) {
        previous = static_cast<unsigned char>(data[i - 1]);
        continue;
      }
    }
    int c;
    int length;
    int script;
    if (static_cast<unsigned char>(data[i]) < 0x80) {
      c = data[i];
      length = 1;
      script = classes.ascii_script[c];
    } else {
      length = DecodeOne(data + i, size - i, &c);
      script = GetUnicodeScript(c);
    }
    if (script == UScript_Common) {
      if (IsInheritingMark(c)) {
        script = *running;
      } else if (c == '.' && *running == UScript_Thai) {
        script = UScript_Thai;
      }
    }
    if (piece_start < 0) {
      // The first character of a word.
      piece_start = i;
      bytes = ByteClasses();
      *running = script;
    } else if (IsAsciiDigitCodePoint(previous) && IsDateSuffix(c)) {
      *running = script;
    } else if (classes.Compatible(script, *running)) {
      if (*running == UScript_Common) *running = script;
    } else {
      emit(piece_start, i, bytes);
      piece_start = i;
      bytes = ByteClasses();
      *running = script;
    }
    for (int k = 0; k < length; ++k) bytes.Add(data[i + k]);
    previous = c;
    i += length;
  }
  if (piece_start >= 0) emit(piece_start, size, bytes);
}

}  // namespace

void UniversalPreprocessor2::GetSpaceAndScriptSeparatedTokens(
    std::list<Token>* tokens) const {
  int running = UScript_Common;
  auto it = tokens->begin();
  while (it != tokens->end()) {
    if (it->is_fixed) {
      ++it;
      continue;
    }
    const absl::string_view text = it->text;
    const int begin = it->begin;
    CutAtSpacesAndScripts(text, &running,
                          [&](int from, int to, const ByteClasses&) {
      tokens->emplace(it, text.substr(from, to - from), false, begin + from,
                      begin + to);
    });
    it = tokens->erase(it);
  }
}

// ---- Fixed tokens ----

void UniversalPreprocessor2::GetFixedTokenAnnotation(
    const std::list<Token>& tokens,
    std::list<Token>::iterator position) const {
  Token& token = *position;
  if (token.is_fixed) return;
  token.is_fixed =
      MustStayWhole(token.text, std::next(position) != tokens.end());
}

bool UniversalPreprocessor2::MustStayWhole(absl::string_view text,
                                           bool has_next) const {
  const ByteClasses bytes(text);
  return MustStayWhole(text, has_next, bytes.any, bytes.all);
}

bool UniversalPreprocessor2::MustStayWhole(absl::string_view text,
                                           bool has_next, uint8_t any_classes,
                                           uint8_t all_classes) const {
  const auto fix = [text](const char* reason) {
    VLOG(1) << reason << text;
    return true;
  };
  if (IsSingleCodePoint(text)) return fix("Fix single char token ");
  // (\w+)
  if (!text.empty() && (all_classes & kWordByte) != 0) {
    return fix("Fix alpha token ");
  }
  const bool has_digit = (any_classes & kDigitByte) != 0;
  // A telephone number holds an area code in brackets.
  if (has_digit &&
      (IsNumber(text) || IsFraction(text) || IsTime(text) ||
       ((any_classes & kOpeningParenthesisByte) != 0 &&
        re2::RE2::FullMatch(AsPiece(text), *phone_pattern_)))) {
    return fix("Fix number token ");
  }
  // "1." ends a sentence when nothing follows it.
  if (has_digit && has_next && IsCardinal(text)) {
    return fix("Fix cardinal token ");
  }
  if (token_matcher_.HasToken(text)) {
    return fix("Fix TokenMatch-listed token ");
  }
  if (IsGenericAbbreviation(text)) return fix("Fix abbreviation token ");
  // Neither is without a period.
  if ((any_classes & kPeriodByte) != 0 && IsUrlOrEmail(text)) {
    return fix("Fix url/email token ");
  }
  if (IsTwitterLink(text)) {
    VLOG(1) << "Fix twitter hashtag or link";
    return true;
  }
  return false;
}

bool UniversalPreprocessor2::IsTag(absl::string_view text) const {
  if (text.empty()) return false;
  const size_t name_start = absl::StartsWith(text, "</") ? 2 : 1;
  std::string name;
  if (name_start < text.size()) {
    size_t name_end = text.find_first_of(" />", name_start);
    if (name_end == std::string::npos) name_end = text.size();
    name = std::string(text.substr(name_start, name_end - name_start));
  }
  VLOG(1) << "potential tagname: " << name;
  if (tag_names_.count(UniLib::ToLower(name.data(), name.size())) == 0) {
    return false;
  }
  if (!re2::RE2::FullMatch(AsPiece(text), *tag_pattern_)) return false;
  VLOG(1) << "Found tag: '" << text << "'";
  return true;
}

bool UniversalPreprocessor2::IsGenericAbbreviation(
    absl::string_view text) const {
  if (text.empty() || text.back() != '.') return false;
  if (std::all_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80;
      })) {
    return IsAsciiAbbreviation(text);
  }
  return re2::RE2::FullMatch(AsPiece(text), *abbreviation_pattern_);
}

bool UniversalPreprocessor2::IsUrlOrEmail(absl::string_view text) const {
  // A loop: most tokens are too short for a call to pay.
  if (std::find(text.begin(), text.end(), '.') == text.end() ||
      EndsWithTrailingSymbol(text)) {
    return false;
  }
  if (UPP2Utilities::IsValidUrl(text)) {
    VLOG(1) << "Is good url: " << text;
    return true;
  }
  if (UPP2Utilities::IsValidAddress(text)) {
    VLOG(1) << "Is good email: " << text;
    return true;
  }
  return false;
}

bool UniversalPreprocessor2::IsTwitterLink(absl::string_view text) const {
  return !text.empty() && (text[0] == '@' || text[0] == '#') &&
         re2::RE2::FullMatch(AsPiece(text), *hashtag_pattern_);
}

bool UniversalPreprocessor2::EndsWithTrailingSymbol(
    absl::string_view text) const {
  static const upp_internal::ByteSet kTrailing(kSymbolsTrailingURL);
  return !text.empty() && kTrailing.Contains(text.back());
}


// ---- Tokenising ----

UniversalPreprocessor2* UniversalPreprocessor2::GetSingleton() {
  static UniversalPreprocessor2* const instance = new UniversalPreprocessor2();
  return instance;
}

std::string UniversalPreprocessor2::GetDefaultTodo() {
  return absl::GetFlag(FLAGS_universal_preproc_todo);
}

absl::Status UniversalPreprocessor2::CheckTodo(absl::string_view todo) const {
  for (const absl::string_view item :
       absl::StrSplit(todo, ':', absl::SkipEmpty())) {
    if (factory_->GetComponent(item) == nullptr) {
      return absl::InvalidArgumentError(
          absl::StrCat("Unable to get ", typeid(UniversalPreprocComponent).name(),
                       " for spec: '", item, "'"));
    }
  }
  return absl::OkStatus();
}

std::vector<const UniversalPreprocComponent*>
UniversalPreprocessor2::GetOperations(absl::string_view todo) const {
  return CachedOperations(todo).list;
}

const UniversalPreprocessor2::Operations&
UniversalPreprocessor2::CachedOperations(absl::string_view todo) const {
  absl::MutexLock lock(&operations_cache_->mutex);
  auto& cached = operations_cache_->operations;
  if (const auto it = cached.find(todo); it != cached.end()) {
    return it->second;
  }
  std::vector<const UniversalPreprocComponent*> operations;
  for (const absl::string_view item :
       absl::StrSplit(todo, ':', absl::SkipEmpty())) {
    operations.push_back(factory_->GetComponentOrDie(item));
  }
  return cached.emplace(todo, Operations(std::move(operations)))
      .first->second;
}

void UniversalPreprocessor2::Tokenize(absl::string_view text,
                                      std::vector<Token>* tokens) const {
  Tokenize(i18n::languages::UNKNOWN_LANGUAGE, text, tokens);
}

void UniversalPreprocessor2::Tokenize(Language language,
                                      absl::string_view text,
                                      std::vector<Token>* tokens) const {
  Tokenize(language, GetDefaultTodo(), text, tokens);
}

void UniversalPreprocessor2::Tokenize(Language language,
                                      absl::string_view todo,
                                      absl::string_view text,
                                      std::vector<Token>* tokens) const {
  CHECK(tokens != nullptr);
  tokens->clear();
  // An unknown todo item stops the process also for an empty text.
  const Operations& operations = CachedOperations(todo);
  if (text.empty()) return;
  if (language == i18n::languages::UNKNOWN_LANGUAGE) {
    language = DetectLanguage(text);
  }
  TokenizeOne(language, operations, text, false, 0, tokens);
}

void UniversalPreprocessor2::Tokenize(Language language,
                                      absl::string_view todo,
                                      const std::list<Token>& input,
                                      std::vector<Token>* tokens) const {
  CHECK(tokens != nullptr);
  tokens->clear();
  if (input.empty()) return;
  if (language == i18n::languages::UNKNOWN_LANGUAGE) {
    std::string all_text;
    for (const Token& token : input) all_text += token.text;
    language = DetectTextLanguage(all_text);
  }
  const Operations& operations = CachedOperations(todo);
  for (const Token& token : input) {
    if (token.text.empty()) continue;
    TokenizeOne(language, operations, token.text, token.is_fixed, token.begin,
                tokens);
  }
}

void UniversalPreprocessor2::TokenizeOne(Language language,
                                         const Operations& operations,
                                         absl::string_view text, bool is_fixed,
                                         int begin,
                                         std::vector<Token>* tokens) const {
  // Tokens are spans of the working copy, kept as a stack: the token on
  // top is the next one, so that the pieces of a split one are offered
  // first, in order. Only tokens whose text a sub-component rewrote own
  // bytes.
  std::string normalized;
  std::vector<int> norm_to_orig_position_map;
  MakeWorkingCopy(text, &normalized, &norm_to_orig_position_map);
  const int size = static_cast<int>(normalized.size());
  std::vector<WorkingToken> pending;
  pending.reserve(size / 4 + 8);
  if (is_fixed) {
    pending.emplace_back(0, size, true);
  } else {
    // Tags are rare: the list stages cut them.
    std::list<Token> tagged;
    if (normalized.find('<') != std::string::npos) {
      tagged.emplace_back(normalized, false, 0, size);
      GetTagSeparatedTokens(&tagged);
    }
    int running = UScript_Common;
    const auto cut = [&](int span_begin, int span_end) {
      CutAtSpacesAndScripts(
          absl::string_view(normalized).substr(span_begin,
                                               span_end - span_begin),
          &running, [&](int from, int to, const ByteClasses& bytes) {
            pending.emplace_back(span_begin + from, span_begin + to, bytes);
          });
    };
    if (tagged.empty()) {
      cut(0, size);
    } else {
      for (const Token& token : tagged) {
        if (token.is_fixed) {
          pending.emplace_back(token.begin, token.end, true);
        } else {
          cut(token.begin, token.end);
        }
      }
    }
    std::reverse(pending.begin(), pending.end());
  }
  std::string rewritten;
  const auto text_of = [&](const WorkingToken& token) {
    const absl::string_view bytes =
        token.rewritten < 0 ? absl::string_view(normalized)
                            : absl::string_view(rewritten);
    return bytes.substr(token.rewritten < 0 ? token.begin : token.rewritten,
                        token.end - token.begin);
  };
  if (VLOG_IS_ON(1)) {
    std::vector<Token> spans;
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
      spans.emplace_back(text_of(*it), it->is_fixed, it->begin, it->end);
    }
    VLOG(1) << "Script separated tokens: " << spans;
  }

  const auto emit = [&](const WorkingToken& token) {
    const auto [b, e] = MapSpanBack(text, norm_to_orig_position_map,
                                    token.begin, token.end);
    tokens->emplace_back(text.substr(b, e - b), token.is_fixed, b + begin,
                         e + begin);
  };
  std::vector<Token> new_tokens;
  while (!pending.empty()) {
    // Field by field: a piece pushed just before is read back at once.
    const WorkingToken& top = pending.back();
    WorkingToken current(top.begin, top.end, top.is_fixed, top.rewritten);
    current.has_classes = top.has_classes;
    current.any_classes = top.any_classes;
    current.all_classes = top.all_classes;
    pending.pop_back();
    const absl::string_view current_text = text_of(current);
    if (!current.is_fixed) {
      const ByteClasses bytes =
          current.has_classes
              ? ByteClasses(current.any_classes, current.all_classes)
              : ByteClasses(current_text);
      current.is_fixed =
          MustStayWhole(current_text, !pending.empty(), bytes.any, bytes.all);
    }
    if (current.is_fixed) {
      VLOG(1) << "Skip token: " << current_text;
      emit(current);
      continue;
    }
    // Most sub-components act on a few bytes only: those that need none of
    // the token's are not asked.
    const uint64_t askers = operations.Askers(current_text);
    bool replaced = false;
    for (size_t k = operations.NextAsker(current_text, askers, 0);
         k < operations.list.size();
         k = operations.NextAsker(current_text, askers, k + 1)) {
      const UniversalPreprocComponent* operation = operations.list[k];
      new_tokens.clear();
      operation->TokenizeText(language, current_text, &new_tokens);
      if (new_tokens.empty()) continue;
      VLOG(1) << operation->GetShortName() << "\t"
              << "Tokenized text(" << current_text.size() << ") "
              << current_text.substr(0, 100) << " into " << new_tokens;
      if (new_tokens.size() == 1) {
        CHECK(new_tokens[0].is_fixed)
            << operation->GetShortName() << " tokenized " << current_text
            << " into a single token with is_fixed == false. "
            << "It must return empty new_tokens instead, "
            << "which is equivalent and faster.";
      }
      // SplitToken on spans: the pieces, trimmed, laid end to end.
      const size_t first_piece = pending.size();
      int cursor = current.begin;
      for (const Token& piece : new_tokens) {
        const absl::string_view piece_text =
            absl::StripAsciiWhitespace(piece.text);
        CHECK(!piece_text.empty());
        const int length = static_cast<int>(piece_text.size());
        int32_t rewritten_at = -1;
        if (cursor + length > size ||
            piece_text !=
                absl::string_view(normalized).substr(cursor, length)) {
          rewritten_at = static_cast<int32_t>(rewritten.size());
          rewritten.append(piece_text.data(), piece_text.size());
        }
        pending.emplace_back(cursor, cursor + length, piece.is_fixed,
                             rewritten_at);
        cursor += length;
      }
      if (cursor != current.end) {
        LOG(FATAL) << "invalid token splice:\n'" << new_tokens << "'\n"
                   << "original text: '" << text_of(current) << "'";
      }
      std::reverse(pending.begin() + first_piece, pending.end());
      // Two or more pieces: the first is annotated and offered to every
      // operation again. One piece is fixed: move past it.
      if (new_tokens.size() == 1) {
        emit(pending.back());
        pending.pop_back();
      }
      replaced = true;
      break;
    }
    if (!replaced) emit(current);
  }
}

// ---- Whole-text normalisation ----

void UniversalPreprocessor2::Normalize(std::string* text) {
  Normalize(i18n::languages::UNKNOWN_LANGUAGE, text, nullptr, false);
}

void UniversalPreprocessor2::Normalize(Language language, std::string* text,
                                       OffsetMap* offset_map,
                                       bool malayalam_chillu) {
  CHECK(text != nullptr);
  CHECK(language != i18n::languages::BURMESE)
      << "Normalize not implemented for BURMESE on mobile";
  CHECK(language != i18n::languages::HAWAIIAN)
      << "Normalize not implemented for HAWAIIAN on mobile";
  UniLib::CoerceToStructurallyValid(text, ' ');
  std::string result;
  NormalizeUTF8::NormalizeForDisplay(*text, true, &result, offset_map);
  if (language == i18n::languages::MALAYALAM || malayalam_chillu) {
    NormalizeMalayalamChilluEncoding(&result, offset_map);
  }
  *text = std::move(result);
}

std::string UniversalPreprocessor2::GetTokenizedText(const std::string& text) {
  std::string normalized = text;
  Normalize(&normalized);
  std::vector<Token> tokens;
  GetSingleton()->Tokenize(i18n::languages::UNKNOWN_LANGUAGE, GetDefaultTodo(),
                           normalized, &tokens);
  return GetText(tokens);
}

std::string UniversalPreprocessor2::GetText(const std::vector<Token>& tokens) {
  std::string text;
  for (const Token& token : tokens) {
    if (!text.empty()) text += ' ';
    text += token.text;
  }
  return text;
}

}  // namespace universal_preprocessor
}  // namespace nlp
