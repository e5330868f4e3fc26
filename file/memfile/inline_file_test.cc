#include "file/memfile/inline_file.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/strings/cord.h"
#include "absl/strings/match.h"
#include "file/base/file.h"
#include "file/base/filefactory.h"
#include "file/base/filesystem.h"
#include "file/base/helpers.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tech/file/fs_statistics.pb.h"
#include "tech/file/stat.pb.h"
#include "util/task/status_matchers.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The whole contents of an inline path, or the open failure.
absl::StatusOr<std::string> ReadInline(const std::string& path) {
  File* f = nullptr;
  absl::Status status = file::Open(path, "r", &f, file::Defaults());
  if (!status.ok()) return status;
  std::string contents;
  status = file::ReadFileToString(f, &contents, file::Defaults());
  const absl::Status closed = f->Close(file::Defaults());
  if (!status.ok()) return status;
  if (!closed.ok()) return closed;
  return contents;
}

FileFactory* InlineFactory() {
  FileFactory* factory = nullptr;
  EXPECT_OK(FileFactory::Find("/inline/empty", &factory, file::Defaults()));
  return factory;
}

TEST(InlineFileTest, Base64Paths) {
  EXPECT_EQ(GetInlineFilename("abc"), "/inline/b64/YWJj");
  EXPECT_THAT(ReadInline("/inline/b64/YWJj"), util::testing::IsOkAndHolds("abc"));
  tech::file::StatProto stat;
  ASSERT_OK(file::Stat("/inline/b64/YWJj", &stat, file::Defaults()));
  EXPECT_EQ(stat.length(), 3);
  EXPECT_EQ(stat.encoding(), "b64");
  EXPECT_EQ(stat.mode(), 292);
  EXPECT_EQ(stat.owner(), "nobody");
  EXPECT_EQ(stat.group(), "none");
  EXPECT_TRUE(stat.immutable());
  EXPECT_EQ(stat.file_type(), tech::file::FILE);

  // Through the opened file: the in-memory file's own status.
  File* f = nullptr;
  ASSERT_OK(file::Open("/inline/b64/YWJj", "r", &f, file::Defaults()));
  tech::file::StatProto opened;
  ASSERT_OK(f->Stat(&opened, file::Defaults()));
  EXPECT_EQ(opened.mode(), 438);
  EXPECT_EQ(opened.encoding(), "");
  EXPECT_EQ(f->filename(), "/inline/b64/YWJj");
  ASSERT_OK(f->Close(file::Defaults()));

  // Standard base64 with "/" and "+" in the data piece.
  EXPECT_THAT(ReadInline("/inline/b64/+/+/"),
              util::testing::IsOkAndHolds(std::string("\xfb\xff\xbf")));
  EXPECT_THAT(ReadInline("/inline/b64/"), util::testing::IsOkAndHolds(""));
}

TEST(InlineFileTest, EveryBuilderRoundTrips) {
  std::mt19937 gen(5);
  std::string data(3000, '\0');
  for (char& c : data) c = static_cast<char>(gen());
  data += "/+%41%2f% plain text %";
  for (const std::string& sample :
       {data, std::string("%41"), std::string("a+b c"), std::string("%"),
        std::string(1, '\0')}) {
    for (const std::string& path :
         {GetInlineFilename(sample), GetCompressedInlineFilename(sample),
          GetUrlEncodedInlineFilename(sample)}) {
      EXPECT_THAT(ReadInline(path), util::testing::IsOkAndHolds(sample))
          << path.substr(0, 40);
    }
  }
  EXPECT_TRUE(absl::StartsWith(GetCompressedInlineFilename("abc"),
                               "/inline/brk/"));
  EXPECT_EQ(GetUrlEncodedInlineFilename("a b%41"), "/inline/url/a%20b%2541");
  // A bare "+" of a hand-written path is a space.
  EXPECT_THAT(ReadInline("/inline/url/a+b"), util::testing::IsOkAndHolds("a b"));
}

TEST(InlineFileTest, TheEmptyFile) {
  for (const std::string& path :
       {GetInlineFilename(""), GetCompressedInlineFilename(""),
        GetUrlEncodedInlineFilename("")}) {
    EXPECT_EQ(path, "/inline/empty");
  }
  EXPECT_THAT(ReadInline("/inline/empty"), util::testing::IsOkAndHolds(""));
  EXPECT_THAT(ReadInline("/inline/empty/anything"),
              util::testing::IsOkAndHolds(""));
  tech::file::StatProto stat;
  ASSERT_OK(InlineFactory()->Stat("/inline/empty", &stat, file::Defaults()));
  EXPECT_EQ(stat.length(), 0);
  EXPECT_EQ(stat.encoding(), "empty");
}

TEST(InlineFileTest, BadPaths) {
  struct Case {
    std::string path;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"/inline/b64",
       "inline file path '/inline/b64' should contain exactly 3 slashes."},
      {"inline/b64/x", "inline file path 'inline/b64/x' must be absolute."},
      {"/other/b64/x",
       "inline file path '/other/b64/x' does not start with /inline"},
      {"/inline/xyz/x", "Unknown inline file format: xyz"},
      {"/inline/b64/a", "Could not base64 decode data a"},
      {"/inline/brk/YWJj", "Brioko could not decompress data contained in YWJj"},
      {"/inline/brk/@@", "Could not base64 decode data @@"},
  };
  FileFactory* factory = InlineFactory();
  for (const Case& c : cases) {
    File* f = nullptr;
    EXPECT_EQ(factory->Open(c.path, "r", &f, file::Defaults()),
              absl::NotFoundError(c.message));
    EXPECT_EQ(f, nullptr);
    if (c.path == "/inline/b64") continue;  // a directory for Stat
    tech::file::StatProto stat;
    EXPECT_EQ(factory->Stat(c.path, &stat, file::Defaults()),
              absl::NotFoundError(c.message));
  }
}

TEST(InlineFileTest, Directories) {
  FileFactory* factory = InlineFactory();
  for (const char* path : {"/inline", "/inline/", "/inline/url",
                           "/inline/url/", "/inline/b64", "/inline/brk/"}) {
    tech::file::StatProto stat;
    ASSERT_OK(factory->Stat(path, &stat, file::Defaults())) << path;
    EXPECT_EQ(stat.file_type(), tech::file::DIRECTORY);
    EXPECT_EQ(stat.mode(), 73);
    EXPECT_TRUE(stat.sticky());
    tech::file::FSStat fs;
    ASSERT_OK(factory->FSStat(path, &fs, file::Defaults()));
    EXPECT_EQ(fs.total_bytes().low(), 0);
  }
  tech::file::FSStat fs;
  ASSERT_OK(factory->FSStat("/inline/b64/YWJj", &fs, file::Defaults()));
  EXPECT_EQ(fs.total_bytes().low(), 3);
  EXPECT_EQ(fs.used_bytes().low(), 3);
  EXPECT_EQ(fs.available_bytes().low(), 0);
  EXPECT_EQ(factory->FSStat("/inline/b64/YWJj", nullptr, file::Defaults()),
            absl::InvalidArgumentError("Null tech::file::FSStat passed in."));
}

TEST(InlineFileTest, ModesAndMatching) {
  FileFactory* factory = InlineFactory();
  File* f = nullptr;
  EXPECT_EQ(factory->Open("/inline/b64/YWJj", "w", &f, file::Defaults()),
            absl::InvalidArgumentError(
                "InlineFile only supports mode \"r\", but was given \"w\"."));
  EXPECT_EQ(factory->Create("/inline/b64/YWJj", "r+"), nullptr);
  File* created = factory->Create("/inline/b64/YWJj", "r");
  ASSERT_NE(created, nullptr);
  EXPECT_TRUE(created->Open());
  ASSERT_OK(created->Close(file::Defaults()));

  std::vector<std::string> names;
  EXPECT_TRUE(factory->Match("/inline/b64/YWJj", &names, file::MatchType()));
  EXPECT_THAT(names, ElementsAre("/inline/b64/YWJj"));
  names.clear();
  EXPECT_TRUE(factory->Match("/inline/b64/a", &names, file::MatchType()));
  EXPECT_THAT(names, IsEmpty());
  EXPECT_FALSE(factory->Match("/inline/b64/*", &names, file::MatchType()));
  EXPECT_EQ(factory->Match(
                "/inline/b64/*",
                [](absl::string_view, const absl::StatusOr<tech::file::StatProto>&,
                   bool*) {},
                file::Defaults()),
            absl::UnimplementedError(
                "Unsupported match request \"/inline/b64/*\". Inline files "
                "have limited match support"));
  file::Operation op;
  EXPECT_FALSE(
      factory->MatchWithOp("/inline/*", &names, file::MatchType(), &op));
  EXPECT_EQ(op.status().code(), absl::StatusCode::kUnimplemented);
  EXPECT_EQ(factory->Delete("/inline/b64/YWJj", file::Defaults()).code(),
            absl::StatusCode::kUnimplemented);
}

}  // namespace
