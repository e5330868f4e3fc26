#include "i18n/identifiers/languageinfo.h"

#include <algorithm>
#include <utility>

#include "absl/base/thread_annotations.h"
#include "absl/log/check.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_format.h"
#include "absl/synchronization/mutex.h"
#include "i18n/identifiers/growonlystringmap.h"
#include "i18n/identifiers/iculocaleconverter.h"
#include "i18n/identifiers/languagecodes.h"
#include "i18n/identifiers/likelysubtags.h"
#include "i18n/utils/internal/scriptcode.h"
#include "unicode/uscript.h"

namespace i18n_identifiers {
namespace {

struct LanguageCodeCacheEntry {
  absl::optional<LanguageCode> likely;
  absl::optional<LanguageCode> minimized;
};

// Both results for every code text asked about, computed once. Entries are
// never removed: references to them stay valid.
class alignas(64) LanguageCodeCacheManager {
 public:
  static LanguageCodeCacheManager* GetSingleton() {
    static LanguageCodeCacheManager* const manager =
        new LanguageCodeCacheManager();
    return manager;
  }

  const LanguageCodeCacheEntry& GetEntryForCode(const LanguageInfoImpl& impl,
                                                const LanguageCode& code) {
    const std::string& text = code.ToString();
    if (const LanguageCodeCacheEntry* entry = cache_.Find(text)) return *entry;
    absl::MutexLock lock(&mutex_);
    if (const LanguageCodeCacheEntry* entry = cache_.Find(text)) return *entry;
    LanguageCodeCacheEntry entry{impl.AddLikelySubtags(code),
                                 impl.MinimizeSubtags(code)};
    return *cache_.TryEmplace(text, std::move(entry)).first;
  }

 private:
  LanguageCodeCacheManager() : cache_(4) {}

  GrowOnlyStringMap<LanguageCodeCacheEntry> cache_;
  // Serialises the computation of new entries.
  absl::Mutex mutex_;
};

}  // namespace

LanguageInfoImpl::LanguageInfoImpl()
    : icu_wrapper_(ICUWrapper::GetSingleton()),
      language_code_converter_(LanguageCodeConverter::GetSingleton()),
      script_code_converter_(ScriptCodeConverter::GetSingleton()),
      region_converter_(CanonicalRegionConverter::GetSingleton()) {}

absl::string_view LanguageInfoImpl::GetLikelySubtagsStringByString(
    absl::string_view key) const {
  const LikelySubtagsPair* end = g_likely_subtags + g_likely_subtags_size;
  const LikelySubtagsPair* it =
      std::lower_bound(g_likely_subtags, end, LikelySubtagsPair{key, {}});
  return it != end && it->key == key ? it->value : absl::string_view();
}

absl::optional<LanguageCode> LanguageInfoImpl::GetLikelySubtagsByString(
    absl::string_view key) const {
  const absl::string_view value = GetLikelySubtagsStringByString(key);
  if (value.empty()) return absl::nullopt;
  return language_code_converter_->FromOther(value);
}

std::string LanguageInfoImpl::GetLanguageSubtag(
    const LanguageCode& code) const {
  return code.language_subtag().ToString();
}

std::string LanguageInfoImpl::GetScriptSubtag(const LanguageCode& code) const {
  if (!code.has_script() || code.script() == Zzzz) return "";
  return script_code_converter_->ToOther(code.script());
}

std::string LanguageInfoImpl::GetRegionSubtag(const LanguageCode& code) const {
  if (code.region() == RegionCode()) return "";
  return region_converter_->ToOther(code.region());
}

void LanguageInfoImpl::AppendTag(absl::string_view subtag,
                                 std::string* result) {
  CHECK(result != nullptr && !result->empty());
  CHECK(!subtag.empty());
  absl::StrAppend(result, "-", subtag);
}

std::string LanguageInfoImpl::CreateTagString(
    absl::string_view language, absl::string_view script,
    absl::string_view region, const VariantList* variants,
    const LanguageCode& code,
    const absl::optional<LanguageCode>& likely) const {
  CHECK(!language.empty()) << "script: " << script << " region: " << region;
  std::string result(language);
  if (!script.empty()) {
    AppendTag(script, &result);
  } else if (likely.has_value() && likely->has_script()) {
    AppendTag(script_code_converter_->ToOther(likely->script()), &result);
  }
  if (!region.empty()) {
    AppendTag(region, &result);
  } else if (likely.has_value() &&
             (likely->region() != RegionCode() || likely->has_region())) {
    AppendTag(region_converter_->ToOther(likely->region()), &result);
  }
  if (variants != nullptr) {
    for (absl::string_view variant : *variants) AppendTag(variant, &result);
  }

  const absl::optional<LanguageCode> transform_language =
      code.transform_language();
  const auto transform_options = code.transform_options();
  if (transform_language.has_value() || !transform_options.empty()) {
    result += "-t";
    if (transform_language.has_value()) {
      AppendTag(transform_language->ToString(), &result);
    }
    for (const auto& [key, value] : transform_options) {
      AppendTag(key, &result);
      if (!value.empty()) AppendTag(value, &result);
    }
  }
  const auto options = code.options();
  if (!options.empty()) {
    result += "-u";
    for (const auto& [key, value] : options) {
      AppendTag(key, &result);
      if (!value.empty()) AppendTag(value, &result);
    }
  }
  if (!code.private_use().empty()) {
    absl::StrAppend(&result, "-x-", code.private_use());
  }
  return result;
}

std::string LanguageInfoImpl::CreateLikelySubtagsString(
    absl::string_view language, absl::string_view script,
    absl::string_view region, const VariantList& variants,
    const LanguageCode& code) const {
  CHECK(!language.empty()) << "script: " << script << " region: " << region;
  if (!script.empty() && !region.empty()) {
    if (absl::optional<LanguageCode> found = GetLikelySubtagsByString(
            absl::StrCat(language, "-", script, "-", region))) {
      return CreateTagString(GetLanguageSubtag(*found), "", "", &variants,
                             code, found);
    }
  }
  if (!script.empty()) {
    if (absl::optional<LanguageCode> found =
            GetLikelySubtagsByString(absl::StrCat(language, "-", script))) {
      return CreateTagString(GetLanguageSubtag(*found), "", region, &variants,
                             code, found);
    }
  }
  if (!region.empty()) {
    if (absl::optional<LanguageCode> found =
            GetLikelySubtagsByString(absl::StrCat(language, "-", region))) {
      return CreateTagString(GetLanguageSubtag(*found), script, "", &variants,
                             code, found);
    }
  }
  if (absl::optional<LanguageCode> found = GetLikelySubtagsByString(language)) {
    return CreateTagString(GetLanguageSubtag(*found), script, region,
                           &variants, code, found);
  }
  return "";
}

absl::optional<LanguageCode> LanguageInfoImpl::AddLikelySubtags(
    const LanguageCode& code) const {
  const std::string language = GetLanguageSubtag(code);
  if (language.empty()) return absl::nullopt;
  const std::string text =
      CreateLikelySubtagsString(language, GetScriptSubtag(code),
                                GetRegionSubtag(code), code.variants(), code);
  if (text.empty()) return absl::nullopt;
  return language_code_converter_->FromOther(text);
}

absl::optional<LanguageCode> LanguageInfoImpl::MinimizeSubtags(
    const LanguageCode& code) const {
  absl::optional<LanguageCode> max = AddLikelySubtags(code);
  if (!max.has_value()) return absl::nullopt;
  const std::string language = GetLanguageSubtag(code);
  const std::string script = GetScriptSubtag(code);
  const std::string region = GetRegionSubtag(code);
  const VariantList variants = max->variants();

  // The shortest of language, language-region and language-script that
  // maximises to the same code.
  const auto try_minimal = [&](absl::string_view trial_script,
                               absl::string_view trial_region)
      -> absl::optional<LanguageCode> {
    if (CreateLikelySubtagsString(language, trial_script, trial_region,
                                  variants, *max) != max->ToString()) {
      return absl::nullopt;
    }
    return language_code_converter_->FromOther(CreateTagString(
        language, trial_script, trial_region, &variants, *max, absl::nullopt));
  };
  if (auto result = try_minimal("", "")) return result;
  if (!region.empty()) {
    if (auto result = try_minimal("", region)) return result;
  }
  if (!script.empty()) {
    if (auto result = try_minimal(script, "")) return result;
  }
  return max;
}

CurrencyCode LanguageInfoImpl::GetCurrency(const LanguageCode& code,
                                           const absl::Time* date) const {
  // Without a region or a "cu" keyword the likely region decides.
  absl::optional<LanguageCode> likely;
  if (code.options().count("cu") == 0 && code.region() == RegionCode()) {
    likely = AddLikelySubtags(code);
  }
  const LanguageCode& asked = likely.has_value() ? *likely : code;
  return icu_wrapper_->GetCurrency(asked.ToString().c_str(), date);
}

LanguageCode LanguageInfoImpl::ReconstructLanguageCode(
    absl::string_view language, absl::string_view script,
    absl::string_view region, const VariantList& variants,
    const LanguageCode& base) const {
  return language_code_converter_->FromOther(
      CreateTagString(language, script, region, &variants, base,
                      absl::nullopt));
}

LanguageCode LanguageInfoImpl::CreateLanguageCode(
    const absl::optional<LanguageCode>& language, const ScriptCode* script,
    const RegionCode* region, const VariantList* variants,
    const LanguageCode& base) const {
  return ReconstructLanguageCode(
      GetLanguageSubtag(language.has_value() ? *language : base),
      script != nullptr ? script_code_converter_->ToOther(*script)
                        : GetScriptSubtag(base),
      region != nullptr ? region_converter_->ToOther(*region)
                        : GetRegionSubtag(base),
      variants != nullptr ? *variants : base.variants(), base);
}

void LanguageInfoImpl::CheckLikelySubtagsIntegrity() const {
  for (size_t i = 1; i < g_likely_subtags_size; ++i) {
    CHECK(g_likely_subtags[i - 1] < g_likely_subtags[i])
        << absl::StrFormat("(%s, %s)", g_likely_subtags[i - 1].key,
                           g_likely_subtags[i - 1].value)
        << " "
        << absl::StrFormat("(%s, %s)", g_likely_subtags[i].key,
                           g_likely_subtags[i].value)
        << " i == " << i;
  }
}

const LanguageInfo* LanguageInfo::GetSingleton() {
  static const LanguageInfo* const info = new LanguageInfo();
  return info;
}

LanguageInfo::LanguageInfo() : impl_(std::make_unique<LanguageInfoImpl>()) {}

absl::optional<LanguageCode> LanguageInfo::AddLikelySubtags(
    const LanguageCode& code) const {
  return LanguageCodeCacheManager::GetSingleton()
      ->GetEntryForCode(*impl_, code)
      .likely;
}

absl::optional<LanguageCode> LanguageInfo::MinimizeSubtags(
    const LanguageCode& code) const {
  return LanguageCodeCacheManager::GetSingleton()
      ->GetEntryForCode(*impl_, code)
      .minimized;
}

ScriptCode LanguageInfo::GetLikelyScriptCode(const LanguageCode& code) const {
  if (code.has_script() && code.script() != Zzzz) return code.script();
  const absl::optional<LanguageCode> likely = AddLikelySubtags(code);
  return likely.has_value() && likely->has_script() ? likely->script() : Zzzz;
}

RegionCode LanguageInfo::GetLikelyRegionCode(const LanguageCode& code) const {
  if (code.region() != RegionCode()) return code.region();
  const absl::optional<LanguageCode> likely = AddLikelySubtags(code);
  return likely.has_value() ? likely->region() : RegionCode();
}

bool LanguageInfo::IsRightToLeftScript(ScriptCode script) {
  // ICU does not count Book Pahlavi as right to left, though it is.
  return uscript_isRightToLeft(
             i18n_utils::UScriptCodeFromScriptCode(script)) ||
         script == Phlv;
}

bool LanguageInfo::ScriptHasCapitalization(ScriptCode script) {
  return uscript_isCased(i18n_utils::UScriptCodeFromScriptCode(script));
}

bool LanguageInfo::IsRightToLeftLanguage(const LanguageCode& code) const {
  return IsRightToLeftScript(GetLikelyScriptCode(code));
}

bool LanguageInfo::HasCapitalization(const LanguageCode& code) const {
  return ScriptHasCapitalization(GetLikelyScriptCode(code));
}

int LanguageInfo::GetScriptDensity(const LanguageCode& code) const {
  switch (GetLikelyScriptCode(code)) {
    case Hani:
    case Hang:
    case Yiii:
    case Egyp:
    case Hans:
    case Hant:
    case Xsux:
    case Kore:
    case Tang:
    case Hanb:
    case Jamo:
      return 3;
    case Bopo:
    case Cher:
    case Ethi:
    case Hira:
    case Kana:
    case Cans:
    case Vaii:
    case Jpan:
    case Nshu:
      return 2;
    default:
      return 1;
  }
}

ScriptCode LanguageInfo::GetChineseScriptCode(const LanguageCode& code) const {
  if (code.language_subtag() != language_code::CHINESE()) return Zzzz;
  return code.has_script() ? code.script() : GetLikelyScriptCode(code);
}

CurrencyCode LanguageInfo::GetCurrency(const LanguageCode& code) const {
  return impl_->GetCurrency(code, nullptr);
}

LanguageCode LanguageInfo::CreateLanguageCode(
    const absl::optional<LanguageCode>& language, const ScriptCode* script,
    const RegionCode* region, const VariantList* variants,
    const LanguageCode& base) const {
  return impl_->CreateLanguageCode(language, script, region, variants, base);
}

void LanguageInfo::CheckIntegrity() const {
  impl_->CheckLikelySubtagsIntegrity();
}

}  // namespace i18n_identifiers
