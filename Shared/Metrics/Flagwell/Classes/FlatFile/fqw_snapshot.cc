#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_snapshot.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_url.h"
#include "Shared/Metrics/Flagwell/Classes/flag_store_records.pb.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_error.h"
#include "Shared/Metrics/Flagwell/Classes/tidemark.pb.h"
#include "absl/base/internal/endian.h"
#include "platform/file_manager/file_manager.h"
#include "security/util/md5.h"

using experiments::flagwell::ios::ConfigurationSnapshot;
using experiments::tidemark::Param;

namespace {

// Reads and parses one snapshot file; false when there is no file. An
// existing file gives the snapshot, or none with the file error when it
// cannot be read or the parse error.
bool ReadSnapshotFile(const std::string& path,
                             std::unique_ptr<ConfigurationSnapshot>* snapshot,
                             platform::ErrorPtr* error) {
  std::string bytes;
  platform::ErrorPtr read_error;
  if (!platform::FileManager::ReadFile(path, &bytes, &read_error)) {
    if (!platform::FileManager::FileExists(path)) return false;
    if (error != nullptr) *error = read_error;
    VANTRx_FQWFlagwellError::fileError(error);
    return true;
  }
  auto parsed = std::make_unique<ConfigurationSnapshot>();
  if (!parsed->ParseFromString(bytes)) {
    if (error != nullptr) *error = FQWParseError("configuration snapshot");
    return true;
  }
  *snapshot = std::move(parsed);
  return true;
}

// Stores the param's flag under `name`, or removes the name when the param
// gives none.
void ApplyParam(const std::string& name, const Param& param,
                FQWFlagTable* table) {
  table->erase(name);
  if (absl::optional<VANTRx_FQWFlagwellConfigurationFlag> flag =
          VANTRx_FQWSnapshot::paramToFlag(param)) {
    table->emplace(name, std::move(*flag));
  }
}

}  // namespace

std::unique_ptr<ConfigurationSnapshot>
VANTRx_FQWSnapshot::uncommittedSnapshotForPackage(
    absl::string_view package, absl::string_view obfuscatedVessaID,
    platform::ErrorPtr* error) {
  absl::optional<std::string> registration = VANTRx_FQWURL::sharedSubDirectoryWithName(
      kFQWRegistrationDirectory, package, error);
  if (!registration) return nullptr;
  if (!platform::FileManager::FileExists(*registration)) {
    VANTRx_FQWFlagwellError::error(error, kFQWErrorNotRegistered);
    return nullptr;
  }
  absl::optional<std::string> path =
      VANTRx_FQWURL::uncommittedURLForPackage(package, obfuscatedVessaID, error);
  if (!path) return nullptr;
  std::unique_ptr<ConfigurationSnapshot> snapshot;
  if (ReadSnapshotFile(*path, &snapshot, error)) {
    return snapshot;
  }
  snapshot = std::make_unique<ConfigurationSnapshot>();
  snapshot->set_obfuscated_vessa_id(std::string(obfuscatedVessaID));
  return snapshot;
}

std::unique_ptr<ConfigurationSnapshot>
VANTRx_FQWSnapshot::committedSnapshotForPackage(
    absl::string_view package, absl::string_view obfuscatedVessaID,
    platform::ErrorPtr* error) {
  std::string name = VANTRx_FQWURL::commitNameForPackage(package, obfuscatedVessaID);
  std::unique_ptr<ConfigurationSnapshot> snapshot;
  absl::optional<std::string> local =
      VANTRx_FQWURL::localSubDirectory(kFQWCommittedDirectory, name, error);
  if (!local) return nullptr;
  if (ReadSnapshotFile(*local, &snapshot, error)) {
    return snapshot;
  }
  absl::optional<std::string> shared = VANTRx_FQWURL::sharedSubDirectoryWithName(
      kFQWCommittedDirectory, name, error);
  if (!shared) return nullptr;
  if (ReadSnapshotFile(*shared, &snapshot, error)) {
    return snapshot;
  }
  VANTRx_FQWFlagwellError::error(error, kFQWErrorNoCommit);
  return nullptr;
}

VANTRx_FQWFlagwellConfiguration::Ptr VANTRx_FQWSnapshot::snapshotToConfiguration(
    const ConfigurationSnapshot& snapshot) {
  if (!snapshot.has_snapshot_token()) {
    return emptyConfiguration(snapshot.obfuscated_vessa_id());
  }
  auto table = std::make_shared<FQWFlagTable>();
  const auto& response = snapshot.tidemark_response();
  for (const auto& partition : response.param_partition()) {
    for (const Param& param : partition.param()) {
      ApplyParam(param.name(), param, table.get());
    }
  }
  for (const auto& entry : snapshot.flag_overrides()) {
    ApplyParam(entry.first, entry.second, table.get());
  }
  auto tokens = VANTRx_FQWFlagwellExperimentTokens::initWithUser(
      snapshot.obfuscated_vessa_id(), FQWTokenList{response.experiment_token()},
      FQWCrossTokens{});
  return VANTRx_FQWFlagwellConfiguration::initWithAllFlagsDictionary(
      std::move(table), response.server_trigger_token(),
      snapshot.obfuscated_vessa_id(), std::move(tokens),
      snapshot.server_configuration_version());
}

VANTRx_FQWFlagwellConfiguration::Ptr VANTRx_FQWSnapshot::emptyConfiguration(
    absl::string_view obfuscatedVessaID) {
  auto tokens = VANTRx_FQWFlagwellExperimentTokens::initWithUser(
      std::string(obfuscatedVessaID), FQWTokenList{}, FQWCrossTokens{});
  return VANTRx_FQWFlagwellConfiguration::initWithAllFlagsDictionary(
      nullptr, absl::nullopt, std::string(obfuscatedVessaID), std::move(tokens),
      0);
}

absl::optional<VANTRx_FQWFlagwellConfigurationFlag> VANTRx_FQWSnapshot::paramToFlag(
    const Param& param) {
  absl::optional<FQWFlagValue> value;
  int64_t type = kFQWFlagValueTypeInteger;
  switch (param.value_type()) {
    case Param::UNKNOWN:
      return absl::nullopt;
    case Param::INT_VALUE:
      value = FQWFlagValue(static_cast<int64_t>(param.int_value()));
      break;
    case Param::BOOL_VALUE:
      value = FQWFlagValue(param.bool_value());
      type = kFQWFlagValueTypeBoolean;
      break;
    case Param::FLOAT64_VALUE:
      value = FQWFlagValue(param.float64_value());
      type = kFQWFlagValueTypeDouble;
      break;
    case Param::STRING_VALUE:
      value = FQWFlagValue(param.string_value());
      type = kFQWFlagValueTypeString;
      break;
    case Param::EXTENSION_VALUE:
      value = FQWFlagValue(FQWFlagBytes{param.extension_value().serialized_value()});
      type = kFQWFlagValueTypeBytes;
      break;
  }
  return VANTRx_FQWFlagwellConfigurationFlag(param.name(), std::move(value), type);
}

int64_t VANTRx_FQWSnapshot::calculateFlagsHashForSnapshot(
    const ConfigurationSnapshot& snapshot) {
  std::vector<const Param*> params;
  for (const auto& partition : snapshot.tidemark_response().param_partition()) {
    for (const Param& param : partition.param()) params.push_back(&param);
  }
  if (params.empty()) return 0;
  // Byte-wise name order; params sharing a name keep their order.
  std::stable_sort(params.begin(), params.end(),
                   [](const Param* a, const Param* b) { return a->name() < b->name(); });
  security::MD5 md5;
  for (const Param* param : params) md5.Update(param->SerializeAsString());
  std::string digest = md5.Digest();
  return static_cast<int64_t>(absl::little_endian::Load64(digest.data()));
}

bool VANTRx_FQWSnapshot::isValidFlagsHashInSnapshot(
    const ConfigurationSnapshot& snapshot) {
  return !snapshot.has_flags_hash() ||
         calculateFlagsHashForSnapshot(snapshot) == snapshot.flags_hash();
}
