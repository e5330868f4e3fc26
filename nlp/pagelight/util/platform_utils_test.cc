#include "nlp/pagelight/util/platform_utils.h"

#include <minizip/zip.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "absl/flags/flag.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "testing/fresh_process.h"
#include "platform/app_services/app_services.h"
#include "platform/bundle_info/bundle_info.h"

namespace pagelight {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

class PlatformUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "/pagelight_util_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string Path(const std::string& name) const { return root_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) {
    fs::create_directories(fs::path(Path(name)).parent_path());
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  // Entries as (name, content); a name ending in '/' is a directory entry.
  std::string Zip(const std::string& name,
                  const std::vector<std::pair<std::string, std::string>>& entries) {
    const std::string path = Path(name);
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    EXPECT_NE(zip, nullptr);
    for (const auto& [entry, content] : entries) {
      zip_fileinfo info = {};
      EXPECT_EQ(zipOpenNewFileInZip(zip, entry.c_str(), &info, nullptr, 0,
                                    nullptr, 0, nullptr, Z_DEFLATED,
                                    Z_DEFAULT_COMPRESSION),
                ZIP_OK);
      if (!content.empty()) {
        EXPECT_EQ(zipWriteInFileInZip(zip, content.data(), content.size()),
                  ZIP_OK);
      }
      EXPECT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    EXPECT_EQ(zipClose(zip, nullptr), ZIP_OK);
    return path;
  }
  // Every path below the root, relative to it.
  std::vector<std::string> Tree() const {
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
      paths.push_back(fs::relative(entry.path(), root_).generic_string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
  }

  std::string root_;
};

TEST(PathTest, AppendAndParent) {
  EXPECT_EQ(PathAppend("", "b"), "b");
  EXPECT_EQ(PathAppend("a", "b"), "a/b");
  EXPECT_EQ(PathAppend("a/", "b"), "a//b");
  EXPECT_EQ(FSGetPathDelim(), '/');
  const std::pair<std::string, std::string> cases[] = {
      {"/a", ""},    {"a", ""},       {"", ""},        {"/", ""},
      {"a/b", "a"},  {"a/b/", "a"},   {"a//b", "a"},   {"/a/b", "/a"},
      {"//a/b//", "//a"}, {"a/b/c", "a/b"},
  };
  for (const auto& [path, parent] : cases) {
    EXPECT_EQ(FSParentDir(path), parent) << path;
  }
}

TEST_F(PlatformUtilsTest, DirectoriesAndListing) {
  EXPECT_TRUE(FSMakeDir(Path("x/y/z")));
  EXPECT_TRUE(FSMakeDir(Path("x/y/z")));
  EXPECT_TRUE(FSDirExists(Path("x/y")));
  Write("x/file", "abc");
  Write("x/y/z/deep", "12345");
  EXPECT_FALSE(FSMakeDir(Path("x/file")));
  bool is_directory = true;
  EXPECT_TRUE(FSFileExists(Path("x/file"), &is_directory));
  EXPECT_FALSE(is_directory);
  EXPECT_FALSE(FSDirExists(Path("x/file")));

  std::vector<std::string> names = {"stale"};
  EXPECT_TRUE(FSListDir(Path("x"), kAny, &names));
  EXPECT_THAT(names, ElementsAre("file", "y"));
  EXPECT_TRUE(FSListDir(Path("x"), kDirectory, &names));
  EXPECT_THAT(names, ElementsAre("y"));
  EXPECT_TRUE(FSListDir(Path("x"), kFile, &names));
  EXPECT_THAT(names, ElementsAre("file"));
  EXPECT_FALSE(FSListDir(Path("x/file"), kAny, &names));
  EXPECT_THAT(names, IsEmpty());
  EXPECT_TRUE(FSMakeDir(Path("empty")));
  names = {"stale"};
  EXPECT_TRUE(FSListDir(Path("empty"), kAny, &names));
  EXPECT_THAT(names, IsEmpty());
  EXPECT_FALSE(FSListDir(Path("missing"), kAny, &names));
  EXPECT_FALSE(FSListDir(Path("x"), kAny, nullptr));
  FSPrintDirContents(Path("x"));

  EXPECT_EQ(CalcFileSizeRecursive(Path("x")), 8);
  EXPECT_EQ(CalcFileSizeRecursive(Path("x/file")), 3);
  EXPECT_EQ(CalcFileSizeRecursive(Path("missing")), 0);

  EXPECT_TRUE(FSDeletePath(Path("x")));
  EXPECT_FALSE(FSFileExists(Path("x")));
  EXPECT_FALSE(FSDeletePath(Path("x")));
}

TEST_F(PlatformUtilsTest, ReadsAndWrites) {
  const std::string bytes("a\0b\xff", 4);
  ASSERT_TRUE(FSWriteBinaryFile(Path("bin"),
                                reinterpret_cast<const uint8_t*>(bytes.data()),
                                4));
  std::vector<uint8_t> read;
  ASSERT_TRUE(FSReadFileAsBinary(Path("bin"), &read));
  EXPECT_EQ(std::string(read.begin(), read.end()), bytes);
  // Not UTF-8: refused, the output untouched.
  std::string text = "kept";
  EXPECT_FALSE(FSReadFileAsText(Path("bin"), &text));
  EXPECT_EQ(text, "kept");
  ASSERT_TRUE(FSWriteTextFile(Path("text"), "h\xc3\xa9llo\n"));
  EXPECT_TRUE(FSReadFileAsText(Path("text"), &text));
  EXPECT_EQ(text, "h\xc3\xa9llo\n");
  EXPECT_TRUE(FSReadFileAsText(Path("text")));
  EXPECT_FALSE(FSReadFileAsText(Path("missing"), &text));
  EXPECT_FALSE(FSReadFileAsText(root_, &text));  // a directory
  // UTF-8 names reach the file system unchanged.
  EXPECT_TRUE(FSWriteTextFile(Path("gr\xc3\xbc\xc3\x9f"), "x"));
  EXPECT_TRUE(fs::exists(fs::u8path(Path("gr\xc3\xbc\xc3\x9f"))));

  // Failures while writing or closing are failures.
  EXPECT_FALSE(FSWriteBinaryFile(
      "/dev/full", reinterpret_cast<const uint8_t*>(bytes.data()), 4));
  EXPECT_FALSE(FSWriteTextFile("/dev/full", "text"));
  EXPECT_FALSE(FSWriteTextFile(Path("no/such/dir"), "text"));
  EXPECT_FALSE(FSWriteBinaryFile(Path("bin"), nullptr, -1));

  Write("empty", "");
  std::vector<uint8_t> buffer = {7};
  FSAlignedData data;
  data.buffer = &buffer;
  data.alignment = 16;
  EXPECT_FALSE(FSReadFileAsBinaryAligned(Path("empty"), &data));
  EXPECT_THAT(buffer, ElementsAre(7));
  EXPECT_FALSE(FSReadFileAsBinaryAligned(Path("bin"), nullptr));
  ASSERT_TRUE(FSReadFileAsBinaryAligned(Path("bin"), &data));
  EXPECT_EQ(buffer.size(), 4u + 16u);
  EXPECT_EQ(data.size, 4);
  EXPECT_GE(data.offset, 0);
  EXPECT_LT(data.offset, 16);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.data() + data.offset) % 16, 0u);
  EXPECT_EQ(std::string(buffer.begin() + data.offset,
                        buffer.begin() + data.offset + 4),
            bytes);
}

TEST(AlignedDataTest, CopiesToAlignedPosition) {
  // A vector's storage comes from operator new, aligned to at least 16.
  std::vector<uint8_t> buffer;
  FSAlignedData data;
  data.buffer = &buffer;
  data.alignment = 16;
  const uint8_t bytes[3] = {1, 2, 3};
  FSCopyToAlignedData(bytes, 3, &data);
  EXPECT_EQ(data.offset, 0);
  EXPECT_EQ(buffer.size(), 19u);
  EXPECT_THAT(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 3),
              ElementsAre(1, 2, 3));
  data.alignment = 0;
  FSCopyToAlignedData(bytes, 2, &data);
  EXPECT_THAT(buffer, ElementsAre(1, 2));
  FSCopyToAlignedData(bytes, -1, &data);
  EXPECT_THAT(buffer, ElementsAre(1, 2));
  FSCopyToAlignedData(bytes, 2, nullptr);
}

TEST_F(PlatformUtilsTest, UnzipExtractsFilesUnderTheirNames) {
  const std::string long_name(200, 'n');
  const std::string zip = Zip("a.zip", {{"top", "t"},
                                        {"d/", ""},
                                        {"d/e/f.txt", "hello"},
                                        {long_name, "long"}});
  std::vector<std::string> names = {"stale"};
  ASSERT_TRUE(FSUnzip(Path("out"), zip, &names));
  EXPECT_THAT(names, ElementsAre("top", "d/e/f.txt", long_name));
  std::string text;
  EXPECT_TRUE(FSReadFileAsText(Path("out/d/e/f.txt"), &text));
  EXPECT_EQ(text, "hello");
  EXPECT_TRUE(FSReadFileAsText(Path("out/" + long_name), &text));
  EXPECT_EQ(text, "long");
  EXPECT_TRUE(FSUnzip(Path("out"), zip, nullptr));
}

TEST_F(PlatformUtilsTest, UnzipDirectoryEntriesOnlyCreatesNothing) {
  const std::string zip = Zip("dirs.zip", {{"a/", ""}, {"a/b/", ""}});
  std::vector<std::string> names = {"stale"};
  ASSERT_TRUE(FSUnzip(Path("out"), zip, &names));
  EXPECT_THAT(names, IsEmpty());
  EXPECT_THAT(Tree(), ElementsAre("dirs.zip"));
  // No entries at all. minizip opens no archive whose end record sits at
  // offset 0, so this one carries a leading stub, as self-extracting
  // archives do.
  std::vector<uint8_t> empty;
  ASSERT_TRUE(FSReadFileAsBinary(Zip("empty.zip", {}), &empty));
  empty.insert(empty.begin(), {'s', 't', 'u', 'b'});
  ASSERT_TRUE(FSWriteBinaryFile(Path("empty.zip"), empty.data(),
                                static_cast<int32_t>(empty.size())));
  names = {"stale"};
  EXPECT_TRUE(FSUnzip(Path("out"), Path("empty.zip"), &names));
  EXPECT_THAT(names, IsEmpty());
  EXPECT_THAT(Tree(), ElementsAre("dirs.zip", "empty.zip"));
}

TEST_F(PlatformUtilsTest, UnzipRefusesEntriesLeavingTheDestination) {
  for (const std::string bad : {"../evil", "/abs", "a/../../evil", ".."}) {
    SCOPED_TRACE(bad);
    const std::string zip = Zip("bad.zip", {{bad, "x"}});
    std::vector<std::string> names = {"untouched"};
    EXPECT_FALSE(FSUnzip(Path("dest/in"), zip, &names));
    EXPECT_THAT(names, ElementsAre("untouched"));
    EXPECT_THAT(Tree(), ElementsAre("bad.zip"));
    EXPECT_FALSE(fs::exists("/abs"));
    fs::remove(zip);
  }
  // Names that only look like it are fine.
  const std::string zip = Zip("ok.zip", {{"a..b", "x"}, {"..c/d", "y"}});
  std::vector<std::string> names;
  EXPECT_TRUE(FSUnzip(Path("dest"), zip, &names));
  EXPECT_THAT(names, ElementsAre("a..b", "..c/d"));
}

TEST_F(PlatformUtilsTest, UnzipFailures) {
  std::vector<std::string> names = {"untouched"};
  EXPECT_FALSE(FSUnzip(Path("out"), Path("missing.zip"), &names));
  Write("junk.zip", "PK\x03\x04 this is no archive");
  EXPECT_FALSE(FSUnzip(Path("out"), Path("junk.zip"), &names));
  // A file where a directory must go.
  const std::string zip = Zip("c.zip", {{"f", "1"}, {"f/g", "2"}});
  EXPECT_FALSE(FSUnzip(Path("out"), zip, &names));
  EXPECT_THAT(names, ElementsAre("untouched"));
  // Damaged compressed data fails the entry (inflate error or CRC).
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(
      FSReadFileAsBinary(Zip("d.zip", {{"f", std::string(4000, 'q')}}), &bytes));
  bytes[36] ^= 0x55;
  ASSERT_TRUE(FSWriteBinaryFile(Path("d.zip"), bytes.data(),
                                static_cast<int32_t>(bytes.size())));
  EXPECT_FALSE(FSUnzip(Path("out2"), Path("d.zip"), &names));
  EXPECT_THAT(names, ElementsAre("untouched"));
}

TEST_F(PlatformUtilsTest, ModificationDate) {
  platform::ErrorPtr error;
  EXPECT_EQ(GetFileModificationDate(Path("missing"), &error), ReferenceDate());
  EXPECT_EQ(error, nullptr);
  EXPECT_EQ(ReferenceDate(), absl::FromCivil(absl::CivilSecond(2001, 1, 1),
                                             absl::UTCTimeZone()));
  Write("f", "x");
  const absl::Time date = GetFileModificationDate(Path("f"), &error);
  EXPECT_LT(absl::AbsDuration(date - absl::Now()), absl::Hours(1));
  // Exists as a link, but its attributes cannot be read.
  fs::create_symlink(Path("loop2"), Path("loop1"));
  fs::create_symlink(Path("loop1"), Path("loop2"));
  platform::SystemLogCapture log;
  EXPECT_EQ(GetFileModificationDate(Path("loop1"), &error), ReferenceDate());
  ASSERT_NE(error, nullptr);
  EXPECT_THAT(log.Messages(),
              ElementsAre("Could not get file attributes for " + Path("loop1")));
}

TEST(MemorySizeTest, Formats) {
  const std::pair<int64_t, std::string> cases[] = {
      {0, "0 bytes"},
      {1024, "1024 bytes"},
      {1025, "1.00KB"},
      {1048576, "1024.00KB"},
      {1048577, "1.00MB"},
      {int64_t{3} << 30, "3.00GB"},
      {int64_t{5} << 40, "5.00TB"},
      {-5, "-5 bytes"},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(MakeMemorySizeString(bytes), text) << bytes;
  }
}

TEST(TimerTest, StopwatchAndOneShotAction) {
  EXPECT_GE(GetTimeSampleSeconds(), 0);
  SimpleTimer timer;
  EXPECT_EQ(timer.Mark(), 0);
  EXPECT_EQ(timer.GetElapsedTime(), 0);
  timer.Start();
  EXPECT_GE(timer.Mark(), 0);
  const double elapsed = timer.GetElapsedTime();
  const double since_mark = timer.GetElapsedTimeSinceMark();
  EXPECT_GE(since_mark, elapsed);
  EXPECT_LT(since_mark - elapsed, 0.5);
  timer.Reset();
  EXPECT_EQ(timer.GetElapsedTimeSinceMark(), 0);

  int calls = 0;
  double start = -1, end = -1;
  {
    ScopedTimerAction action([&](double s, double e) {
      ++calls;
      start = s;
      end = e;
    });
    action.End();
    action.End();
  }
  EXPECT_EQ(calls, 1);
  EXPECT_LE(start, end);
  {
    ScopedTimerAction never([&](double, double) { ++calls; });
  }
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(SecondsToMillis(1.2345), 1234u);
  EXPECT_GE(GetHardwareThreadCount(), 1);
}

TEST(AppFactsTest, NamesBundleAndLog) {
  // The bundle identifier is read once per process.
  lw_testing::ExpectInFreshProcess([] {
    EXPECT_STREQ(StringForBoolean(true), "YES");
    EXPECT_STREQ(StringForBoolean(false), "NO");
    const std::pair<int, std::string> idioms[] = {
        {0, "Phone"}, {1, "Pad"},         {2, "TV"}, {3, "CarPlay"},
        {4, "(unknown)"}, {5, "Mac"}, {-1, "(unknown)"}};
    for (const auto& [idiom, name] : idioms) {
      EXPECT_EQ(StringForUserInterfaceIdiom(idiom), name);
    }

    absl::SetFlag(&FLAGS_main_bundle_identifier, "");
    EXPECT_EQ(GetMainBundleIdentifier(), "");
    absl::SetFlag(&FLAGS_main_bundle_identifier, "org.example.app");
    absl::SetFlag(&FLAGS_main_bundle_version, "7");
    EXPECT_EQ(GetMainBundleIdentifier(), "org.example.app");
    absl::SetFlag(&FLAGS_main_bundle_identifier, "other");
    EXPECT_EQ(GetMainBundleIdentifier(), "org.example.app");  // cached
    EXPECT_EQ(GetMacAppVersionString(), "7");

    platform::AppServices::SetBundlePath(std::string(1024, 'b'));
    EXPECT_EQ(GetAppleAppBundlePath(), "");
    platform::AppServices::SetBundlePath("/apps/demo");
    EXPECT_EQ(GetAppleAppBundlePath(), "/apps/demo");
    platform::AppServices::SetBundlePath("");
    platform::AppServices::SetCachesDirectory("/c");
    platform::AppServices::SetDocumentsDirectory("/d");
    EXPECT_EQ(GetAppleAppCachesPath(), "/c");
    EXPECT_EQ(GetAppleAppDocumentsPath(), "/d");
    platform::AppServices::SetCachesDirectory("");
    platform::AppServices::SetDocumentsDirectory("");
    EXPECT_GT(iOSGetFreeMemory(), 0);
    void* block = malloc_128(100);
    EXPECT_NE(block, nullptr);
    free_128(block);

    platform::SystemLogCapture log;
    iOSThreadSafeLogUTF8("x=%d %s", 5, "\xc3\xa9");
    // An empty format, from a variable: compilers warn of an empty literal
    // one, and of a variable one that has no arguments.
    const char* empty = "";
    iOSThreadSafeLogUTF8(empty, 0);
    iOSThreadSafeLogUTF8(nullptr);
    iOSPrintDeviceInfo();
    NSQuietLog("dropped %d", 1);
    ::testing::internal::CaptureStdout();
    NSQuietLog(nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "nil\n");
    iOSLogCallstack();
    const std::vector<std::string> messages = log.Messages();
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0], "x=5 \xc3\xa9");
    EXPECT_EQ(messages[1], " ");
    EXPECT_EQ(messages[2], " ");
    EXPECT_THAT(messages[3], StartsWith("\n"));
  });
}

}  // namespace
}  // namespace pagelight
