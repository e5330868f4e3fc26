// Whole texts through the text entry on the German-English demo package.
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "service_messages/translate.pb.h"
#include "translating/native_app/dictionary/mergeddictformat.h"
#include "translating/native_app/dictionary/mergeddictsanity.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "translating/native_app/dictionary/mergeddicttrans.h"

namespace translating::native_app::mergeddict {
namespace {

using ::testing::Contains;
using ::testing::IsEmpty;
using ::testing::Pair;

class DemoTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        LoadDictionary(std::string(LW_DEMO_PACKAGE_DIR) + "/merged_dict", "en",
                       "de", "25", &state_));
  }
  void TearDown() override { UnloadDictionary(&state_); }

  MergedDictState state_;
};

TEST_F(DemoTextTest, OneWordTranslatesWithItsLexicon) {
  std::string translation;
  offline::service::ExecutionInfo info;
  Lexicon lexicon;
  const absl::Status status =
      DoTranslate(state_, false, "en", "de", "house", true, nullptr,
                  &translation, nullptr, &info, &lexicon);
  EXPECT_TRUE(status.ok()) << status;
  EXPECT_EQ(translation, "Haus");
  EXPECT_EQ(info.source(), offline::service::SOURCE_STT);
  EXPECT_THAT(lexicon, Contains(Pair("noun", "Haus")));
  for (const auto& [part_of_speech, target] : lexicon) {
    EXPECT_FALSE(part_of_speech.empty()) << target;
  }

  EXPECT_TRUE(DoTranslate(state_, false, "en", "de", "good house", true,
                          nullptr, &translation, nullptr, &info, &lexicon)
                  .code() != absl::StatusCode::kInternal);
  EXPECT_THAT(lexicon, IsEmpty());
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void StoreU32(std::string* bytes, size_t at, uint32_t value) {
  std::memcpy(&(*bytes)[at], &value, sizeof(value));
}

TEST(DemoPackageDamageTest, MisalignedTranslatesDataFailsTheLoad) {
  // The package in a directory of its own, with the data offset 48 of the
  // English side's Translates segment moved to 51 and every checksum stored
  // again: the checks once passed it, and "house" found no translation.
  std::string dir = ::testing::TempDir() + "demo_damage_XXXXXX";
  ASSERT_NE(mkdtemp(&dir[0]), nullptr);
  const std::string base = "/merged_dict_de_en_25";
  bool moved = false;
  for (const char* suffix : {"_both.bin", "_from_en.bin", "_update.bin"}) {
    std::string file = ReadAll(std::string(LW_DEMO_PACKAGE_DIR) + base + suffix);
    ASSERT_GE(file.size(), kFileHeaderSize) << suffix;
    const uint32_t length = LoadU32(file.data(), 8);
    for (uint32_t at = kFileHeaderSize; at + kShortSegmentHeaderSize <= length;) {
      const uint32_t segment_length = LoadU32(file.data(), at + 8);
      ASSERT_GE(segment_length, kShortSegmentHeaderSize);
      const uint16_t kind = LoadU16(file.data(), at);
      if (!moved && (kind == kSegTranslatesLangA || kind == kSegTranslatesLangB) &&
          LoadU32(file.data(), at + 36) == 48) {
        StoreU32(&file, at + 36, 51);
        StoreU32(&file, at + 12, 0);
        StoreU32(&file, at + 12, CreateChecksum(file.data() + at, segment_length));
        StoreU32(&file, 12, 0);
        StoreU32(&file, 12, CreateChecksum(file.data(), length));
        moved = true;
      }
      at += segment_length;
    }
    std::ofstream(dir + base + suffix, std::ios::binary) << file;
  }
  ASSERT_TRUE(moved);
  MergedDictState state;
  EXPECT_FALSE(LoadDictionary(dir + "/merged_dict", "en", "de", "25", &state));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace translating::native_app::mergeddict
