// The choice of the app group whose shared container and settings suite the
// usage-log and flag libraries use: the first group of a search list whose
// container the app can reach.
#ifndef PLATFORM_UTILITIES_KZP_APP_GROUPS_H_
#define PLATFORM_UTILITIES_KZP_APP_GROUPS_H_

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "absl/types/optional.h"
#include "platform/errors/error.h"

namespace platform {
class UserDefaults;
}  // namespace platform

inline constexpr char VANTRx_KZPAppGroupsErrorDomain[] =
    "com.quillon.shared.appgroups";

enum VANTRx_KZPAppGroupsErrorCode {
  // No identifier of the list has a reachable container.
  kKZPAppGroupsNoUsableGroupError = 1,
  // The common list has already been read.
  kKZPAppGroupsListAlreadyReadError = 2,
  // The common list has already been set.
  kKZPAppGroupsListAlreadySetError = 3,
};

class VANTRx_KZPAppGroupsSearchList {
 public:
  VANTRx_KZPAppGroupsSearchList();

  // The process's search lists, created on first use.
  static std::shared_ptr<VANTRx_KZPAppGroupsSearchList> sharedInstance();

  // Answers the common list and marks it read.
  std::vector<std::string> sharedAppGroupSearchList();
  // Replaces the common list once, before it is read; else fails with code
  // 2 (read) or 3 (set) and keeps the list.
  bool setSharedAppGroupSearchList(std::vector<std::string> list,
                                   platform::ErrorPtr* error);
  // Answers the Corlane list and marks it read; it has no setter.
  std::vector<std::string> sharedCorlaneAppGroupSearchList();

  // The first identifier of the list (read and marked read), else the
  // default name.
  std::string sharedAppGroupFallbackName();
  std::string sharedCorlaneAppGroupFallbackName();
  static std::string calculateFallbackAppGroupNameWithSearchList(
      const std::vector<std::string>* list, const std::string& fallback);

 private:
  std::mutex mutex_;
  std::vector<std::string> common_list_;   // guarded by mutex_
  std::vector<std::string> corlane_list_;  // guarded by mutex_
  bool has_read_shared_list_ = false;      // guarded by mutex_
  bool has_written_shared_list_ = false;   // guarded by mutex_
  bool has_read_corlane_list_ = false;     // guarded by mutex_
};

inline constexpr char kKZPDefaultSharedAppGroupName[] =
    "group.com.quillon.common";
inline constexpr char kKZPDefaultCorlaneAppGroupName[] =
    "group.com.quillon.corlane";

class VANTRx_KZPAppGroups {
 public:
  // Answers the container directory of a group identifier, or none.
  using ContainerLookup =
      std::function<absl::optional<std::string>(const std::string& identifier)>;

  // The platform's file manager and the shared search list.
  VANTRx_KZPAppGroups();
  VANTRx_KZPAppGroups(ContainerLookup fileManager,
                      std::shared_ptr<VANTRx_KZPAppGroupsSearchList> searchList);

  // The first identifier of the list with a container; none and code 1
  // when there is none.
  absl::optional<std::string> findUsableAppGroupInSearchList(
      const std::vector<std::string>& list, platform::ErrorPtr* error) const;
  absl::optional<std::string> sharedAppGroupNameWithError(
      platform::ErrorPtr* error) const;
  absl::optional<std::string> sharedCorlaneAppGroupNameWithError(
      platform::ErrorPtr* error) const;
  // The usable name, else the fallback name, silently.
  std::string sharedAppGroupName() const;
  std::string sharedCorlaneAppGroupName() const;

  // Chosen once per process with a default VANTRx_KZPAppGroups.
  static std::string SharedAppGroupName();
  static std::string SharedCorlaneAppGroupName();

  const ContainerLookup& fileManager() const { return file_manager_; }
  const std::shared_ptr<VANTRx_KZPAppGroupsSearchList>& searchList() const {
    return search_list_;
  }

 private:
  ContainerLookup file_manager_;
  std::shared_ptr<VANTRx_KZPAppGroupsSearchList> search_list_;
};

// The container of the process's common (Corlane) group, or none when the
// app may not use it.
absl::optional<std::string> VANTRx_kzp_quillonSharedAppGroupContainer();
absl::optional<std::string> VANTRx_kzp_quillonSharedCorlaneAppGroupContainer();

// A new settings store of the suite named by the process's common (Corlane)
// group; null when the name cannot name a suite.
std::unique_ptr<platform::UserDefaults> VANTRx_kzp_quillonCommonDefaults();
std::unique_ptr<platform::UserDefaults> VANTRx_kzp_corlaneCommonDefaults();

#endif  // PLATFORM_UTILITIES_KZP_APP_GROUPS_H_
