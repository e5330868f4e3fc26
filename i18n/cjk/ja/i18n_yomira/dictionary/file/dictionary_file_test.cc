#include "i18n/cjk/ja/i18n_yomira/dictionary/file/dictionary_file.h"

#include <cstdio>
#include <fstream>
#include <string>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/cjk/ja/i18n_yomira/tokenizer/dictionary_file_codec.h"
#include "i18n/cjk/ja/i18n_yomira/writer/data_set_writer.h"

namespace i18n_yomira {
namespace dictionary {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

std::string Section(const DictionaryFile& file, const std::string& name) {
  int32_t size = -7;
  const char* data = file.GetSection(name, &size);
  if (data == nullptr) return size == -7 ? "<none>" : "<size changed>";
  return std::string(data, size);
}

TEST(DictionaryFileTest, OpensImagesAndFiles) {
  const std::string image = writer::WriteDictionaryFile(
      {{"key", "first"}, {"value", "v"}, {"key", "second"}});
  tokenizer::DictionaryFileCodec codec;
  DictionaryFile file(&codec);
  ASSERT_TRUE(file.OpenFromImage(image.data(), image.size()));
  EXPECT_EQ(Section(file, "key"), "first");  // the first of the two
  EXPECT_EQ(Section(file, "value"), "v");
  EXPECT_EQ(Section(file, "tokens"), "<none>");
  EXPECT_EQ(file.sections().size(), 3);

  const std::string path = ::testing::TempDir() + "/yomira_dictionary";
  std::ofstream(path, std::ios::binary) << image;
  ASSERT_TRUE(file.OpenFromFile(path));
  EXPECT_EQ(Section(file, "value"), "v");
  std::remove(path.c_str());
}

TEST(DictionaryFileTest, FailedOpensClearTheTable) {
  tokenizer::DictionaryFileCodec codec;
  DictionaryFile file(&codec);
  const std::string image = writer::WriteDictionaryFile({{"key", "k"}});
  ASSERT_TRUE(file.OpenFromImage(image.data(), image.size()));
  absl::CaptureLogSink capture;
  EXPECT_FALSE(file.OpenFromFile(::testing::TempDir() + "/yomira_missing"));
  EXPECT_THAT(capture.Messages(),
              Contains(HasSubstr("mapping_->Open(file.c_str())")));
  EXPECT_EQ(Section(file, "key"), "<none>");
  EXPECT_FALSE(file.OpenFromImage(image.data(), 3));
  EXPECT_THAT(capture.Messages(),
              Contains("invalid dictionary file magic (recompile dictionary?)"));
}

}  // namespace
}  // namespace dictionary
}  // namespace i18n_yomira
