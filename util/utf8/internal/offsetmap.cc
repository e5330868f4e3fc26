#include "util/utf8/internal/offsetmap.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "i18n/icu/errorcode.h"
#include "unicode/utypes.h"
#include "util/coding/varint.h"
#include "util/task/status_builder.h"
#include "util/utf8/internal/utf8statetable.h"

namespace {

constexpr absl::string_view kHeader = "OffEdits1";
constexpr int kMaxShortUnchanged = 0xBE;
constexpr uint8_t kLongUnchanged = 0xBF;
constexpr uint8_t kChanged = 0xC0;

// Moves `offset` back to the start of the character of `text` it falls in.
int Align(absl::string_view text, int offset) {
  if (offset <= 0) return 0;
  if (offset > static_cast<int>(text.size())) offset = text.size();
  int lead = offset - 1;
  while (lead >= 0 && UTF8IsTrailByte(text[lead])) --lead;
  if (lead < 0) return 0;
  return UTF8LeadByteLength(text[lead]) == offset - lead ? offset : lead;
}

void AppendLength(std::string* out, int n) { Varint::Append32(out, n); }

}  // namespace

OffsetMap& OffsetMap::operator=(const OffsetMap& other) {
  if (this != &other) {
    edits_ = other.edits_;
    iterator_current_ = false;
  }
  return *this;
}

absl::StatusOr<OffsetMap> OffsetMap::Parse(absl::string_view serialized) {
  if (!absl::StartsWith(serialized, kHeader)) {
    return util::InvalidArgumentErrorBuilder()
           << "OffsetMap serialization does not start with \"OffEdits1\"";
  }
  const char* p = serialized.data() + kHeader.size();
  const char* limit = serialized.data() + serialized.size();
  auto read_length = [&p, limit](int* n) {
    uint32_t v;
    p = Varint::Parse32WithLimit(p, limit, &v);
    if (p == nullptr || v > std::numeric_limits<int32_t>::max()) return false;
    *n = static_cast<int>(v);
    return true;
  };
  int count;
  if (!read_length(&count)) {
    return util::InvalidArgumentErrorBuilder()
           << "OffsetMap serialization has a malformed span count";
  }
  OffsetMap map;
  // Offsets are ints: neither text may outgrow them.
  int64_t old_total = 0, new_total = 0;
  for (int i = 0; i < count; ++i) {
    if (p == limit) {
      return util::InvalidArgumentErrorBuilder()
             << "OffsetMap serialization ends after " << i << " of " << count
             << " spans";
    }
    uint8_t b = static_cast<uint8_t>(*p++);
    const bool changed = b >= kChanged;
    int old_length, new_length;
    bool ok = true;
    if (!changed) {
      old_length = b;
      if (b == kLongUnchanged) ok = read_length(&old_length);
      new_length = old_length;
    } else {
      old_length = (b >> 3) & 7;
      new_length = b & 7;
      ok = (old_length < 7 || read_length(&old_length)) &&
           (new_length < 7 || read_length(&new_length));
    }
    if (!ok) {
      return util::InvalidArgumentErrorBuilder()
             << "OffsetMap serialization has a malformed length in span " << i;
    }
    old_total += old_length;
    new_total += new_length;
    if (std::max(old_total, new_total) > std::numeric_limits<int32_t>::max()) {
      return util::InvalidArgumentErrorBuilder()
             << "OffsetMap serialization maps texts longer than 2^31 bytes";
    }
    if (changed) {
      map.edits_.addReplace(old_length, new_length);
    } else {
      map.edits_.addUnchanged(old_length);
    }
  }
  if (p != limit) {
    return util::InvalidArgumentErrorBuilder()
           << "OffsetMap serialization has " << (limit - p)
           << " bytes after its " << count << " spans";
  }
  UErrorCode status = U_ZERO_ERROR;
  if (map.edits_.copyErrorTo(status)) {
    return util::InvalidArgumentErrorBuilder()
           << "OffsetMap serialization could not be recorded: "
           << u_errorName(status);
  }
  return map;
}

void OffsetMap::Copy(int n) {
  edits_.addUnchanged(n);
  iterator_current_ = false;
}

void OffsetMap::Insert(int n) {
  edits_.addReplace(0, n);
  iterator_current_ = false;
}

void OffsetMap::Delete(int n) {
  edits_.addReplace(n, 0);
  iterator_current_ = false;
}

icu::Edits::Iterator& OffsetMap::Iterator() {
  if (!iterator_current_) {
    iterator_ = edits_.getFineIterator();
    iterator_current_ = true;
  }
  return iterator_;
}

int OffsetMap::MapBack(int offset) {
  velkicu::ErrorCode error(velkicu::ErrorCode::kLogError);
  return Iterator().sourceIndexFromDestinationIndex(offset, error);
}

int OffsetMap::MapForward(int offset) {
  velkicu::ErrorCode error(velkicu::ErrorCode::kLogError);
  return Iterator().destinationIndexFromSourceIndex(offset, error);
}

int OffsetMap::MapBackAligned(int offset, absl::string_view source_text,
                              absl::string_view transformed_text) {
  return Align(source_text, MapBack(offset));
}

int OffsetMap::MapForwardAligned(int offset, absl::string_view source_text,
                                 absl::string_view transformed_text) {
  return Align(transformed_text, MapForward(offset));
}

bool OffsetMap::ComposeOffsetMap(const OffsetMap& second,
                                 const OffsetMap& first, OffsetMap* result) {
  result->edits_.reset();
  result->iterator_current_ = false;
  velkicu::ErrorCode error(velkicu::ErrorCode::kLogError);
  result->edits_.mergeAndAppend(first.edits_, second.edits_, error);
  if (error.get() == U_ILLEGAL_ARGUMENT_ERROR) {
    error.reset();
    return false;
  }
  return true;
}

void OffsetMap::AppendAll(const OffsetMap& other) {
  icu::Edits::Iterator it = other.edits_.getFineIterator();
  velkicu::ErrorCode error(velkicu::ErrorCode::kLogError);
  while (it.next(error)) {
    if (it.hasChange()) {
      edits_.addReplace(it.oldLength(), it.newLength());
    } else {
      edits_.addUnchanged(it.oldLength());
    }
  }
  iterator_current_ = false;
}

std::string OffsetMap::Serialize() const {
  std::string spans;
  int count = 0;
  icu::Edits::Iterator it = edits_.getFineIterator();
  velkicu::ErrorCode error(velkicu::ErrorCode::kLogError);
  while (it.next(error)) {
    ++count;
    int old_length = it.oldLength();
    int new_length = it.newLength();
    if (!it.hasChange()) {
      if (old_length <= kMaxShortUnchanged) {
        spans.push_back(static_cast<char>(old_length));
      } else {
        spans.push_back(static_cast<char>(kLongUnchanged));
        AppendLength(&spans, old_length);
      }
      continue;
    }
    spans.push_back(static_cast<char>(kChanged | std::min(old_length, 7) << 3 |
                                      std::min(new_length, 7)));
    if (old_length >= 7) AppendLength(&spans, old_length);
    if (new_length >= 7) AppendLength(&spans, new_length);
  }
  std::string out(kHeader);
  AppendLength(&out, count);
  return out + spans;
}

std::string OffsetMap::DebugString() const {
  std::string out = "{Offsetmap icu::Edits:";
  icu::Edits::Iterator it = edits_.getFineIterator();
  velkicu::ErrorCode error(velkicu::ErrorCode::kLogError);
  while (it.next(error)) {
    if (!it.hasChange()) {
      absl::StrAppend(&out, " =", it.oldLength());
    } else if (it.oldLength() == 0) {
      absl::StrAppend(&out, " +", it.newLength());
    } else if (it.newLength() == 0) {
      absl::StrAppend(&out, " -", it.oldLength());
    } else {
      absl::StrAppend(&out, " ", it.oldLength(), "->", it.newLength());
    }
  }
  return out + "}";
}
