#include "Shared/Metrics/Tallyhub/Classes/kzp_pseudonymous_id_store.h"

#include <memory>
#include <string>

#include "absl/flags/flag.h"
#include "gtest/gtest.h"
#include "platform/file_manager/file_manager.h"
#include "platform/http_fetcher/http_fetcher.h"
#include "platform/http_fetcher/http_response.h"

namespace {

class CountingResetObserver : public KZPPseudonymousIDObserver {
 public:
  void pseudonymousIDDidReset(VANTRx_KZPPseudonymousIDStore*) override {
    ++resets;
  }
  int resets = 0;
};

class PseudonymousIDStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = ::testing::TempDir() + "/pseudonymous_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    platform::FileManager::RemoveItem(root_, nullptr);
    ASSERT_TRUE(platform::FileManager::CreateDirectory(root_, true, nullptr));
    absl::SetFlag(&FLAGS_data_root, root_ + "/data");
    VANTRx_KZPPseudonymousIDStore::deallocateForTest();
    VANTRx_KZPPseudonymousIDStore::setDefaultDirectory(root_);
  }
  void TearDown() override {
    VANTRx_KZPPseudonymousIDStore::deallocateForTest();
    VANTRx_KZPPseudonymousIDStore::setDefaultDirectory(absl::nullopt);
    absl::SetFlag(&FLAGS_data_root, "");
    platform::FileManager::RemoveItem(root_, nullptr);
  }
  std::string IdFile() const { return root_ + "/KZPPseudonymousID/value.txt"; }

  std::string root_;
};

platform::HTTPResponse ResponseSettingCookies(
    std::vector<std::string> set_cookies) {
  platform::HTTPResponse response;
  response.url = "https://log.example/log";
  response.status_code = 200;
  for (std::string& value : set_cookies) {
    response.header_fields.emplace_back("Set-Cookie", std::move(value));
  }
  return response;
}

TEST_F(PseudonymousIDStoreTest, SwitchedOffOnlyTheUncheckedFormsWork) {
  VANTRx_KZPPseudonymousIDStore store;
  EXPECT_EQ(store.pseudonymousIDURL(), IdFile());
  store.setPseudonymousIDWithoutCheckingEnabledStatus(std::string("abc"));
  EXPECT_EQ(store.pseudonymousIDWithoutCheckingEnabledStatus(), "abc");
  EXPECT_EQ(store.pseudonymousID(), absl::nullopt);

  store.setPseudonymousID(std::string("def"));
  platform::HTTPResponse response = ResponseSettingCookies({"NID=ghi"});
  store.setPseudonymousIDFromResponse(&response);
  platform::HTTPRequest request;
  store.updateRequestWithPseudonymousID(&request);
  EXPECT_EQ(request.headers.count("Cookie"), 0u);
  EXPECT_EQ(store.pseudonymousIDWithoutCheckingEnabledStatus(), "abc");

  bool excluded = false;
  ASSERT_TRUE(platform::FileManager::IsExcludedFromBackup(
      root_ + "/KZPPseudonymousID", &excluded, nullptr));
  EXPECT_TRUE(excluded);
}

TEST_F(PseudonymousIDStoreTest, SwitchedOnCookiesTravelBothWays) {
  VANTRx_KZPPseudonymousIDStore::enable();
  auto store = VANTRx_KZPPseudonymousIDStore::sharedInstance();
  EXPECT_EQ(store.get(), VANTRx_KZPPseudonymousIDStore::sharedInstance().get());

  platform::HTTPRequest request;
  request.headers["Cookie"] = "old=1";
  store->updateRequestWithPseudonymousID(&request);
  EXPECT_EQ(request.headers["Cookie"], "NID=");

  platform::HTTPResponse response = ResponseSettingCookies(
      {"NID=first; Path=/", "OTHER=x", "NID=second; HttpOnly"});
  store->setPseudonymousIDFromResponse(&response);
  EXPECT_EQ(store->pseudonymousID(), "second");
  store->updateRequestWithPseudonymousID(&request);
  EXPECT_EQ(request.headers["Cookie"], "NID=second");

  // Invalid values and responses without a URL change nothing.
  response = ResponseSettingCookies({"NID=a\\b"});
  store->setPseudonymousIDFromResponse(&response);
  response = ResponseSettingCookies({"NID=third"});
  response.url.clear();
  store->setPseudonymousIDFromResponse(&response);
  store->setPseudonymousIDFromResponse(nullptr);
  EXPECT_EQ(store->pseudonymousID(), "second");

  VANTRx_KZPPseudonymousIDStore::resetQuillonUsageID();
  EXPECT_EQ(store->pseudonymousID(), absl::nullopt);
  std::string contents = "x";
  ASSERT_TRUE(platform::FileManager::ReadFile(IdFile(), &contents, nullptr));
  EXPECT_EQ(contents, "");
}

TEST_F(PseudonymousIDStoreTest, OnlyTheEmptyIdNotifiesEachLiveObserverOnce) {
  VANTRx_KZPPseudonymousIDStore store;
  auto first = std::make_shared<CountingResetObserver>();
  auto second = std::make_shared<CountingResetObserver>();
  auto removed = std::make_shared<CountingResetObserver>();
  store.addObserver(first);
  store.addObserver(first);
  store.addObserver(second);
  store.addObserver(removed);
  store.removeObserver(removed.get());
  {
    auto gone = std::make_shared<CountingResetObserver>();
    store.addObserver(gone);
  }
  store.setPseudonymousIDWithoutCheckingEnabledStatus(std::string("id"));
  EXPECT_EQ(first->resets, 0);
  store.setPseudonymousIDWithoutCheckingEnabledStatus(absl::nullopt);
  EXPECT_EQ(first->resets, 1);
  EXPECT_EQ(second->resets, 1);
  EXPECT_EQ(removed->resets, 0);
}

TEST_F(PseudonymousIDStoreTest, EmptyFileReadsAsNoneAndStorageIsPreparedOnce) {
  ASSERT_TRUE(platform::FileManager::CreateDirectory(
      root_ + "/KZPPseudonymousID", true, nullptr));
  ASSERT_TRUE(platform::FileManager::WriteFileAtomically(IdFile(), "", nullptr));
  VANTRx_KZPPseudonymousIDStore store;
  EXPECT_EQ(store.pseudonymousIDWithoutCheckingEnabledStatus(), absl::nullopt);
  ASSERT_TRUE(
      platform::FileManager::WriteFileAtomically(IdFile(), "kept", nullptr));
  EXPECT_TRUE(store.initializeStorage());
  EXPECT_EQ(store.pseudonymousIDWithoutCheckingEnabledStatus(), "kept");
}

TEST_F(PseudonymousIDStoreTest, WithoutDirectoryOrGroupThereIsNoId) {
  VANTRx_KZPPseudonymousIDStore::setDefaultDirectory(absl::nullopt);
  VANTRx_KZPPseudonymousIDStore store;
  EXPECT_FALSE(store.initializeStorage());
  EXPECT_EQ(store.pseudonymousIDURL(), "");
  store.setPseudonymousIDWithoutCheckingEnabledStatus(std::string("abc"));
  EXPECT_EQ(store.pseudonymousIDWithoutCheckingEnabledStatus(), absl::nullopt);
}

TEST(PseudonymousIDValidityTest, CookieValueRule) {
  struct Case {
    std::string id;
    bool valid;
  } cases[] = {
      {"", true},
      {"abc", true},
      {"\"abc\"", true},
      {"\"\"", true},
      {"!#$%&'()*+-./09:<=>?@AZ[]^_`az{|}~", true},
      {"\"", false},
      {"\"a b\"", false},
      {"a b", false},
      {"a,b", false},
      {"a;b", false},
      {"a\\b", false},
      {"a\"b", false},
      {"\"abc", false},
      {std::string("a\0b", 3), false},
      {"caf\xc3\xa9", false},
      {"a\x7f", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VANTRx_KZPPseudonymousIDStore::isValidPseudonymousID(c.id), c.valid)
        << c.id;
  }
}

TEST(PseudonymousIDStoreDeathTest, DefaultDirectoryAfterTheSharedStore) {
  VANTRx_KZPPseudonymousIDStore::sharedInstance();
  EXPECT_DEATH(VANTRx_KZPPseudonymousIDStore::setDefaultDirectory(
                   std::string("/tmp/late")),
               "setDefaultDirectory");
  VANTRx_KZPPseudonymousIDStore::deallocateForTest();
}

}  // namespace
