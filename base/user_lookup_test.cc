#include "base/user_lookup.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "absl/time/clock.h"
#include "base/nss_info.h"
#include "gtest/gtest.h"

namespace {

// A uid no system hands out.
constexpr uid_t kNoSuchUid = 3999999999u;

// Fake user databases: each instance of the template has its own cache.
int lookup_calls = 0;
size_t last_buffer_size = 0;

// Finds every uid, needing `kNeeded` bytes for the entry's strings.
constexpr size_t kNeeded = 5000;
int BigEntry(uid_t uid, passwd* entry, char* buffer, size_t size,
             passwd** result) {
  ++lookup_calls;
  last_buffer_size = size;
  *result = nullptr;
  if (size < kNeeded) return ERANGE;
  memset(buffer, 'n', kNeeded - 1);
  buffer[kNeeded - 1] = '\0';
  entry->pw_name = buffer;
  entry->pw_uid = uid;
  *result = entry;
  return 0;
}

int AlwaysERANGE(uid_t, passwd*, char*, size_t size, passwd** result) {
  ++lookup_calls;
  last_buffer_size = size;
  *result = nullptr;
  return ERANGE;
}

int NeverFound(uid_t, passwd*, char*, size_t, passwd** result) {
  ++lookup_calls;
  *result = nullptr;
  return 0;
}

// Empties the cache of a fake database now and when the test ends.
template <typename Info>
class FreshCache {
 public:
  FreshCache() { Info::ClearCacheForTesting(); }
  ~FreshCache() { Info::ClearCacheForTesting(); }
};

TEST(UserLookupTest, SystemDatabase) {
  EXPECT_EQ(UserName(0), "root");
  EXPECT_EQ(UserName(kNoSuchUid), "");
  std::string name = "unchanged";
  EXPECT_FALSE(LookupNameByUID(kNoSuchUid, &name));
  EXPECT_EQ(name, "unchanged");

  // The root account and group exist on every Debian system.
  EXPECT_TRUE(LookupNameByUID(0, &name));
  EXPECT_EQ(name, "root");
  uid_t uid = 77;
  EXPECT_TRUE(LookupUIDByName("root", &uid));
  EXPECT_EQ(uid, 0u);
  EXPECT_FALSE(LookupUIDByName("no such user here", &uid));
  gid_t gid = 77;
  EXPECT_TRUE(LookupGIDByGroupName("root", &gid));
  EXPECT_EQ(gid, 0u);
  EXPECT_TRUE(LookupGroupNameByGID(0, &name));
  EXPECT_EQ(name, "root");
  ASSERT_NE(LookupUserByName("root"), nullptr);
  EXPECT_EQ(LookupUserByName("root")->pw_uid, 0u);
  ASSERT_NE(LookupGroupByGID(0), nullptr);
  EXPECT_STREQ(LookupGroupByGroupName("root")->gr_name, "root");
  EXPECT_EQ(LookupGroupByGID(kNoSuchUid), nullptr);

  std::string own;
  if (LookupNameByUID(geteuid(), &own)) {
    EXPECT_EQ(MyUserName(), own);
  }
}

TEST(UserLookupTest, NegativeAnswersAreCached) {
  using Info = base::NSSInfo<uid_t, uid_t, passwd, &NeverFound>;
  FreshCache<Info> fresh_cache;
  lookup_calls = 0;
  EXPECT_FALSE(Info().Lookup(5));
  EXPECT_FALSE(Info().Lookup(5));
  EXPECT_EQ(lookup_calls, 1);
  EXPECT_FALSE(Info().Lookup(6));
  EXPECT_EQ(lookup_calls, 2);
}

TEST(UserLookupTest, BufferGrowsUntilTheEntryFits) {
  using Info = base::NSSInfo<uid_t, uid_t, passwd, &BigEntry>;
  FreshCache<Info> fresh_cache;
  lookup_calls = 0;
  Info info;
  ASSERT_TRUE(info.Lookup(42));
  EXPECT_EQ(lookup_calls, 2);
  EXPECT_EQ(last_buffer_size, 8192u);
  EXPECT_EQ(strlen(info.result()->pw_name), kNeeded - 1);
}

TEST(UserLookupTest, EndlessERANGEStopsAtTheCap) {
  using Info = base::NSSInfo<uid_t, uid_t, passwd, &AlwaysERANGE>;
  FreshCache<Info> fresh_cache;
  lookup_calls = 0;
  EXPECT_FALSE(Info().Lookup(1));
  // 1 KiB, 8 KiB, 64 KiB, 512 KiB, then doubling to 64 MiB.
  EXPECT_EQ(lookup_calls, 11);
  EXPECT_EQ(last_buffer_size, size_t{64} << 20);
  // Cached as not found.
  EXPECT_FALSE(Info().Lookup(1));
  EXPECT_EQ(lookup_calls, 11);
}

TEST(UserLookupTest, EntryOutlivesItsCacheRecord) {
  absl::FlagSaver saver;
  absl::SetFlag(&FLAGS_nsscache_timeout, 0);
  using Info = base::NSSInfo<uid_t, uid_t, passwd, &BigEntry>;
  FreshCache<Info> fresh_cache;
  Info first;
  ASSERT_TRUE(first.Lookup(43));
  std::shared_ptr<const passwd> entry = first.result();
  const absl::Time looked_up = absl::Now();
  while (absl::Now() <= looked_up) {
  }
  // Expired: this lookup erases the old record and caches a new one.
  Info second;
  ASSERT_TRUE(second.Lookup(43));
  EXPECT_NE(second.result().get(), entry.get());
  EXPECT_EQ(strlen(entry->pw_name), kNeeded - 1);
  EXPECT_EQ(entry->pw_uid, 43u);
}

TEST(UserLookupTest, TimeoutZeroReusesOnlyAtTheSameInstant) {
  absl::FlagSaver saver;
  absl::SetFlag(&FLAGS_nsscache_timeout, 0);
  using Info = base::NSSInfo<uid_t, uid_t, passwd, &NeverFound>;
  FreshCache<Info> fresh_cache;
  lookup_calls = 0;
  Info().Lookup(100);
  const absl::Time after = absl::Now();
  while (absl::Now() <= after) {
  }
  Info().Lookup(100);
  EXPECT_EQ(lookup_calls, 2);
}

std::vector<uid_t> looked_up;
std::string RecordingUserName(uid_t uid) {
  looked_up.push_back(uid);
  return "user" + std::to_string(uid);
}

TEST(UserLookupTest, EffectiveUserCacheKeepsOneUid) {
  auto* old = base::user_lookup_internal::SetUncachedUserNameForTesting(
      &RecordingUserName);
  looked_up.clear();
  EXPECT_EQ(MyUserName_Cached(11), "user11");
  EXPECT_EQ(MyUserName_Cached(11), "user11");
  EXPECT_EQ(looked_up.size(), 1u);
  EXPECT_EQ(MyUserName_Cached(12), "user12");
  EXPECT_EQ(MyUserName_Cached(11), "user11");
  EXPECT_EQ(MyUserName_Cached(12), "user12");
  EXPECT_EQ(looked_up, (std::vector<uid_t>{11, 12, 11, 12}));
  base::user_lookup_internal::SetUncachedUserNameForTesting(old);
}

}  // namespace
