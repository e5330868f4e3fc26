#include "i18n/utils/internal/unicodeset.h"

#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/strings/str_format.h"
#include "i18n/icu/errorcode.h"
#include "i18n/utf8/char_properties.h"
#include "i18n/utils/internal/unicodestring.h"
#include "util/task/status_builder.h"
#include "util/utf8/internal/utf8statetables.h"

namespace i18n_utils {
namespace {

// Adds to a set every character to which a property machine gives a
// nonzero value, walking the machine in UTF-8 (so code point) order and
// adding runs of consecutive characters as ranges. A state found to accept
// nothing is remembered and not walked again.
template <typename Entry>
class PropertyTableWalker {
 public:
  PropertyTableWalker(const UTF8MachineObj<Entry>& table,
                      icu::UnicodeSet* set)
      : table_(table),
        start_(table.rows + table.first_row_offset),
        set_(set),
        accepts_nothing_(size_t{1} << (8 * sizeof(Entry))) {}

  void Run() {
    for (int b = 0; b < 0x80; ++b) {
      if (start_[b] != 0) Accept(b);
    }
    for (int b = 0xC2; b <= 0xDF; ++b) Walk(start_[b], 1, b & 0x1F, 0x80);
    for (int b = 0xE0; b <= 0xEF; ++b) {
      Walk(start_[b], 2, b & 0x0F, b == 0xE0 ? 0xA0 : 0x80);
    }
    for (int b = 0xF0; b <= 0xF4; ++b) {
      Walk(start_[b], 3, b & 0x07, b == 0xF0 ? 0x90 : 0x80,
           b == 0xF4 ? 0x8F : 0xBF);
    }
    FlushRun();
  }

 private:
  // Walks the characters under `state`, which has `trail_bytes` bytes left
  // to read, the next one in [low, high]; `prefix` holds the bits read so
  // far. Returns whether any character was accepted.
  bool Walk(uint32_t state, int trail_bytes, UChar32 prefix, int low,
            int high = 0xBF) {
    if (accepts_nothing_[state]) return false;
    const size_t row = static_cast<size_t>(state) << table_.row_shift;
    // Only a property machine (not a scan or a replace machine) stays
    // inside its table along every well-formed character.
    CHECK_LT(table_.first_row_offset + row + 0xBF, table_.table_size)
        << "not a property machine";
    bool accepted = false;
    for (int b = low; b <= high; ++b) {
      const UChar32 c = prefix << 6 | (b & 0x3F);
      const Entry entry = start_[row + b];
      if (trail_bytes == 1) {
        if (entry != 0) {
          Accept(c);
          accepted = true;
        }
      } else if (Walk(entry, trail_bytes - 1, c, 0x80)) {
        accepted = true;
      }
    }
    if (!accepted) accepts_nothing_[state] = true;
    return accepted;
  }

  void Accept(UChar32 c) {
    if (run_start_ >= 0 && c == run_end_ + 1) {
      run_end_ = c;
      return;
    }
    FlushRun();
    run_start_ = run_end_ = c;
  }

  void FlushRun() {
    if (run_start_ < 0) return;
    if (run_start_ == run_end_) {
      set_->add(run_start_);
    } else {
      set_->add(run_start_, run_end_);
    }
    run_start_ = -1;
  }

  const UTF8MachineObj<Entry>& table_;
  const Entry* const start_;
  icu::UnicodeSet* const set_;
  std::vector<bool> accepts_nothing_;
  UChar32 run_start_ = -1;
  UChar32 run_end_ = -1;
};

template <typename Entry>
void AddPropToSet(const UTF8MachineObj<Entry>& table, icu::UnicodeSet* set) {
  PropertyTableWalker<Entry>(table, set).Run();
}

// Every code point but the C0 and C1 controls, DEL, surrogates and
// noncharacters; then TAB, LF, FF and CR back.
std::string InterchangeValidPattern() {
  std::string pattern =
      "[[^\\u0000-\\u001F\\u007F-\\u009F\\uD800-\\uDFFF\\uFDD0-\\uFDEF";
  for (int plane = 0; plane <= 0x10; ++plane) {
    absl::StrAppendFormat(&pattern, "\\U%04XFFFE\\U%04XFFFF", plane, plane);
  }
  pattern += "][\\u0009\\u000A\\u000C\\u000D]]";
  return pattern;
}

}  // namespace

UnicodeSet::UnicodeSet(const char16_t* pattern) {
  InitSet(icu::UnicodeString(pattern));
}

UnicodeSet::UnicodeSet(absl::string_view pattern) {
  InitSet(UnicodeStringFromStringPiece(pattern));
}

UnicodeSet::UnicodeSet(const icu::UnicodeSet& set) : set_(set) {
  set_.freeze();
}

UnicodeSet::UnicodeSet(const UTF8StateMachineObj& table) {
  AddPropToSet(table, &set_);
  set_.freeze();
}

UnicodeSet::UnicodeSet(const UTF8StateMachineObj_2& table) {
  AddPropToSet(table, &set_);
  set_.freeze();
}

// A copy of a frozen ICU set is frozen.
UnicodeSet::UnicodeSet(UnicodeSet&& other) : set_(other.set_) {}

void UnicodeSet::InitSet(const icu::UnicodeString& pattern) {
  velkicu::ErrorCode error(velkicu::ErrorCode::kLogError);
  set_.applyPattern(pattern, error);
  if (error.isSuccess()) {
    set_.freeze();
  } else {
    set_.clear();
  }
}

bool UnicodeSet::HoldsFor(int code_point) const {
  return set_.contains(code_point);
}

// ICU takes a negative length for a NUL-terminated text; here it is empty.
int UnicodeSet::Span(const char* p, int len) const {
  return len > 0 ? set_.spanUTF8(p, len, USET_SPAN_SIMPLE) : 0;
}

int UnicodeSet::BackSpan(const char* p, int len) const {
  return len > 0 ? len - set_.spanBackUTF8(p, len, USET_SPAN_SIMPLE) : 0;
}

int UnicodeSet::SpanNot(const char* p, int len) const {
  return len > 0 ? set_.spanUTF8(p, len, USET_SPAN_NOT_CONTAINED) : 0;
}

absl::StatusOr<UnicodeSet> UnicodeSet::UnionOf(
    std::initializer_list<const UnicodeProperty*> props) {
  icu::UnicodeSet all;
  for (const UnicodeProperty* prop : props) {
    if (prop == nullptr) {
      return util::InvalidArgumentErrorBuilder()
             << "null property not allowed";
    }
    if (const auto* set = dynamic_cast<const UnicodeSet*>(prop)) {
      all.addAll(set->set_);
    } else if (const auto* chars = dynamic_cast<const CharProperty*>(prop)) {
      for (int c = chars->NextElementAfter(-1); c >= 0;
           c = chars->NextElementAfter(c)) {
        all.add(c);
      }
    } else if (const auto* table =
                   dynamic_cast<const UTF8StateTableProperty*>(prop)) {
      if (table->property_table() != nullptr) {
        AddPropToSet(*table->property_table(), &all);
      } else {
        AddPropToSet(*table->property_table_2(), &all);
      }
    } else {
      return util::InvalidArgumentErrorBuilder()
             << "unsupported UnicodeProperty subclass";
    }
  }
  return UnicodeSet(all);
}

// A named set, built on first use and never destroyed.
#define LW_DEFINE_UNICODE_SET(function, ...)                           \
  const UnicodeSet* function() {                                       \
    static const UnicodeSet* const set = new UnicodeSet(__VA_ARGS__); \
    return set;                                                        \
  }

LW_DEFINE_UNICODE_SET(Whitespace, utf8propwhitespace_obj)
LW_DEFINE_UNICODE_SET(HorizWhitespace, utf8prophorizwhitespace_obj)
LW_DEFINE_UNICODE_SET(ChineseLetter, utf8propchinese_obj)
LW_DEFINE_UNICODE_SET(JapaneseLetter, utf8propjapanese_obj)
LW_DEFINE_UNICODE_SET(KoreanLetter, utf8propkorean_obj)
LW_DEFINE_UNICODE_SET(CJKLetter, utf8propcjk_obj)
LW_DEFINE_UNICODE_SET(KoreanSyllable, utf8propkoreansyllable_obj)
LW_DEFINE_UNICODE_SET(ThaiLetter, utf8propthai_obj)
LW_DEFINE_UNICODE_SET(Letter, utf8propletter_obj)
LW_DEFINE_UNICODE_SET(Upper, utf8propupper_obj)
LW_DEFINE_UNICODE_SET(Lower, utf8proplower_obj)
LW_DEFINE_UNICODE_SET(Title, utf8proptitle_obj)
LW_DEFINE_UNICODE_SET(InterchangeValid, InterchangeValidPattern())
LW_DEFINE_UNICODE_SET(Digit, "[:Nd:]")
LW_DEFINE_UNICODE_SET(CyrillicLetter, "[[:Cyrl:]&[[:L:][:M:][:N:]]]")
LW_DEFINE_UNICODE_SET(KhmerLetter, "[[:Khmer:]&[[:L:][:M:][:N:]]]")
LW_DEFINE_UNICODE_SET(LaoLetter, "[[:Lao:]&[[:L:][:M:][:N:]]]")
LW_DEFINE_UNICODE_SET(MyanmarLetter, "[[:Myanmar:]&[[:L:][:M:][:N:]]]")
LW_DEFINE_UNICODE_SET(ArabicLetter, "[[:scx=arab:]&[[:L:][:M:][:N:]]]")
LW_DEFINE_UNICODE_SET(TibetanLetter,
                      "[[:Tibetan:]&[[:L:][:M:][:N:]][\\u0F0B\\u0F0C]]")

#undef LW_DEFINE_UNICODE_SET

}  // namespace i18n_utils
