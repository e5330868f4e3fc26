// The state's set-up and the self-contained loader that reads a
// dictionary's files by name.
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/mergeddict_testing.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "translating/native_app/dictionary/writer/mergeddictwriter.h"

namespace translating::native_app::mergeddict {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(InitMergedDictTest, DirectoryFormSetsPackagesAndDirection) {
  MergedDictState state;
  InitMergedDict("ja", "en", "/f", "/n", "/s", "/ts", "/tt", "/p", &state);
  EXPECT_EQ(state.src_lang, "ja");
  EXPECT_EQ(state.direction, 1u);
  EXPECT_EQ(state.fallback_to_pb_path, "/f");
  EXPECT_EQ(state.trg_translit_rapid_response_path, "/tt");
  EXPECT_EQ(state.pbmt_package.directory_path, "/p");
  EXPECT_EQ(state.nmt_package.directory_path, "/p/translate_jaen");
  EXPECT_EQ(state.src_translit_package.directory_path, "/p/translit_ja");
  EXPECT_EQ(state.trg_translit_package.directory_path, "/p/translit_en");
  EXPECT_FALSE(IsValidDictionary(state));
  state.files.push_back(MemoryArea{nullptr, 0});
  EXPECT_TRUE(IsValidDictionary(state));

  InitMergedDict("en", "en-GB", "", "", "", "", "", "/p", &state);
  EXPECT_EQ(state.direction, 0u);
  EXPECT_TRUE(state.files.empty());
}

TEST(InitMergedDictTest, UnsafeCodesFormNoPath) {
  MergedDictState state;
  InitMergedDict("../x", "en", "", "", "", "", "", "/p", &state);
  EXPECT_EQ(state.nmt_package.directory_path, "");
  EXPECT_EQ(state.src_translit_package.directory_path, "");
  EXPECT_EQ(state.trg_translit_package.directory_path, "");
}

TEST(InitMergedDictTest, PackageFormKeepsFallbackPath) {
  MergedDictState state;
  state.fallback_to_pb_path = "/kept";
  PackageFileInfo dictionary{"/d", {}};
  PackageFileInfo nmt{"", {{"translation_model.pb", "file:///m"}}};
  InitMergedDict("de", "en", PackageFileInfo{"/pb", {}}, nmt, {}, {},
                 dictionary, "/n", "/s", "", "", &state);
  EXPECT_EQ(state.fallback_to_pb_path, "/kept");
  EXPECT_EQ(state.dictionary_package.directory_path, "/d");
  EXPECT_EQ(state.nmt_package.file_uri_map.at("translation_model.pb"),
            "file:///m");
  EXPECT_EQ(state.stt_rapid_response_path, "/s");
  EXPECT_EQ(state.direction, 0u);
}

TEST(GetBuildDateTest, EncodingDateNeedsAWholeFirstFile) {
  std::vector<writer::Segment> segments = BasicSegments();
  writer::DictionaryFiles files;
  std::string bytes = DictionaryFile("de", "en", segments);
  ASSERT_GE(bytes.size(), 2416u);
  const uint32_t date = 20230517;
  std::memcpy(&bytes[76], &date, 4);
  files.Add(bytes);
  files.Add(bytes.substr(0, 2415));
  MergedDictState state;
  state.files = {files.areas()[0]};
  EXPECT_EQ(GetBuildDate(state), 20230517u);
  state.files = {files.areas()[1]};
  EXPECT_EQ(GetBuildDate(state), 0u);
  state.files.clear();
  EXPECT_EQ(GetBuildDate(state), 0u);
}

class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ::testing::TempDir() + "loader_XXXXXX";
    ASSERT_NE(mkdtemp(&dir_[0]), nullptr);
    prefix_ = dir_ + "/md";
  }

  void Write(const std::string& suffix, const std::string& bytes) {
    ASSERT_TRUE(writer::WriteFileBytes(prefix_ + suffix, bytes).ok());
  }

  // "_both.bin" with the dictionary, "_from_ja.bin" and "_update.bin" empty
  // of segments.
  void WriteJapanesePackage(bool with_update) {
    Write("_en_ja_25_both.bin", DictionaryFile("en", "ja", BasicSegments()));
    Write("_en_ja_25_from_ja.bin", DictionaryFile("en", "ja", {}));
    if (with_update) {
      Write("_en_ja_25_update.bin", DictionaryFile("en", "ja", {}));
    }
  }

  std::string dir_;
  std::string prefix_;
  MergedDictState state_;
};

TEST_F(LoaderTest, LoadsTheRequiredFilesOfADirection) {
  WriteJapanesePackage(/*with_update=*/true);
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(LoadDictionary(prefix_, "ja", "en", "25", &state_));
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              HasSubstr("PASS SanityCheckFiles/Segments. "));
  EXPECT_EQ(state_.files.size(), 3u);
  EXPECT_EQ(state_.direction, 1u);
  EXPECT_TRUE(IsValidDictionary(state_));
  UnloadDictionary(&state_);
  EXPECT_TRUE(state_.files.empty());
  EXPECT_EQ(state_.src_lang, "");
}

TEST_F(LoaderTest, MissingUpdateFailsWithAnEmptyState) {
  WriteJapanesePackage(/*with_update=*/false);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(LoadDictionary(prefix_, "ja", "en", "25", &state_));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, HasSubstr("  " + prefix_ +
                             "_en_ja_25_update.bin did not open\n"));
  EXPECT_THAT(err, HasSubstr("\nLoadDictionary ReadDictFile update not OK.\n"));
  EXPECT_TRUE(state_.files.empty());
  EXPECT_FALSE(IsValidDictionary(state_));
}

TEST_F(LoaderTest, AllFilesModeIsTrueWhateverIsMissing) {
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(LoadDictionaryAll(prefix_, "ja", "en", "25", &state_));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, HasSubstr("\nLoadDictionary ReadDictFile both not OK.\n"));
  EXPECT_THAT(err, HasSubstr("_en_ja_25_from_en.bin did not open"));
  EXPECT_THAT(err, HasSubstr("_en_ja_25_ocrfrom_en.bin did not open"));
  EXPECT_TRUE(state_.files.empty());
}

TEST_F(LoaderTest, CorruptedFilesAreReleased) {
  WriteJapanesePackage(/*with_update=*/true);
  Write("_en_ja_25_update.bin", DictionaryFile("de", "ja", {}));  // other pair
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(LoadDictionary(prefix_, "ja", "en", "25", &state_));
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              HasSubstr("BAD: LoadDictionary corrupted files. 0\n"));
  EXPECT_TRUE(state_.files.empty());
}

TEST_F(LoaderTest, UnsafeCodeFormsNoPath) {
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(LoadDictionary(prefix_, "../x", "en", "25", &state_));
  EXPECT_FALSE(LoadDictionaryAll(prefix_, "en", std::string("e\0n", 3), "25",
                                 &state_));
  // The version is part of every file name, so it is one path component.
  for (const std::string version : {"25/../../x", "..", ""}) {
    EXPECT_FALSE(LoadDictionaryAll(prefix_, "ja", "en", version, &state_))
        << version;
  }
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              Not(HasSubstr("did not open")));
}

TEST_F(LoaderTest, ReadDictFileSizes) {
  std::unique_ptr<uint8_t[]> buffer;
  uint32_t length = 7;
  Write("_empty", "");
  EXPECT_FALSE(ReadDictFile(prefix_ + "_empty", &buffer, &length));
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(buffer, nullptr);

  const std::string huge = prefix_ + "_huge";
  Write("_huge", "");
  ASSERT_EQ(truncate(huge.c_str(), 1000000001), 0);
  EXPECT_FALSE(ReadDictFile(huge, &buffer, &length));
  unlink(huge.c_str());

  Write("_small", "abcd");
  ASSERT_TRUE(ReadDictFile(prefix_ + "_small", &buffer, &length));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.get()), length), "abcd");
}

}  // namespace
}  // namespace translating::native_app::mergeddict
