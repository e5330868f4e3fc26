// A BCP 47 language tag in canonical form ("en-US", "sr-Latn-RS",
// "en-u-ca-gregory-x-foo"). Codes are made only by LanguageCodeConverter or
// derived from one it made, so two codes are equal exactly when their texts
// are. Besides the text a code keeps where its parts start, so that the
// accessors answer without parsing again.

#ifndef I18N_IDENTIFIERS_LANGUAGECODE_H_
#define I18N_IDENTIFIERS_LANGUAGECODE_H_

#include <cstddef>
#include <cstdint>
#include <forward_list>
#include <list>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "i18n/identifiers/regioncode.h"
#include "i18n/identifiers/scriptcode.h"

namespace i18n_identifiers {

class LanguageCode {
 public:
  // The root code: the empty text. Built on first use, never destroyed.
  static const LanguageCode& ROOT();
  // "und", the code of every text that cannot be read.
  static const LanguageCode& UNDEFINED();

  // A code with the given text and no parts recorded; the converter fills in
  // the rest. It does not parse.
  explicit LanguageCode(std::string text);

  LanguageCode(const LanguageCode& other);
  LanguageCode& operator=(const LanguageCode& other);
  LanguageCode(LanguageCode&& other) noexcept;
  LanguageCode& operator=(LanguageCode&& other) noexcept;
  ~LanguageCode();

  const std::string& ToString() const { return tag_; }

  // The code without its last component among script, region and variants
  // (all variants go at once); extensions stay. A code with none of them has
  // the root code as parent: "sr-Latn-RS" -> "sr-Latn" -> "sr" -> root.
  LanguageCode parent() const;
  // "zh-Hant-TW" -> "zh"; a pseudo language ("x-bork") is its own.
  LanguageCode language_subtag() const;
  // Language and script: "zh-Hant-TW" -> "zh-Hant", "en-US" -> "en".
  LanguageCode written_language() const;
  // Views into the text, in tag order, upper case.
  std::list<absl::string_view> variants() const;
  // The language of the "t" extension.
  absl::optional<LanguageCode> transform_language() const;
  // Fields of the "t" extension; a key without value maps to an empty view.
  std::map<absl::string_view, absl::string_view> transform_options() const;
  // Keywords of the "u" extension, as above.
  std::map<absl::string_view, absl::string_view> options() const;
  // The text after "-x-"; empty when there is none.
  absl::string_view private_use() const;

  // The script subtag's value; only meaningful when has_script().
  bool has_script() const { return script_ != kNoScript; }
  ScriptCode script() const { return script_; }
  // The region subtag's value, "ZZ" when the tag has none (a tag may also
  // carry "ZZ" explicitly, and then has_region() is true).
  bool has_region() const { return has_region_; }
  RegionCode region() const { return region_; }

 private:
  friend class LanguageCodeConverter;
  friend size_t EstimateMemoryOwned(const LanguageCode& code);

  // Variants and extensions. Variant positions index the text; extension
  // positions are relative to `offset`, so that parent() can move the
  // extension part by changing `offset` alone.
  struct Extra {
    struct StringView {
      size_t position;
      size_t length;
    };
    struct KeyValue {
      size_t key_position;
      size_t key_length;
      size_t value_position;
      size_t value_length;  // 0: a key without value
    };

    Extra() = default;
    Extra(const Extra& other);
    // The extensions of `other` at a new offset, without variants.
    Extra(const Extra& other, size_t new_offset);
    Extra& operator=(const Extra&) = delete;

    bool HasExtensions() const {
      return !transform_options.empty() || !options.empty() ||
             private_use.length != 0 || transform_language != nullptr;
    }

    // Where the extensions start (the "-" before "t", "u" or "x").
    size_t offset = 0;
    std::forward_list<StringView> variants;
    std::forward_list<KeyValue> transform_options;
    std::forward_list<KeyValue> options;
    StringView private_use = {0, 0};
    std::unique_ptr<LanguageCode> transform_language;
  };

  bool has_variants() const { return extra_ && !extra_->variants.empty(); }
  std::map<absl::string_view, absl::string_view> KeyValues(
      const std::forward_list<Extra::KeyValue>& list) const;

  // The script value of a code without script subtag.
  static constexpr ScriptCode kNoScript = static_cast<ScriptCode>(198);

  std::string tag_;
  // Characters of the language part: 2 or 3, the whole pseudo language, or
  // 0 for the root code.
  uint8_t language_length_ = 0;
  ScriptCode script_ = kNoScript;
  RegionCode region_;
  bool has_region_ = false;
  // Index of the "-" that starts the last of script, region and variants; 0
  // when there is none.
  uint8_t parent_length_ = 0;
  std::unique_ptr<Extra> extra_;  // null without variants and extensions
};

using LanguageCodeList = std::vector<LanguageCode>;

inline bool operator==(const LanguageCode& a, const LanguageCode& b) {
  return a.ToString() == b.ToString();
}
inline bool operator!=(const LanguageCode& a, const LanguageCode& b) {
  return !(a == b);
}

std::ostream& operator<<(std::ostream& os, const LanguageCode& code);
// Writes "nullptr" for a null pointer.
std::ostream& operator<<(std::ostream& os, const LanguageCode* code);

// Bytes the code occupies, its own record included.
size_t EstimateMemoryOwned(const LanguageCode& code);

std::string AbslUnparseFlag(const LanguageCode& code);
// The texts joined by "," ("en,fr-CA").
std::string AbslUnparseFlag(const LanguageCodeList& codes);

}  // namespace i18n_identifiers

#endif  // I18N_IDENTIFIERS_LANGUAGECODE_H_
