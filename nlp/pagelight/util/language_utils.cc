#include "nlp/pagelight/util/language_utils.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "absl/strings/ascii.h"
#include "file/path/path.h"

namespace pagelight {
namespace {

// Sorted for the binary search.
constexpr const char* kComplexPageLightLangs[] = {
    "ar", "bn", "fa", "gu", "hi", "hmn", "hy", "iw", "ka", "km", "kn",
    "lo", "ml", "mr", "my", "ne", "pa",  "ta", "te", "th", "ur"};

constexpr const char* kUnsegmentedLangs[] = {
    "ban", "ja", "jv", "jw", "km", "ko", "lo", "my", "su", "th", "zh"};

constexpr const char* kUnsegmentedNoSegmenterLangs[] = {
    "ban", "jv", "jw", "km", "lo", "my", "su"};

template <size_t N>
bool BaseCodeIn(absl::string_view code, const char* const (&table)[N]) {
  const absl::string_view base = GetBaseLanguageCode(code);
  for (const char* row : table) {
    if (base == row) return true;
  }
  return false;
}

template <typename Map>
std::string MappedOrSame(const Map& map, const std::string& code) {
  auto it = map.find(code);
  return it == map.end() ? code : it->second;
}

int SequenceLength(uint8_t lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  return 4;
}

int Decode(const uint8_t* p, int length) {
  switch (length) {
    case 1:
      return p[0];
    case 2:
      return ((p[0] & 0x1F) << 6) | (p[1] & 0x3F);
    case 3:
      return ((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    default:
      return ((p[0] & 0x07) << 18) | ((p[1] & 0x3F) << 12) |
             ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
  }
}

}  // namespace

bool PageLightLangIsComplexScriptForRendering(const char* code) {
  if (code == nullptr) return false;
  const auto* begin = std::begin(kComplexPageLightLangs);
  const auto* end = std::end(kComplexPageLightLangs);
  const auto* it = std::lower_bound(
      begin, end, code,
      [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
  return it != end && std::strcmp(*it, code) == 0;
}

const std::set<std::string>& GetRTLPageLightLangs() {
  static const auto* langs =
      new std::set<std::string>{"ar", "iw", "ku", "fa", "ur", "yi"};
  return *langs;
}

bool PageLightLangIsRightToLeft(const char* code) {
  return code != nullptr && GetRTLPageLightLangs().count(code) > 0;
}

const std::map<std::string, std::string>& GetServiceToPageLightLangs() {
  static const auto* langs = new std::map<std::string, std::string>{
      {"zh-CN", "zh-Hans"}, {"zh-TW", "zh-Hant"}, {"sr", "sr-Cyrl"}};
  return *langs;
}

const std::map<std::string, std::string>& GetPageLightToServiceLangs() {
  static const auto* langs = new std::map<std::string, std::string>{
      {"zh-Hans", "zh-CN"}, {"zh-Hant", "zh-TW"}, {"sr-Cyrl", "sr"}};
  return *langs;
}

std::string GetPageLightLangFromServiceLang(const std::string& code) {
  return MappedOrSame(GetServiceToPageLightLangs(), code);
}

std::string GetServiceLangFromPageLightLang(const std::string& code) {
  return MappedOrSame(GetPageLightToServiceLangs(), code);
}

std::string GetDLCNameForPageLightLang(const std::string& code) {
  if (code == "zh-Hans" || code == "zh-Hant") return "zh";
  if (code == "sr-Cyrl") return "sr";
  return code;
}

std::string GetDictionaryLangFromServiceLang(const std::string& code) {
  return GetDLCNameForPageLightLang(GetPageLightLangFromServiceLang(code));
}

absl::string_view GetBaseLanguageCode(absl::string_view code) {
  return code.substr(0, code.find('-'));
}

bool IsUnsegmentedLanguageCode(absl::string_view code) {
  return BaseCodeIn(code, kUnsegmentedLangs);
}

bool IsUnsegmentedNoSegmenterLanguageCode(absl::string_view code) {
  return BaseCodeIn(code, kUnsegmentedNoSegmenterLangs);
}

bool IsChinese(absl::string_view code) {
  return GetBaseLanguageCode(code) == "zh";
}

bool IsChineseTraditional(absl::string_view code) { return code == "zh-Hant"; }

bool IsCJK(absl::string_view code) {
  return code == "ja" || code == "ko" || IsChinese(code);
}

bool IsPathSafeLanguageCode(absl::string_view code) {
  if (!file::IsSafePathComponent(code)) return false;
  // Package names join codes with "_", so codes keep to a narrower set.
  for (char c : code) {
    if (!absl::ascii_isalnum(static_cast<unsigned char>(c)) && c != '-') {
      return false;
    }
  }
  return true;
}

int JXGetUTF8CharCount(const char* text) {
  if (text == nullptr) return 0;
  int count = 0;
  for (const auto* p = reinterpret_cast<const uint8_t*>(text); *p != 0; ++p) {
    if (*p < 0x80 || *p > 0xBF) ++count;
  }
  return count;
}

int JXGetUTF8Char(const char* text) {
  const auto* p = reinterpret_cast<const uint8_t*>(text);
  return Decode(p, SequenceLength(*p));
}

int JXNextUTF8Char(const char** text) {
  const auto* p = reinterpret_cast<const uint8_t*>(*text);
  const int length = SequenceLength(*p);
  *text += length;
  return Decode(p, length);
}

int JXAppendUTF8Char(unsigned int c, char* buffer) {
  auto* out = reinterpret_cast<uint8_t*>(buffer);
  if (c <= 0x7F) {
    out[0] = static_cast<uint8_t>(c);
    return 1;
  }
  if (c <= 0x7FF) {
    out[0] = static_cast<uint8_t>(0xC0 | (c >> 6));
    out[1] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c <= 0xFFFF) {
    out[0] = static_cast<uint8_t>(0xE0 | (c >> 12));
    out[1] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<uint8_t>(0xF0 | ((c >> 18) & 0x07));
  out[1] = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<uint8_t>(0x80 | (c & 0x3F));
  return 4;
}

void JXAppendUTF8Char(unsigned int code_point, std::string* out) {
  char buffer[4];
  out->append(buffer, JXAppendUTF8Char(code_point, buffer));
}

}  // namespace pagelight
