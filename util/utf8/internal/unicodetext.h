// A sequence of Unicode code points stored as UTF-8 bytes, which either owns
// its buffer or borrows ("points to") bytes that belong to someone else.
// The bytes are interchange-valid UTF-8: every checked way of putting bytes
// in repairs them (each refused character or stray byte becomes one blank);
// only the operations whose names begin with Unsafe trust the caller.
// Borrowing is copy-on-write: every write first makes the buffer owned. A
// borrowing text must not outlive the bytes it points to.
//
// Iteration is by code point; iterators are byte pointers into the text.
#ifndef UTIL_UTF8_INTERNAL_UNICODETEXT_H_
#define UTIL_UTF8_INTERNAL_UNICODETEXT_H_

#include <iterator>
#include <string>

#include "absl/status/status.h"
#include "absl/strings/string_view.h"

class UnicodeText {
 public:
  class const_iterator {
   public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = char32_t;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = char32_t;

    const_iterator() : it_(nullptr) {}

    // The code point at the iterator, decoded without checks.
    char32_t operator*() const;
    const_iterator& operator++();
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++*this;
      return old;
    }
    const_iterator& operator--();
    const_iterator operator--(int) {
      const_iterator old = *this;
      --*this;
      return old;
    }

    friend bool operator==(const const_iterator& a, const const_iterator& b) {
      return a.it_ == b.it_;
    }
    friend bool operator!=(const const_iterator& a, const const_iterator& b) {
      return a.it_ != b.it_;
    }
    friend bool operator<(const const_iterator& a, const const_iterator& b) {
      return a.it_ < b.it_;
    }
    friend bool operator<=(const const_iterator& a, const const_iterator& b) {
      return a.it_ <= b.it_;
    }
    friend bool operator>(const const_iterator& a, const const_iterator& b) {
      return a.it_ > b.it_;
    }
    friend bool operator>=(const const_iterator& a, const const_iterator& b) {
      return a.it_ >= b.it_;
    }

    // Copies the character's bytes to buffer (room for 4); returns them.
    int get_utf8(char* buffer) const;
    std::string get_utf8_string() const;
    int utf8_length() const;
    const char* utf8_data() const { return it_; }
    std::string DebugString() const;  // "{iter %p}"

   private:
    friend class UnicodeText;
    explicit const_iterator(const char* it) : it_(it) {}

    const char* it_;
  };
  using iterator = const_iterator;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  UnicodeText() = default;
  UnicodeText(const UnicodeText& other);  // owned deep copy
  UnicodeText(UnicodeText&& other) = default;
  // Owned copy of the bytes between two iterators of one text.
  UnicodeText(const const_iterator& first, const const_iterator& last);
  UnicodeText& operator=(const UnicodeText& other);
  UnicodeText& operator=(UnicodeText&& other) = default;
  ~UnicodeText() = default;

  UnicodeText& Copy(const UnicodeText& other);
  // Owned copy, made interchange-valid (logged when it was not).
  UnicodeText& CopyUTF8(const char* buffer, int byte_length);
  UnicodeText& UnsafeCopyUTF8(const char* buffer, int byte_length);
  // Adopts a buffer allocated with new char[capacity], then makes it
  // interchange-valid in place (logged when it was not).
  UnicodeText& TakeOwnershipOfUTF8(char* buffer, int byte_length,
                                   int byte_capacity);
  UnicodeText& UnsafeTakeOwnershipOfUTF8(char* buffer, int byte_length,
                                         int byte_capacity);
  // Borrows the buffer when it is interchange-valid; otherwise makes an
  // owned, repaired copy (logged at most every 600 seconds).
  UnicodeText& PointToUTF8(const char* buffer, int byte_length);
  // Borrows `text` when it is interchange-valid; otherwise leaves this text
  // unchanged and returns INVALID_ARGUMENT with the first bad byte's index.
  absl::Status PointToUTF8WithStatus(absl::string_view text);
  UnicodeText& UnsafePointToUTF8(const char* buffer, int byte_length);
  UnicodeText& PointTo(const UnicodeText& other);
  UnicodeText& PointTo(const const_iterator& first, const const_iterator& last);

  UnicodeText& append(const UnicodeText& other);
  UnicodeText& append(const const_iterator& first, const const_iterator& last);
  UnicodeText& UnsafeAppendUTF8(const char* utf8, int len);
  // Appends one code point; one that is not interchange-valid becomes a
  // blank (logged).
  void push_back(char32_t code_point);

  // The first occurrence of `look` at or after start_pos, or end().
  const_iterator find(const UnicodeText& look,
                      const const_iterator& start_pos) const;
  const_iterator find(const UnicodeText& look) const;
  const_iterator UnsafeFind(const UnicodeText& look,
                            const const_iterator& start_pos) const;
  bool HasReplacementChar() const;

  const_iterator begin() const { return const_iterator(repr_.data_); }
  const_iterator end() const {
    return const_iterator(repr_.data_ + repr_.size_);
  }
  const_reverse_iterator rbegin() const {
    return const_reverse_iterator(end());
  }
  const_reverse_iterator rend() const {
    return const_reverse_iterator(begin());
  }
  // An iterator at p, which must point at a character start in this text
  // or at its end.
  const_iterator MakeIterator(const char* p) const;

  static std::string UTF8Substring(const const_iterator& first,
                                   const const_iterator& last);

  // Number of code points (a linear count).
  int size() const;
  void clear() { repr_.clear(); }

  const char* utf8_data() const { return repr_.data_; }
  int utf8_length() const { return repr_.size_; }

  friend bool operator==(const UnicodeText& a, const UnicodeText& b);
  friend bool operator!=(const UnicodeText& a, const UnicodeText& b) {
    return !(a == b);
  }

  // "{UnicodeText %p chars=%d repr={Repr %p data=%p size=%d capacity=%d
  // Owned}}" ("Alias" for a borrowed buffer).
  std::string DebugString() const;

 private:
  // The buffer: data, bytes in use, bytes available (equal to size when
  // borrowing) and whether this object allocated it and frees it.
  class Repr {
   public:
    Repr() = default;
    Repr(Repr&& other) noexcept;
    Repr& operator=(Repr&& other) noexcept;
    ~Repr() { clear(); }

    void reserve(int n);
    void resize(int n);
    void clear();
    void Copy(const char* p, int n);
    void TakeOwnershipOf(char* buffer, int size, int capacity);
    void PointTo(const char* p, int n);
    void append(const char* p, int n);
    void append_disjoint(const char* p, int n);
    void AppendByte(char b);
    std::string DebugString() const;

    char* data_ = nullptr;
    int size_ = 0;
    int capacity_ = 0;
    bool ours_ = true;
  };

  // Makes the owned buffer interchange-valid, logging what it found.
  void RepairOwned();

  Repr repr_;
};

// Number of code points in [first, last).
int distance(const UnicodeText::const_iterator& first,
             const UnicodeText::const_iterator& last);

// Every code point as upper-case hexadecimal followed by a blank.
std::string CodepointString(const UnicodeText& text);

// Values that are not interchange-valid become blanks.
UnicodeText UTF32ToUnicodeText(const std::u32string& text);
std::u32string UnicodeTextToUTF32(const UnicodeText& text);

#endif  // UTIL_UTF8_INTERNAL_UNICODETEXT_H_
