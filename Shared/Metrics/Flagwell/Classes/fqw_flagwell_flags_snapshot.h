// The immutable view of a configuration that flag sets read from, with
// typed reads that fall back to a default.
#ifndef SHARED_METRICS_FLAGWELL_CLASSES_FQW_FLAGWELL_FLAGS_SNAPSHOT_H_
#define SHARED_METRICS_FLAGWELL_CLASSES_FQW_FLAGWELL_FLAGS_SNAPSHOT_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_configuration.h"
#include "absl/strings/string_view.h"
#include "absl/types/optional.h"

class VANTRx_FQWFlagwellFlagsSnapshot : public platform::Describable {
 public:
  using Ptr = std::shared_ptr<const VANTRx_FQWFlagwellFlagsSnapshot>;

  VANTRx_FQWFlagwellFlagsSnapshot(
      std::string packageName, std::string serverToken, std::string userID,
      VANTRx_FQWFlagwellExperimentTokens::Ptr experimentTokens,
      int64_t configurationVersion, FQWFlagTablePtr flags);
  static Ptr initWithPackageName(
      std::string packageName, std::string serverToken, std::string userID,
      VANTRx_FQWFlagwellExperimentTokens::Ptr experimentTokens,
      int64_t configurationVersion, FQWFlagTablePtr flags);

  const std::string& packageName() const { return package_name_; }
  const std::string& serverToken() const { return server_token_; }
  const std::string& userID() const { return user_id_; }
  // Null for no flags.
  const FQWFlagTablePtr& flags() const { return flags_; }
  const VANTRx_FQWFlagwellExperimentTokens::Ptr& tokens() const {
    return tokens_;
  }
  int64_t configurationVersion() const { return configuration_version_; }

  // Typed reads: the default when no flag has the name. A flag of another
  // type logs an error and gives the default; a flag of the type without a
  // value gives no value.
  absl::optional<FQWFlagValue> valueForFlagName(
      absl::string_view name, absl::optional<FQWFlagValue> defaultValue) const;
  absl::optional<std::string> stringForFlagName(
      absl::string_view name, absl::optional<std::string> defaultValue) const;
  // Of an integer, boolean or double flag.
  absl::optional<FQWFlagNumber> numberForFlagName(
      absl::string_view name, absl::optional<FQWFlagNumber> defaultValue) const;
  absl::optional<std::string> dataForFlagName(
      absl::string_view name, absl::optional<std::string> defaultValue) const;
  // The elements of a bytes flag holding a string or an integer list; the
  // default also when the bytes do not parse.
  absl::optional<std::vector<std::string>> stringArrayForFlagName(
      absl::string_view name,
      absl::optional<std::vector<std::string>> defaultValue) const;
  absl::optional<std::vector<int64_t>> numberArrayForFlagName(
      absl::string_view name,
      absl::optional<std::vector<int64_t>> defaultValue) const;

  bool isEqual(const VANTRx_FQWFlagwellFlagsSnapshot& other) const;
  size_t hash() const;
  std::string description() const override;

 private:
  const VANTRx_FQWFlagwellConfigurationFlag* Find(absl::string_view name) const;

  std::string package_name_;
  std::string server_token_;
  std::string user_id_;
  FQWFlagTablePtr flags_;
  VANTRx_FQWFlagwellExperimentTokens::Ptr tokens_;
  int64_t configuration_version_;
};

#endif  // SHARED_METRICS_FLAGWELL_CLASSES_FQW_FLAGWELL_FLAGS_SNAPSHOT_H_
