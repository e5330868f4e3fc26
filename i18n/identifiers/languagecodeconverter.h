// Parses language-tag texts in every common form into canonical
// LanguageCode values, and grades texts and codes by status.
//
// Accepted: BCP 47 tags in any letter case with "-" or "_" between subtags,
// the "t", "u" and "x" extensions, the old locale syntax with
// "@key=value;..." keywords, grandfathered tags, extended language subtags
// and a few pseudo languages ("x-bork"). Deprecated language subtags are
// replaced by their preferred values when folding synonyms ("he" -> "iw",
// "sh" -> "sr-Latn"). Nothing fails: an unreadable text gives "und", and the
// status queries say why.
//
// Results are cached twice: a frozen table of frequent inputs built with
// the converter, and a bounded concurrent cache filled as texts are seen.
// The capacity of the latter is the flag --languagecode_cache_size, read
// when the converter is built.

#ifndef I18N_IDENTIFIERS_LANGUAGECODECONVERTER_H_
#define I18N_IDENTIFIERS_LANGUAGECODECONVERTER_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "absl/flags/declare.h"
#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "i18n/identifiers/canonicalregionconverter.h"
#include "i18n/identifiers/codeconverter.h"
#include "i18n/identifiers/languagecode.h"
#include "i18n/identifiers/scriptcodeconverter.h"
#include "util/cache/flat_concurrent_cache.h"

ABSL_DECLARE_FLAG(uint64_t, languagecode_cache_size);

namespace i18n_identifiers {

enum SynonymConversion {
  // Replace aliased language subtags by their preferred values.
  FOLD_SYNONYMS = 0,
  // Keep them.
  DISTINGUISH_SYNONYMS = 1,
};

class LanguageCodeConverter
    : public CodeConverter<const LanguageCode&, const std::string&,
                           LanguageCode, const std::string&> {
 public:
  enum ParsingStatus {
    NO_ERROR = 0,
    ILLFORMED_LANGUAGE_CODE = 1,
    INVALID_LANGUAGE_CODE = 2,
    ILLEGAL_SUBTAG_LENGTH = 3,
    ILLEGAL_SUBTAG = 4,
    ILLEGAL_CHARACTERS = 5,
    PARSING_STATUS_COUNT = 6,
  };

  // Key of the result cache: the kind of parse and the normalised text, in
  // one owned block (a 64-bit count n, then the type byte and n - 1 bytes of
  // text). Move-only; the default key is empty.
  class CacheKey {
   public:
    enum Type : char {
      kStrictFolding = '1',
      kLenientFolding = '2',
      kDistinguishing = '3',
    };

    CacheKey() = default;
    CacheKey(Type type, absl::string_view text);
    CacheKey(CacheKey&&) noexcept = default;
    CacheKey& operator=(CacheKey&&) noexcept = default;

    // The n bytes after the count: the type byte and the text.
    absl::string_view bytes() const;

    friend bool operator==(const CacheKey& a, const CacheKey& b) {
      return a.bytes() == b.bytes();
    }
    template <typename H>
    friend H AbslHashValue(H h, const CacheKey& key) {
      return H::combine(std::move(h), key.bytes());
    }

   private:
    std::unique_ptr<char[]> block_;
  };

  // Value of the result cache: one owned code, or nothing. Copy assignment
  // deep-copies a code into an empty value, which is how the cache hands
  // out its entries.
  class CacheValue {
   public:
    CacheValue() = default;
    explicit CacheValue(const LanguageCode& code)
        : ptr_(std::make_unique<LanguageCode>(code)) {}
    CacheValue(CacheValue&&) noexcept = default;
    CacheValue& operator=(CacheValue&&) noexcept = default;
    CacheValue& operator=(const CacheValue& other);

    LanguageCode* get() const { return ptr_.get(); }

   private:
    std::unique_ptr<LanguageCode> ptr_;
  };

  using Cache = util::cache::FlatConcurrentCache<CacheKey, CacheValue>;

  // The process-wide converter, built on first use and never destroyed.
  static const LanguageCodeConverter* GetSingleton();

  LanguageCodeConverter(const LanguageCodeConverter&) = delete;
  LanguageCodeConverter& operator=(const LanguageCodeConverter&) = delete;

  // The code's text.
  const std::string& ToOther(const LanguageCode& code) const override;
  // Strict folding parse: the canonical code, or "und" when any part of the
  // text cannot be read. The empty text and "root" give the root code; a
  // null pointer reads as the empty text.
  LanguageCode FromOther(const std::string& text) const override;
  LanguageCode FromOther(absl::string_view text) const;
  LanguageCode FromOther(const char* text) const;
  // Lenient folding parse: like FromOther, but once the language is known,
  // whatever was read before the first error ("en-abc" -> "en").
  LanguageCode TryFromOther(absl::string_view text) const;
  // FOLD_SYNONYMS: FromOther. DISTINGUISH_SYNONYMS: a strict parse that
  // keeps aliased subtags ("he" stays "he"); grandfathered tags are still
  // replaced.
  LanguageCode FromOtherGeneral(absl::string_view text,
                                SynonymConversion conversion) const;

  // Status of the text under FOLD_SYNONYMS: ILL_FORMED for bad characters,
  // subtag lengths or syntax; UNKNOWN for well-formed texts with unregistered
  // or misplaced subtags, or that mean "und"; otherwise the status of the
  // code.
  CodeStatus GetStatusFromOther(const std::string& text) const override;
  CodeStatus GetStatusFromOther(absl::string_view text) const;
  CodeStatus GetStatusFromOther(const char* text) const;
  CodeStatus GetStatusFromOtherGeneral(absl::string_view text,
                                       SynonymConversion conversion) const;
  // PRIVATE_USE for pseudo languages and private-use regions, DEPRECATED for
  // aliased language subtags, else VALID. Script, variants and extensions
  // are not graded.
  CodeStatus GetStatus(const LanguageCode& code) const override;
  // "und".
  const LanguageCode& GetUnknown() const override;

 private:
  // What one parse found; views point into the normalised text.
  struct Extra {
    std::vector<absl::string_view> variants;  // in order, without repeats
    std::map<absl::string_view, absl::string_view> transform_options;
    std::map<absl::string_view, absl::string_view> options;
    absl::string_view private_use;
    absl::optional<LanguageCode> transform_language;
  };

  using StringSet = absl::flat_hash_set<absl::string_view>;
  using StringMap = absl::flat_hash_map<absl::string_view, absl::string_view>;
  using FrozenCache =
      absl::flat_hash_map<absl::string_view, const LanguageCode*>;

  LanguageCodeConverter();

  LanguageCode FromOtherFolded(absl::string_view text, bool strict) const;
  LanguageCode FromOtherNonFolded(absl::string_view text) const;

  // Normalises and parses `text`; nothing when it cannot be read or, when
  // `strict`, has any error.
  absl::optional<LanguageCode> NormalizeParseCanonicalize(
      absl::string_view text, SynonymConversion conversion, bool strict) const;
  // The same on a normalised text.
  absl::optional<LanguageCode> ParseCanonicalize(absl::string_view normalized,
                                                 SynonymConversion conversion,
                                                 bool strict) const;

  // Parses a normalised text into `record`, `code` (script and region) and
  // `language` (the canonical language part when it is not the whole text).
  // `code` and `language` may be null; the parse then only checks.
  ParsingStatus InternalParse(absl::string_view text, Extra* record,
                              LanguageCode* code, absl::string_view* language,
                              SynonymConversion conversion) const;
  ParsingStatus ParseBaseLocale(absl::string_view base, Extra* record,
                                LanguageCode* code, absl::string_view* language,
                                SynonymConversion conversion,
                                bool extensions_follow) const;
  // The extension parsers return the position of the next singleton, or
  // npos when the text ended or an error was set in `status`.
  size_t ParseTransforms(absl::string_view text, size_t start, Extra* record,
                         ParsingStatus* status,
                         SynonymConversion conversion) const;
  size_t ParseOptions(absl::string_view text, size_t start, Extra* record,
                      ParsingStatus* status) const;
  size_t ParsePrivateUse(absl::string_view text, size_t start, Extra* record,
                         ParsingStatus* status) const;
  ParsingStatus ParseOldCldrSyntaxExtensions(absl::string_view text,
                                             Extra* record) const;
  // Writes the canonical text and the positions of its parts into `code`.
  void CalculateCanonicalized(absl::string_view text, const Extra& record,
                              LanguageCode* code,
                              absl::string_view language) const;
  void CreateFrozenCache();

  const LanguageCode* root_;
  const LanguageCode* unknown_;
  StringSet pseudo_languages_;
  StringMap grandfathered_tags_;
  StringMap language_aliases_;
  StringSet variants_;
  absl::flat_hash_map<absl::string_view, StringSet> macrolanguages_;
  StringMap legacy_keywords_;
  StringSet extension_types_;
  const CanonicalRegionConverter* region_converter_;
  const ScriptCodeConverter* script_converter_;
  FrozenCache frozen_cache_;          // strict folding
  FrozenCache frozen_cache_lenient_;  // lenient folding
  mutable Cache cache_;
};

// Flag support. A code: false, with "Can't convert '<text>' to a valid
// language code. " appended to `error`, when the text is unreadable or
// unknown ("und" itself is accepted).
bool AbslParseFlag(absl::string_view text, LanguageCode* code,
                   std::string* error);
// A comma-separated list; blank pieces are skipped and pieces are trimmed.
// Stops at the first piece that fails, keeping the codes before it.
bool AbslParseFlag(absl::string_view text, LanguageCodeList* codes,
                   std::string* error);

}  // namespace i18n_identifiers

#endif  // I18N_IDENTIFIERS_LANGUAGECODECONVERTER_H_
