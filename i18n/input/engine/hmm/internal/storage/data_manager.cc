#include "i18n/input/engine/hmm/internal/storage/data_manager.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "absl/log/log.h"
#include "absl/status/statusor.h"
#include "absl/strings/str_cat.h"
#include "i18n/input/engine/hmm/internal/storage/data_installer_interface.h"
#include "i18n/input/engine/hmm/internal/storage/data_location.h"
#include "i18n/input/engine/hmm/internal/storage/pointer_wrapper_mmap.h"
#include "i18n/input/engine/hmm/proto/data_scheme.pb.h"
#include "i18n/input/engine/hmm/proto/data_setting.pb.h"
#include "i18n/input/engine/hmm/proto/install_data_params.pb.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "util/registration/registerer.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

// Bytes of a library's image: the mapping holds the library open, so that
// a model made from them stays valid after the manager is gone.
class LibraryDataMMap : public PointerWrapperMMap {
 public:
  LibraryDataMMap(const char* begin, uint64_t size,
                  std::shared_ptr<void> library)
      : PointerWrapperMMap(begin, size), library_(std::move(library)) {}

 private:
  const std::shared_ptr<void> library_;
};

// The registered object of `name` in the registry of `Registerer`, or null.
template <typename Registerer>
typename Registerer::Creator* FindCreator(const std::string& name) {
  const util_registration::internal::Registry* const registry =
      util_registration::internal::GetRegistry<typename Registerer::Creator>();
  if (!registry->Contains(name)) return nullptr;
  return static_cast<typename Registerer::Creator*>(
      registry->Lookup(name).object);
}

bool ParseDataScheme(const std::string& bytes, proto::DataScheme* scheme) {
  if (scheme->ParseFromString(bytes)) return true;
  LOG(ERROR) << "Unable to parse data scheme.";
  return false;
}

}  // namespace

DataManager::~DataManager() {
  absl::MutexLock lock(&mutex_);
  engine::storage_utils::STLReleaseContainerPairSecondRefcountedPointers(
      &created_models_);
  for (const auto& entry : data_infos_) {
    if (entry.second.fd != -1) close(entry.second.fd);
  }
}

bool DataManager::EnrollData(const std::string& data_id,
                             const DataInfo& info) {
  VLOG(1) << "Enroll data with data id: " << data_id << "\n"
          << info.DebugString();
  if (!info.IsValid()) return false;
  absl::MutexLock lock(&mutex_);
  return EnrollDataUnlocked(data_id, info);
}

bool DataManager::EnrollDataUnlocked(const std::string& data_id,
                                     const DataInfo& info) {
  DataInfo stored = info;
  if (info.fd >= 0) {
    // The manager owns a duplicate; made before the entry is touched, so a
    // failure leaves the id as it was (not enrolled, or its old data).
    const int duplicate = dup(info.fd);
    if (duplicate < 0) {
      LOG(ERROR) << "Dup fd failed.";
      return false;
    }
    stored = DataInfo(info.data_type, duplicate, info.offset, info.length);
    // Kept so that a SPECIFIED_TYPE_NAME description still names its class.
    stored.type_name = info.type_name;
    stored.creator_type_name = info.creator_type_name;
    stored.load_option = info.load_option;
  }
  DataInfo& entry = data_infos_[data_id];
  const int old_fd = entry.fd;
  entry = std::move(stored);
  if (old_fd != -1) close(old_fd);
  UnrefCreatedData(data_id);
  return true;
}

void DataManager::UnrefCreatedData(const std::string& data_id) {
  const auto found = created_models_.find(data_id);
  if (found == created_models_.end() || found->second == nullptr) return;
  found->second->set_tag(TaggedRefcountedPtr<DataModelInterface>::kObsolete);
  found->second->DecRef();
  found->second = nullptr;
}

bool DataManager::DescribeBuiltInData(const std::string& library_file,
                                      const std::string& location,
                                      DataInfo* info) {
  std::shared_ptr<void> library;
  if (!library_file.empty()) {
    absl::MutexLock lock(&mutex_);
    auto& opened = libraries_[library_file];
    if (opened == nullptr) {
      // Schemes come with downloaded data: one may name a library that the
      // program has loaded already (its own bundle), but never make the
      // process load, and so run, a library of its choosing.
      dlerror();
      void* const handle =
          dlopen(library_file.c_str(), RTLD_LAZY | RTLD_NOLOAD);
      if (handle == nullptr) {
        const char* const error = dlerror();
        LOG(ERROR) << "Error when loading " << library_file << ": "
                   << (error != nullptr ? error : "not loaded by the program");
      }
      if (handle != nullptr) {
        opened = std::shared_ptr<void>(handle, [](void* h) { dlclose(h); });
      }
    }
    library = opened;
    if (library == nullptr) libraries_.erase(library_file);
  }
  void* const images = library != nullptr ? library.get() : RTLD_DEFAULT;
  const std::string symbol = absl::StrCat("_binary_", location);
  const char* const begin = static_cast<const char*>(
      dlsym(images, absl::StrCat(symbol, "_start").c_str()));
  const char* const end = static_cast<const char*>(
      dlsym(images, absl::StrCat(symbol, "_end").c_str()));
  if (begin == nullptr || end == nullptr || end < begin) {
    LOG(ERROR) << "Unable to load build-in data at: " << location
               << " with bundle library file: '" << library_file << "'.";
    return false;
  }
  const MemoryChunk chunk(new LibraryDataMMap(
      begin, static_cast<uint64_t>(end - begin), std::move(library)));
  *info = DataInfo(info->data_type, chunk);
  return true;
}

bool DataManager::EnrollDataScheme(const std::string& data_scheme) {
  proto::DataScheme scheme;
  if (!ParseDataScheme(data_scheme, &scheme)) return false;
  if (scheme.has_format_version() &&
      scheme.format_version() != kFormatVersion) {
    LOG(ERROR) << "The format version of the model(" << scheme.format_version()
               << ") is incompatible with the hmm engine(" << kFormatVersion
               << ").";
    return false;
  }
  bool all_enrolled = true;
  for (const proto::DataInfo& entry : scheme.data_info()) {
    DataInfo info;
    info.data_type = entry.data_type();
    switch (entry.location_type()) {
      // The caller hands over the scheme as it stands and so vouches for
      // its absolute paths and its base directory (EnrollDataSchemeFromFile
      // puts a package's entries below the caller's directory first).
      case proto::ABSOLUTE_PATH_LOCATION:
        info = DataInfo(entry.data_type(), entry.data_path());
        break;
      case proto::RELATIVE_PATH_LOCATION: {
        // Without a base directory there is no directory to stay in; the
        // path would be taken from the root.
        if (scheme.base_directory().empty()) {
          LOG(ERROR) << "The data path \"" << entry.data_path()
                     << "\" is relative, but the scheme has no base "
                        "directory.";
          all_enrolled = false;
          continue;
        }
        absl::StatusOr<std::string> path =
            DataPathWithin(scheme.base_directory(), entry.data_path());
        if (!path.ok()) {
          LOG(ERROR) << path.status().message();
          all_enrolled = false;
          continue;
        }
        info = DataInfo(entry.data_type(), *path);
        break;
      }
      case proto::SYMBOL_NAME_LOCATION:
        if (!DescribeBuiltInData(scheme.bundle_library_path(),
                                 entry.data_path(), &info)) {
          all_enrolled = false;
          continue;
        }
        break;
      default:
        LOG(ERROR) << "Unsupported data location type: "
                   << static_cast<int>(entry.location_type());
        all_enrolled = false;
        continue;
    }
    info.type_name = entry.type_name();
    if (entry.has_load_option()) {
      info.load_option = entry.load_option().SerializeAsString();
    }
    if (entry.has_creator_type_name()) {
      info.creator_type_name = entry.creator_type_name();
    }
    if (!EnrollData(entry.data_id(), info)) all_enrolled = false;
  }
  return all_enrolled;
}

bool DataManager::InstallDataInStorage(const std::string& params) {
  absl::MutexLock lock(&mutex_);
  proto::InstallDataParams parsed;
  if (!parsed.ParseFromString(params)) {
    LOG(ERROR) << "Unable to parse data params to install.";
    return false;
  }
  if (!parsed.has_installer_type_name()) {
    LOG(ERROR) << "Data installer type is required.";
    return false;
  }
  DataInstallerInterfaceRegisterer::Creator* const creator =
      FindCreator<DataInstallerInterfaceRegisterer>(
          parsed.installer_type_name());
  if (creator == nullptr) {
    LOG(ERROR) << "The installer type name " << parsed.installer_type_name()
               << " is incorrect.";
    return false;
  }
  const std::unique_ptr<DataInstallerInterface> installer(creator->Run());
  if (installer == nullptr || !installer->Install(parsed)) {
    LOG(ERROR) << "Unable to install the data.";
    return false;
  }
  return true;
}

bool DataManager::IsDataEnrolled(const std::string& data_id) {
  absl::MutexLock lock(&mutex_);
  return data_infos_.contains(data_id);
}

bool DataManager::WithdrawData(const std::string& data_id) {
  absl::MutexLock lock(&mutex_);
  const auto found = data_infos_.find(data_id);
  if (found == data_infos_.end()) {
    LOG(ERROR) << "Failed to find the data id: " << data_id;
    return false;
  }
  UnrefCreatedData(data_id);
  created_models_.erase(data_id);
  if (found->second.fd != -1) close(found->second.fd);
  data_infos_.erase(found);
  return true;
}

bool DataManager::WithdrawDataScheme(const std::string& data_scheme) {
  proto::DataScheme scheme;
  if (!ParseDataScheme(data_scheme, &scheme)) return false;
  bool all_withdrawn = true;
  for (const proto::DataInfo& entry : scheme.data_info()) {
    if (!WithdrawData(entry.data_id())) all_withdrawn = false;
  }
  return all_withdrawn;
}

const DataInfo* DataManager::GetDataInfo(const std::string& data_id) {
  absl::ReaderMutexLock lock(&mutex_);
  const auto found = data_infos_.find(data_id);
  if (found == data_infos_.end() || !found->second.IsValid()) return nullptr;
  return &found->second;
}

TaggedRefcountedPtr<DataModelInterface>* DataManager::RefAndGetDataModel(
    const std::string& data_id) {
  absl::MutexLock lock(&mutex_);
  return RefAndGetDataModelUnlocked(data_id);
}

TaggedRefcountedPtr<DataModelInterface>*
DataManager::RefAndGetDataModelUnlocked(const std::string& data_id) {
  const auto created = created_models_.find(data_id);
  if (created != created_models_.end() && created->second != nullptr) {
    created->second->IncRef();
    return created->second;
  }
  const auto found = data_infos_.find(data_id);
  if (found == data_infos_.end() || !found->second.IsValid() ||
      found->second.data_type == proto::UNKNOWN_DATA_TYPE) {
    return nullptr;
  }
  // A copy: a creator may enrol this id again while it reads the data.
  const DataInfo info = found->second;
  const std::string creator_name = info.creator_type_name.empty()
                                       ? "GenericDataModelCreator"
                                       : info.creator_type_name;
  DataModelCreatorInterfaceRegisterer::Creator* const creator_factory =
      FindCreator<DataModelCreatorInterfaceRegisterer>(creator_name);
  if (creator_factory == nullptr) return nullptr;
  const std::unique_ptr<DataModelCreatorInterface> creator(
      creator_factory->Run(this));
  if (creator == nullptr) return nullptr;
  DataModelInterface* const model = creator->Create(data_id, &info);
  if (model == nullptr) return nullptr;
  // A creator that enrolled or fetched this id meanwhile may have left a
  // model of its own: it is replaced like any other.
  UnrefCreatedData(data_id);
  auto* const handle = new TaggedRefcountedPtr<DataModelInterface>(model);
  created_models_[data_id] = handle;
  handle->IncRef();
  return handle;
}

DictionaryIteratorOptions DataManager::GetDictionaryIteratorOptions(
    const proto::DictionaryIteratorOptions& options) {
  DictionaryIteratorOptions converted;
  converted.allow_epsilon = options.allow_epsilon();
  converted.allow_duplicate = options.allow_duplicate();
  return converted;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
