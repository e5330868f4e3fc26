// Flag values and the flag configuration of one package as committed for
// one user: its flags, server token, user, experiment tokens and version.
// Immutable values, shared through pointers to const.
#ifndef SHARED_METRICS_FLAGWELL_CLASSES_FQW_FLAGWELL_CONFIGURATION_H_
#define SHARED_METRICS_FLAGWELL_CLASSES_FQW_FLAGWELL_CONFIGURATION_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_experiment_tokens.h"
#include "absl/types/optional.h"
#include "absl/types/variant.h"
#include "platform/toolbox_log/log_arguments.h"

// The value-type codes of a flag.
enum FQWFlagValueType : int64_t {
  kFQWFlagValueTypeInteger = 0,
  kFQWFlagValueTypeBoolean = 1,
  kFQWFlagValueTypeDouble = 2,
  kFQWFlagValueTypeString = 3,
  // A serialised message.
  kFQWFlagValueTypeBytes = 4,
};

// Bytes, told apart from text.
struct FQWFlagBytes {
  std::string data;
  friend bool operator==(const FQWFlagBytes& a, const FQWFlagBytes& b) {
    return a.data == b.data;
  }
  friend bool operator!=(const FQWFlagBytes& a, const FQWFlagBytes& b) {
    return !(a == b);
  }
};

using FQWFlagNumber = absl::variant<int64_t, bool, double>;
using FQWFlagValue =
    absl::variant<int64_t, bool, double, std::string, FQWFlagBytes>;

class VANTRx_FQWFlagwellConfigurationFlag : public platform::Describable {
 public:
  VANTRx_FQWFlagwellConfigurationFlag(std::string name,
                                      absl::optional<FQWFlagValue> value,
                                      int64_t valueType)
      : name_(std::move(name)), value_(std::move(value)), value_type_(valueType) {}

  const std::string& name() const { return name_; }
  const absl::optional<FQWFlagValue>& value() const { return value_; }
  int64_t valueType() const { return value_type_; }

  bool isEqual(const VANTRx_FQWFlagwellConfigurationFlag& other) const;
  size_t hash() const;
  // "Flag: name=… value=… valueType=…".
  std::string description() const override;

 private:
  std::string name_;
  absl::optional<FQWFlagValue> value_;
  int64_t value_type_;
};

// Flag name to flag.
using FQWFlagTable = std::map<std::string, VANTRx_FQWFlagwellConfigurationFlag>;
using FQWFlagTablePtr = std::shared_ptr<const FQWFlagTable>;

// Null tables equal only null tables.
bool FQWFlagTablesEqual(const FQWFlagTable* a, const FQWFlagTable* b);
size_t FQWFlagTableHash(const FQWFlagTable* table);
std::string FQWFlagTableDescription(const FQWFlagTable* table);
// The text form of a flag value, for logs.
std::string FQWFlagValueDescription(const absl::optional<FQWFlagValue>& value);

class VANTRx_FQWFlagwellConfiguration : public platform::Describable {
 public:
  using Ptr = std::shared_ptr<const VANTRx_FQWFlagwellConfiguration>;

  // An empty table is kept as no table.
  VANTRx_FQWFlagwellConfiguration(
      FQWFlagTablePtr allFlags, absl::optional<std::string> serverToken,
      absl::optional<std::string> userID,
      VANTRx_FQWFlagwellExperimentTokens::Ptr tokens,
      int64_t configurationVersion);
  static Ptr initWithAllFlagsDictionary(
      FQWFlagTablePtr allFlags, absl::optional<std::string> serverToken,
      absl::optional<std::string> userID,
      VANTRx_FQWFlagwellExperimentTokens::Ptr tokens,
      int64_t configurationVersion);

  // Null for no flags.
  const FQWFlagTablePtr& flags() const { return flags_; }
  const absl::optional<std::string>& serverToken() const { return server_token_; }
  // The obfuscated account id; empty for the signed-out user.
  const absl::optional<std::string>& userID() const { return user_id_; }
  const VANTRx_FQWFlagwellExperimentTokens::Ptr& tokens() const {
    return tokens_;
  }
  int64_t configurationVersion() const { return configuration_version_; }

  bool isEqual(const VANTRx_FQWFlagwellConfiguration& other) const;
  size_t hash() const;
  std::string description() const override;

 private:
  FQWFlagTablePtr flags_;
  absl::optional<std::string> server_token_;
  absl::optional<std::string> user_id_;
  VANTRx_FQWFlagwellExperimentTokens::Ptr tokens_;
  int64_t configuration_version_;
};

#endif  // SHARED_METRICS_FLAGWELL_CLASSES_FQW_FLAGWELL_CONFIGURATION_H_
