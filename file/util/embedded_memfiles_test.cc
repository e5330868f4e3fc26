#include "file/util/embedded_memfiles.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/status/status.h"
#include "absl/strings/cord.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "file/base/file.h"
#include "file/base/filefactory.h"
#include "file/base/options.pb.h"
#include "file/memfile/memfile.h"
#include "file/util/filetoc.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "security/util/md5.h"
#include "strings/memblock.h"
#include "tech/file/stat.pb.h"
#include "util/task/status_matchers.h"

extern "C" {
const FileToc* embedded_memfiles_test_data_create();
int embedded_memfiles_test_data_size();
const FileToc* embedded_empty_test_data_create();
int embedded_empty_test_data_size();
}

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

constexpr char kTranslit[] = "quillondata/i18n/translit/";

std::vector<std::string> Registered(absl::string_view prefix) {
  std::vector<std::string> paths;
  for (const std::string& path : ListMemFiles()) {
    if (absl::StartsWith(path, prefix)) paths.push_back(path);
  }
  return paths;
}

std::string ReadPath(const std::string& path) {
  File* f = nullptr;
  EXPECT_OK(file::Open(path, "r", &f, file::Defaults())) << path;
  if (f == nullptr) return "<unreadable>";
  absl::Cord out;
  EXPECT_OK(f->PRead(0, &out, f->Size(), file::Defaults()));
  EXPECT_OK(f->Close(file::Defaults()));
  return std::string(out);
}

bool Logged(const absl::CaptureLogSink& sink, absl::string_view text) {
  for (const std::string& m : sink.Messages()) {
    if (absl::StrContains(m, text)) return true;
  }
  return false;
}

TEST(FileTocTest, GeneratedLayout) {
  const FileToc* toc = embedded_memfiles_test_data_create();
  ASSERT_EQ(embedded_memfiles_test_data_size(), 4);
  std::vector<std::string> names;
  for (const FileToc* e = toc; e->name != nullptr; ++e) {
    names.push_back(e->name);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(e->data) % 16, 0u) << e->name;
    EXPECT_EQ(e->data[e->size], '\0') << e->name;
    security::MD5 md5;
    md5.Update(absl::string_view(e->data, e->size));
    EXPECT_EQ(md5.Digest(),
              std::string(reinterpret_cast<const char*>(e->digest), 16))
        << e->name;
  }
  // Byte order: "." sorts before the capitals.
  EXPECT_THAT(names, ElementsAre("quillondata/i18n/translit/.hidden.txt",
                                 "quillondata/i18n/translit/Any-Test.txt",
                                 "quillondata/i18n/translit/Latin-Test.txt",
                                 "quillondata/ten.bin"));
  EXPECT_EQ(std::string(toc[3].data, toc[3].size), "0123456789");
  // The end mark is all zero.
  const FileToc& end = toc[4];
  EXPECT_EQ(end.data, nullptr);
  EXPECT_EQ(end.size, 0u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(end.digest), 16),
            std::string(16, '\0'));

  EXPECT_EQ(embedded_empty_test_data_size(), 0);
  EXPECT_EQ(embedded_empty_test_data_create()->name, nullptr);
}

TEST(EmbeddedMemfilesTest, ImportMakesEveryEntryReadable) {
  const FileToc* toc = embedded_memfiles_test_data_create();
  std::vector<std::string> expected;
  {
    EmbeddedMemfiles memfiles;
    ASSERT_TRUE(memfiles.Import(toc, "/memfile/imp"));
    for (const FileToc* e = toc; e->name != nullptr; ++e) {
      const std::string path = absl::StrCat("/memfile/imp/", e->name);
      EXPECT_EQ(ReadPath(path), std::string(e->data, e->size));
      expected.push_back(path);
    }
    EXPECT_THAT(Registered("/memfile/imp/"), ElementsAreArray(expected));

    // Imported without mapping: blocks are copies.
    File* f = nullptr;
    ASSERT_OK(file::Open("/memfile/imp/quillondata/ten.bin", "r", &f,
                         file::Defaults()));
    EXPECT_EQ(f->TryMMap(0, 4), nullptr);
    std::unique_ptr<VANTRx_strings::MemBlock> block(f->GetMemBlock(2, 4, 0));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(block->data(), block->length()), "2345");
    EXPECT_OK(f->Close(file::Defaults()));
  }
  // Destroying the importer unregistered its paths.
  EXPECT_THAT(Registered("/memfile/imp/"), IsEmpty());
}

TEST(EmbeddedMemfilesTest, MountMustBeUnderMemfile) {
  EmbeddedMemfiles memfiles;
  const std::vector<std::string> before = ListMemFiles();
  for (const char* mount : {"/mem", "memfile", "/memfil"}) {
    absl::CaptureLogSink sink;
    EXPECT_FALSE(memfiles.Import(embedded_memfiles_test_data_create(), mount));
    EXPECT_TRUE(Logged(
        sink, absl::StrCat("Embedded memfile path not anchored at /memfile:",
                           mount)))
        << mount;
  }
  EXPECT_FALSE(memfiles.Import(nullptr, "/memfile"));
  EXPECT_EQ(ListMemFiles(), before);
}

TEST(EmbeddedMemfilesTest, TrailingSlashAndEmptyTables) {
  EmbeddedMemfiles memfiles;
  ASSERT_TRUE(memfiles.Import(embedded_memfiles_test_data_create(),
                              "/memfile/", kAllowMMap));
  EXPECT_EQ(ReadPath("/memfile/quillondata/ten.bin"), "0123456789");
  const std::vector<std::string> before = ListMemFiles();
  EXPECT_TRUE(memfiles.Import(embedded_empty_test_data_create(), "/memfile"));
  EXPECT_EQ(ListMemFiles(), before);
}

TEST(EmbeddedMemfilesTest, MatchListsTheTableInOrder) {
  EmbeddedMemfiles memfiles;
  ASSERT_TRUE(memfiles.Import(embedded_memfiles_test_data_create(),
                              "/memfile/match"));
  const std::string dir = absl::StrCat("/memfile/match/", kTranslit);
  std::vector<std::string> names;
  ASSERT_TRUE(File::Match(absl::StrCat(dir, "*.txt").c_str(), &names));
  EXPECT_THAT(names, ElementsAre(dir + "Any-Test.txt", dir + "Latin-Test.txt"));
  names.clear();
  ASSERT_TRUE(File::ExtendedMatch(absl::StrCat(dir, "*.txt").c_str(), &names,
                                  1));
  EXPECT_THAT(names, ElementsAre(dir + ".hidden.txt", dir + "Any-Test.txt",
                                 dir + "Latin-Test.txt"));
}

TEST(RegisterBuiltInFileTest, RegistersUnderThePrefixWithMapping) {
  file::memfile::RegisterBuiltInFile("builtin", embedded_memfiles_test_data_create());
  file::memfile::RegisterBuiltInFile(nullptr, embedded_empty_test_data_create());
  const std::vector<std::string> paths = Registered("/memfile/builtin/");
  ASSERT_EQ(paths.size(), 4u);
  EXPECT_EQ(paths[3], "/memfile/builtin/quillondata/ten.bin");
  File* f = nullptr;
  ASSERT_OK(file::Open(paths[3], "r", &f, file::Defaults()));
  std::unique_ptr<VANTRx_strings::MemBlock> block(f->TryMMap(0, 10));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->data(), embedded_memfiles_test_data_create()[3].data);
  EXPECT_OK(f->Close(file::Defaults()));
  for (const std::string& path : paths) EXPECT_TRUE(MemFileUnregister(path));
}

TEST(RegisterBuiltInFileDeathTest, NullTableIsFatal) {
  EXPECT_DEATH(file::memfile::RegisterBuiltInFile("x", nullptr),
               "toc != nullptr");
}

}  // namespace
