#include "translating/native_app/dictionary/packagefile.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/dictionaryutil.h"

namespace translating::native_app::mergeddict {
namespace {

using ::testing::Contains;

constexpr char kAbcDigest[] =
    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

TEST(PackageFileNamesTest, OrderAndNames) {
  EXPECT_EQ(GetLang1("zh", "en"), "en");
  EXPECT_EQ(GetLang2("zh", "en"), "zh");
  EXPECT_EQ(GetLang1("en", "en"), "en");
  EXPECT_EQ(GetLang1("es", "es-419"), "es");
  EXPECT_EQ(GetLang2("es-419", "es"), "es-419");
  EXPECT_EQ(GetPackageFileBaseName(kMergedDictPrefix, "es", "en", "25",
                                   kMergedDictBoth),
            "merged_dict_en_es_25_both.bin");
  EXPECT_EQ(GetPackageFileName("/a/", "x"), "/a//x");
}

TEST(DictionaryUtilTest, Sha256IsLowerCaseHex) {
  const std::string abc = "abc";
  EXPECT_EQ(DictionaryUtil::GetSHA256Checksum(
                reinterpret_cast<const uint8_t*>(abc.data()), 3),
            kAbcDigest);
}

class PackageFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ::testing::TempDir() + "package_file_XXXXXX";
    ASSERT_NE(mkdtemp(&dir_[0]), nullptr);
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::string dir_;
  absl::CaptureLogSink log_;
};

TEST_F(PackageFileTest, LoadVerifiesTheDigest) {
  const std::string path = Write("abc.bin", "abc");
  PackageFile matching(kPackageFileBoth, path, false, kAbcDigest);
  EXPECT_EQ(matching.Load(), 0);
  EXPECT_FALSE(matching.IsEmpty());
  EXPECT_THAT(log_.Messages(), Contains("Load: Checksum matched: " + path));

  PackageFile unchecked(kPackageFileBoth, path, false, "");
  EXPECT_EQ(unchecked.Load(), 0);
  EXPECT_THAT(log_.Messages(), Contains("Load: No checksum: " + path));

  std::string upper = kAbcDigest;
  for (char& c : upper) c = static_cast<char>(toupper(c));
  PackageFile upper_case(kPackageFileBoth, path, false, upper);
  EXPECT_EQ(upper_case.Load(), 2);
  EXPECT_FALSE(upper_case.IsEmpty());  // the bytes stay
  EXPECT_THAT(log_.Messages(),
              Contains("Load: Checksum did not match: " + path));
  EXPECT_EQ(upper_case.Unload(), 0);
  EXPECT_TRUE(upper_case.IsEmpty());
  EXPECT_EQ(upper_case.path(), path);
}

// The bytes are read where the file is mapped: an install that replaces or
// removes the file leaves a loaded dictionary's bytes as they were, and a
// failed reload keeps them.
TEST_F(PackageFileTest, LoadedBytesOutliveTheFile) {
  const std::string path = Write("abc.bin", "abc");
  PackageFile file(kPackageFileBoth, path, false, kAbcDigest);
  ASSERT_EQ(file.Load(), 0);
  ASSERT_EQ(rename(path.c_str(), (path + ".old").c_str()), 0);
  Write("abc.bin", "xyz!");
  ASSERT_EQ(unlink((path + ".old").c_str()), 0);
  auto text = [&file] {
    return std::string(file.bytes().begin(), file.bytes().end());
  };
  EXPECT_EQ(text(), "abc");

  ASSERT_EQ(unlink(path.c_str()), 0);
  EXPECT_EQ(file.Load(), 1);
  EXPECT_EQ(text(), "abc");

  Write("abc.bin", "xyz!");
  EXPECT_EQ(file.Load(), 2);  // the new bytes, which do not match
  EXPECT_EQ(text(), "xyz!");
  EXPECT_EQ(file.Unload(), 0);
  EXPECT_TRUE(file.bytes().empty());
}

TEST_F(PackageFileTest, MissingEmptyAndDirectory) {
  PackageFile missing(kPackageFileFrom, dir_ + "/none.bin", true, "");
  EXPECT_FALSE(missing.FileExists());
  EXPECT_EQ(missing.Load(), 1);
  EXPECT_TRUE(missing.IsOptional());

  PackageFile empty(kPackageFileUpdate, Write("empty.bin", ""), false, "");
  EXPECT_TRUE(empty.FileExists());
  EXPECT_EQ(empty.Load(), 2);

  PackageFile directory(kPackageFileBoth, dir_, false, "");
  EXPECT_FALSE(directory.FileExists());
  PackageFile no_path(kPackageFileUnused, "", false, "");
  EXPECT_FALSE(no_path.FileExists());
}

// A file beyond the format's limit would overflow the digest's length.
TEST_F(PackageFileTest, TooLargeFileIsRefusedUnread) {
  const std::string path = dir_ + "/huge.bin";
  {
    std::ofstream out(path, std::ios::binary);
  }
  ASSERT_EQ(truncate(path.c_str(), (int64_t{1} << 30) + 1), 0);
  PackageFile huge(kPackageFileBoth, path, false, kAbcDigest);
  EXPECT_EQ(huge.Load(), 2);
  EXPECT_TRUE(huge.IsEmpty());
  EXPECT_THAT(log_.Messages(), Contains("Load: File too large: " + path));
  unlink(path.c_str());
}

}  // namespace
}  // namespace translating::native_app::mergeddict
