#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_configuration.h"

#include <functional>
#include <utility>

#include "Shared/Metrics/Flagwell/Classes/fqw_value_hash.h"
#include "absl/strings/escaping.h"
#include "absl/strings/str_cat.h"

namespace {

struct ValueHasher {
  size_t operator()(int64_t v) const { return std::hash<int64_t>()(v); }
  size_t operator()(bool v) const { return v ? 1 : 0; }
  size_t operator()(double v) const { return std::hash<double>()(v); }
  size_t operator()(const std::string& v) const {
    return std::hash<std::string>()(v);
  }
  size_t operator()(const FQWFlagBytes& v) const {
    return std::hash<std::string>()(v.data);
  }
};

struct ValuePrinter {
  std::string operator()(int64_t v) const { return absl::StrCat(v); }
  std::string operator()(bool v) const { return v ? "true" : "false"; }
  std::string operator()(double v) const { return absl::StrCat(v); }
  std::string operator()(const std::string& v) const {
    return absl::StrCat("\"", absl::CEscape(v), "\"");
  }
  std::string operator()(const FQWFlagBytes& v) const {
    return absl::StrCat("<", absl::BytesToHexString(v.data), ">");
  }
};

}  // namespace

std::string FQWFlagValueDescription(const absl::optional<FQWFlagValue>& value) {
  return value ? absl::visit(ValuePrinter(), *value) : "(none)";
}

bool VANTRx_FQWFlagwellConfigurationFlag::isEqual(
    const VANTRx_FQWFlagwellConfigurationFlag& other) const {
  return &other == this || (name_ == other.name_ &&
                            value_type_ == other.value_type_ &&
                            value_ == other.value_);
}

size_t VANTRx_FQWFlagwellConfigurationFlag::hash() const {
  size_t h = 0;
  h = FQWHashStep(h, std::hash<std::string>()(name_));
  h = FQWHashStep(h, static_cast<size_t>(value_type_));
  h = FQWHashStep(h, value_ ? absl::visit(ValueHasher(), *value_) : 0);
  return h;
}

std::string VANTRx_FQWFlagwellConfigurationFlag::description() const {
  return absl::StrCat("Flag: name=", name_,
                      " value=", FQWFlagValueDescription(value_),
                      " valueType=", value_type_);
}

bool FQWFlagTablesEqual(const FQWFlagTable* a, const FQWFlagTable* b) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr || a->size() != b->size()) return false;
  for (auto ia = a->begin(), ib = b->begin(); ia != a->end(); ++ia, ++ib) {
    if (ia->first != ib->first || !ia->second.isEqual(ib->second)) return false;
  }
  return true;
}

size_t FQWFlagTableHash(const FQWFlagTable* table) {
  if (table == nullptr) return 0;
  size_t h = 0;
  for (const auto& entry : *table) h = FQWHashStep(h, entry.second.hash());
  return h;
}

std::string FQWFlagTableDescription(const FQWFlagTable* table) {
  if (table == nullptr) return "(none)";
  std::string text = "{";
  for (const auto& entry : *table) {
    absl::StrAppend(&text, text.size() > 1 ? ", " : "", entry.second.description());
  }
  text += "}";
  return text;
}

VANTRx_FQWFlagwellConfiguration::VANTRx_FQWFlagwellConfiguration(
    FQWFlagTablePtr allFlags, absl::optional<std::string> serverToken,
    absl::optional<std::string> userID,
    VANTRx_FQWFlagwellExperimentTokens::Ptr tokens,
    int64_t configurationVersion)
    : flags_(allFlags != nullptr && !allFlags->empty() ? std::move(allFlags)
                                                       : nullptr),
      server_token_(std::move(serverToken)),
      user_id_(std::move(userID)),
      tokens_(std::move(tokens)),
      configuration_version_(configurationVersion) {}

VANTRx_FQWFlagwellConfiguration::Ptr
VANTRx_FQWFlagwellConfiguration::initWithAllFlagsDictionary(
    FQWFlagTablePtr allFlags, absl::optional<std::string> serverToken,
    absl::optional<std::string> userID,
    VANTRx_FQWFlagwellExperimentTokens::Ptr tokens,
    int64_t configurationVersion) {
  return std::make_shared<const VANTRx_FQWFlagwellConfiguration>(
      std::move(allFlags), std::move(serverToken), std::move(userID),
      std::move(tokens), configurationVersion);
}

bool VANTRx_FQWFlagwellConfiguration::isEqual(
    const VANTRx_FQWFlagwellConfiguration& other) const {
  if (&other == this) return true;
  return FQWFlagTablesEqual(flags_.get(), other.flags_.get()) &&
         server_token_ == other.server_token_ && user_id_ == other.user_id_ &&
         VANTRx_FQWFlagwellAreEqualOrBothNil(tokens_.get(),
                                             other.tokens_.get()) &&
         configuration_version_ == other.configuration_version_;
}

size_t VANTRx_FQWFlagwellConfiguration::hash() const {
  size_t h = 0;
  h = FQWHashStep(h, FQWFlagTableHash(flags_.get()));
  h = FQWHashStep(h, FQWOptionalStringHash(server_token_));
  h = FQWHashStep(h, FQWOptionalStringHash(user_id_));
  h = FQWHashStep(h, tokens_ ? tokens_->hash() : 0);
  h = FQWHashStep(h, static_cast<size_t>(configuration_version_));
  return h;
}

std::string VANTRx_FQWFlagwellConfiguration::description() const {
  return absl::StrCat(
      "Configuration: userID=", user_id_.value_or("(none)"),
      " serverToken=", server_token_.value_or("(none)"),
      " tokens=", tokens_ ? tokens_->description() : "(none)",
      " flags=", FQWFlagTableDescription(flags_.get()),
      " version=", configuration_version_);
}
