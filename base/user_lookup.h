// User and group names and ids through the system's user and group
// database, with answers (found or not) cached for --nsscache_timeout
// seconds, and the effective user's name in a one-entry cache.
#ifndef BASE_USER_LOOKUP_H_
#define BASE_USER_LOOKUP_H_

#include <grp.h>
#include <pwd.h>
#include <sys/types.h>

#include <memory>
#include <string>

// On success store the name and return true; otherwise leave it alone.
bool LookupNameByUID(uid_t uid, std::string* name);
bool LookupGroupNameByGID(gid_t gid, std::string* name);
bool LookupUIDByName(const std::string& name, uid_t* uid);
bool LookupGIDByGroupName(const std::string& name, gid_t* gid);

// The read-only entry, valid for as long as the pointer is held (even after
// the cache dropped it); null when not found.
std::shared_ptr<const passwd> LookupUserByUID(uid_t uid);
std::shared_ptr<const passwd> LookupUserByName(const std::string& name);
std::shared_ptr<const group> LookupGroupByGID(gid_t gid);
std::shared_ptr<const group> LookupGroupByGroupName(const std::string& name);

// "root" for uid 0 without a lookup; the effective user's name through its
// one-entry cache; otherwise UserName_UnCached.
std::string UserName(uid_t uid);
// The name, or "" when there is none.
std::string UserName_UnCached(uid_t uid);
// The name through the one-entry cache, which keeps the last uid asked.
std::string MyUserName_Cached(uid_t uid);
std::string MyUserName();

namespace base {
namespace user_lookup_internal {
// The uncached lookup behind MyUserName_Cached, replaceable by tests.
// Returns the old one; null restores UserName_UnCached.
using UserNameFunction = std::string (*)(uid_t uid);
UserNameFunction SetUncachedUserNameForTesting(UserNameFunction function);
}  // namespace user_lookup_internal
}  // namespace base

#endif  // BASE_USER_LOOKUP_H_
