#include "base/user_lookup.h"

#include <unistd.h>

#include <atomic>

#include "absl/base/const_init.h"
#include "absl/base/thread_annotations.h"
#include "absl/flags/flag.h"
#include "absl/synchronization/mutex.h"
#include "base/nss_info.h"

ABSL_FLAG(int, nsscache_timeout, 2,
          "Seconds for which user and group lookups stay cached");

namespace {

using UserByUID = base::NSSInfo<uid_t, uid_t, passwd, &getpwuid_r>;
using GroupByGID = base::NSSInfo<gid_t, gid_t, group, &getgrgid_r>;
using UserByName =
    base::NSSInfo<std::string, const char*, passwd, &getpwnam_r>;
using GroupByName =
    base::NSSInfo<std::string, const char*, group, &getgrnam_r>;

std::atomic<base::user_lookup_internal::UserNameFunction> uncached_user_name{
    &UserName_UnCached};

struct EffectiveUserName {
  uid_t uid;
  std::string name;
};

ABSL_CONST_INIT absl::Mutex effective_user_name_lock(absl::kConstInit);
EffectiveUserName* effective_user_name
    ABSL_GUARDED_BY(effective_user_name_lock) = nullptr;

template <typename Info, typename Key>
auto LookupEntry(const Key& key) {
  Info info;
  info.Lookup(key);
  return info.result();
}

}  // namespace

bool LookupNameByUID(uid_t uid, std::string* name) {
  auto entry = LookupEntry<UserByUID>(uid);
  if (entry == nullptr) return false;
  *name = entry->pw_name;
  return true;
}

bool LookupGroupNameByGID(gid_t gid, std::string* name) {
  auto entry = LookupEntry<GroupByGID>(gid);
  if (entry == nullptr) return false;
  *name = entry->gr_name;
  return true;
}

bool LookupUIDByName(const std::string& name, uid_t* uid) {
  auto entry = LookupEntry<UserByName>(name);
  if (entry == nullptr) return false;
  *uid = entry->pw_uid;
  return true;
}

bool LookupGIDByGroupName(const std::string& name, gid_t* gid) {
  auto entry = LookupEntry<GroupByName>(name);
  if (entry == nullptr) return false;
  *gid = entry->gr_gid;
  return true;
}

std::shared_ptr<const passwd> LookupUserByUID(uid_t uid) {
  return LookupEntry<UserByUID>(uid);
}

std::shared_ptr<const passwd> LookupUserByName(const std::string& name) {
  return LookupEntry<UserByName>(name);
}

std::shared_ptr<const group> LookupGroupByGID(gid_t gid) {
  return LookupEntry<GroupByGID>(gid);
}

std::shared_ptr<const group> LookupGroupByGroupName(const std::string& name) {
  return LookupEntry<GroupByName>(name);
}

std::string UserName(uid_t uid) {
  if (uid == 0) return "root";
  if (uid == geteuid()) return MyUserName_Cached(uid);
  return UserName_UnCached(uid);
}

std::string UserName_UnCached(uid_t uid) {
  std::string name;
  LookupNameByUID(uid, &name);
  return name;
}

std::string MyUserName_Cached(uid_t uid) {
  absl::MutexLock lock(&effective_user_name_lock);
  if (effective_user_name != nullptr && effective_user_name->uid == uid) {
    return effective_user_name->name;
  }
  std::string name = uncached_user_name.load()(uid);
  if (effective_user_name == nullptr) {
    effective_user_name = new EffectiveUserName;
  }
  effective_user_name->uid = uid;
  effective_user_name->name = name;
  return name;
}

std::string MyUserName() { return MyUserName_Cached(geteuid()); }

namespace base {
namespace user_lookup_internal {

UserNameFunction SetUncachedUserNameForTesting(UserNameFunction function) {
  return uncached_user_name.exchange(function == nullptr ? &UserName_UnCached
                                                         : function);
}

}  // namespace user_lookup_internal
}  // namespace base
