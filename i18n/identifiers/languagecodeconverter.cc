#include "i18n/identifiers/languagecodeconverter.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "i18n/identifiers/languagetagtables.h"

ABSL_FLAG(uint64_t, languagecode_cache_size, 424,
          "Capacity of the language-code result cache, in entries. Read once, "
          "when the language-code converter is built.");

namespace i18n_identifiers {
namespace {

using language_tag_tables::IsValidLanguageSubtag;

constexpr size_t npos = absl::string_view::npos;

// The canonical base (language, script, region, variants) must fit the
// one-byte lengths of a code. It can be up to five characters longer than
// the base it came from (an alias may add a script: "sh" -> "sr-Latn").
constexpr size_t kMaxBaseLength = 250;

absl::flat_hash_set<absl::string_view> CreateSetFromString(
    absl::string_view text) {
  absl::flat_hash_set<absl::string_view> set;
  for (absl::string_view piece :
       absl::StrSplit(text, absl::ByAnyChar(", "), absl::SkipEmpty())) {
    set.insert(piece);
  }
  return set;
}

absl::flat_hash_map<absl::string_view, absl::string_view> CreateMapFromString(
    absl::string_view text) {
  absl::flat_hash_map<absl::string_view, absl::string_view> map;
  for (absl::string_view piece :
       absl::StrSplit(text, absl::ByAnyChar(", "), absl::SkipEmpty())) {
    const size_t colon = piece.find(':');
    if (colon == npos) {
      map.emplace(piece, absl::string_view());
    } else {
      map.emplace(piece.substr(0, colon), piece.substr(colon + 1));
    }
  }
  return map;
}

// Maps every byte through the normalisation table into `out`. True when the
// text is unreadable: some byte may not occur in a tag.
bool NormalizeAndTestLanguageTag(absl::string_view text, std::string* out) {
  out->resize(text.size());
  bool unreadable = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = language_tag_tables::kAsciiToLowerAndNormalize
        [static_cast<unsigned char>(text[i])];
    (*out)[i] = static_cast<char>(c);
    if (c == 0) unreadable = true;
  }
  return unreadable;
}

bool IsAlpha(absl::string_view text) {
  return std::all_of(text.begin(), text.end(), absl::ascii_isalpha);
}

bool IsDigits(absl::string_view text) {
  return std::all_of(text.begin(), text.end(), absl::ascii_isdigit);
}

bool IsAlphanumeric(absl::string_view text) {
  return std::all_of(text.begin(), text.end(), absl::ascii_isalnum);
}

LanguageCodeConverter::ParsingStatus GetSubtagStatus(absl::string_view subtag) {
  if (subtag.empty() || subtag.size() > 8) {
    return LanguageCodeConverter::ILLEGAL_SUBTAG_LENGTH;
  }
  if (!IsAlphanumeric(subtag)) return LanguageCodeConverter::ILLEGAL_CHARACTERS;
  return LanguageCodeConverter::NO_ERROR;
}

// A field key of the "t" extension: a letter and a digit.
bool IsTransformFieldKey(absl::string_view subtag) {
  return subtag.size() == 2 && absl::ascii_isalpha(subtag[0]) &&
         absl::ascii_isdigit(subtag[1]);
}

// The subtag of `text` that starts at `start`, up to the next "-" or the end.
absl::string_view SubtagAt(absl::string_view text, size_t start) {
  const size_t end = text.find('-', start);
  return text.substr(start, end == npos ? npos : end - start);
}

// A value that other parsers can read back: subtags of letters and digits.
bool IsWellFormedValue(absl::string_view value) {
  for (absl::string_view subtag : absl::StrSplit(value, '-')) {
    if (GetSubtagStatus(subtag) != LanguageCodeConverter::NO_ERROR) {
      return false;
    }
  }
  return true;
}

std::string Quoted(absl::string_view text) {
  return absl::StrCat("\"", text, "\"");
}

}  // namespace

// Cache records.

LanguageCodeConverter::CacheKey::CacheKey(Type type, absl::string_view text) {
  const uint64_t count = text.size() + 1;
  block_ = std::make_unique<char[]>(sizeof(count) + count);
  std::memcpy(block_.get(), &count, sizeof(count));
  block_[sizeof(count)] = static_cast<char>(type);
  if (!text.empty()) {
    std::memcpy(block_.get() + sizeof(count) + 1, text.data(), text.size());
  }
}

absl::string_view LanguageCodeConverter::CacheKey::bytes() const {
  if (!block_) return absl::string_view();
  uint64_t count;
  std::memcpy(&count, block_.get(), sizeof(count));
  return absl::string_view(block_.get() + sizeof(count), count);
}

LanguageCodeConverter::CacheValue& LanguageCodeConverter::CacheValue::operator=(
    const CacheValue& other) {
  CHECK(!ptr_);
  CHECK(other.ptr_);
  ptr_ = std::make_unique<LanguageCode>(*other.ptr_);
  return *this;
}

// Construction.

LanguageCodeConverter::LanguageCodeConverter()
    : root_(&LanguageCode::ROOT()),
      unknown_(&LanguageCode::UNDEFINED()),
      pseudo_languages_(
          CreateSetFromString(language_tag_tables::kPseudoLanguages)),
      grandfathered_tags_(
          CreateMapFromString(language_tag_tables::kGrandfatheredTags)),
      language_aliases_(
          CreateMapFromString(language_tag_tables::kLanguageAliases)),
      variants_(CreateSetFromString(language_tag_tables::kRegisteredVariants)),
      legacy_keywords_(
          CreateMapFromString(language_tag_tables::kLegacyKeywords)),
      extension_types_(
          CreateSetFromString(language_tag_tables::kExtensionTypes)),
      region_converter_(CanonicalRegionConverter::GetSingleton()),
      script_converter_(ScriptCodeConverter::GetSingleton()),
      cache_(absl::GetFlag(FLAGS_languagecode_cache_size)) {
  for (absl::string_view group :
       absl::StrSplit(language_tag_tables::kMacrolanguages, ';')) {
    StringSet members = CreateSetFromString(group);
    const absl::string_view key =
        *absl::StrSplit(group, absl::ByAnyChar(", "), absl::SkipEmpty())
             .begin();
    members.erase(key);
    macrolanguages_.emplace(key, std::move(members));
  }
  CreateFrozenCache();
}

void LanguageCodeConverter::CreateFrozenCache() {
  // Owns the frozen codes by text, so that equal results share one code.
  // The codes live for the rest of the process.
  FrozenCache owner = {{"root", root_}, {"", root_}, {"und", unknown_}};
  frozen_cache_ = owner;
  frozen_cache_lenient_ = owner;
  for (absl::string_view entry :
       absl::StrSplit(language_tag_tables::kCommonLanguageCodes, ',')) {
    for (bool strict : {true, false}) {
      FrozenCache& cache = strict ? frozen_cache_ : frozen_cache_lenient_;
      absl::optional<LanguageCode> parsed =
          NormalizeParseCanonicalize(entry, FOLD_SYNONYMS, strict);
      if (!parsed) {
        cache.try_emplace(entry, unknown_);
        continue;
      }
      const LanguageCode* code;
      auto it = owner.find(parsed->ToString());
      if (it != owner.end()) {
        code = it->second;
      } else {
        code = new LanguageCode(std::move(*parsed));
        owner.emplace(code->ToString(), code);
      }
      cache.try_emplace(code->ToString(), code);
      cache.try_emplace(entry, code);
    }
  }
}

const LanguageCodeConverter* LanguageCodeConverter::GetSingleton() {
  static const LanguageCodeConverter* const converter =
      new LanguageCodeConverter;
  return converter;
}

// Public operations.

const std::string& LanguageCodeConverter::ToOther(
    const LanguageCode& code) const {
  VLOG(1) << "ToOther(" << code << ")";
  return code.ToString();
}

LanguageCode LanguageCodeConverter::FromOther(const std::string& text) const {
  return FromOther(absl::string_view(text));
}

LanguageCode LanguageCodeConverter::FromOther(absl::string_view text) const {
  VLOG(1) << "FromOther(" << Quoted(text) << ")";
  return FromOtherFolded(text, /*strict=*/true);
}

LanguageCode LanguageCodeConverter::FromOther(const char* text) const {
  return FromOther(text == nullptr ? absl::string_view()
                                   : absl::string_view(text));
}

LanguageCode LanguageCodeConverter::TryFromOther(absl::string_view text) const {
  VLOG(1) << "TryFromOther(" << Quoted(text) << ")";
  return FromOtherFolded(text, /*strict=*/false);
}

LanguageCode LanguageCodeConverter::FromOtherGeneral(
    absl::string_view text, SynonymConversion conversion) const {
  VLOG(1) << "FromOtherGeneral(" << Quoted(text) << ", " << conversion << ")";
  return conversion == DISTINGUISH_SYNONYMS
             ? FromOtherNonFolded(text)
             : FromOtherFolded(text, /*strict=*/true);
}

CodeStatus LanguageCodeConverter::GetStatusFromOther(
    const std::string& text) const {
  return GetStatusFromOther(absl::string_view(text));
}

CodeStatus LanguageCodeConverter::GetStatusFromOther(
    absl::string_view text) const {
  VLOG(1) << "GetStatusFromOther(" << Quoted(text) << ")";
  return GetStatusFromOtherGeneral(text, FOLD_SYNONYMS);
}

CodeStatus LanguageCodeConverter::GetStatusFromOther(const char* text) const {
  return GetStatusFromOther(text == nullptr ? absl::string_view()
                                            : absl::string_view(text));
}

CodeStatus LanguageCodeConverter::GetStatusFromOtherGeneral(
    absl::string_view text, SynonymConversion conversion) const {
  VLOG(1) << "GetStatusFromOtherGeneral(" << Quoted(text) << ", " << conversion
          << ")";
  std::string normalized;
  if (NormalizeAndTestLanguageTag(text, &normalized)) return ILL_FORMED;
  const LanguageCode code = FromOtherGeneral(text, conversion);
  if (code != *unknown_ || normalized == "und") return GetStatus(code);
  // Parse again to learn why the text gave "und".
  Extra record;
  switch (InternalParse(normalized, &record, nullptr, nullptr, conversion)) {
    case ILLFORMED_LANGUAGE_CODE:
    case ILLEGAL_SUBTAG_LENGTH:
    case ILLEGAL_CHARACTERS:
      return ILL_FORMED;
    default:
      // Unregistered or misplaced subtags, or a readable tag that only
      // means "und" ("i-enochian").
      return UNKNOWN;
  }
}

CodeStatus LanguageCodeConverter::GetStatus(const LanguageCode& code) const {
  VLOG(1) << "GetStatus(" << code << ")";
  if (code.has_region_ &&
      region_converter_->GetStatus(code.region_) == PRIVATE_USE) {
    return PRIVATE_USE;
  }
  const LanguageCode language = code.language_subtag();
  if (pseudo_languages_.contains(language.ToString())) return PRIVATE_USE;
  if (language_aliases_.contains(language.ToString())) return DEPRECATED;
  return VALID;
}

const LanguageCode& LanguageCodeConverter::GetUnknown() const {
  return *unknown_;
}

// Parsing.

LanguageCode LanguageCodeConverter::FromOtherFolded(absl::string_view text,
                                                    bool strict) const {
  const FrozenCache& frozen = strict ? frozen_cache_ : frozen_cache_lenient_;
  if (auto it = frozen.find(text); it != frozen.end()) return *it->second;
  std::string normalized;
  if (NormalizeAndTestLanguageTag(text, &normalized)) return *unknown_;
  if (normalized != text) {
    if (auto it = frozen.find(normalized); it != frozen.end()) {
      return *it->second;
    }
  }
  CacheKey key(strict ? CacheKey::kStrictFolding : CacheKey::kLenientFolding,
               normalized);
  CacheValue cached;
  if (cache_.Lookup(key, &cached)) return std::move(*cached.get());
  absl::optional<LanguageCode> code =
      ParseCanonicalize(normalized, FOLD_SYNONYMS, strict);
  // Failures are not cached.
  if (!code) return *unknown_;
  cache_.Insert(std::move(key), CacheValue(*code));
  return *std::move(code);
}

LanguageCode LanguageCodeConverter::FromOtherNonFolded(
    absl::string_view text) const {
  // A frozen result serves only when folding changed nothing.
  if (auto it = frozen_cache_.find(text);
      it != frozen_cache_.end() &&
      (it->second->ToString() == text || it->second->language_length_ == 0)) {
    return *it->second;
  }
  std::string normalized;
  if (NormalizeAndTestLanguageTag(text, &normalized)) return *unknown_;
  CacheKey key(CacheKey::kDistinguishing, normalized);
  CacheValue cached;
  if (cache_.Lookup(key, &cached)) return std::move(*cached.get());
  absl::optional<LanguageCode> code;
  if (grandfathered_tags_.contains(normalized)) {
    // Grandfathered tags are always replaced.
    code = FromOtherFolded(normalized, /*strict=*/true);
  } else {
    code = ParseCanonicalize(normalized, DISTINGUISH_SYNONYMS, true);
    if (!code) return *unknown_;
  }
  cache_.Insert(std::move(key), CacheValue(*code));
  return *std::move(code);
}

absl::optional<LanguageCode> LanguageCodeConverter::NormalizeParseCanonicalize(
    absl::string_view language_tag, SynonymConversion conversion,
    bool strict) const {
  CHECK(!language_tag.empty());
  std::string normalized;
  if (NormalizeAndTestLanguageTag(language_tag, &normalized)) {
    return absl::nullopt;
  }
  return ParseCanonicalize(normalized, conversion, strict);
}

absl::optional<LanguageCode> LanguageCodeConverter::ParseCanonicalize(
    absl::string_view normalized, SynonymConversion conversion,
    bool strict) const {
  Extra record;
  LanguageCode code("");
  absl::string_view language;
  const ParsingStatus status =
      InternalParse(normalized, &record, &code, &language, conversion);
  // A lenient parse keeps what it read once the language is known.
  if (status != NO_ERROR && (strict || language.empty())) {
    return absl::nullopt;
  }
  CalculateCanonicalized(normalized, record, &code, language);
  return code;
}

LanguageCodeConverter::ParsingStatus LanguageCodeConverter::InternalParse(
    absl::string_view text, Extra* record, LanguageCode* code,
    absl::string_view* language, SynonymConversion conversion) const {
  // "und-x-bork" is the pseudo language "x-bork".
  if (absl::StartsWith(text, "und-") &&
      pseudo_languages_.contains(text.substr(4))) {
    text.remove_prefix(4);
    if (language != nullptr) *language = text;
  }
  // The leftmost singleton between two "-", or "@".
  size_t match = npos;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '@' ||
        (text[i] == '-' && i + 2 < text.size() && text[i + 2] == '-' &&
         absl::ascii_isalnum(text[i + 1]))) {
      match = i;
      break;
    }
  }
  if (match == 0) return INVALID_LANGUAGE_CODE;
  const bool old_syntax = match != npos && text[match] == '@';
  // Extensions and the "@" syntax do not mix.
  if (match != npos && !old_syntax && text.find('@', match + 3) != npos) {
    return INVALID_LANGUAGE_CODE;
  }
  ParsingStatus status =
      ParseBaseLocale(text.substr(0, match), record, code, language, conversion,
                      /*extensions_follow=*/match != npos);
  if (status != NO_ERROR || match == npos) return status;
  if (old_syntax) {
    return ParseOldCldrSyntaxExtensions(text.substr(match + 1), record);
  }
  for (size_t i = match + 1;;) {
    if (i + 1 == text.size()) return INVALID_LANGUAGE_CODE;
    switch (text[i]) {
      case 't':
        i = ParseTransforms(text, i + 2, record, &status, conversion);
        break;
      case 'u':
        i = ParseOptions(text, i + 2, record, &status);
        break;
      case 'x':
        i = ParsePrivateUse(text, i + 2, record, &status);
        break;
      default:
        return INVALID_LANGUAGE_CODE;
    }
    if (i == npos || status != NO_ERROR) return status;
  }
}

LanguageCodeConverter::ParsingStatus LanguageCodeConverter::ParseBaseLocale(
    absl::string_view base, Extra* record, LanguageCode* code,
    absl::string_view* language, SynonymConversion conversion,
    bool extensions_follow) const {
  bool grandfathered = false;
  if (auto it = grandfathered_tags_.find(base);
      it != grandfathered_tags_.end()) {
    base = it->second;
    grandfathered = true;
  }
  if (base.size() > kMaxBaseLength) return ILLEGAL_SUBTAG_LENGTH;
  const std::vector<absl::string_view> subtags = absl::StrSplit(base, '-');

  // Language and extended language. `current` is the index of the first
  // subtag not yet read; `done` is set when none is left.
  absl::string_view lang;
  size_t current = 1;
  bool done = true;
  ParsingStatus status = NO_ERROR;
  if (pseudo_languages_.contains(base)) {
    lang = base;
  } else {
    lang = subtags[0];
    status = GetSubtagStatus(lang);
    if (status != NO_ERROR) return status;
    if (lang.size() < 2 || !IsAlpha(lang)) return ILLFORMED_LANGUAGE_CODE;
    if (!IsValidLanguageSubtag(lang)) return INVALID_LANGUAGE_CODE;
    if (subtags.size() > 1) {
      done = false;
      status = GetSubtagStatus(subtags[1]);
      const absl::string_view extlang = subtags[1];
      if (status == NO_ERROR && extlang.size() == 3 && IsAlpha(extlang)) {
        auto macro = macrolanguages_.find(lang);
        if (!IsValidLanguageSubtag(extlang) || macro == macrolanguages_.end() ||
            !macro->second.contains(extlang)) {
          status = INVALID_LANGUAGE_CODE;
        } else {
          lang = extlang;  // "zh-yue" is "yue"
          current = 2;
          if (subtags.size() == 2) {
            done = true;
          } else {
            status = GetSubtagStatus(subtags[2]);
          }
        }
      }
    }
  }

  if (language != nullptr) {
    auto alias = conversion == FOLD_SYNONYMS ? language_aliases_.find(lang)
                                             : language_aliases_.end();
    if (alias != language_aliases_.end()) {
      const absl::string_view value = alias->second;
      if (value.size() < 4) {
        *language = value;
      } else {
        // A tag whose script and region apply too: "sh" is "sr-Latn".
        absl::optional<LanguageCode> alias_obj =
            NormalizeParseCanonicalize(value, FOLD_SYNONYMS, true);
        CHECK(alias_obj);
        *language = value.substr(
            0, std::min<size_t>(alias_obj->language_length_, value.size()));
        if (code != nullptr) {
          code->script_ = alias_obj->script_;
          code->region_ = alias_obj->region_;
          code->has_region_ = alias_obj->has_region_;
        }
      }
    } else if (grandfathered || extensions_follow || lang != base) {
      *language = lang;
    }
  }
  if (status != NO_ERROR || done) return status;

  // Script, region and variants, in this order. A subtag of the wrong shape
  // for its place falls through to the variant rule.
  absl::string_view subtag = subtags[current];
  auto advance = [&]() {
    if (++current == subtags.size()) return false;
    subtag = subtags[current];
    status = GetSubtagStatus(subtag);
    return status == NO_ERROR;
  };
  if (subtag.size() == 4 && IsAlpha(subtag)) {
    const CodeStatus script_status =
        script_converter_->GetStatusFromOther(subtag);
    if (script_status == ILL_FORMED) return ILLFORMED_LANGUAGE_CODE;
    if (script_status == UNKNOWN) return INVALID_LANGUAGE_CODE;
    if (code != nullptr) {
      code->script_ = script_converter_->FromOther(std::string(subtag));
    }
    if (!advance()) return status;
  }
  if ((subtag.size() == 2 && IsAlpha(subtag)) ||
      (subtag.size() == 3 && IsDigits(subtag))) {
    const CodeStatus region_status =
        region_converter_->GetStatusFromOther(subtag);
    if (region_status == ILL_FORMED) return ILLFORMED_LANGUAGE_CODE;
    if (region_status == UNKNOWN) return INVALID_LANGUAGE_CODE;
    if (code != nullptr) {
      code->region_ = region_converter_->FromOther(subtag);
      code->has_region_ = true;
    }
    if (!advance()) return status;
  }
  do {
    if (subtag.size() < 4 ||
        (subtag.size() == 4 && !absl::ascii_isdigit(subtag[0]))) {
      return ILLEGAL_SUBTAG;
    }
    if (!variants_.contains(subtag)) return INVALID_LANGUAGE_CODE;
    if (std::find(record->variants.begin(), record->variants.end(), subtag) ==
        record->variants.end()) {
      record->variants.push_back(subtag);
    }
  } while (advance());
  return status;
}

size_t LanguageCodeConverter::ParseOptions(absl::string_view text, size_t start,
                                           Extra* record,
                                           ParsingStatus* status) const {
  *status = ILLFORMED_LANGUAGE_CODE;
  if (!record->options.empty()) return npos;  // a second "u" extension
  absl::string_view key;
  size_t value_begin = npos;
  size_t value_end = npos;
  auto store_pending = [&] {
    if (key.empty()) return;
    absl::string_view value;
    if (value_begin != npos) {
      value = text.substr(value_begin, value_end - value_begin);
    }
    if (value == "true") value = absl::string_view();
    record->options.emplace(key, value);
  };
  size_t stop = npos;
  for (size_t pos = start;;) {
    const absl::string_view subtag = SubtagAt(text, pos);
    if (subtag.size() <= 2) store_pending();
    if (GetSubtagStatus(subtag) != NO_ERROR) return npos;
    if (subtag.size() == 1) {
      stop = pos;
      break;
    }
    if (subtag.size() == 2) {
      key = subtag;
      value_begin = npos;
    } else if (key.empty()) {
      return npos;  // attributes are not supported
    } else {
      if (value_begin == npos) value_begin = pos;
      value_end = pos + subtag.size();
    }
    pos += subtag.size();
    if (pos == text.size()) {
      store_pending();
      break;
    }
    ++pos;
  }
  if (stop == start) return npos;  // nothing after the singleton
  *status = NO_ERROR;
  return stop;
}

size_t LanguageCodeConverter::ParseTransforms(
    absl::string_view text, size_t start, Extra* record, ParsingStatus* status,
    SynonymConversion conversion) const {
  *status = ILLFORMED_LANGUAGE_CODE;
  if (record->transform_language || !record->transform_options.empty()) {
    return npos;  // a second "t" extension
  }
  size_t language_begin = npos;
  size_t language_end = npos;
  absl::string_view key;
  size_t value_begin = npos;
  size_t value_end = npos;
  // A field needs a value. A field is stored whenever a short subtag or the
  // end is reached, so a later, longer value of the same field is not kept.
  auto store_pending = [&] {
    if (key.empty()) return true;
    if (value_begin == npos) return false;
    record->transform_options.emplace(
        key, text.substr(value_begin, value_end - value_begin));
    return true;
  };
  size_t stop = npos;
  for (size_t pos = start;;) {
    const absl::string_view subtag = SubtagAt(text, pos);
    if (subtag.size() <= 2 && !store_pending()) return npos;
    if (GetSubtagStatus(subtag) != NO_ERROR) return npos;
    if (subtag.size() == 1) {
      stop = pos;
      break;
    }
    if (IsTransformFieldKey(subtag)) {
      key = subtag;
      value_begin = npos;
    } else if (key.empty()) {
      if (language_begin == npos) language_begin = pos;
      language_end = pos + subtag.size();
    } else {
      if (value_begin == npos) value_begin = pos;
      value_end = pos + subtag.size();
    }
    pos += subtag.size();
    if (pos == text.size()) {
      if (!store_pending()) return npos;
      break;
    }
    ++pos;
  }
  if (language_begin == npos) {
    if (key.empty()) return npos;  // nothing after the singleton
    *status = NO_ERROR;
    return stop;
  }
  const absl::string_view language_text =
      text.substr(language_begin, language_end - language_begin);
  LanguageCode language = FromOtherGeneral(language_text, conversion);
  if (language == *unknown_) {
    switch (GetStatusFromOtherGeneral(language_text, conversion)) {
      case ILL_FORMED:
        return npos;
      case UNKNOWN:
        *status = INVALID_LANGUAGE_CODE;
        return npos;
      default:
        break;  // "und" itself
    }
  }
  // The root code is written as nothing, which would leave "-t-" without
  // its language: as a source language it says what "und" says.
  if (language == *root_) language = *unknown_;
  record->transform_language = std::move(language);
  *status = NO_ERROR;
  return stop;
}

size_t LanguageCodeConverter::ParsePrivateUse(absl::string_view text,
                                              size_t start, Extra* record,
                                              ParsingStatus* status) const {
  const absl::string_view private_use = text.substr(start);
  if (!IsWellFormedValue(private_use)) {
    *status = ILLFORMED_LANGUAGE_CODE;
    return npos;
  }
  // Everything to the end, other singletons included.
  record->private_use = private_use;
  *status = NO_ERROR;
  return npos;
}

LanguageCodeConverter::ParsingStatus
LanguageCodeConverter::ParseOldCldrSyntaxExtensions(absl::string_view text,
                                                    Extra* record) const {
  // Normalisation has turned "," into ";".
  for (absl::string_view piece : absl::StrSplit(text, ';', absl::SkipEmpty())) {
    const std::vector<absl::string_view> parts = absl::StrSplit(piece, '=');
    if (parts.size() != 2) return ILLFORMED_LANGUAGE_CODE;
    absl::string_view key = parts[0];
    absl::string_view value = parts[1];
    // Only the long names are accepted, and only those of extension keys
    // (the table holds the names of types as well).
    auto keyword = legacy_keywords_.find(key);
    if (keyword == legacy_keywords_.end() || keyword->second.size() != 2) {
      return ILLFORMED_LANGUAGE_CODE;
    }
    key = keyword->second;
    if (value == "traditional") {
      if (key == "co") value = "trad";
      if (key == "nu") value = "traditio";
    } else if (auto type = legacy_keywords_.find(value);
               type != legacy_keywords_.end()) {
      value = type->second;
    } else if (key != "kr" && key != "vt" &&
               !extension_types_.contains(value)) {
      // Reordering codes and variable tops are free-form.
      return ILLFORMED_LANGUAGE_CODE;
    }
    // The canonical text must read back: a value is made of subtags.
    if (!value.empty() && !IsWellFormedValue(value)) {
      return ILLFORMED_LANGUAGE_CODE;
    }
    record->options.emplace(key, value);
  }
  return NO_ERROR;
}

// Canonical text.

namespace {

// Appends "-key" and, for a non-empty value, "-value"; records their
// positions relative to `offset`.
template <typename KeyValueList>
void AppendKeyValue(absl::string_view key, absl::string_view value,
                    size_t offset, std::string* tag, KeyValueList* list) {
  tag->push_back('-');
  const size_t key_position = tag->size() - offset;
  tag->append(key.data(), key.size());
  size_t value_position = tag->size() - offset;
  if (!value.empty()) {
    tag->push_back('-');
    value_position = tag->size() - offset;
    tag->append(value.data(), value.size());
  }
  list->push_front({key_position, key.size(), value_position, value.size()});
}

}  // namespace

void LanguageCodeConverter::CalculateCanonicalized(
    absl::string_view text, const Extra& record, LanguageCode* code,
    absl::string_view language) const {
  std::string& tag = code->tag_;
  const absl::string_view language_part = language.empty() ? text : language;
  tag.assign(language_part.data(), language_part.size());
  code->language_length_ = static_cast<uint8_t>(tag.size());
  size_t parent_length = 0;
  if (code->has_script()) {
    parent_length = tag.size();
    tag.push_back('-');
    const absl::string_view script =
        script_converter_->ToOtherAsStringView(code->script_);
    tag.append(script.data(), script.size());
  }
  if (code->has_region_) {
    parent_length = tag.size();
    tag.push_back('-');
    tag.append(region_converter_->ToOther(code->region_));
  }
  std::unique_ptr<LanguageCode::Extra> extra;
  auto get_extra = [&extra] {
    if (!extra) extra = std::make_unique<LanguageCode::Extra>();
    return extra.get();
  };
  if (!record.variants.empty()) {
    parent_length = tag.size();
    auto last = get_extra()->variants.before_begin();
    for (absl::string_view variant : record.variants) {
      tag.push_back('-');
      last = extra->variants.insert_after(last, {tag.size(), variant.size()});
      tag.append(absl::AsciiStrToUpper(variant));
    }
  }
  const size_t offset = tag.size();
  if (record.transform_language || !record.transform_options.empty()) {
    tag.append("-t");
    if (record.transform_language) {
      tag.push_back('-');
      tag.append(record.transform_language->ToString());
      get_extra()->transform_language =
          std::make_unique<LanguageCode>(*record.transform_language);
    }
    for (const auto& [key, value] : record.transform_options) {
      AppendKeyValue(key, value, offset, &tag, &get_extra()->transform_options);
    }
  }
  if (!record.options.empty()) {
    tag.append("-u");
    for (const auto& [key, value] : record.options) {
      AppendKeyValue(key, value, offset, &tag, &get_extra()->options);
    }
  }
  if (!record.private_use.empty()) {
    get_extra()->private_use = {tag.size() - offset + 3,
                                record.private_use.size()};
    tag.append("-x-");
    tag.append(record.private_use.data(), record.private_use.size());
  }
  code->parent_length_ = static_cast<uint8_t>(parent_length);
  if (extra) {
    extra->offset = offset;
    code->extra_ = std::move(extra);
  }
}

// Flags.

bool AbslParseFlag(absl::string_view text, LanguageCode* code,
                   std::string* error) {
  const LanguageCodeConverter* converter =
      LanguageCodeConverter::GetSingleton();
  LanguageCode result = converter->FromOther(text);
  if (result == converter->GetUnknown()) {
    const CodeStatus status = converter->GetStatusFromOther(text);
    if (status == ILL_FORMED || status == UNKNOWN) {
      absl::StrAppend(error, "Can't convert '", text,
                      "' to a valid language code. ");
      return false;
    }
  }
  *code = std::move(result);
  return true;
}

bool AbslParseFlag(absl::string_view text, LanguageCodeList* language_codes,
                   std::string* error) {
  CHECK(language_codes);
  language_codes->clear();
  for (absl::string_view piece :
       absl::StrSplit(text, ',', absl::SkipWhitespace())) {
    LanguageCode code = LanguageCode::ROOT();
    if (!AbslParseFlag(absl::StripAsciiWhitespace(piece), &code, error)) {
      return false;
    }
    language_codes->push_back(std::move(code));
  }
  return true;
}

}  // namespace i18n_identifiers
