#include "translating/native_app/dictionary/keptstandins.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "absl/strings/match.h"
#include "translating/native_app/dictionary/keptwords.h"
#include "unicode/uchar.h"
#include "unicode/utf8.h"

namespace translating::native_app::mergeddict {
namespace {

// The Private Use Areas: no letter, digit, blank or punctuation to any
// rule. The basic plane's come first (three bytes in UTF-8); a text that
// holds them goes on with the supplementary planes' (four bytes), whose
// last two code points are noncharacters.
struct PrivateUseRange {
  char32_t first;
  char32_t last;
};
constexpr PrivateUseRange kStandInRanges[] = {
    {0xE000, 0xF8FF}, {0xF0000, 0xFFFFD}, {0x100000, 0x10FFFD}};

// A private-use code point of the ranges above at `at` (its length in
// `*length`), or 0.
char32_t PrivateUseAt(absl::string_view text, size_t at, size_t* length) {
  if (at >= text.size() || static_cast<unsigned char>(text[at]) < 0xEE) return 0;
  const int32_t end = static_cast<int32_t>(std::min<size_t>(text.size() - at, 4));
  int32_t i = 0;
  UChar32 c;
  U8_NEXT(text.data() + at, i, end, c);
  if (c < 0) return 0;
  for (const PrivateUseRange& range : kStandInRanges) {
    if (static_cast<char32_t>(c) >= range.first && static_cast<char32_t>(c) <= range.last) {
      *length = static_cast<size_t>(i);
      return static_cast<char32_t>(c);
    }
  }
  return 0;
}

// The first stand-in from `code` on (0 past the last one).
char32_t StandInFrom(char32_t code) {
  for (const PrivateUseRange& range : kStandInRanges) {
    if (code <= range.last) return std::max(code, range.first);
  }
  return 0;
}

void AppendCode(char32_t code, std::string* out) {
  char bytes[U8_MAX_LENGTH];
  int32_t length = 0;
  U8_APPEND_UNSAFE(bytes, length, static_cast<UChar32>(code));
  out->append(bytes, static_cast<size_t>(length));
}

// The pair of quotes or brackets right around [begin, end) of `text`,
// within [floor, ceiling): widens the range over it.
void WidenOverPair(absl::string_view text, size_t floor, size_t ceiling, size_t* begin,
                   size_t* end) {
  if (*begin <= floor || *end >= ceiling) return;
  int32_t before = static_cast<int32_t>(*begin - floor);
  UChar32 open;
  U8_PREV(text.data() + floor, 0, before, open);
  int32_t after = static_cast<int32_t>(*end);
  UChar32 close;
  U8_NEXT(text.data(), after, static_cast<int32_t>(ceiling), close);
  if (open < 0 || close < 0 ||
      !ArePaired(static_cast<char32_t>(open), static_cast<char32_t>(close))) {
    return;
  }
  *begin = floor + static_cast<size_t>(before);
  *end = static_cast<size_t>(after);
}

// Where `token` stands in `text` in other letter cases only ("Notes.txt"
// for "notes.txt"): the first such place, its length in `*length`; npos
// where none. Only a fall-back reads a translation so.
size_t FindInOtherCase(absl::string_view text, absl::string_view token, size_t* length) {
  const auto size = static_cast<int32_t>(text.size());
  const auto token_size = static_cast<int32_t>(token.size());
  for (int32_t at = 0; at < size;) {
    int32_t i = at;
    int32_t k = 0;
    while (i < size && k < token_size) {
      UChar32 a;
      UChar32 b;
      U8_NEXT(text.data(), i, size, a);
      U8_NEXT(token.data(), k, token_size, b);
      if (a != b && (a < 0 || b < 0 ||
                     u_foldCase(a, U_FOLD_CASE_DEFAULT) != u_foldCase(b, U_FOLD_CASE_DEFAULT))) {
        break;
      }
      if (k == token_size) {
        *length = static_cast<size_t>(i - at);
        return static_cast<size_t>(at);
      }
    }
    U8_FWD_1(text.data(), at, size);
  }
  return absl::string_view::npos;
}

// Whether a blank-free word of the text is a kept token by itself: one
// look at most words, and none of a text that holds no kept token at all
// (the interface pass reads its kept words word by word too).
bool MayHoldKeptToken(absl::string_view text) {
  // Code in backticks is kept whole, whatever words it holds.
  if (text.find('`') != absl::string_view::npos) return true;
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
  size_t length = 0;
  return PrivateUseAt(word, 0, &length) != 0 && length == word.size();
}

KeptStandIns KeptStandIns::Of(absl::string_view text, const InterfaceTextOptions& options) {
  return Of(ProtectedSpans(text, options));
}

KeptStandIns KeptStandIns::Of(const ProtectedSpans& found) {
  const absl::string_view text = found.text();
  const InterfaceTextOptions& options = found.options();
  KeptStandIns hidden;
  if (options.kept_names.empty() && !MayHoldKeptToken(text)) {
    hidden.text_ = std::string(text);
    return hidden;
  }
  const std::vector<TextSpan>& spans = found.spans();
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
  for (size_t at = 0; at < text.size(); ++at) {
    size_t length;
    if (const char32_t code = PrivateUseAt(text, at, &length)) held.insert(code);
  }
  char32_t next = StandInFrom(0);
  size_t copied_to = 0;
  for (size_t k = 0; k < kept.size(); ++k) {
    size_t begin = kept[k].first;
    size_t end = kept[k].second;
    if (mark.has_value() && begin <= mark->position && mark->position < end) continue;
    // A mark right before the token is the token's: hidden with it, it
    // comes back where it stood ("Export as _PDF…").
    if (mark.has_value() && mark->position + 1 == begin) begin = mark->position;
    const size_t ceiling = k + 1 < kept.size() ? kept[k + 1].first : text.size();
    WidenOverPair(text, copied_to, ceiling, &begin, &end);
    while (next != 0 && held.count(next) > 0) next = StandInFrom(next + 1);
    if (next == 0) {
      // More tokens than stand-ins: the rest stay in the text, where no
      // rule may change their case (KeepCaseOfTokens).
      hidden.left_.emplace_back(text.substr(begin, end - begin));
      continue;
    }
    hidden.text_.append(text.data() + copied_to, begin - copied_to);
    AppendCode(next, &hidden.text_);
    hidden.tokens_.emplace_back(text.substr(begin, end - begin));
    hidden.stand_ins_.push_back(next);
    next = StandInFrom(next + 1);
    copied_to = end;
  }
  hidden.text_.append(text.data() + copied_to, text.size() - copied_to);
  return hidden;
}

int KeptStandIns::StandInAt(absl::string_view text, size_t at, size_t* length) const {
  const char32_t code = PrivateUseAt(text, at, length);
  if (code == 0) return -1;
  // Stand-ins are given in ascending order.
  const auto found = std::lower_bound(stand_ins_.begin(), stand_ins_.end(), code);
  if (found == stand_ins_.end() || *found != code) return -1;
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
  return KeepCaseOfTokens(out, left_);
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

std::string KeptStandIns::WithTokensAsWritten(absl::string_view translation) const {
  return KeepCaseOfTokens(KeepCaseOfTokens(translation, tokens_), left_);
}

bool KeptStandIns::IsStandIn(absl::string_view word) const {
  size_t length = 0;
  return StandInAt(word, 0, &length) >= 0 && length == word.size();
}

std::string KeptStandIns::KeepCaseOfTokens(absl::string_view translation,
                                           const std::vector<std::string>& tokens) {
  std::string out(translation);
  for (const std::string& token : tokens) {
    if (absl::StrContains(out, token)) continue;
    size_t length;
    const size_t at = FindInOtherCase(out, token, &length);
    if (at != absl::string_view::npos) out.replace(at, length, token);
  }
  return out;
}

}  // namespace translating::native_app::mergeddict
