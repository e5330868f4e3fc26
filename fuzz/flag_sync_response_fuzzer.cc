// Flag-server answers are outside data: the input is read as a batched
// response, split by account and merged into stored snapshots. Every
// snapshot written must pass its flags-hash check, and only requested
// packages may be written.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_snapshot.h"
#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_tidemark_sync.h"
#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_tidemark_syncer.h"
#include "Shared/Metrics/Flagwell/Classes/flag_store_records.pb.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_util.h"
#include "Shared/Metrics/Flagwell/Classes/tidemark.pb.h"
#include "Shared/Metrics/Tallyhub/Classes/fake_clock.h"
#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/strings/str_cat.h"
#include "fuzz/scratch_dir.h"
#include "platform/file_manager/file_manager.h"

ABSL_DECLARE_FLAG(std::string, data_root);

namespace {

using experiments::flagwell::ios::ConfigurationSnapshot;
using experiments::flagwell::ios::PackageData;
using experiments::tidemark::ExperimentsAndConfigsResponse;

const char* const kPackages[] = {"p1", "p2"};
const char* const kAccounts[] = {"", "a"};

struct Store {
  std::string shared;
  // Per account: the requested packages with their stored snapshots.
  std::vector<FQWPackageDataMap> requested;
};

std::string AccountDirectory(const Store& store, const std::string& id) {
  return absl::StrCat(store.shared, "/uncommitted/", id.empty() ? "logged_out" : id);
}

const Store& TheStore() {
  static const Store* const store = [] {
    auto* made = new Store();
    std::string root = lw_fuzz::ScratchDir("flag_sync_response_fuzzer").string();
    platform::FileManager::RemoveItem(root, nullptr);
    CHECK(platform::FileManager::CreateDirectory(root, true, nullptr));
    absl::SetFlag(&FLAGS_data_root, root);
    VANTRx_FQWFlagwellUtil::fqw_setDefaultDirectory(root);
    made->shared = root + "/FQWFlagwell/flat_file";
    for (const char* package : kPackages) {
      experiments::flagwell::ios::RegistrationData record;
      record.set_config_package(package);
      record.set_version_code(1);
      CHECK(platform::FileManager::CreateDirectory(made->shared + "/registration", true,
                                                   nullptr));
      CHECK(platform::FileManager::WriteFileAtomically(
          absl::StrCat(made->shared, "/registration/", package, ".pb"),
          record.SerializeAsString(), nullptr));
    }
    int32_t index = -1;
    for (const char* id : kAccounts) {
      FQWPackageDataMap packages;
      for (const char* package : kPackages) {
        PackageData data;
        data.mutable_scope()->set_config_package(package);
        data.mutable_scope()->set_version_code(1);
        data.mutable_scope()->mutable_device_account()->set_auth_token_index(index);
        ConfigurationSnapshot* snapshot = data.mutable_snapshot();
        snapshot->set_obfuscated_vessa_id(id);
        auto* partition = snapshot->mutable_tidemark_response()->add_param_partition();
        partition->mutable_param_partition_tag()->set_id(1);
        auto* param = partition->add_param();
        param->set_name("stored");
        param->set_int_value(1);
        param->set_value_type(experiments::tidemark::Param::INT_VALUE);
        snapshot->set_flags_hash(VANTRx_FQWSnapshot::calculateFlagsHashForSnapshot(*snapshot));
        packages[FQWTidemarkSync::scopeKey(data)] = data;
      }
      made->requested.push_back(std::move(packages));
      ++index;
    }
    return made;
  }();
  return *store;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Store& store = TheStore();
  static FakeTQHClock* const clock = new FakeTQHClock();
  ExperimentsAndConfigsResponse batch;
  if (!batch.ParseFromArray(data, static_cast<int>(size))) return 0;
  std::set<int32_t> invalid(batch.invalid_auth_token_index().begin(),
                            batch.invalid_auth_token_index().end());
  for (size_t i = 0; i < store.requested.size(); ++i) {
    const std::string id = kAccounts[i];
    const std::string directory = AccountDirectory(store, id);
    platform::FileManager::RemoveItem(directory, nullptr);
    std::unique_ptr<ExperimentsAndConfigsResponse> own =
        VANTRx_FQWTidemarkSyncer::responseForAuthTokenIndex(static_cast<int32_t>(i) - 1, batch);
    CHECK(own != nullptr);
    FQWScopeSet synced;
    bool lock_lost = false;
    FQWTidemarkSync::writeAccountResponse(*own, id, &synced, store.requested[i], nullptr,
                                          invalid, nullptr, *clock, &lock_lost);
    CHECK(!lock_lost);
    for (const FQWScopeKey& key : synced) CHECK_EQ(store.requested[i].count(key), 1u);

    std::vector<std::string> names;
    if (!platform::FileManager::ContentsOfDirectory(directory, &names, nullptr)) continue;
    for (const std::string& name : names) {
      CHECK(name == "p1.pb" || name == "p2.pb") << name;
      std::string bytes;
      CHECK(platform::FileManager::ReadFile(directory + "/" + name, &bytes, nullptr));
      ConfigurationSnapshot written;
      CHECK(written.ParseFromString(bytes));
      CHECK(VANTRx_FQWSnapshot::isValidFlagsHashInSnapshot(written)) << name;
      CHECK_EQ(written.obfuscated_vessa_id(), id);
    }
  }
  return 0;
}
