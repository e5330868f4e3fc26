// Whole-text helpers over UnicodeText: runs of a property, whitespace
// trimming and collapsing (with an offset map), case conversion, and a
// normalised copy of a text that carries positions between the two forms.
//
// White space is UnicodeProps::Whitespace().
#ifndef UTIL_UTF8_INTERNAL_TEXTUTILS_H_
#define UTIL_UTF8_INTERNAL_TEXTUTILS_H_

#include <string>
#include <utility>
#include <vector>

#include "absl/strings/string_view.h"
#include "util/utf8/internal/offsetmap.h"
#include "util/utf8/internal/unicodeproperty.h"
#include "util/utf8/internal/unicodetext.h"

class UnicodeTextUtils {
 public:
  using Range =
      std::pair<UnicodeText::const_iterator, UnicodeText::const_iterator>;

  // Appends every maximal run of characters for which `property` holds, in
  // order; `ranges` is not cleared.
  static void FindSubstrings(const UnicodeText& text,
                             const UnicodeProperty& property,
                             std::vector<Range>* ranges);

  // Owned copy without leading and trailing white space, with every inner
  // run of white space replaced by one blank. When `offset_map` is given it
  // is reset and records the edits (a lone U+0020 counts as unchanged).
  static UnicodeText RemoveExtraWhitespace(const UnicodeText& text,
                                           OffsetMap* offset_map = nullptr);

  // Case-converted owned copies: simple lower case, simple upper case and
  // full case folding.
  static UnicodeText ToLower(const UnicodeText& text);
  static UnicodeText ToUpper(const UnicodeText& text);
  static UnicodeText ToFolded(const UnicodeText& text);

  // A text together with a normalised form of it and the offset map
  // between the two. Not thread-safe: mapping updates the map's cache.
  class NormalizedText {
   public:
    // Fixed underlying type: any int is a value, so an unknown one reaches
    // the constructor's check rather than undefined behaviour.
    enum Type : int {
      kNone = 0,     // a plain copy; the map is the identity
      kGNFC = 1,     // NormalizeUTF8::NormalizeToGNFC
      kDisplay = 2,  // NormalizeUTF8::NormalizeForDisplay
      kMatch = 3,    // NormalizeForMatch, or NormalizeForMatchHtml for HTML
    };

    // With `copy` false the source is borrowed: `text` (and the bytes it
    // points to) must outlive this object. An unknown type is fatal.
    NormalizedText(const UnicodeText& text, Type type, bool plain_text,
                   bool copy);

    const UnicodeText& src() const { return src_; }
    const UnicodeText& dst() const { return dst_; }
    Type type() const { return type_; }
    bool plain_text() const { return plain_text_; }
    const OffsetMap& map() const { return map_; }

    // The nearest position at or after `it` that maps onto itself through
    // the offset map (there and back), or the end. `it` must lie within the
    // source (destination) text.
    UnicodeText::const_iterator AlignSourceIterator(
        UnicodeText::const_iterator it);
    UnicodeText::const_iterator AlignDestinationIterator(
        UnicodeText::const_iterator it);

    // The aligned position's counterpart in the other text.
    UnicodeText::const_iterator MapSourceIteratorToDestination(
        UnicodeText::const_iterator it);
    UnicodeText::const_iterator MapDestinationIteratorToSource(
        UnicodeText::const_iterator it);

    // "{NormalizedText src=... dst=... type=Match plainText map=...}".
    std::string DebugString() const;

   private:
    int SourceOffset(UnicodeText::const_iterator it) const {
      return it.utf8_data() - src_.utf8_data();
    }
    int DestinationOffset(UnicodeText::const_iterator it) const {
      return it.utf8_data() - dst_.utf8_data();
    }
    absl::string_view SourceView() const {
      return absl::string_view(src_.utf8_data(), src_.utf8_length());
    }
    absl::string_view DestinationView() const {
      return absl::string_view(dst_.utf8_data(), dst_.utf8_length());
    }

    UnicodeText src_;
    UnicodeText dst_;
    Type type_;
    bool plain_text_;
    OffsetMap map_;
  };

  // The longest prefix of `text` whose matching form agrees with the start
  // of the matching form of `pattern`.
  static std::string LongestPrefix(absl::string_view text,
                                   absl::string_view pattern);
};

// Owned copy without leading and trailing white space (empty when the text
// is all white space).
UnicodeText TrimWhitespace(const UnicodeText& text);

UnicodeText UnicodeToLower(const UnicodeText& text);
UnicodeText UnicodeToUpper(const UnicodeText& text);
UnicodeText UnicodeToFolded(const UnicodeText& text);

#endif  // UTIL_UTF8_INTERNAL_TEXTUTILS_H_
