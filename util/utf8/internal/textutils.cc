#include "util/utf8/internal/textutils.h"

#include <vector>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "unicode/edits.h"
#include "util/utf8/internal/normalizeutf8.h"
#include "util/utf8/internal/unicodeprops.h"
#include "util/utf8/internal/utf8statetable.h"

namespace {

enum class Case { kLower, kUpper, kFolded };

int ConvertCase(Case kind, absl::string_view text, char* dst, int dst_len,
                int* consumed, int* filled) {
  int changed;
  switch (kind) {
    case Case::kLower:
      return UTF8ToLowerReplace(text, dst, dst_len, consumed, filled, &changed,
                                /*no_hack=*/true, /*japanese=*/false,
                                /*offset_map=*/nullptr);
    case Case::kUpper:
      return UTF8ToUpperReplace(text, dst, dst_len, consumed, filled, &changed);
    case Case::kFolded:
      return UTF8ToFoldedReplace(text, dst, dst_len, consumed, filled,
                                 &changed);
  }
  return kExitBadBytes;
}

// Most texts convert in one pass into a buffer a little larger than the
// input, which the result then owns; growth continues in scratch buffers.
UnicodeText ConvertText(const UnicodeText& text, Case kind) {
  absl::string_view rest(text.utf8_data(), text.utf8_length());
  const int capacity = rest.size() + 32;
  char* buffer = new char[capacity];
  int consumed, filled;
  int code = ConvertCase(kind, rest, buffer, capacity, &consumed, &filled);
  UnicodeText result;
  result.UnsafeTakeOwnershipOfUTF8(buffer, filled, capacity);
  if (code != kExitOutputFull) return result;

  rest.remove_prefix(consumed);
  int size = kind == Case::kUpper ? rest.size() + 8
                                  : rest.size() + rest.size() / 16 + 8;
  std::vector<char> scratch;
  while (code == kExitOutputFull) {
    scratch.resize(size);
    code = ConvertCase(kind, rest, scratch.data(), size, &consumed, &filled);
    result.UnsafeAppendUTF8(scratch.data(), filled);
    rest.remove_prefix(consumed);
    size += size / 2;
  }
  return result;
}

const char* TypeName(UnicodeTextUtils::NormalizedText::Type type) {
  switch (type) {
    case UnicodeTextUtils::NormalizedText::kNone:
      return "None";
    case UnicodeTextUtils::NormalizedText::kGNFC:
      return "GNFC";
    case UnicodeTextUtils::NormalizedText::kDisplay:
      return "Display";
    case UnicodeTextUtils::NormalizedText::kMatch:
      return "Match";
  }
  return "";
}

}  // namespace

void UnicodeTextUtils::FindSubstrings(const UnicodeText& text,
                                      const UnicodeProperty& property,
                                      std::vector<Range>* ranges) {
  const UnicodeText::const_iterator end = text.end();
  UnicodeText::const_iterator it = text.begin();
  while (it != end) {
    const UnicodeText::const_iterator run_end = property.Span(it, end);
    if (run_end != it) ranges->emplace_back(it, run_end);
    it = property.SpanNot(run_end, end);
  }
}

UnicodeText UnicodeTextUtils::RemoveExtraWhitespace(const UnicodeText& text,
                                                    OffsetMap* offset_map) {
  // Recorded straight into the edits: a collapsed run is one replacement.
  icu::Edits* edits = NormalizeUTF8::GetOffsetMapEdits(offset_map);
  const UnicodeProperty& whitespace = UnicodeProps::Whitespace();
  const char* p = text.utf8_data();
  const int len = text.utf8_length();
  UnicodeText result;
  int pos = whitespace.Span(p, len);
  if (edits != nullptr) edits->addReplace(pos, 0);
  for (;;) {
    const int word = whitespace.SpanNot(p + pos, len - pos);
    result.UnsafeAppendUTF8(p + pos, word);
    if (edits != nullptr) edits->addUnchanged(word);
    pos += word;
    if (pos >= len) break;
    const int space = whitespace.Span(p + pos, len - pos);
    if (pos + space >= len) {
      if (edits != nullptr) edits->addReplace(space, 0);
      break;
    }
    result.UnsafeAppendUTF8(" ", 1);
    if (edits != nullptr) {
      if (space == 1 && p[pos] == ' ') {
        edits->addUnchanged(1);
      } else {
        edits->addReplace(space, 1);
      }
    }
    pos += space;
  }
  return result;
}

UnicodeText UnicodeTextUtils::ToLower(const UnicodeText& text) {
  return ConvertText(text, Case::kLower);
}

UnicodeText UnicodeTextUtils::ToUpper(const UnicodeText& text) {
  return ConvertText(text, Case::kUpper);
}

UnicodeText UnicodeTextUtils::ToFolded(const UnicodeText& text) {
  return ConvertText(text, Case::kFolded);
}

// NormalizedText.

UnicodeTextUtils::NormalizedText::NormalizedText(const UnicodeText& text,
                                                 Type type, bool plain_text,
                                                 bool copy)
    : type_(type), plain_text_(plain_text) {
  if (copy) {
    src_.Copy(text);
  } else {
    src_.PointTo(text);
  }
  const absl::string_view src = SourceView();
  std::string out;
  switch (type) {
    case kNone:
      // An empty map would send every position to 0: record the identity.
      dst_.Copy(src_);
      map_.Copy(src_.utf8_length());
      return;
    case kGNFC:
      NormalizeUTF8::NormalizeToGNFC(src, plain_text, &out, &map_);
      break;
    case kDisplay:
      NormalizeUTF8::NormalizeForDisplay(src, plain_text, &out, &map_);
      break;
    case kMatch:
      if (plain_text) {
        NormalizeUTF8::NormalizeForMatch(src, &out, &map_);
      } else {
        NormalizeUTF8::NormalizeForMatchHtml(src, &out, &map_);
      }
      break;
    default:
      LOG(FATAL) << "Unknown Normalization type: " << static_cast<int>(type);
  }
  dst_.UnsafeCopyUTF8(out.data(), out.size());
}

UnicodeText::const_iterator
UnicodeTextUtils::NormalizedText::AlignSourceIterator(
    UnicodeText::const_iterator it) {
  CHECK(it >= src_.begin());
  CHECK(it <= src_.end());
  const absl::string_view src = SourceView();
  const absl::string_view dst = DestinationView();
  for (; it != src_.end(); ++it) {
    const int p = SourceOffset(it);
    if (map_.MapBackAligned(map_.MapForwardAligned(p, src, dst), src, dst) ==
        p) {
      break;
    }
  }
  return it;
}

UnicodeText::const_iterator
UnicodeTextUtils::NormalizedText::AlignDestinationIterator(
    UnicodeText::const_iterator it) {
  CHECK(it >= dst_.begin());
  CHECK(it <= dst_.end());
  const absl::string_view src = SourceView();
  const absl::string_view dst = DestinationView();
  for (; it != dst_.end(); ++it) {
    const int p = DestinationOffset(it);
    if (map_.MapForwardAligned(map_.MapBackAligned(p, src, dst), src, dst) ==
        p) {
      break;
    }
  }
  return it;
}

UnicodeText::const_iterator
UnicodeTextUtils::NormalizedText::MapSourceIteratorToDestination(
    UnicodeText::const_iterator it) {
  const int offset = map_.MapForwardAligned(
      SourceOffset(AlignSourceIterator(it)), SourceView(), DestinationView());
  // An empty text may have no buffer at all.
  if (offset == 0) return dst_.begin();
  return dst_.MakeIterator(dst_.utf8_data() + offset);
}

UnicodeText::const_iterator
UnicodeTextUtils::NormalizedText::MapDestinationIteratorToSource(
    UnicodeText::const_iterator it) {
  const int offset =
      map_.MapBackAligned(DestinationOffset(AlignDestinationIterator(it)),
                          SourceView(), DestinationView());
  if (offset == 0) return src_.begin();
  return src_.MakeIterator(src_.utf8_data() + offset);
}

std::string UnicodeTextUtils::NormalizedText::DebugString() const {
  return absl::StrCat("{NormalizedText src=", src_.DebugString(),
                      " dst=", dst_.DebugString(), " type=", TypeName(type_),
                      plain_text_ ? " plainText" : "HTML",
                      " map=", map_.DebugString(), "}");
}

std::string UnicodeTextUtils::LongestPrefix(absl::string_view text,
                                            absl::string_view pattern) {
  UnicodeText text_utf8, pattern_utf8;
  text_utf8.PointToUTF8(text.data(), text.size());
  pattern_utf8.PointToUTF8(pattern.data(), pattern.size());
  NormalizedText normalized_text(text_utf8, NormalizedText::kMatch,
                                 /*plain_text=*/true, /*copy=*/false);
  NormalizedText normalized_pattern(pattern_utf8, NormalizedText::kMatch,
                                    /*plain_text=*/true, /*copy=*/false);
  const UnicodeText& a = normalized_text.dst();
  const UnicodeText& b = normalized_pattern.dst();
  UnicodeText::const_iterator ai = a.begin(), bi = b.begin();
  while (ai != a.end() && bi != b.end() && *ai == *bi) {
    ++ai;
    ++bi;
  }
  return UnicodeText::UTF8Substring(
      normalized_text.src().begin(),
      normalized_text.MapDestinationIteratorToSource(ai));
}

UnicodeText TrimWhitespace(const UnicodeText& text) {
  const UnicodeProperty& whitespace = UnicodeProps::Whitespace();
  const UnicodeText::const_iterator start =
      whitespace.Span(text.begin(), text.end());
  if (start == text.end()) return UnicodeText();
  // A character that is not white space lies at start, so this stops.
  UnicodeText::const_iterator stop = text.end();
  for (;;) {
    UnicodeText::const_iterator prev = stop;
    if (!whitespace.HoldsFor(--prev)) break;
    stop = prev;
  }
  return UnicodeText(start, stop);
}

UnicodeText UnicodeToLower(const UnicodeText& text) {
  return UnicodeTextUtils::ToLower(text);
}

UnicodeText UnicodeToUpper(const UnicodeText& text) {
  return UnicodeTextUtils::ToUpper(text);
}

UnicodeText UnicodeToFolded(const UnicodeText& text) {
  return UnicodeTextUtils::ToFolded(text);
}
