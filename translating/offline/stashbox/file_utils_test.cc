#include "translating/offline/stashbox/file_utils.h"

#include <fcntl.h>
#include <minizip/zip.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/str_cat.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "stashbox/file/test_backend.h"
#include "util/task/status_matchers.h"

namespace translating {
namespace offline {
namespace stashbox {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::util::testing::IsOkAndHolds;
using ::util::testing::StatusIs;

struct Entry {
  std::string name;
  std::string content;
};

std::string TestData(absl::string_view name) {
  return absl::StrCat(LW_STASHBOX_TESTDATA, "/", name);
}

std::vector<uint8_t> Bytes(absl::string_view text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

class FileUtilsTest : public ::stashbox::testing::TempDirTest {
 protected:
  // Writes an archive with minizip's writer; `method` 0 stores, else
  // deflates.
  std::string WriteZip(absl::string_view name,
                       const std::vector<Entry>& entries,
                       int method = Z_DEFLATED) const {
    const std::string path = PathOf(name);
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    EXPECT_NE(zip, nullptr);
    for (const Entry& entry : entries) {
      zip_fileinfo info = {};
      EXPECT_EQ(zipOpenNewFileInZip(zip, entry.name.c_str(), &info, nullptr, 0,
                                    nullptr, 0, nullptr, method,
                                    Z_DEFAULT_COMPRESSION),
                ZIP_OK);
      EXPECT_EQ(
          zipWriteInFileInZip(zip, entry.content.data(), entry.content.size()),
          ZIP_OK);
      EXPECT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    EXPECT_EQ(zipClose(zip, nullptr), ZIP_OK);
    return path;
  }
  // Every path below the test directory, relative to it.
  std::vector<std::string> Tree() const {
    std::vector<std::string> paths;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(dir_)) {
      paths.push_back(
          std::filesystem::relative(entry.path(), dir_).generic_string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
  }

  const FileUtils& utils_ = FileUtils::GetInstance();
};

TEST_F(FileUtilsTest, Exists) {
  WriteFile("f", "x");
  bool is_directory = true;
  EXPECT_OK(utils_.Exists(PathOf("f"), &is_directory));
  EXPECT_FALSE(is_directory);
  EXPECT_OK(utils_.Exists("file:" + PathOf(""), &is_directory));
  EXPECT_TRUE(is_directory);
  EXPECT_OK(utils_.Exists(PathOf("f")));

  EXPECT_THAT(utils_.Exists(""),
              StatusIs(absl::StatusCode::kNotFound, "Empty path or uri"));
  // A failed test leaves the flag alone.
  EXPECT_THAT(
      utils_.Exists(PathOf("missing"), &is_directory),
      StatusIs(absl::StatusCode::kNotFound,
               "file:" + PathOf("missing") + ": No such file or directory"));
  EXPECT_TRUE(is_directory);
}

TEST_F(FileUtilsTest, PathsAndUris) {
  // Only "fd:" and "file:/" (as written) make a URI; other texts are paths.
  for (const char* relative : {"file:a", "FILE:/a", "a/b", "fd", "file:"}) {
    EXPECT_THAT(
        utils_.Exists(relative),
        StatusIs(absl::StatusCode::kInvalidArgument, "Absolute path required."))
        << relative;
    EXPECT_THAT(
        utils_.Read(relative),
        StatusIs(absl::StatusCode::kInvalidArgument, "Absolute path required."))
        << relative;
  }
  WriteFile("a b", "spaced");
  EXPECT_THAT(utils_.Read(PathOf("a b")), IsOkAndHolds(Bytes("spaced")));
  EXPECT_THAT(utils_.Read("file:" + PathOf("a%20b")),
              IsOkAndHolds(Bytes("spaced")));
  EXPECT_THAT(utils_.Read("fd:3x"),
              StatusIs(absl::StatusCode::kInvalidArgument, "Bad fd URI"));
  // A descriptor URI written with a path names no descriptor.
  EXPECT_THAT(utils_.Read("fd:/3"),
              StatusIs(absl::StatusCode::kInvalidArgument, "Bad fd URI"));
}

TEST_F(FileUtilsTest, Read) {
  WriteFile("rules.pb", std::string("a\0b", 3));
  EXPECT_THAT(utils_.Read(PathOf("rules.pb")),
              IsOkAndHolds(ElementsAre('a', '\0', 'b')));
  ASSERT_OK_AND_ASSIGN(auto region, utils_.ReadMemoryMap(PathOf("rules.pb")));
  EXPECT_EQ(absl::string_view(static_cast<const char*>(region->data()),
                              region->length()),
            absl::string_view("a\0b", 3));

  // An empty file is valid and empty.
  WriteFile("empty.pb", "");
  EXPECT_THAT(utils_.Read(PathOf("empty.pb")), IsOkAndHolds(IsEmpty()));
  ASSERT_OK_AND_ASSIGN(region, utils_.ReadMemoryMap(PathOf("empty.pb")));
  EXPECT_EQ(region->length(), 0u);

  EXPECT_THAT(utils_.Read(PathOf("missing")),
              StatusIs(absl::StatusCode::kNotFound));
  // A directory (the empty text is the root) cannot be read whole.
  EXPECT_FALSE(utils_.Read(PathOf("")).ok());
  EXPECT_FALSE(utils_.Read("").ok());
}

TEST_F(FileUtilsTest, ReadIntoLargePages) {
  const auto text = [](const auto& region) {
    return std::string(static_cast<const char*>(region->data()), region->length());
  };
  // Over 4 MiB and no whole number of 2 MiB pages: every byte read, in
  // memory that starts on a large page.
  std::string large((9 << 20) + 123, '\0');
  for (size_t i = 0; i < large.size(); ++i) {
    large[i] = static_cast<char>(i * 7 + i / 4096);
  }
  WriteFile("large.bin", large);
  ASSERT_OK_AND_ASSIGN(auto region,
                       utils_.ReadIntoLargePages(PathOf("large.bin"), 1u << 30));
  EXPECT_EQ(region->length(), large.size());
  EXPECT_TRUE(text(region) == large);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(region->data()) % (2 << 20), 0u);
  // Over the caller's limit: mapped unread, so that its length can refuse it.
  ASSERT_OK_AND_ASSIGN(region,
                       utils_.ReadIntoLargePages(PathOf("large.bin"), 4 << 20));
  EXPECT_EQ(region->length(), large.size());
  EXPECT_TRUE(text(region) == large);

  // Small and empty files, and descriptors, as ReadMemoryMap gives them.
  WriteFile("small", std::string("a\0b", 3));
  ASSERT_OK_AND_ASSIGN(region, utils_.ReadIntoLargePages(PathOf("small"), 1u << 30));
  EXPECT_EQ(text(region), std::string("a\0b", 3));
  WriteFile("empty", "");
  ASSERT_OK_AND_ASSIGN(region, utils_.ReadIntoLargePages(PathOf("empty"), 1u << 30));
  EXPECT_EQ(region->length(), 0u);
  const int fd = open(PathOf("large.bin").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(lseek(fd, 4, SEEK_SET), 4);
  auto from_descriptor = utils_.ReadIntoLargePages(absl::StrCat("fd:", fd), 1u << 30);
  close(fd);
  ASSERT_OK(from_descriptor.status());
  EXPECT_TRUE(text(*from_descriptor) == large);

  EXPECT_THAT(utils_.ReadIntoLargePages(PathOf("missing"), 1u << 30),
              StatusIs(absl::StatusCode::kNotFound));
  EXPECT_THAT(utils_.ReadIntoLargePages("a/b", 1u << 30),
              StatusIs(absl::StatusCode::kInvalidArgument, "Absolute path required."));
}

TEST_F(FileUtilsTest, ReadsDescriptors) {
  WriteFile("f", "0123456789");
  const int fd = open(PathOf("f").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(lseek(fd, 4, SEEK_SET), 4);
  const std::string uri = absl::StrCat("fd:", fd);
  // A whole read maps the file from its start.
  EXPECT_THAT(utils_.Read(uri), IsOkAndHolds(Bytes("0123456789")));
  bool is_directory = true;
  EXPECT_OK(utils_.Exists(uri, &is_directory));
  EXPECT_FALSE(is_directory);
  EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 4);
  close(fd);
  EXPECT_THAT(utils_.Read(uri),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       "Failed to fstat: Bad file descriptor"));
}

TEST_F(FileUtilsTest, Unzip) {
  const std::string zip =
      WriteZip("package.zip", {{"d/", ""}, {"d/f", "hello"}});
  const std::string dest = PathOf("out/nested");
  EXPECT_THAT(utils_.Unzip(zip, dest), IsOkAndHolds(ElementsAre("d/", "d/f")));
  EXPECT_EQ(ReadFile("out/nested/d/f"), "hello");
}

TEST_F(FileUtilsTest, UnzipThroughUrisOverExistingFiles) {
  const std::string zip = WriteZip("package.zip", {{"top", "t"}});
  std::filesystem::create_directories(PathOf("out"));
  WriteFile("out/top", "longer old content");
  EXPECT_THAT(utils_.Unzip("file://" + zip, "file:" + PathOf("out/")),
              IsOkAndHolds(ElementsAre("top")));
  EXPECT_EQ(ReadFile("out/top"), "t");
}

TEST_F(FileUtilsTest, UnzipEntryNames) {
  // Directory entries and empty names are listed but create nothing; names
  // are cut at 1024 bytes.
  std::string long_name;
  while (long_name.size() < 1100) long_name += "x/";
  const std::string zip = WriteZip(
      "names.zip",
      {{"dir/", ""}, {"", "ignored"}, {long_name, ""}, {"a//b", "ab"}});
  EXPECT_THAT(
      utils_.Unzip(zip, PathOf("out")),
      IsOkAndHolds(ElementsAre("dir/", "", long_name.substr(0, 1024), "a//b")));
  EXPECT_EQ(ReadFile("out/a/b"), "ab");
  EXPECT_FALSE(std::filesystem::exists(PathOf("out/dir")));
  EXPECT_FALSE(std::filesystem::exists(PathOf("out/x")));
}

TEST_F(FileUtilsTest, UnzipRefusesTraversal) {
  for (const std::string& name :
       {std::string("a/../b"), std::string("/etc/x"), std::string("..x"),
        std::string("a..b"), std::string("../b"), PathOf("abs"),
        // Directory entries are refused like files.
        std::string("../"), std::string("a/../"), std::string("/etc/")}) {
    const std::string zip =
        WriteZip("bad.zip", {{"ok", "fine"}, {name, "escaped"}});
    EXPECT_THAT(
        utils_.Unzip(zip, PathOf("root/dest")),
        StatusIs(absl::StatusCode::kInternal,
                 absl::StrCat("Illegal zip path ", name, " in zip file ", zip,
                              ". Directory traversal is not "
                              "allowed.")))
        << name;
    // What came before the refused entry stays; nothing else is written.
    EXPECT_THAT(Tree(),
                ElementsAre("bad.zip", "root", "root/dest", "root/dest/ok"))
        << name;
    std::filesystem::remove_all(PathOf("root"));
  }
}

// Entries may carry the names of temporary files: an earlier entry must not
// be taken for a later entry's temporary file and written over. Named in
// descending order, they meet the names the next temporary files take as
// long as fewer entries than these have been extracted in this process.
TEST_F(FileUtilsTest, UnzipEntriesNamedLikeTemporaryFilesKeepTheirBytes) {
  std::vector<Entry> entries;
  for (int k = 300; k >= 0; --k) {
    entries.push_back({absl::StrCat("d/.unzip-", getpid(), "-", k, ".partial"),
                       absl::StrCat("entry ", k)});
  }
  entries.push_back({".unzip-dir/f", "in a directory named like one"});
  const std::string zip = WriteZip("temporary_names.zip", entries);
  ASSERT_TRUE(utils_.Unzip(zip, PathOf("out")).ok());
  for (const Entry& entry : entries) {
    EXPECT_EQ(ReadFile("out/" + entry.name), entry.content) << entry.name;
  }
  EXPECT_EQ(Tree().size(), entries.size() + 4);  // archive, out, d, dir
}

TEST_F(FileUtilsTest, UnzipBadArchives) {
  EXPECT_THAT(utils_.Unzip("package.zip", PathOf("out")),
              StatusIs(absl::StatusCode::kInternal,
                       "Could not convert package.zip to posix path"));
  EXPECT_THAT(utils_.Unzip("", PathOf("out")),
              StatusIs(absl::StatusCode::kInternal,
                       "Could not convert  to posix path"));
  EXPECT_THAT(utils_.Unzip("file://host/a.zip", PathOf("out")),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Authority must be empty: host"));
  EXPECT_THAT(
      utils_.Unzip(PathOf("missing.zip"), PathOf("out")),
      StatusIs(absl::StatusCode::kNotFound,
               "Could not open zip file " + PathOf("missing.zip") + "."));
  WriteFile("text.zip", "not an archive");
  EXPECT_THAT(utils_.Unzip(PathOf("text.zip"), PathOf("out")),
              StatusIs(absl::StatusCode::kNotFound,
                       "Could not open zip file " + PathOf("text.zip") + "."));
  // This minizip refuses to open an archive without entries.
  const std::string empty = WriteZip("empty.zip", {});
  EXPECT_THAT(utils_.Unzip(empty, PathOf("out")),
              StatusIs(absl::StatusCode::kNotFound,
                       "Could not open zip file " + empty + "."));
  const std::string zip = WriteZip("ok.zip", {{"f", "x"}});
  EXPECT_THAT(
      utils_.Unzip(zip, "relative/out"),
      StatusIs(absl::StatusCode::kInvalidArgument, "Absolute path required."));
  EXPECT_FALSE(std::filesystem::exists(PathOf("out")));
}

// Flips the byte at `offset` of the file.
void Corrupt(const std::string& path, std::streamoff offset) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekg(offset);
  const char byte = static_cast<char>(file.get() ^ 0xff);
  file.seekp(offset);
  file.put(byte);
}

// Where the central directory of an archive without comment starts.
std::streamoff CentralDirectoryOffset(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  file.seekg(-22 + 16, std::ios::end);
  unsigned char bytes[4];
  file.read(reinterpret_cast<char*>(bytes), 4);
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24;
}

TEST_F(FileUtilsTest, UnzipCorruptedDirectory) {
  // The first entry's record is broken.
  std::string zip = WriteZip("first.zip", {{"a", "x"}});
  Corrupt(zip, CentralDirectoryOffset(zip));
  EXPECT_THAT(
      utils_.Unzip(zip, PathOf("out")),
      StatusIs(absl::StatusCode::kInternal,
               "Could not read a file entry from the zip file " + zip + "."));
  // The second entry's record is broken: the first is already out. A
  // record is 46 bytes and the name.
  zip = WriteZip("second.zip", {{"a", "x"}, {"b", "y"}});
  Corrupt(zip, CentralDirectoryOffset(zip) + 46 + 1);
  EXPECT_THAT(utils_.Unzip(zip, PathOf("out")),
              StatusIs(absl::StatusCode::kInternal,
                       "Could not iterate entries of zip file " + zip + "."));
  EXPECT_EQ(ReadFile("out/a"), "x");
}

TEST_F(FileUtilsTest, UnzipCorruptedEntries) {
  // A stored entry whose data no longer matches its checksum: the local
  // header is 30 bytes plus the name.
  std::string zip = WriteZip("crc.zip", {{"f", "hello"}}, /*method=*/0);
  Corrupt(zip, 30 + 1 + 2);
  EXPECT_THAT(utils_.Unzip(zip, PathOf("out")),
              StatusIs(absl::StatusCode::kInternal,
                       ::testing::StartsWith("Entry f in zip file " + zip +
                                             " is damaged: 5 of 5 bytes, CRC ")));

  // Deflated data that does not inflate.
  zip = WriteZip("deflate.zip", {{"g", std::string(1000, 'a')}});
  for (int i = 0; i < 4; ++i) Corrupt(zip, 30 + 1 + i);
  EXPECT_THAT(utils_.Unzip(zip, PathOf("out")),
              StatusIs(absl::StatusCode::kInternal,
                       "Could not extract entry g in zip file " + zip + "."));

  // A local header without its signature.
  zip = WriteZip("header.zip", {{"h", "hello"}});
  Corrupt(zip, 0);
  EXPECT_THAT(utils_.Unzip(zip, PathOf("out")),
              StatusIs(absl::StatusCode::kInternal,
                       "Could not open entry h in zip file " + zip + "."));
  EXPECT_FALSE(std::filesystem::exists(PathOf("out/h")));
}

TEST_F(FileUtilsTest, UnzipEntryShortOfItsSizeLeavesTheOldFile) {
  // The second archive differs by one byte: the entry's deflate stream ends
  // one byte early, which minizip reports as an ordinary end.
  const std::string entry = "dict.de_en_25/merged_dict_de_en_25_both.bin";
  ASSERT_THAT(utils_.Unzip(TestData("zip_good_both.zip"), PathOf("out")),
              IsOkAndHolds(ElementsAre(entry)));
  const std::string good = ReadFile("out/" + entry);
  ASSERT_EQ(good.size(), 4800u);
  const std::string short_zip = TestData("zip_short_stream_both.zip");
  EXPECT_THAT(utils_.Unzip(short_zip, PathOf("out")),
              StatusIs(absl::StatusCode::kInternal,
                       ::testing::StartsWith("Entry " + entry + " in zip file " +
                                             short_zip +
                                             " is damaged: 4799 of 4800 bytes")));
  EXPECT_EQ(ReadFile("out/" + entry), good);
  EXPECT_THAT(Tree(), ElementsAre("out", "out/dict.de_en_25", "out/" + entry));
}

TEST_F(FileUtilsTest, UnzipReplacesRatherThanWritesThrough) {
  // An entry over a link to /dev/full becomes a file of its own.
  std::filesystem::create_directories(PathOf("out"));
  std::filesystem::create_symlink("/dev/full", PathOf("out/full"));
  const std::string zip = WriteZip("small.zip", {{"full", "x"}});
  EXPECT_THAT(utils_.Unzip(zip, PathOf("out")), IsOkAndHolds(ElementsAre("full")));
  EXPECT_FALSE(std::filesystem::is_symlink(PathOf("out/full")));
  EXPECT_EQ(ReadFile("out/full"), "x");
}

// Files may not grow beyond `bytes` while it lives (SIGXFSZ ignored).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_;
  sighandler_t old_handler_;
};

TEST_F(FileUtilsTest, UnzipWriteErrorsLeaveTheOldFile) {
  std::filesystem::create_directories(PathOf("out"));
  WriteFile("out/f", "old");
  // Too much for the stream's buffer: an append fails.
  const std::string big = WriteZip("big.zip", {{"f", std::string(20000, 'x')}});
  // Small enough to be buffered: closing the stream fails.
  const std::string small = WriteZip("small.zip", {{"f", std::string(500, 'x')}});
  absl::Status big_status, small_status;
  {
    FileSizeLimit limit(100);
    big_status = utils_.Unzip(big, PathOf("out")).status();
    small_status = utils_.Unzip(small, PathOf("out")).status();
  }
  EXPECT_THAT(std::string(big_status.message()),
              ::testing::HasSubstr("Could not extract entry  f in zip file " +
                                   big + "."));
  EXPECT_FALSE(small_status.ok());
  EXPECT_EQ(ReadFile("out/f"), "old");
  EXPECT_THAT(Tree(), ElementsAre("big.zip", "out", "out/f", "small.zip"));
}

}  // namespace
}  // namespace stashbox
}  // namespace offline
}  // namespace translating
