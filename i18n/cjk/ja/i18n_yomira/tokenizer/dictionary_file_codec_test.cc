#include "i18n/cjk/ja/i18n_yomira/tokenizer/dictionary_file_codec.h"

#include <sstream>
#include <string>
#include <vector>

#include "absl/base/internal/endian.h"
#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/cjk/ja/i18n_yomira/dictionary/file/codec_util.h"
#include "i18n/cjk/ja/i18n_yomira/writer/damaged_images.h"
#include "i18n/cjk/ja/i18n_yomira/writer/data_set_writer.h"

namespace i18n_yomira {
namespace tokenizer {
namespace {

using dictionary::DictionaryFileSection;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

struct Read {
  bool ok;
  std::vector<std::string> sections;  // "name=data"
};

Read ReadAll(const std::string& image) {
  std::vector<DictionaryFileSection> sections;
  Read read;
  read.ok = DictionaryFileCodec().ReadSections(image.data(), image.size(),
                                                &sections);
  for (const DictionaryFileSection& section : sections) {
    read.sections.push_back(section.name + "=" +
                            std::string(section.ptr, section.len));
  }
  return read;
}

std::string Int(int32_t value) {
  std::string bytes(4, '\0');
  absl::little_endian::Store32(&bytes[0], value);
  return bytes;
}

TEST(DictionaryFileCodecTest, EmptyContainer) {
  const std::string image = writer::WriteDictionaryFile({});
  EXPECT_EQ(image, std::string("\x6D\xDD\x32\x01\0\0\0\0", 8));
  const Read read = ReadAll(image);
  EXPECT_TRUE(read.ok);
  EXPECT_THAT(read.sections, ElementsAre());
}

TEST(DictionaryFileCodecTest, SectionsAreAlignedWithFiller) {
  // Each section: length, name and its 0, filler; data, filler.
  struct Case {
    std::string name;
    std::string data;
    size_t data_offset;  // from the image start
    size_t size;         // of the whole image
  };
  for (const Case& c : {Case{"key", "12345678", 12, 24},
                        Case{"tokens", "12345678", 16, 28},
                        Case{"k", "12345", 12, 24}}) {
    const std::string image = writer::WriteDictionaryFile({{c.name, c.data}});
    EXPECT_EQ(image.size(), c.size) << c.name;
    EXPECT_EQ(image.substr(4, 4), Int(c.data.size()));
    EXPECT_EQ(image.substr(8, c.name.size() + 1), c.name + '\0');
    EXPECT_EQ(image.substr(c.data_offset, c.data.size()), c.data);
    EXPECT_EQ(image.substr(image.size() - 4), Int(0));
    std::vector<DictionaryFileSection> sections;
    ASSERT_TRUE(DictionaryFileCodec().ReadSections(image.data(), image.size(),
                                                   &sections));
    ASSERT_EQ(sections.size(), 1);
    EXPECT_EQ(sections[0].ptr, image.data() + c.data_offset);
  }
  EXPECT_EQ(dictionary::filecodec_util::Rup4(5), 3);
  EXPECT_EQ(dictionary::filecodec_util::Rup4(8), 0);
}

TEST(DictionaryFileCodecTest, WriteThenRead) {
  const std::vector<std::pair<std::string, std::string>> sections = {
      {"key", "k-data"}, {"value", std::string("v\0v", 3)},
      {"tokens", std::string(1001, 't')}, {"key", "second"}};
  const Read read = ReadAll(writer::WriteDictionaryFile(sections));
  EXPECT_TRUE(read.ok);
  EXPECT_THAT(read.sections,
              ElementsAre("key=k-data", std::string("value=v\0v", 9),
                          "tokens=" + std::string(1001, 't'), "key=second"));

  // The codec's own stream form and names.
  DictionaryFileCodec codec;
  EXPECT_EQ(codec.GetSectionName("freq_pos"), "freq_pos");
  std::ostringstream stream;
  codec.WriteHeader(&stream);
  codec.Pad4(6, &stream);
  EXPECT_EQ(stream.str().size(), 6);
}

TEST(DictionaryFileCodecTest, RejectsBrokenImages) {
  const std::string magic = Int(20110701);
  const std::string name("ab\0\0", 4);
  struct Case {
    std::string image;
    const char* message;
  };
  const std::vector<Case> cases = {
      {Int(20110702) + Int(0),
       "invalid dictionary file magic (recompile dictionary?)"},
      {"\x6D\xDD\x32", "invalid dictionary file magic (recompile dictionary?)"},
      {magic, "without its terminator"},
      {magic + Int(4) + name + "1234", "without its terminator"},
      {magic + Int(-4) + name + "1234" + Int(0), "negative length"},
      {magic + Int(4) + "abcd", "name runs past the end"},
      {magic + Int(40) + name + "1234" + Int(0), "runs past the end"},
  };
  for (const Case& c : cases) {
    absl::CaptureLogSink capture;
    EXPECT_FALSE(ReadAll(c.image).ok) << c.message;
    EXPECT_THAT(capture.Messages(), Contains(HasSubstr(c.message)));
  }
}

// Every truncation and a few hundred changed bytes of a container either
// fail or give sections that lie wholly inside the image.
TEST(DictionaryFileCodecTest, DamagedImagesStayInside) {
  const std::string image = writer::WriteDictionaryFile(
      {{"key", "abcdef"}, {"tokens", "x"}, {"freq_pos", "12345678"}});
  writer::ForEachDamagedImage(image, 400, 3, [](const char* data, size_t size) {
    std::vector<DictionaryFileSection> sections;
    DictionaryFileCodec().ReadSections(data, size, &sections);
    for (const DictionaryFileSection& section : sections) {
      EXPECT_GT(section.len, 0);
      EXPECT_GE(section.ptr, data);
      EXPECT_LE(section.ptr + section.len, data + size);
    }
  });
}

}  // namespace
}  // namespace tokenizer
}  // namespace i18n_yomira
