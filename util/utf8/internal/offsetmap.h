// Records how a text transformation changed byte lengths, so that offsets
// in the transformed text can be mapped back to the source text and source
// offsets forward. Recording is append-only, from the start of the text to
// its end. Not thread-safe: even the mapping calls update a cached iterator.
//
// The text form starts with "OffEdits1", then a varint span count and one
// record per span: a byte 0x00-0xBE is an unchanged span of that length,
// 0xBF is followed by the varint length of a longer unchanged span, and
// 0xC0 | min(old, 7) << 3 | min(new, 7) is a changed span, followed by the
// varint old length when it is at least 7 and then the varint new length
// when that is at least 7.
#ifndef UTIL_UTF8_INTERNAL_OFFSETMAP_H_
#define UTIL_UTF8_INTERNAL_OFFSETMAP_H_

#include <string>

#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "unicode/edits.h"

class NormalizeUTF8;

class OffsetMap {
 public:
  OffsetMap() = default;
  OffsetMap(const OffsetMap& other) : edits_(other.edits_) {}
  OffsetMap& operator=(const OffsetMap& other);

  // Parses the text form. A wrong header, a span count beyond the input, a
  // truncated or oversized varint, or bytes after the last span give
  // INVALID_ARGUMENT.
  static absl::StatusOr<OffsetMap> Parse(absl::string_view serialized);

  // Recording: `n` bytes copied unchanged, inserted or deleted.
  void Copy(int n);
  void Insert(int n);
  void Delete(int n);

  // Offset in the transformed text to offset in the source text, and back.
  int MapBack(int offset);
  int MapForward(int offset);
  // As above, then moved back to the start of the character that the result
  // falls into, in the source or the transformed text respectively.
  int MapBackAligned(int offset, absl::string_view source_text,
                     absl::string_view transformed_text);
  int MapForwardAligned(int offset, absl::string_view source_text,
                        absl::string_view transformed_text);

  // result := the edits of `first` followed by those of `second`. False when
  // the output length of `first` differs from the input length of
  // `second`.
  static bool ComposeOffsetMap(const OffsetMap& second, const OffsetMap& first,
                               OffsetMap* result);
  // Appends every span of `other`.
  void AppendAll(const OffsetMap& other);

  std::string Serialize() const;
  // "{Offsetmap icu::Edits: =5 3->1 -2 +4}".
  std::string DebugString() const;

  const icu::Edits& edits() const { return edits_; }

 private:
  // Records straight into the edits (NormalizeUTF8::GetOffsetMapEdits).
  friend class NormalizeUTF8;

  icu::Edits::Iterator& Iterator();

  icu::Edits edits_;
  icu::Edits::Iterator iterator_;
  bool iterator_current_ = false;
};

#endif  // UTIL_UTF8_INTERNAL_OFFSETMAP_H_
