#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_flags_snapshot.h"

#include <cstdio>
#include <utility>

#include "Shared/Metrics/Flagwell/Classes/fqw_value_hash.h"
#include "Shared/Metrics/Tallyhub/Classes/list_params.pb.h"
#include "Shared/ServiceRegistry/Source/fqw_service_injections.h"
#include "absl/strings/str_cat.h"
#include "platform_utilities/kzp_log_message.h"

namespace {

// The flag name as the object parameter of a log line.
class FlagNameObject : public platform::Describable {
 public:
  explicit FlagNameObject(absl::string_view name) : name_(name) {}
  std::string description() const override { return name_; }

 private:
  std::string name_;
};

void LogWrongType(const char* function, absl::string_view format,
                  absl::string_view name) {
  platform::LogArgument arguments[] = {
      std::shared_ptr<const platform::Describable>(
          std::make_shared<FlagNameObject>(name))};
  VANTRx_KZPLogInternal(kKZPLogLevelError, __FILE__, function, __LINE__,
                        VANTRx_FQWStandardKZPLogMetadata(), format, arguments);
}

}  // namespace

VANTRx_FQWFlagwellFlagsSnapshot::VANTRx_FQWFlagwellFlagsSnapshot(
    std::string packageName, std::string serverToken, std::string userID,
    VANTRx_FQWFlagwellExperimentTokens::Ptr experimentTokens,
    int64_t configurationVersion, FQWFlagTablePtr flags)
    : package_name_(std::move(packageName)),
      server_token_(std::move(serverToken)),
      user_id_(std::move(userID)),
      flags_(std::move(flags)),
      tokens_(std::move(experimentTokens)),
      configuration_version_(configurationVersion) {}

VANTRx_FQWFlagwellFlagsSnapshot::Ptr
VANTRx_FQWFlagwellFlagsSnapshot::initWithPackageName(
    std::string packageName, std::string serverToken, std::string userID,
    VANTRx_FQWFlagwellExperimentTokens::Ptr experimentTokens,
    int64_t configurationVersion, FQWFlagTablePtr flags) {
  return std::make_shared<const VANTRx_FQWFlagwellFlagsSnapshot>(
      std::move(packageName), std::move(serverToken), std::move(userID),
      std::move(experimentTokens), configurationVersion, std::move(flags));
}

const VANTRx_FQWFlagwellConfigurationFlag* VANTRx_FQWFlagwellFlagsSnapshot::Find(
    absl::string_view name) const {
  if (flags_ == nullptr) return nullptr;
  auto it = flags_->find(std::string(name));
  return it == flags_->end() ? nullptr : &it->second;
}

absl::optional<FQWFlagValue> VANTRx_FQWFlagwellFlagsSnapshot::valueForFlagName(
    absl::string_view name, absl::optional<FQWFlagValue> defaultValue) const {
  const VANTRx_FQWFlagwellConfigurationFlag* flag = Find(name);
  return flag != nullptr ? flag->value() : defaultValue;
}

absl::optional<std::string> VANTRx_FQWFlagwellFlagsSnapshot::stringForFlagName(
    absl::string_view name, absl::optional<std::string> defaultValue) const {
  const VANTRx_FQWFlagwellConfigurationFlag* flag = Find(name);
  if (flag == nullptr) return defaultValue;
  const auto& value = flag->value();
  if (flag->valueType() != kFQWFlagValueTypeString ||
      (value && !absl::holds_alternative<std::string>(*value))) {
    LogWrongType(__func__, "Flag %@ is not of type string!", name);
    return defaultValue;
  }
  if (!value) return absl::nullopt;
  return absl::get<std::string>(*value);
}

absl::optional<FQWFlagNumber> VANTRx_FQWFlagwellFlagsSnapshot::numberForFlagName(
    absl::string_view name, absl::optional<FQWFlagNumber> defaultValue) const {
  const VANTRx_FQWFlagwellConfigurationFlag* flag = Find(name);
  if (flag == nullptr) return defaultValue;
  const auto& value = flag->value();
  int64_t type = flag->valueType();
  bool numeric_type = type == kFQWFlagValueTypeInteger ||
                      type == kFQWFlagValueTypeBoolean ||
                      type == kFQWFlagValueTypeDouble;
  if (!numeric_type || (value && (absl::holds_alternative<std::string>(*value) ||
                                  absl::holds_alternative<FQWFlagBytes>(*value)))) {
    LogWrongType(__func__, "Flag %@ is not a number!", name);
    return defaultValue;
  }
  if (!value) return absl::nullopt;
  if (const auto* i = absl::get_if<int64_t>(&*value)) return FQWFlagNumber(*i);
  if (const auto* b = absl::get_if<bool>(&*value)) return FQWFlagNumber(*b);
  return FQWFlagNumber(absl::get<double>(*value));
}

absl::optional<std::string> VANTRx_FQWFlagwellFlagsSnapshot::dataForFlagName(
    absl::string_view name, absl::optional<std::string> defaultValue) const {
  const VANTRx_FQWFlagwellConfigurationFlag* flag = Find(name);
  if (flag == nullptr) return defaultValue;
  const auto& value = flag->value();
  if (flag->valueType() != kFQWFlagValueTypeBytes ||
      (value && !absl::holds_alternative<FQWFlagBytes>(*value))) {
    LogWrongType(__func__, "Flag %@ is not of type bytes!", name);
    return defaultValue;
  }
  if (!value) return absl::nullopt;
  return absl::get<FQWFlagBytes>(*value).data;
}

absl::optional<std::vector<std::string>>
VANTRx_FQWFlagwellFlagsSnapshot::stringArrayForFlagName(
    absl::string_view name,
    absl::optional<std::vector<std::string>> defaultValue) const {
  absl::optional<std::string> bytes = dataForFlagName(name, absl::nullopt);
  experiments::proto::StringListParam list;
  if (!bytes || !list.ParseFromString(*bytes)) return defaultValue;
  return std::vector<std::string>(list.element().begin(), list.element().end());
}

absl::optional<std::vector<int64_t>>
VANTRx_FQWFlagwellFlagsSnapshot::numberArrayForFlagName(
    absl::string_view name,
    absl::optional<std::vector<int64_t>> defaultValue) const {
  absl::optional<std::string> bytes = dataForFlagName(name, absl::nullopt);
  experiments::proto::Int64ListParam list;
  if (!bytes || !list.ParseFromString(*bytes)) return defaultValue;
  return std::vector<int64_t>(list.element().begin(), list.element().end());
}

bool VANTRx_FQWFlagwellFlagsSnapshot::isEqual(
    const VANTRx_FQWFlagwellFlagsSnapshot& other) const {
  if (&other == this) return true;
  return package_name_ == other.package_name_ &&
         server_token_ == other.server_token_ && user_id_ == other.user_id_ &&
         VANTRx_FQWFlagwellAreEqualOrBothNil(tokens_.get(),
                                             other.tokens_.get()) &&
         configuration_version_ == other.configuration_version_ &&
         FQWFlagTablesEqual(flags_.get(), other.flags_.get());
}

size_t VANTRx_FQWFlagwellFlagsSnapshot::hash() const {
  size_t h = 0;
  h = FQWHashStep(h, std::hash<std::string>()(package_name_));
  h = FQWHashStep(h, std::hash<std::string>()(server_token_));
  h = FQWHashStep(h, std::hash<std::string>()(user_id_));
  h = FQWHashStep(h, tokens_ ? tokens_->hash() : 0);
  h = FQWHashStep(h, static_cast<size_t>(configuration_version_));
  h = FQWHashStep(h, FQWFlagTableHash(flags_.get()));
  return h;
}

std::string VANTRx_FQWFlagwellFlagsSnapshot::description() const {
  char address[32];
  snprintf(address, sizeof(address), "%p", static_cast<const void*>(this));
  return absl::StrCat(
      "<VANTRx_FQWFlagwellFlagsSnapshot: ", address, ">\n",
      "packageName: ", package_name_, "\n", "userID: ", user_id_, "\n",
      "serverToken: ", server_token_, "\n",
      "tokens: ", tokens_ ? tokens_->description() : "(none)", "\n",
      "configurationVersion: ", configuration_version_, "\n",
      "flags: ", FQWFlagTableDescription(flags_.get()));
}
