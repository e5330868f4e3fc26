#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_url.h"

#include <string>
#include <vector>

#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_flagwell_logged_out_account.h"
#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_flat_file_testing.h"
#include "Shared/Metrics/Flagwell/Classes/flag_store_records.pb.h"

namespace {

using FQWURLTest = FQWFlatFileTest;

TEST_F(FQWURLTest, StoreFilePaths) {
  EXPECT_EQ(VANTRx_FQWURL::sharedSubDirectoryWithName("registration", "p#app",
                                                       nullptr),
            shared_ + "/registration/p#app.pb");
  EXPECT_EQ(VANTRx_FQWURL::uncommittedURLForPackage("p", "", nullptr),
            shared_ + "/uncommitted/logged_out/p.pb");
  EXPECT_EQ(VANTRx_FQWURL::uncommittedURLForPackage("p", "123", nullptr),
            shared_ + "/uncommitted/123/p.pb");
  EXPECT_TRUE(platform::FileManager::FileExists(shared_ + "/uncommitted/123"));
  EXPECT_EQ(VANTRx_FQWURL::commitNameForPackage("p#@app", "123"), "p#@app-123");
  EXPECT_EQ(VANTRx_FQWURL::commitNameForPackage("p#@app", ""), "p#@app-");
  EXPECT_EQ(VANTRx_FQWURL::commitNameForPackage("p#app", "123"), "p#app");
  EXPECT_EQ(VANTRx_FQWURL::localSubDirectory("committed", "p#@app-123", nullptr),
            local_ + "/committed/p#@app-123.pb");
  EXPECT_EQ(VANTRx_FQWURL::syncerLockFile(nullptr), shared_ + "/global/lock.pb");
  bool excluded = false;
  ASSERT_TRUE(platform::FileManager::IsExcludedFromBackup(shared_, &excluded,
                                                          nullptr));
  EXPECT_TRUE(excluded);

  // A root made anew after the first exclusion is excluded too.
  ASSERT_TRUE(platform::FileManager::RemoveItem(shared_, nullptr));
  ASSERT_EQ(VANTRx_FQWURL::sharedDirectoryWithError(nullptr), shared_);
  excluded = false;
  ASSERT_TRUE(platform::FileManager::IsExcludedFromBackup(shared_, &excluded, nullptr));
  EXPECT_TRUE(excluded);
}

TEST_F(FQWURLTest, NoDirectoryAndBadNames) {
  platform::ErrorPtr error;
  VANTRx_FQWFlagwellUtil::fqw_setDefaultDirectory(absl::nullopt);
  EXPECT_EQ(VANTRx_FQWURL::sharedDirectoryWithError(&error), absl::nullopt);
  EXPECT_EQ(error->code(), -9);
  VANTRx_FQWFlagwellUtil::fqw_setDefaultDirectory(caches_ + "/FQWFlagwell");

  for (const char* name : {"../evil", "..", ".", "a/b", ""}) {
    error = nullptr;
    EXPECT_EQ(VANTRx_FQWURL::uncommittedURLForPackage(name, "1", &error),
              absl::nullopt) << name;
    EXPECT_EQ(error->code(), -10) << name;
    EXPECT_EQ(VANTRx_FQWURL::sharedSubDirectoryWithName(name, &error),
              absl::nullopt) << name;
    EXPECT_FALSE(VANTRx_FQWURL::writeDataSharedDirectory("x", "registration",
                                                         name, &error)) << name;
  }
  EXPECT_EQ(VANTRx_FQWURL::uncommittedURLForPackage("p", "a/b", &error),
            absl::nullopt);
  EXPECT_EQ(VANTRx_FQWURL::uncommittedURLForPackage("p", "..", &error),
            absl::nullopt);
  EXPECT_EQ(error->code(), -10);
  std::vector<std::string> names;
  ASSERT_TRUE(platform::FileManager::ContentsOfDirectory(root_, &names, nullptr));
  EXPECT_TRUE(names.empty() || names == std::vector<std::string>{"Caches"});
  EXPECT_FALSE(platform::FileManager::FileExists(root_ + "/Caches/evil"));
  EXPECT_FALSE(platform::FileManager::FileExists(shared_ + "/uncommitted/a"));
  EXPECT_FALSE(platform::FileManager::FileExists(shared_ + "/evil"));
}

TEST_F(FQWURLTest, ListingKeepsOnlyVisiblePbFiles) {
  ASSERT_TRUE(VANTRx_FQWURL::writeDataSharedDirectory("1", "registration", "a",
                                                      nullptr));
  for (const char* name : {"x.PB", "x.pbx", ".hidden.pb", "b.pb"}) {
    WriteFlatFile(shared_ + "/registration/" + name, "");
  }
  EXPECT_EQ(VANTRx_FQWURL::registrationURLsWithError(nullptr),
            (std::vector<std::string>{shared_ + "/registration/a.pb",
                                      shared_ + "/registration/b.pb"}));
  platform::ErrorPtr error;
  EXPECT_TRUE(VANTRx_FQWURL::protoFilesAtURL(root_ + "/missing", &error).empty());
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->code(), -10);
  EXPECT_NE(error->underlying_error(), nullptr);

  ASSERT_TRUE(VANTRx_FQWURL::writeDataLocalDirectory("2", "committed", "c",
                                                     nullptr));
  EXPECT_EQ(VANTRx_FQWURL::localCommittedURLsWithError(nullptr),
            std::vector<std::string>{local_ + "/committed/c.pb"});
}

TEST_F(FQWURLTest, RegistrationRecordsSkipCorruptFiles) {
  experiments::flagwell::ios::RegistrationData record;
  record.set_config_package("p#app");
  record.set_version_code(7);
  ASSERT_TRUE(VANTRx_FQWURL::writeDataSharedDirectory(
      record.SerializeAsString(), "registration", "p#app", nullptr));
  WriteFlatFile(shared_ + "/registration/empty.pb", "");
  WriteFlatFile(shared_ + "/registration/random.pb", "\xff\xff\xff\x07\x01");
  std::vector<std::string> urls = *VANTRx_FQWURL::registrationURLsWithError(nullptr);
  ASSERT_EQ(urls.size(), 3u);
  platform::ErrorPtr error;
  auto records = VANTRx_FQWURL::registrationDataWithURLs(urls, &error);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].version_code(), 7);
  EXPECT_NE(error, nullptr);
  EXPECT_EQ(VANTRx_FQWURL::registrationDataWithURLs(urls, nullptr).size(), 1u);
}

TEST(FQWLoggedOutAccountTest, NoIdNoAuthorisationAndAnImmediateEmptyToken) {
  VANTRx_FQWFlagwellLoggedOutAccount account;
  EXPECT_EQ(account.obfuscatedVessaID(), "");
  EXPECT_EQ(account.domain(), "");
  platform::ErrorPtr error = platform::Error::Make("kept", 1, {});
  platform::ErrorPtr before = error;
  EXPECT_EQ(account.authorization(&error), absl::nullopt);
  EXPECT_EQ(error, before);
  bool called = false;
  account.requestAuthTokenWithQueue(
      nullptr, [&](absl::optional<std::string> token,
                   absl::optional<absl::Time> expiry, platform::ErrorPtr e) {
        called = true;
        EXPECT_EQ(token, absl::nullopt);
        EXPECT_EQ(expiry, absl::nullopt);
        EXPECT_EQ(e, nullptr);
      });
  EXPECT_TRUE(called);
}

}  // namespace
