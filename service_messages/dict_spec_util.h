// Helpers on DictSpec: package equivalence, package id and the CJK test.
#ifndef SERVICE_MESSAGES_DICT_SPEC_UTIL_H_
#define SERVICE_MESSAGES_DICT_SPEC_UTIL_H_

#include <string>

#include "absl/strings/string_view.h"
#include "service_messages/dict_spec.pb.h"

namespace translating::offline::service {

// True when both specs name the same package: equal languages, variant,
// dictionary path and identity strings, absent fields reading as their
// defaults. Rule paths, checksums and packages take no part.
bool DictSpecEquivalent(const DictSpec& a, const DictSpec& b);

// The byte-wise smaller code, "_", the larger one.
std::string GetPackageId(absl::string_view a, absl::string_view b);
std::string GetPackageId(const DictSpec& spec);

// True when the source language is exactly "ja", "ko", "zh", "zh-Hans" or
// "zh-Hant".
bool IsFromCJK(const DictSpec& spec);

}  // namespace translating::offline::service

#endif  // SERVICE_MESSAGES_DICT_SPEC_UTIL_H_
