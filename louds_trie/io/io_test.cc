#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "louds_trie/base.h"
#include "louds_trie/io/mapper.h"
#include "louds_trie/io/reader.h"
#include "louds_trie/io/writer.h"
#include "louds_trie/louds_trie_testing.h"

namespace marisa_quillon {
namespace grimoire {
namespace io {
namespace {

using ::louds_trie_testing::ScratchFile;
using ::louds_trie_testing::ThrownMessage;
using ::testing::EndsWith;

// A stream buffer that takes nothing.
class RefusingBuffer : public std::streambuf {
 protected:
  int overflow(int) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(LoudsIoTest, FailuresNameTheirCondition) {
  const ScratchFile three_bytes("abc");
  const std::string missing = testing::TempDir() + "/no/such/dir/file";
  const struct {
    const char* what;
    std::function<void()> run;
    const char* message;
  } kCases[] = {
      {"mapper over nothing",
       [] {
         Mapper mapper;
         mapper.open(NULL, 0);
         char c;
         mapper.map(&c);
       },
       ": MARISA_STATE_ERROR: !is_open()"},
      {"mapper over null bytes", [] { Mapper().open(NULL, 5); },
       ": MARISA_NULL_ERROR: (ptr == NULL) && (size != 0)"},
      {"mapper past its bytes",
       [] {
         Mapper mapper;
         mapper.open("abc", 3);
         mapper.seek(4);
       },
       ": MARISA_IO_ERROR: size > avail_"},
      {"mapper of a missing file", [&] { Mapper().open(missing.c_str()); },
       ": MARISA_IO_ERROR: ::stat(filename, &st) != 0"},
      {"mapper of no name", [] { Mapper().open(static_cast<const char*>(NULL)); },
       ": MARISA_NULL_ERROR: filename == NULL"},
      {"reader not open",
       [] {
         int value;
         Reader().read(&value);
       },
       ": MARISA_STATE_ERROR: !is_open()"},
      {"reader of descriptor -1", [] { Reader().open(-1); },
       ": MARISA_CODE_ERROR: fd == -1"},
      {"reader of a missing file", [&] { Reader().open(missing.c_str()); },
       ": MARISA_IO_ERROR: file == NULL"},
      {"reader of no FILE", [] { Reader().open(static_cast<std::FILE*>(NULL)); },
       ": MARISA_NULL_ERROR: file == NULL"},
      {"stream ending early",
       [] {
         std::istringstream in("abc");
         Reader reader;
         reader.open(in);
         int value;
         reader.read(&value);
       },
       ": MARISA_IO_ERROR: !stream_->read(static_cast<char *>(buf), size)"},
      {"stream that throws",
       [] {
         std::istringstream in("abc");
         in.exceptions(std::ios::failbit);
         Reader reader;
         reader.open(in);
         int value;
         reader.read(&value);
       },
       ": MARISA_IO_ERROR: std::ios_base::failure"},
      {"FILE ending early",
       [&] {
         Reader reader;
         reader.open(three_bytes.path());
         int value;
         reader.read(&value);
       },
       ": MARISA_IO_ERROR: ::fread(buf, 1, size, file_) != size"},
      {"writer of descriptor -1", [] { Writer().open(-1); },
       ": MARISA_CODE_ERROR: fd == -1"},
      {"writer into a missing directory", [&] { Writer().open(missing.c_str()); },
       ": MARISA_IO_ERROR: file == NULL"},
      {"writer not open", [] { Writer().write(1); },
       ": MARISA_STATE_ERROR: !is_open()"},
      {"stream that cannot be written",
       [] {
         RefusingBuffer refusing;
         std::ostream out(&refusing);
         Writer writer;
         writer.open(out);
         writer.write(1);
       },
       ": MARISA_IO_ERROR: !stream_->write(static_cast<const char *>(data), size)"},
      {"stream that throws on write",
       [] {
         RefusingBuffer refusing;
         std::ostream out(&refusing);
         out.exceptions(std::ios::badbit);
         Writer writer;
         writer.open(out);
         writer.write(1);
       },
       ": MARISA_IO_ERROR: std::ios_base::failure"},
  };
  for (const auto& c : kCases) {
    EXPECT_THAT(ThrownMessage(c.run), EndsWith(c.message)) << c.what;
  }
}

TEST(LoudsIoTest, ADescriptorThatEndsEarlyIsAnInputError) {
  const ScratchFile three_bytes("abc");
  const int fd = ::open(three_bytes.path(), O_RDONLY);
  ASSERT_NE(fd, -1);
  Reader reader;
  reader.open(fd);
  int value;
  EXPECT_THAT(ThrownMessage([&] { reader.read(&value); }),
              EndsWith(": MARISA_IO_ERROR: size_read <= 0"));
  ::close(fd);
}

TEST(LoudsIoTest, MessagesCarryTheSourcePathFromTheProjectRoot) {
  const std::string message = ThrownMessage([] {
    int value;
    Reader().read(&value);
  });
  EXPECT_THAT(message, testing::StartsWith("louds_trie/io/reader.cc:"));
}

TEST(LoudsIoTest, EverySinkAndSourceCarriesTheSameBytes) {
  std::ostringstream out;
  Writer writer;
  writer.open(out);
  writer.write(std::uint32_t{0x64636261});
  writer.seek(3);      // zeros from the small buffer
  writer.seek(2000);   // zeros in blocks
  writer.write("xyz", 3);
  const std::string bytes = out.str();
  ASSERT_EQ(bytes, "abcd" + std::string(2003, '\0') + "xyz");

  const ScratchFile file(bytes);
  std::FILE* stdio_file = std::fopen(file.path(), "rb");
  ASSERT_NE(stdio_file, nullptr);
  const int fd = ::open(file.path(), O_RDONLY);
  ASSERT_NE(fd, -1);
  std::istringstream in(bytes);
  for (int source = 0; source < 4; ++source) {
    SCOPED_TRACE(source);
    Reader reader;
    switch (source) {
      case 0: reader.open(file.path()); break;
      case 1: reader.open(stdio_file); break;
      case 2: reader.open(fd); break;
      case 3: reader.open(in); break;
    }
    std::uint32_t head = 0;
    reader.read(&head);
    EXPECT_EQ(head, 0x64636261u);
    reader.seek(2003);
    char tail[3];
    reader.read(tail, 3);
    EXPECT_EQ(std::string(tail, 3), "xyz");
  }
  std::fclose(stdio_file);
  ::close(fd);

  Mapper mapper;
  mapper.open(file.path());
  std::uint32_t head = 0;
  mapper.map(&head);
  EXPECT_EQ(head, 0x64636261u);
  mapper.seek(2003);
  const char* tail = nullptr;
  mapper.map(&tail, 3);
  EXPECT_EQ(std::string(tail, 3), "xyz");
  EXPECT_THAT(ThrownMessage([&] { mapper.seek(1); }),
              EndsWith(": MARISA_IO_ERROR: size > avail_"));
}

TEST(LoudsIoTest, WritersToFilesAndDescriptorsFlushEachBlock) {
  const ScratchFile by_name("");
  {
    Writer writer;
    writer.open(by_name.path());
    writer.write("abc", 3);
    // Flushed already: a reader sees the bytes while the writer is open.
    Reader reader;
    reader.open(by_name.path());
    char read[3];
    reader.read(read, 3);
    EXPECT_EQ(std::string(read, 3), "abc");
  }
  const ScratchFile by_fd("");
  const int fd = ::open(by_fd.path(), O_WRONLY);
  ASSERT_NE(fd, -1);
  {
    Writer writer;
    writer.open(fd);
    writer.write("defg", 4);
  }
  ::close(fd);
  Reader reader;
  reader.open(by_fd.path());
  char read[4];
  reader.read(read, 4);
  EXPECT_EQ(std::string(read, 4), "defg");
}

}  // namespace
}  // namespace io
}  // namespace grimoire
}  // namespace marisa_quillon
