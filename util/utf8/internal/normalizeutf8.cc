#include "util/utf8/internal/normalizeutf8.h"

#include <cstdint>
#include <functional>

#include "absl/log/check.h"
#include "i18n/icu/errorcode.h"
#include "unicode/bytestream.h"
#include "unicode/normalizer2.h"
#include "unicode/stringoptions.h"
#include "unicode/stringpiece.h"
#include "unicode/uchar.h"
#include "unicode/udata.h"
#include "unicode/uniset.h"
#include "unicode/utf8.h"
#include "util/utf8/internal/htmlutils.h"
#include "util/utf8/internal/n4m_data.h"

namespace {

using velkicu::ErrorCode;

// The worker's three kinds of output.
enum class Type { kGNFC, kDisplay, kMatchHtml };

// References that stand for U+0022..U+003E, indexed by code point - U+0022;
// each a length byte, then the text.
constexpr const char* kSpecials[29] = {
    "\6&quot;", nullptr,    nullptr, nullptr, "\5&amp;", "\6&apos;",
    nullptr,    nullptr,    nullptr, nullptr, nullptr,   nullptr,
    nullptr,    nullptr,    nullptr, nullptr, nullptr,   nullptr,
    nullptr,    nullptr,    nullptr, nullptr, nullptr,   nullptr,
    nullptr,    nullptr,    "\4&lt;", nullptr, "\4&gt;"};

// The reference for U+0022 + index, or an empty view.
absl::string_view SpecialText(int index) {
  if (index < 0 || index >= 29 || kSpecials[index] == nullptr) return {};
  return absl::string_view(kSpecials[index] + 1, kSpecials[index][0]);
}

// Bidirectional embeddings, overrides and isolates.
bool IsBidiControl(UChar32 c) {
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// The three-byte character at p, or -1 when p[1] or p[2] does not continue.
UChar32 DecodeThree(const char* p) {
  const uint8_t b1 = p[1], b2 = p[2];
  if ((b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80) return -1;
  return (static_cast<uint8_t>(p[0]) & 0x0F) << 12 | (b1 & 0x3F) << 6 |
         (b2 & 0x3F);
}

const icu::Normalizer2& NfcNormalizer() {
  static const icu::Normalizer2* const normalizer = [] {
    ErrorCode error(ErrorCode::kLogError);
    return icu::Normalizer2::getNFCInstance(error);
  }();
  CHECK(normalizer != nullptr) << "ICU has no NFC data";
  return *normalizer;
}

const icu::Normalizer2& MatchNormalizer() {
  static const icu::Normalizer2* const normalizer = [] {
    ErrorCode registered(ErrorCode::kLogError);
    udata_setAppData(kN4mPackageName, uprv_getICUData_n4m(), registered);
    ErrorCode error(ErrorCode::kLogError);
    return icu::Normalizer2::getInstance(kN4mPackageName, "n4m",
                                         UNORM2_COMPOSE, error);
  }();
  CHECK(normalizer != nullptr) << "the built-in n4m normalisation data";
  return *normalizer;
}

const icu::UnicodeSet& NonAsciiDigits() {
  static const icu::UnicodeSet* const digits = [] {
    ErrorCode error(ErrorCode::kLogError);
    auto* set = new icu::UnicodeSet(u"[[:Nd:]-[0-9]]", error);
    set->freeze();
    return set;
  }();
  return *digits;
}

// `text`, or a copy of it in *copy when it lies inside `out`, which is about
// to be overwritten.
absl::string_view Detach(absl::string_view text, const std::string& out,
                         std::string* copy) {
  const std::less_equal<const char*> le;
  if (le(out.data(), text.data()) && le(text.data(), out.data() + out.size())) {
    copy->assign(text.data(), text.size());
    return *copy;
  }
  return text;
}

// The next position at or after `from` that the worker handles itself.
struct Special {
  enum Kind { kEnd, kProtected, kDeletion, kReplacement, kInsertion };
  Kind kind;
  int pos;
  int length = 0;
  UChar32 code_point = 0;        // kInsertion
  absl::string_view text = {};  // kReplacement
};

Special ClassifyReference(Type type, int pos, int length, UChar32 c) {
  if (absl::string_view text = SpecialText(c - 0x22); !text.empty()) {
    return {Special::kReplacement, pos, length, 0, text};
  }
  if (type == Type::kDisplay && IsBidiControl(c)) {
    return {Special::kDeletion, pos, length};
  }
  if (type == Type::kMatchHtml && c >= 0xFF02 && c <= 0xFF1E) {
    if (absl::string_view text = SpecialText(c - 0xFF02); !text.empty()) {
      return {Special::kReplacement, pos, length, 0, text};
    }
  }
  return {Special::kInsertion, pos, length, c};
}

Special FindSpecial(Type type, bool html, const char* src, int from, int n) {
  for (int i = from; i < n; ++i) {
    switch (static_cast<uint8_t>(src[i])) {
      case '<':
      case '>':
        if (type != Type::kMatchHtml) return {Special::kProtected, i, 1};
        break;
      case 0xE2:
        if (type == Type::kDisplay && i + 3 <= n &&
            IsBidiControl(DecodeThree(src + i))) {
          return {Special::kDeletion, i, 3};
        }
        break;
      case 0xEF:
        if (type == Type::kMatchHtml && i + 3 <= n) {
          const UChar32 c = DecodeThree(src + i);
          if (c >= 0xFF02 && c <= 0xFF1E) {
            if (absl::string_view text = SpecialText(c - 0xFF02); !text.empty()) {
              return {Special::kReplacement, i, 3, 0, text};
            }
          }
        }
        break;
      case '&':
        if (html) {
          int consumed;
          const int c = utf8::HtmlUtils::ReadEntity(src + i, n - i, &consumed);
          if (c >= 0) return ClassifyReference(type, i, consumed, c);
        }
        break;
    }
  }
  return {Special::kEnd, n};
}

// Where the text before `end` stops depending on what follows it: walks
// back over characters from `end` to a normalisation boundary. -1 when
// there is none after `start`.
int IndependentEnd(const icu::Normalizer2& norm, const char* src, int start,
                   int end) {
  while (end > start) {
    int prev = end;
    UChar32 c;
    U8_PREV(src, start, prev, c);
    if (c < 0) c = 0xFFFD;
    if (norm.hasBoundaryAfter(c)) return end;
    end = prev;
    if (norm.hasBoundaryBefore(c)) return end;
  }
  return -1;
}

// Normalises src while handling what plain normalisation must not see: "<"
// and ">" are copied and never composed with a following mark, bidi
// controls removed (display), references decoded or rewritten (HTML). A
// decoded or removed character can combine with the text around it, so that
// text is gathered with it in `pending`; `pending_edits` records how
// `pending` differs from the source bytes it stands for.
void NormalizePlus(const icu::Normalizer2& norm, Type type, bool html,
                   absl::string_view text, std::string* out,
                   icu::Edits* edits) {
  ErrorCode error(ErrorCode::kLogError);
  icu::StringByteSink<std::string> sink(out);
  const char* const src = text.data();
  const int n = text.size();
  std::string pending;
  icu::Edits pending_edits;
  const auto flush = [&] {
    icu::Edits normalized;
    norm.normalizeUTF8(U_EDITS_NO_RESET, pending, sink,
                       edits != nullptr ? &normalized : nullptr, error);
    if (edits != nullptr) {
      edits->mergeAndAppend(pending_edits, normalized, error);
    }
    pending.clear();
    pending_edits.reset();
  };

  int pos = 0;
  while (pos < n) {
    const Special s = FindSpecial(type, html, src, pos, n);
    int independent = s.pos;
    if (s.kind == Special::kDeletion ||
        (s.kind == Special::kInsertion &&
         !norm.hasBoundaryBefore(s.code_point))) {
      independent = IndependentEnd(norm, src, pos, s.pos);
    }
    if (independent >= 0 && (!pending.empty() || pending_edits.hasChanges())) {
      // Complete `pending` with the characters that still combine with it.
      int end = pos;
      while (end < independent) {
        int next = end;
        UChar32 c;
        U8_NEXT(src, next, independent, c);
        if (c < 0) c = 0xFFFD;
        if (norm.hasBoundaryBefore(c)) break;
        end = next;
        if (norm.hasBoundaryAfter(c)) break;
      }
      pending.append(src + pos, end - pos);
      pending_edits.addUnchanged(end - pos);
      flush();
      pos = end;
    }
    if (independent > pos) {
      norm.normalizeUTF8(U_EDITS_NO_RESET,
                         icu::StringPiece(src + pos, independent - pos), sink,
                         edits, error);
      pos = independent;
    }
    if (s.kind == Special::kEnd) break;
    switch (s.kind) {
      case Special::kReplacement:
        sink.Append(s.text.data(), s.text.size());
        if (edits != nullptr) edits->addReplace(s.length, s.text.size());
        pos = s.pos + s.length;
        break;
      case Special::kProtected:
        sink.Append(src + s.pos, 1);
        if (edits != nullptr) edits->addUnchanged(1);
        pos = s.pos + 1;
        break;
      default: {  // kInsertion, kDeletion
        pending.append(src + pos, s.pos - pos);
        pending_edits.addUnchanged(s.pos - pos);
        bool due = false;
        if (s.kind == Special::kInsertion) {
          char buf[U8_MAX_LENGTH];
          int len = 0;
          U8_APPEND_UNSAFE(buf, len, s.code_point);
          pending.append(buf, len);
          pending_edits.addReplace(s.length, len);
          due = norm.hasBoundaryAfter(s.code_point);
        } else {
          pending_edits.addReplace(s.length, 0);
        }
        pos = s.pos + s.length;
        if (due || pos == n) flush();
      }
    }
  }
  if (edits != nullptr) edits->copyErrorTo(error);
}

// Copies text to out with every non-ASCII decimal digit made ASCII.
void MapDigits(absl::string_view text, std::string* out, icu::Edits* edits) {
  const icu::UnicodeSet& digits = NonAsciiDigits();
  const char* const p = text.data();
  const int n = text.size();
  int i = 0;
  while (i < n) {
    const int run = digits.spanUTF8(p + i, n - i, USET_SPAN_NOT_CONTAINED);
    out->append(p + i, run);
    if (edits != nullptr) edits->addUnchanged(run);
    i += run;
    if (i == n) break;
    // The span stopped at a digit.
    int next = i;
    UChar32 c;
    U8_NEXT(p, next, n, c);
    out->push_back('0' + u_charDigitValue(c));
    if (edits != nullptr) edits->addReplace(next - i, 1);
    i = next;
  }
}

}  // namespace

void NormalizeUTF8::NormalizeToGNFC(absl::string_view text, bool plain_text,
                                    std::string* out, OffsetMap* map) {
  std::string copy;
  text = Detach(text, *out, &copy);
  out->clear();
  NormalizePlus(NfcNormalizer(), Type::kGNFC, !plain_text, text, out,
                GetOffsetMapEdits(map));
}

void NormalizeUTF8::NormalizeForDisplay(absl::string_view text,
                                        bool plain_text, std::string* out,
                                        OffsetMap* map) {
  std::string copy;
  text = Detach(text, *out, &copy);
  out->clear();
  NormalizePlus(NfcNormalizer(), Type::kDisplay, !plain_text, text, out,
                GetOffsetMapEdits(map));
}

std::string NormalizeUTF8::NormalizeForMatch(absl::string_view text) {
  std::string out;
  NormalizeForMatch(text, &out, nullptr);
  return out;
}

void NormalizeUTF8::NormalizeForMatch(absl::string_view text, std::string* out,
                                      OffsetMap* map) {
  std::string copy;
  text = Detach(text, *out, &copy);
  out->clear();
  icu::Edits* edits = GetOffsetMapEdits(map);
  icu::StringByteSink<std::string> sink(out);
  ErrorCode error(ErrorCode::kLogError);
  MatchNormalizer().normalizeUTF8(
      U_EDITS_NO_RESET, icu::StringPiece(text.data(), text.size()), sink,
      edits, error);
}

void NormalizeUTF8::NormalizeForMatchHtml(absl::string_view text,
                                          std::string* out, OffsetMap* map) {
  std::string copy;
  text = Detach(text, *out, &copy);
  out->clear();
  NormalizePlus(MatchNormalizer(), Type::kMatchHtml, true, text, out,
                GetOffsetMapEdits(map));
}

bool NormalizeUTF8::IsNormalizedForMatch(absl::string_view text) {
  ErrorCode error(ErrorCode::kLogError);
  return MatchNormalizer().isNormalizedUTF8(
      icu::StringPiece(text.data(), text.size()), error);
}

bool NormalizeUTF8::IsInertForMatch(int code_point) {
  return MatchNormalizer().isInert(code_point);
}

void NormalizeUTF8::NormalizeDecimalDigits(absl::string_view text,
                                           std::string* out, OffsetMap* map) {
  std::string copy;
  text = Detach(text, *out, &copy);
  out->clear();
  MapDigits(text, out, GetOffsetMapEdits(map));
}

void NormalizeUTF8::NormalizeDecimalDigits(std::string* text,
                                           OffsetMap* map) {
  icu::Edits* edits = GetOffsetMapEdits(map);
  const int kept = NonAsciiDigits().spanUTF8(
      text->data(), text->size(), USET_SPAN_NOT_CONTAINED);
  if (edits != nullptr) edits->addUnchanged(kept);
  if (kept == static_cast<int>(text->size())) return;
  const std::string rest = text->substr(kept);
  text->resize(kept);
  MapDigits(rest, text, edits);
}

icu::Edits* NormalizeUTF8::GetOffsetMapEdits(OffsetMap* map) {
  if (map == nullptr) return nullptr;
  map->edits_.reset();
  map->iterator_current_ = false;
  return &map->edits_;
}
