#include "platform_utilities/kzp_app_groups.h"

#include <utility>

#include "platform/file_manager/file_manager.h"
#include "platform/user_defaults/user_defaults.h"

namespace {

void Fail(platform::ErrorPtr* error, int64_t code) {
  if (error != nullptr) {
    *error = platform::Error::Make(VANTRx_KZPAppGroupsErrorDomain, code, {});
  }
}

}  // namespace

// Search lists.

VANTRx_KZPAppGroupsSearchList::VANTRx_KZPAppGroupsSearchList()
    : common_list_{"group.com.quillon.common",
                   "group.com.quillon.common.enterprise"},
      corlane_list_{"group.com.quillon.corlane",
                    "group.com.quillon.corlane.enterprise"} {}

std::shared_ptr<VANTRx_KZPAppGroupsSearchList>
VANTRx_KZPAppGroupsSearchList::sharedInstance() {
  static const auto* const shared =
      new std::shared_ptr<VANTRx_KZPAppGroupsSearchList>(
          std::make_shared<VANTRx_KZPAppGroupsSearchList>());
  return *shared;
}

std::vector<std::string>
VANTRx_KZPAppGroupsSearchList::sharedAppGroupSearchList() {
  std::lock_guard<std::mutex> lock(mutex_);
  has_read_shared_list_ = true;
  return common_list_;
}

bool VANTRx_KZPAppGroupsSearchList::setSharedAppGroupSearchList(
    std::vector<std::string> list, platform::ErrorPtr* error) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (has_read_shared_list_) {
    Fail(error, kKZPAppGroupsListAlreadyReadError);
    return false;
  }
  if (has_written_shared_list_) {
    Fail(error, kKZPAppGroupsListAlreadySetError);
    return false;
  }
  common_list_ = std::move(list);
  has_written_shared_list_ = true;
  return true;
}

std::vector<std::string>
VANTRx_KZPAppGroupsSearchList::sharedCorlaneAppGroupSearchList() {
  std::lock_guard<std::mutex> lock(mutex_);
  has_read_corlane_list_ = true;
  return corlane_list_;
}

std::string VANTRx_KZPAppGroupsSearchList::sharedAppGroupFallbackName() {
  const std::vector<std::string> list = sharedAppGroupSearchList();
  return calculateFallbackAppGroupNameWithSearchList(
      &list, kKZPDefaultSharedAppGroupName);
}

std::string VANTRx_KZPAppGroupsSearchList::sharedCorlaneAppGroupFallbackName() {
  const std::vector<std::string> list = sharedCorlaneAppGroupSearchList();
  return calculateFallbackAppGroupNameWithSearchList(
      &list, kKZPDefaultCorlaneAppGroupName);
}

std::string
VANTRx_KZPAppGroupsSearchList::calculateFallbackAppGroupNameWithSearchList(
    const std::vector<std::string>* list, const std::string& fallback) {
  if (list == nullptr || list->empty()) return fallback;
  return list->front();
}

// App groups.

VANTRx_KZPAppGroups::VANTRx_KZPAppGroups()
    : VANTRx_KZPAppGroups(
          &platform::FileManager::ContainerForSecurityApplicationGroup,
          VANTRx_KZPAppGroupsSearchList::sharedInstance()) {}

VANTRx_KZPAppGroups::VANTRx_KZPAppGroups(
    ContainerLookup fileManager,
    std::shared_ptr<VANTRx_KZPAppGroupsSearchList> searchList)
    : file_manager_(std::move(fileManager)),
      search_list_(std::move(searchList)) {}

absl::optional<std::string> VANTRx_KZPAppGroups::findUsableAppGroupInSearchList(
    const std::vector<std::string>& list, platform::ErrorPtr* error) const {
  if (file_manager_ != nullptr) {
    for (const std::string& identifier : list) {
      if (file_manager_(identifier).has_value()) return identifier;
    }
  }
  Fail(error, kKZPAppGroupsNoUsableGroupError);
  return absl::nullopt;
}

absl::optional<std::string> VANTRx_KZPAppGroups::sharedAppGroupNameWithError(
    platform::ErrorPtr* error) const {
  return findUsableAppGroupInSearchList(
      search_list_->sharedAppGroupSearchList(), error);
}

absl::optional<std::string>
VANTRx_KZPAppGroups::sharedCorlaneAppGroupNameWithError(
    platform::ErrorPtr* error) const {
  return findUsableAppGroupInSearchList(
      search_list_->sharedCorlaneAppGroupSearchList(), error);
}

std::string VANTRx_KZPAppGroups::sharedAppGroupName() const {
  absl::optional<std::string> name = sharedAppGroupNameWithError(nullptr);
  return name.has_value() ? *name : search_list_->sharedAppGroupFallbackName();
}

std::string VANTRx_KZPAppGroups::sharedCorlaneAppGroupName() const {
  absl::optional<std::string> name = sharedCorlaneAppGroupNameWithError(nullptr);
  return name.has_value() ? *name
                          : search_list_->sharedCorlaneAppGroupFallbackName();
}

std::string VANTRx_KZPAppGroups::SharedAppGroupName() {
  static const std::string* const name =
      new std::string(VANTRx_KZPAppGroups().sharedAppGroupName());
  return *name;
}

std::string VANTRx_KZPAppGroups::SharedCorlaneAppGroupName() {
  static const std::string* const name =
      new std::string(VANTRx_KZPAppGroups().sharedCorlaneAppGroupName());
  return *name;
}

absl::optional<std::string> VANTRx_kzp_quillonSharedAppGroupContainer() {
  return platform::FileManager::ContainerForSecurityApplicationGroup(
      VANTRx_KZPAppGroups::SharedAppGroupName());
}

absl::optional<std::string> VANTRx_kzp_quillonSharedCorlaneAppGroupContainer() {
  return platform::FileManager::ContainerForSecurityApplicationGroup(
      VANTRx_KZPAppGroups::SharedCorlaneAppGroupName());
}

std::unique_ptr<platform::UserDefaults> VANTRx_kzp_quillonCommonDefaults() {
  return platform::UserDefaults::ForSuiteName(
      VANTRx_KZPAppGroups::SharedAppGroupName());
}

std::unique_ptr<platform::UserDefaults> VANTRx_kzp_corlaneCommonDefaults() {
  return platform::UserDefaults::ForSuiteName(
      VANTRx_KZPAppGroups::SharedCorlaneAppGroupName());
}
