// A set of code points that text code asks questions of: does it hold for a
// character, and how long is the run of characters at the start (or end) of
// a text for which it holds or does not hold.
//
// The defaults decode characters one at a time; an ill-formed sequence
// counts as one U+FFFD per maximal subpart. Subclasses answer from
// precompiled state tables (UTF8StateTableProperty), from a list of
// characters (EnumeratedUnicodeProperty) or by combining other properties
// (NegatedProperty, UnionProperty). Properties are immutable after
// construction and may be shared between threads.
#ifndef UTIL_UTF8_INTERNAL_UNICODEPROPERTY_H_
#define UTIL_UTF8_INTERNAL_UNICODEPROPERTY_H_

#include <array>
#include <cstdint>
#include <vector>

#include "absl/strings/string_view.h"
#include "util/utf8/internal/unicodetext.h"
#include "util/utf8/internal/utf8statetable.h"

class UnicodeProperty {
 public:
  virtual ~UnicodeProperty() = default;

  virtual bool HoldsFor(int code_point) const = 0;
  virtual bool HoldsFor(UnicodeText::const_iterator it) const;
  // The character before the reverse iterator's base.
  virtual bool HoldsFor(UnicodeText::const_reverse_iterator it) const;
  // The first character of `text`; false for an empty text.
  virtual bool HoldsFor(absl::string_view text) const;

  // Bytes of the leading run of characters that hold.
  virtual int Span(const char* p, int len) const;
  // The first character in [first, last) that does not hold, or last.
  virtual UnicodeText::const_iterator Span(
      UnicodeText::const_iterator first,
      UnicodeText::const_iterator last) const;
  // Bytes of the trailing run of characters that hold.
  virtual int BackSpan(const char* p, int len) const;
  // Bytes of the leading run of characters that do not hold.
  virtual int SpanNot(const char* p, int len) const;
  // The first character in [first, last) that holds, or last.
  virtual UnicodeText::const_iterator SpanNot(
      UnicodeText::const_iterator first,
      UnicodeText::const_iterator last) const;

  // Number of characters of `text` that hold.
  int Count(absl::string_view text) const;
};

// A property answered by state machines: the property machine looks a
// character up, the scan machine spans the leading run of members and the
// optional scan-not machine the leading run of non-members. Ill-formed
// bytes stop the machine spans. The machines are constant data.
class UTF8StateTableProperty : public UnicodeProperty {
 public:
  UTF8StateTableProperty(const UTF8StateMachineObj* property_machine,
                         const UTF8StateMachineObj* scan_machine,
                         const UTF8StateMachineObj* scan_not_machine);
  UTF8StateTableProperty(const UTF8StateMachineObj_2* property_machine,
                         const UTF8StateMachineObj_2* scan_machine,
                         const UTF8StateMachineObj_2* scan_not_machine);

  using UnicodeProperty::HoldsFor;
  using UnicodeProperty::Span;
  using UnicodeProperty::SpanNot;

  bool HoldsFor(int code_point) const override;
  bool HoldsFor(UnicodeText::const_iterator it) const override;
  // Looks up the first character; one cut off by the end of the view does
  // not hold.
  bool HoldsFor(absl::string_view text) const override;
  int Span(const char* p, int len) const override;
  UnicodeText::const_iterator Span(
      UnicodeText::const_iterator first,
      UnicodeText::const_iterator last) const override;
  int SpanNot(const char* p, int len) const override;
  UnicodeText::const_iterator SpanNot(
      UnicodeText::const_iterator first,
      UnicodeText::const_iterator last) const override;

  // The property machine's answer for the first character of `text`.
  bool HasGenericProperty(absl::string_view text) const;
  // Bytes spanned by the scan and the scan-not machine.
  int GenericScan(absl::string_view text) const;
  int GenericScanNot(absl::string_view text) const;

  // The machines of one width; the others are null.
  const UTF8StateMachineObj* property_table() const { return property_; }
  const UTF8StateMachineObj_2* property_table_2() const { return property_2_; }

 private:
  const UTF8StateMachineObj* property_ = nullptr;
  const UTF8StateMachineObj* scan_ = nullptr;
  const UTF8StateMachineObj* scan_not_ = nullptr;
  const UTF8StateMachineObj_2* property_2_ = nullptr;
  const UTF8StateMachineObj_2* scan_2_ = nullptr;
  const UTF8StateMachineObj_2* scan_not_2_ = nullptr;
};

// An explicit set of characters, held as a byte trie over their UTF-8
// forms: pages of 256 entries, page 0 the root; an entry is 0 (no member
// continues with this byte), -1 (a member ends with it) or the page where
// members continue.
class EnumeratedUnicodeProperty : public UnicodeProperty {
 public:
  EnumeratedUnicodeProperty();
  EnumeratedUnicodeProperty(const int* code_points, int count);
  // Every character of `codepoints`, which must be structurally valid.
  explicit EnumeratedUnicodeProperty(absl::string_view codepoints);

  // A surrogate or a value above U+10FFFF is fatal.
  void AddOneChar(int code_point);
  // The `len` bytes at p form one character; it is fatal for it to be a
  // prefix or an extension of a member's bytes.
  void AddOneUtf8Char(const char* p, int len);
  // Follows the trie from the bytes at p (at most 4).
  bool HoldsForInternal(const char* p) const;

  using UnicodeProperty::HoldsFor;
  bool HoldsFor(int code_point) const override;
  // False for an empty view or one that is not structurally valid.
  bool HoldsFor(absl::string_view text) const override;

 private:
  std::vector<std::array<int16_t, 256>> pages_;
};

// Holds where `property` does not; `property` must outlive this object.
class NegatedProperty : public UnicodeProperty {
 public:
  explicit NegatedProperty(const UnicodeProperty* property)
      : property_(property) {}

  using UnicodeProperty::HoldsFor;
  using UnicodeProperty::Span;
  using UnicodeProperty::SpanNot;
  bool HoldsFor(int code_point) const override {
    return !property_->HoldsFor(code_point);
  }
  int Span(const char* p, int len) const override {
    return property_->SpanNot(p, len);
  }
  int SpanNot(const char* p, int len) const override {
    return property_->Span(p, len);
  }

 private:
  const UnicodeProperty* property_;
};

// Holds where either part holds; the parts must outlive this object.
class UnionProperty : public UnicodeProperty {
 public:
  UnionProperty(const UnicodeProperty* first, const UnicodeProperty* second)
      : first_(first), second_(second) {}

  using UnicodeProperty::HoldsFor;
  using UnicodeProperty::Span;
  using UnicodeProperty::SpanNot;
  bool HoldsFor(int code_point) const override {
    return first_->HoldsFor(code_point) || second_->HoldsFor(code_point);
  }
  int Span(const char* p, int len) const override;
  int BackSpan(const char* p, int len) const override;
  int SpanNot(const char* p, int len) const override;

 private:
  const UnicodeProperty* first_;
  const UnicodeProperty* second_;
};

#endif  // UTIL_UTF8_INTERNAL_UNICODEPROPERTY_H_
