#include "translating/native_app/dictionary/keptstandins.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "absl/strings/match.h"
#include "translating/native_app/dictionary/keptwords.h"

namespace translating::native_app::mergeddict {
namespace {

// The Private Use Area of the Basic Multilingual Plane: no letter, digit,
// blank or punctuation to any rule, and three bytes in UTF-8.
constexpr char32_t kFirstStandIn = 0xE000;
constexpr char32_t kLastStandIn = 0xF8FF;

// A private-use code point of the range above at `at`, or 0.
char32_t PrivateUseAt(absl::string_view text, size_t at) {
  if (at + 3 > text.size()) return 0;
  const auto b0 = static_cast<unsigned char>(text[at]);
  const auto b1 = static_cast<unsigned char>(text[at + 1]);
  const auto b2 = static_cast<unsigned char>(text[at + 2]);
  if ((b0 != 0xEE && b0 != 0xEF) || (b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80) return 0;
  const char32_t code = ((b0 & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (b2 & 0x3F);
  return code >= kFirstStandIn && code <= kLastStandIn ? code : 0;
}

void AppendCode(char32_t code, std::string* out) {
  out->push_back(static_cast<char>(0xE0 | (code >> 12)));
  out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
  out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
}

// Quotes and brackets that pair around a token: the opener, the closer.
struct Pair {
  absl::string_view open;
  absl::string_view close;
};
constexpr Pair kPairs[] = {
    {"\"", "\""},
    {"'", "'"},
    {"(", ")"},
    {"[", "]"},
    {"<", ">"},
    {"\xE2\x80\x9C", "\xE2\x80\x9D"},  // “ ”
    {"\xE2\x80\x9E", "\xE2\x80\x9C"},  // „ “
    {"\xE2\x80\x9E", "\xE2\x80\x9D"},  // „ ”
    {"\xE2\x80\x98", "\xE2\x80\x99"},  // ‘ ’
    {"\xE2\x80\x9A", "\xE2\x80\x98"},  // ‚ ‘
    {"\xE2\x80\x9A", "\xE2\x80\x99"},  // ‚ ’
    {"\xC2\xAB", "\xC2\xBB"},          // « »
    {"\xC2\xBB", "\xC2\xAB"},          // » «
    {"\xE2\x80\xB9", "\xE2\x80\xBA"},  // ‹ ›
    {"\xE2\x80\xBA", "\xE2\x80\xB9"},  // › ‹
    {"\xE3\x80\x8C", "\xE3\x80\x8D"},  // 「 」
};

// The pair of quotes or brackets right around [begin, end) of `text`,
// within [floor, ceiling): widens the range over it.
void WidenOverPair(absl::string_view text, size_t floor, size_t ceiling, size_t* begin,
                   size_t* end) {
  for (const Pair& pair : kPairs) {
    if (*begin < floor + pair.open.size() || *end + pair.close.size() > ceiling) continue;
    if (text.substr(*begin - pair.open.size(), pair.open.size()) == pair.open &&
        text.substr(*end, pair.close.size()) == pair.close) {
      *begin -= pair.open.size();
      *end += pair.close.size();
      return;
    }
  }
}

// Whether a blank-free word of the text is a kept token by itself: one
// look at most words, and none of a text that holds no kept token at all
// (the interface pass reads its kept words word by word too).
bool MayHoldKeptToken(absl::string_view text) {
  if (!MayHoldKeptWord(text)) return false;
  const auto is_blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  for (size_t at = 0; at < text.size();) {
    while (at < text.size() && is_blank(text[at])) ++at;
    size_t end = at;
    while (end < text.size() && !is_blank(text[end])) ++end;
    if (end > at && KeptWordIn(text.substr(at, end - at)).has_value()) return true;
    at = end;
  }
  return false;
}

}  // namespace

bool IsStandInShaped(absl::string_view word) {
  return word.size() == 3 && PrivateUseAt(word, 0) != 0;
}

KeptStandIns KeptStandIns::Of(absl::string_view text, const InterfaceTextOptions& options) {
  KeptStandIns hidden;
  if (!MayHoldKeptToken(text)) {
    hidden.text_ = std::string(text);
    return hidden;
  }
  const std::vector<TextSpan> spans = FindProtectedSpans(text, options);
  std::vector<std::pair<size_t, size_t>> kept;
  for (const TextSpan& span : spans) {
    if (span.kind == SpanKind::kKeptText && span.inside_run) kept.emplace_back(span.begin, span.end);
  }
  if (kept.empty()) {
    hidden.text_ = std::string(text);
    return hidden;
  }
  const absl::optional<AcceleratorMark> mark = FindAcceleratorMark(text, spans, options);
  // Private-use characters of the text's own are no stand-ins.
  std::unordered_set<char32_t> held;
  for (size_t at = 0; at + 3 <= text.size(); ++at) {
    if (const char32_t code = PrivateUseAt(text, at)) held.insert(code);
  }
  char32_t next = kFirstStandIn;
  size_t copied_to = 0;
  for (size_t k = 0; k < kept.size(); ++k) {
    size_t begin = kept[k].first;
    size_t end = kept[k].second;
    if (mark.has_value() && begin <= mark->position && mark->position < end) continue;
    const size_t ceiling = k + 1 < kept.size() ? kept[k + 1].first : text.size();
    WidenOverPair(text, copied_to, ceiling, &begin, &end);
    while (next <= kLastStandIn && held.count(next) > 0) ++next;
    // More tokens than stand-ins: the rest stay in the text.
    if (next > kLastStandIn) break;
    hidden.text_.append(text.data() + copied_to, begin - copied_to);
    AppendCode(next, &hidden.text_);
    hidden.tokens_.emplace_back(text.substr(begin, end - begin));
    hidden.stand_ins_.push_back(next);
    ++next;
    copied_to = end;
  }
  hidden.text_.append(text.data() + copied_to, text.size() - copied_to);
  return hidden;
}

int KeptStandIns::StandInAt(absl::string_view text, size_t at, size_t* length) const {
  const char32_t code = PrivateUseAt(text, at);
  if (code == 0) return -1;
  // Stand-ins are given in ascending order.
  const auto found = std::lower_bound(stand_ins_.begin(), stand_ins_.end(), code);
  if (found == stand_ins_.end() || *found != code) return -1;
  *length = 3;
  return static_cast<int>(found - stand_ins_.begin());
}

absl::optional<std::string> KeptStandIns::Restore(absl::string_view translation) const {
  std::vector<int> seen(tokens_.size(), 0);
  std::string out;
  out.reserve(translation.size() + text_.size());
  for (size_t at = 0; at < translation.size();) {
    size_t length = 0;
    const int index = tokens_.empty() ? -1 : StandInAt(translation, at, &length);
    if (index < 0) {
      out.push_back(translation[at++]);
      continue;
    }
    if (++seen[index] > 1) return absl::nullopt;
    out += tokens_[index];
    at += length;
  }
  for (const int count : seen) {
    if (count != 1) return absl::nullopt;
  }
  return out;
}

std::string KeptStandIns::RestoreFound(absl::string_view text) const {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    size_t length = 0;
    const int index = tokens_.empty() ? -1 : StandInAt(text, at, &length);
    if (index < 0) {
      out.push_back(text[at++]);
      continue;
    }
    out += tokens_[index];
    at += length;
  }
  return out;
}

bool KeptStandIns::IsStandIn(absl::string_view word) const {
  size_t length = 0;
  return word.size() == 3 && StandInAt(word, 0, &length) >= 0;
}

}  // namespace translating::native_app::mergeddict
