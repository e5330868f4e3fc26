#include "util/utf8/internal/unicodetext.h"

#include <algorithm>
#include <cstring>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/escaping.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_format.h"
#include "base/stack_dump.h"
#include "util/task/status_builder.h"
#include "util/utf8/internal/rune.h"
#include "util/utf8/internal/unilib.h"
#include "util/utf8/internal/utf8statetable.h"

namespace {

// Makes buffer[0, n) interchange-valid in place: each refused character and
// each stray byte becomes one blank. Returns the new length.
int ConvertToInterchangeValid(char* buffer, int n) {
  if (n <= 0) return 0;
  int in = 0;
  int out = 0;
  while (in < n) {
    int span = UniLib::SpanInterchangeValid(buffer + in, n - in);
    memmove(buffer + out, buffer + in, span);
    in += span;
    out += span;
    if (in == n) break;
    Rune r;
    int consumed;
    in += isvalidcharntorune(buffer + in, n - in, &r, &consumed) ? consumed : 1;
    buffer[out++] = ' ';
  }
  return out;
}

std::string NotInterchangeValidMessage(const char* buffer, int n) {
  return absl::StrCat(
      "UTF-8 buffer is not interchange-valid. Buffer size ", n,
      " first bytes: '",
      absl::Utf8SafeCHexEscape(absl::string_view(buffer, std::min(n, 16))),
      "' callstack:\n", base::CurrentStackTrace());
}

bool IsTrail(char c) { return UTF8IsTrailByte(c); }

}  // namespace

// Buffer.

UnicodeText::Repr::Repr(Repr&& other) noexcept
    : data_(other.data_),
      size_(other.size_),
      capacity_(other.capacity_),
      ours_(other.ours_) {
  other.data_ = nullptr;
  other.size_ = other.capacity_ = 0;
  other.ours_ = false;
}

UnicodeText::Repr& UnicodeText::Repr::operator=(Repr&& other) noexcept {
  if (this != &other) {
    clear();
    data_ = other.data_;
    size_ = other.size_;
    capacity_ = other.capacity_;
    ours_ = other.ours_;
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
    other.ours_ = false;
  }
  return *this;
}

void UnicodeText::Repr::reserve(int n) {
  int capacity = std::max(n, capacity_ * 3 / 2 + 20);
  char* data = new char[capacity];
  if (size_ > 0) memcpy(data, data_, size_);
  if (ours_) delete[] data_;
  data_ = data;
  capacity_ = capacity;
  ours_ = true;
}

void UnicodeText::Repr::resize(int n) {
  if (n <= 0) {
    clear();
    return;
  }
  if (!ours_ || capacity_ < n) reserve(n);
  if (n > size_) memset(data_ + size_, 0, n - size_);
  size_ = n;
  ours_ = true;
}

void UnicodeText::Repr::clear() {
  if (ours_) delete[] data_;
  data_ = nullptr;
  size_ = capacity_ = 0;
  ours_ = true;
}

void UnicodeText::Repr::Copy(const char* p, int n) {
  if (n > 0 && data_ != nullptr && p < data_ + capacity_ && data_ < p + n) {
    const std::string copy(p, n);  // resize() may free the source
    resize(n);
    memcpy(data_, copy.data(), n);
    return;
  }
  resize(n);
  if (n > 0) memcpy(data_, p, n);
}

void UnicodeText::Repr::TakeOwnershipOf(char* buffer, int size,
                                        int capacity) {
  if (buffer == data_) return;
  if (ours_) delete[] data_;
  data_ = buffer;
  size_ = size;
  capacity_ = capacity;
  ours_ = true;
}

void UnicodeText::Repr::PointTo(const char* p, int n) {
  if (ours_) delete[] data_;
  data_ = const_cast<char*>(p);
  size_ = capacity_ = n;
  ours_ = false;
}

void UnicodeText::Repr::append(const char* p, int n) {
  if (n <= 0) return;
  // The source may overlap the buffer in any way (self-append, or another
  // text borrowing part of it and reaching past our size): take a copy
  // first, since reserve() frees or moves the bytes and memcpy must not
  // overlap.
  const bool overlaps = data_ != nullptr && p < data_ + capacity_ &&
                        data_ < p + n;
  if (overlaps) {
    const std::string copy(p, n);
    append_disjoint(copy.data(), n);
  } else {
    append_disjoint(p, n);
  }
}

void UnicodeText::Repr::append_disjoint(const char* p, int n) {
  if (!ours_ || capacity_ < size_ + n) reserve(size_ + n);
  memcpy(data_ + size_, p, n);
  size_ += n;
}

void UnicodeText::Repr::AppendByte(char b) {
  if (!ours_ || size_ >= capacity_) reserve(size_ + 1);
  data_[size_++] = b;
}

std::string UnicodeText::Repr::DebugString() const {
  return absl::StrFormat("{Repr %p data=%p size=%d capacity=%d %s}", this,
                         static_cast<const void*>(data_), size_, capacity_,
                         ours_ ? "Owned" : "Alias");
}

// Iterator.

char32_t UnicodeText::const_iterator::operator*() const {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(it_);
  uint8_t b = p[0];
  if (b < 0x80) return b;
  if (b <= 0xDF) return (b & 0x1F) << 6 | (p[1] & 0x3F);
  if (b <= 0xEF) {
    return (b & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F);
  }
  return (b & 0x07) << 18 | (p[1] & 0x3F) << 12 | (p[2] & 0x3F) << 6 |
         (p[3] & 0x3F);
}

UnicodeText::const_iterator& UnicodeText::const_iterator::operator++() {
  it_ += UTF8LeadByteLength(*it_);
  return *this;
}

UnicodeText::const_iterator& UnicodeText::const_iterator::operator--() {
  while (IsTrail(*--it_)) {
  }
  return *this;
}

int UnicodeText::const_iterator::utf8_length() const {
  uint8_t b = *it_;
  return b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
}

int UnicodeText::const_iterator::get_utf8(char* buffer) const {
  int n = utf8_length();
  memcpy(buffer, it_, n);
  return n;
}

std::string UnicodeText::const_iterator::get_utf8_string() const {
  return std::string(it_, utf8_length());
}

std::string UnicodeText::const_iterator::DebugString() const {
  return absl::StrFormat("{iter %p}", static_cast<const void*>(it_));
}

// Text.

UnicodeText::UnicodeText(const UnicodeText& other) {
  repr_.Copy(other.repr_.data_, other.repr_.size_);
}

UnicodeText::UnicodeText(const const_iterator& first,
                         const const_iterator& last) {
  CHECK(first <= last) << " Incompatible iterators";
  repr_.append(first.it_, last.it_ - first.it_);
}

UnicodeText& UnicodeText::operator=(const UnicodeText& other) {
  if (this != &other) repr_.Copy(other.repr_.data_, other.repr_.size_);
  return *this;
}

UnicodeText& UnicodeText::Copy(const UnicodeText& other) {
  return *this = other;
}

void UnicodeText::RepairOwned() {
  if (UniLib::IsInterchangeValid(repr_.data_, repr_.size_)) return;
  LOG(WARNING) << NotInterchangeValidMessage(repr_.data_, repr_.size_);
  repr_.size_ = ConvertToInterchangeValid(repr_.data_, repr_.size_);
}

UnicodeText& UnicodeText::CopyUTF8(const char* buffer, int byte_length) {
  repr_.Copy(buffer, byte_length);
  RepairOwned();
  return *this;
}

UnicodeText& UnicodeText::UnsafeCopyUTF8(const char* buffer,
                                         int byte_length) {
  repr_.Copy(buffer, byte_length);
  return *this;
}

UnicodeText& UnicodeText::TakeOwnershipOfUTF8(char* buffer, int byte_length,
                                              int byte_capacity) {
  repr_.TakeOwnershipOf(buffer, byte_length, byte_capacity);
  RepairOwned();
  return *this;
}

UnicodeText& UnicodeText::UnsafeTakeOwnershipOfUTF8(char* buffer,
                                                    int byte_length,
                                                    int byte_capacity) {
  repr_.TakeOwnershipOf(buffer, byte_length, byte_capacity);
  return *this;
}

UnicodeText& UnicodeText::PointToUTF8(const char* buffer, int byte_length) {
  if (UniLib::IsInterchangeValid(buffer, byte_length)) {
    repr_.PointTo(buffer, byte_length);
    return *this;
  }
  LOG_EVERY_N_SEC(WARNING, 600)
      << NotInterchangeValidMessage(buffer, byte_length);
  repr_.Copy(buffer, byte_length);
  repr_.size_ = ConvertToInterchangeValid(repr_.data_, repr_.size_);
  return *this;
}

absl::Status UnicodeText::PointToUTF8WithStatus(absl::string_view text) {
  int span = UniLib::SpanInterchangeValid(text);
  if (span != static_cast<int>(text.size())) {
    return util::InvalidArgumentErrorBuilder()
           << "UTF-8 buffer is not interchange-valid, first invalid byte "
              "index: "
           << span;
  }
  repr_.PointTo(text.data(), text.size());
  return absl::OkStatus();
}

UnicodeText& UnicodeText::UnsafePointToUTF8(const char* buffer,
                                            int byte_length) {
  repr_.PointTo(buffer, byte_length);
  return *this;
}

UnicodeText& UnicodeText::PointTo(const UnicodeText& other) {
  repr_.PointTo(other.repr_.data_, other.repr_.size_);
  return *this;
}

UnicodeText& UnicodeText::PointTo(const const_iterator& first,
                                  const const_iterator& last) {
  CHECK(first <= last) << " Incompatible iterators";
  repr_.PointTo(first.it_, last.it_ - first.it_);
  return *this;
}

UnicodeText& UnicodeText::append(const UnicodeText& other) {
  repr_.append(other.repr_.data_, other.repr_.size_);
  return *this;
}

UnicodeText& UnicodeText::append(const const_iterator& first,
                                 const const_iterator& last) {
  CHECK(first <= last) << " Incompatible iterators";
  repr_.append(first.it_, last.it_ - first.it_);
  return *this;
}

UnicodeText& UnicodeText::UnsafeAppendUTF8(const char* utf8, int len) {
  repr_.append(utf8, len);
  return *this;
}

void UnicodeText::push_back(char32_t code_point) {
  if (code_point >= 0x20 && code_point <= 0x7E) {
    repr_.AppendByte(static_cast<char>(code_point));
    return;
  }
  if (code_point > 0x10FFFF ||
      !UniLib::IsInterchangeValid(static_cast<int>(code_point))) {
    LOG(WARNING) << "Not an interchange-valid Unicode code point: 0x"
                 << absl::StrFormat("%x", static_cast<uint32_t>(code_point));
    repr_.AppendByte(' ');
    return;
  }
  char buf[UTFmax];
  Rune r = code_point;
  repr_.append(buf, runetochar(buf, &r));
}

UnicodeText::const_iterator UnicodeText::find(
    const UnicodeText& look, const const_iterator& start_pos) const {
  CHECK(start_pos.utf8_data() >= utf8_data());
  CHECK(start_pos.utf8_data() <= utf8_data() + utf8_length());
  return UnsafeFind(look, start_pos);
}

UnicodeText::const_iterator UnicodeText::find(const UnicodeText& look) const {
  return UnsafeFind(look, begin());
}

UnicodeText::const_iterator UnicodeText::UnsafeFind(
    const UnicodeText& look, const const_iterator& start_pos) const {
  absl::string_view rest(start_pos.it_, end().it_ - start_pos.it_);
  size_t found =
      rest.find(absl::string_view(look.utf8_data(), look.utf8_length()));
  if (found == absl::string_view::npos) return end();
  return const_iterator(start_pos.it_ + found);
}

bool UnicodeText::HasReplacementChar() const {
  return absl::string_view(utf8_data(), utf8_length()).find("\xEF\xBF\xBD") !=
         absl::string_view::npos;
}

UnicodeText::const_iterator UnicodeText::MakeIterator(const char* p) const {
  const char* start = utf8_data();
  const char* end = start + utf8_length();
  CHECK(p != nullptr);
  CHECK(p >= start);
  CHECK(p <= end);
  CHECK(p == end || !UniLib::IsTrailByte(*p));
  return const_iterator(p);
}

std::string UnicodeText::UTF8Substring(const const_iterator& first,
                                       const const_iterator& last) {
  CHECK(first <= last) << " Incompatible iterators";
  return std::string(first.it_, last.it_ - first.it_);
}

int UnicodeText::size() const { return distance(begin(), end()); }

bool operator==(const UnicodeText& a, const UnicodeText& b) {
  if (&a == &b) return true;
  return a.utf8_length() == b.utf8_length() &&
         (a.utf8_length() == 0 ||
          memcmp(a.utf8_data(), b.utf8_data(), a.utf8_length()) == 0);
}

std::string UnicodeText::DebugString() const {
  return absl::StrFormat("{UnicodeText %p chars=%d repr=%s}", this, size(),
                         repr_.DebugString());
}

int distance(const UnicodeText::const_iterator& first,
             const UnicodeText::const_iterator& last) {
  int count = 0;
  for (const char* p = first.utf8_data(); p < last.utf8_data(); ++p) {
    count += !IsTrail(*p);
  }
  return count;
}

std::string CodepointString(const UnicodeText& text) {
  std::string out;
  for (char32_t c : text) absl::StrAppendFormat(&out, "%X ", c);
  return out;
}

UnicodeText UTF32ToUnicodeText(const std::u32string& text) {
  UnicodeText result;
  for (char32_t c : text) {
    bool valid = c <= 0x10FFFF && UniLib::IsInterchangeValid(static_cast<int>(c));
    result.push_back(valid ? c : U' ');
  }
  return result;
}

std::u32string UnicodeTextToUTF32(const UnicodeText& text) {
  return std::u32string(text.begin(), text.end());
}
