#include "service_messages/dict_spec_util.h"

#include "absl/strings/str_cat.h"

namespace translating::offline::service {

bool DictSpecEquivalent(const DictSpec& a, const DictSpec& b) {
  // std::string equality compares lengths, then bytes.
  return a.source_language() == b.source_language() &&
         a.target_language() == b.target_language() &&
         a.variant() == b.variant() &&
         a.dictionary_path() == b.dictionary_path() &&
         a.extra_identity_a() == b.extra_identity_a() &&
         a.extra_identity_b() == b.extra_identity_b();
}

std::string GetPackageId(absl::string_view a, absl::string_view b) {
  // absl::string_view compares as unsigned bytes, a proper prefix first.
  if (b < a) return absl::StrCat(b, "_", a);
  return absl::StrCat(a, "_", b);
}

std::string GetPackageId(const DictSpec& spec) {
  return GetPackageId(spec.source_language(), spec.target_language());
}

bool IsFromCJK(const DictSpec& spec) {
  const std::string& source = spec.source_language();
  return source == "ja" || source == "ko" || source == "zh" ||
         source == "zh-Hans" || source == "zh-Hant";
}

}  // namespace translating::offline::service
