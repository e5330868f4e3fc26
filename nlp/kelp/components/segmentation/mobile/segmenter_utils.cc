#include "nlp/kelp/components/segmentation/mobile/segmenter_utils.h"

#include <atomic>
#include <functional>

#include "absl/log/log.h"
#include "absl/time/clock.h"
#include "util/ztl/map_util.h"

namespace nlp_kelp {
namespace mobile {
namespace {

bool IsContinuationByte(char c) {
  return (static_cast<uint8_t>(c) & 0xC0) == 0x80;
}

// Whether the invalid-UTF-8 report may be written now: at most once per
// 60 seconds in the whole process.
bool InvalidUtf8ReportDue() {
  static std::atomic<int64_t> last_report_ns{0};
  constexpr int64_t kIntervalNs = int64_t{60} * 1000 * 1000 * 1000;
  const int64_t now = absl::GetCurrentTimeNanos();
  int64_t last = last_report_ns.load(std::memory_order_relaxed);
  if (last != 0 && now - last < kIntervalNs) return false;
  return last_report_ns.compare_exchange_strong(last, now,
                                                std::memory_order_relaxed);
}

}  // namespace

namespace utils {

const char* GetSafeEndOfUtf8String(const char* data, size_t size) {
  const char* const end = data + size;
  const char* position = data;
  while (position < end) {
    if (*position == '\0') return position;
    const int length = OneCharLen(*position);
    if (length > end - position) break;
    position += length;
  }
  return position;
}

}  // namespace utils

void SegmenterUtils::AddChar(int code_point,
                             absl::flat_hash_set<std::string>* set) {
  std::string utf8;
  const uint32_t c = static_cast<uint32_t>(code_point);
  if (c < 0x80) {
    utf8.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    utf8.push_back(static_cast<char>(0xC0 | (c >> 6)));
    utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    utf8.push_back(static_cast<char>(0xE0 | (c >> 12)));
    utf8.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    utf8.push_back(static_cast<char>(0xF0 | ((c >> 18) & 0x07)));
    utf8.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    utf8.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
  set->insert(std::move(utf8));
}

const absl::flat_hash_set<std::string>& SegmenterUtils::GetBreakCharSet() {
  static const auto* const kSet = [] {
    auto* set = new absl::flat_hash_set<std::string>;
    for (const int c : {0x2028, 0x2029, 0x0020, 0x00A0, 0x1680, 0x180E,
                        0x202F, 0x205F, 0x3000, 0xE5E5}) {
      AddChar(c, set);
    }
    for (int c = 0x2000; c <= 0x200A; ++c) AddChar(c, set);
    return set;
  }();
  return *kSet;
}

bool SegmenterUtils::IsBreakChar(const std::string& ch) {
  if (ch.empty()) return GetBreakCharSet().contains(ch);
  switch (static_cast<unsigned char>(ch[0])) {
    case '\n':
    case '\t':
      return true;
    // The first bytes of the set's members: anything else is no member,
    // which spares the look-up for most text.
    case 0x20:
    case 0xC2:
    case 0xE1:
    case 0xE2:
    case 0xE3:
    case 0xEE:
      return GetBreakCharSet().contains(ch);
    default:
      return false;
  }
}

Token::BreakLevel SegmenterUtils::BreakLevel(const std::string& ch) {
  if (!ch.empty() && ch[0] == '\n') return Token::LINE_BREAK;
  if (ch == "\xE2\x80\xA8") return Token::LINE_BREAK;
  if (ch == "\xE2\x80\xA9") return Token::SENTENCE_BREAK;
  if (!ch.empty() && ch[0] == '\t') return Token::SPACE_BREAK;
  if (GetBreakCharSet().contains(ch)) return Token::SPACE_BREAK;
  return Token::NO_BREAK;
}

const absl::flat_hash_map<std::string, SegmenterUtils::SEGMENT_PROPERTY>&
SegmenterUtils::GetSegmentProperties() {
  static const auto* const kProperties = [] {
    // U+0E30 U+0E34 U+0E35 U+0E37 U+0E36 U+0E38 U+0E39 U+0E31 U+0E32
    // U+0E33 U+0E45 U+0E48 U+0E49 U+0E4A U+0E4B U+0E47 U+0E4C.
    static constexpr char kThaiChars[] =
        " "
        "\xE0\xB8\xB0 " "\xE0\xB8\xB4 " "\xE0\xB8\xB5 " "\xE0\xB8\xB7 "
        "\xE0\xB8\xB6 " "\xE0\xB8\xB8 " "\xE0\xB8\xB9 " "\xE0\xB8\xB1 "
        "\xE0\xB8\xB2 " "\xE0\xB8\xB3 " "\xE0\xB9\x85 " "\xE0\xB9\x88 "
        "\xE0\xB9\x89 " "\xE0\xB9\x8A " "\xE0\xB9\x8B " "\xE0\xB9\x87 "
        "\xE0\xB9\x8C ";
    static_assert(sizeof(kThaiChars) - 1 == 69, "17 characters, 18 spaces");
    auto* properties =
        new absl::flat_hash_map<std::string, SEGMENT_PROPERTY>;
    std::vector<absl::string_view> chars;
    GetUTF8Chars(kThaiChars, &chars);
    for (const absl::string_view ch : chars) {
      const std::string key(ch);
      if (IsBreakChar(key)) continue;
      ztl::InsertOrDie(properties, key, THAI_COMBINING);
    }
    return properties;
  }();
  return *kProperties;
}

void SegmenterUtils::GetUTF8Chars(absl::string_view text,
                                  std::vector<absl::string_view>* chars) {
  const char* position = text.data();
  const char* const end = text.data() + text.size();
  while (position < end) {
    const int length = utils::OneCharLen(*position);
    if (*position == '\0' || length > end - position) {
      if (InvalidUtf8ReportDue()) {
        LOG(ERROR) << "Input text not valid utf8: " << text;
      }
      chars->clear();
      return;
    }
    chars->emplace_back(position, length);
    position += length;
  }
}

void SegmenterUtils::SetCharsAsTokens(
    absl::string_view text, const std::vector<absl::string_view>& chars,
    Sentence* sentence) {
  sentence->clear_token();
  sentence->set_text(std::string(text));
  const std::less_equal<const char*> not_after;
  for (const absl::string_view ch : chars) {
    Token* token = sentence->add_token();
    token->set_word(std::string(ch));
    const bool inside =
        not_after(text.data(), ch.data()) &&
        not_after(ch.data() + ch.size(), text.data() + text.size());
    const int start = inside ? ch.data() - text.data() : 0;
    token->set_start(start);
    token->set_end(inside ? start + static_cast<int>(ch.size()) - 1 : 0);
  }
}

bool SegmenterUtils::IsValidSegment(const Sentence& sentence,
                                    const Token& token) {
  const std::string& text = sentence.text();
  const int64_t size = text.size();
  const int64_t start = token.start();
  const int64_t end = token.end();
  if (token.word().empty() || start < 0 || start > end || end >= size) {
    return false;
  }
  if (IsContinuationByte(text[start])) return false;
  return end + 1 == size || !IsContinuationByte(text[end + 1]);
}

}  // namespace mobile
}  // namespace nlp_kelp
