#include "platform/user_defaults/user_defaults.h"

#include <cstdint>
#include <fstream>
#include <string>

#include "absl/strings/str_cat.h"
#include "gtest/gtest.h"
#include "platform/file_manager/file_manager.h"

namespace platform {
namespace {

std::string TestPath(const std::string& name) {
  std::string dir = absl::StrCat(::testing::TempDir(), "/ud_", name);
  FileManager::RemoveItem(dir, nullptr);
  return absl::StrCat(dir, "/sub/defaults.json");
}

TEST(UserDefaultsTest, ValuesSurviveSynchronizeAndReload) {
  std::string path = TestPath("roundtrip");
  {
    UserDefaults store(path);
    store.SetString("s", "hash");
    store.SetBool("b", true);
    store.SetInteger("i", -7);
    store.SetDouble("d", 0.25);
    store.SetDictionary("m", {{"x", std::string("y")}, {"n", int64_t{3}}});
    ASSERT_TRUE(store.Synchronize());
  }
  UserDefaults reloaded(path);
  EXPECT_EQ(reloaded.StringForKey("s"), "hash");
  EXPECT_TRUE(reloaded.BoolForKey("b"));
  EXPECT_EQ(reloaded.IntegerForKey("i"), -7);
  EXPECT_EQ(reloaded.DoubleForKey("d"), 0.25);
  auto dict = reloaded.DictionaryForKey("m");
  ASSERT_TRUE(dict.has_value());
  EXPECT_EQ(absl::get<std::string>(dict->at("x")), "y");
  EXPECT_EQ(absl::get<int64_t>(dict->at("n")), 3);
  reloaded.RemoveObjectForKey("s");
  EXPECT_FALSE(reloaded.HasKey("s"));
  EXPECT_EQ(reloaded.StringForKey("s"), absl::nullopt);
}

TEST(UserDefaultsTest, WrongTypesAndAbsentKeysGiveEmptyValues) {
  UserDefaults store(TestPath("types"));
  store.SetString("s", "text");
  EXPECT_FALSE(store.BoolForKey("s"));
  EXPECT_EQ(store.IntegerForKey("s"), 0);
  EXPECT_EQ(store.DictionaryForKey("s"), absl::nullopt);
  EXPECT_EQ(store.StringForKey("none"), absl::nullopt);
}

TEST(UserDefaultsTest, DoublesOutsideTheIntegerRangeClamp) {
  std::string path = TestPath("huge");
  FileManager::CreateDirectory(path.substr(0, path.rfind('/')), true, nullptr);
  std::ofstream(path) << R"({"big": 1e300, "small": -1e300, "d": -2.9})";
  UserDefaults store(path);
  EXPECT_EQ(store.IntegerForKey("big"), INT64_MAX);
  EXPECT_EQ(store.IntegerForKey("small"), INT64_MIN);
  EXPECT_EQ(store.IntegerForKey("d"), -2);
}

TEST(UserDefaultsTest, MalformedFileStartsEmptyAndIsKeptUntilSynchronize) {
  std::string path = TestPath("bad");
  FileManager::CreateDirectory(path.substr(0, path.rfind('/')), true, nullptr);
  std::ofstream(path) << "{not json";
  UserDefaults store(path);
  EXPECT_FALSE(store.HasKey("not json"));
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "{not json");
}

TEST(UserDefaultsTest, StandardStoreCanBePointedAtATestFile) {
  std::string path = TestPath("standard");
  UserDefaults::SetStandardPathForTesting(path);
  UserDefaults::Standard().SetString("k", "v");
  ASSERT_TRUE(UserDefaults::Standard().Synchronize());
  EXPECT_EQ(UserDefaults(path).StringForKey("k"), "v");
}

TEST(UserDefaultsTest, SuitesLieBesideTheStandardStore) {
  std::string path = TestPath("suites");
  UserDefaults::SetStandardPathForTesting(path);
  auto suite = UserDefaults::ForSuiteName("group.com.quillon.common");
  ASSERT_NE(suite, nullptr);
  const std::string dir = path.substr(0, path.rfind('/'));
  EXPECT_EQ(suite->path(), dir + "/group.com.quillon.common.json");
  suite->SetInteger("n", 4);
  ASSERT_TRUE(suite->Synchronize());
  EXPECT_EQ(UserDefaults::ForSuiteName("group.com.quillon.common")
                ->IntegerForKey("n"),
            4);
  EXPECT_FALSE(UserDefaults::Standard().HasKey("n"));
  for (const char* bad : {"", ".", "..", "a/b", "defaults"}) {
    EXPECT_EQ(UserDefaults::ForSuiteName(bad), nullptr) << bad;
  }
}

}  // namespace
}  // namespace platform
