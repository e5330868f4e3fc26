#include "stashbox/file/file_storage.h"

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "stashbox/file/open_context.h"
#include "stashbox/file/test_backend.h"
#include "util/task/status_matchers.h"

namespace stashbox {
namespace {

using ::stashbox::testing::MemoryBackend;
using ::stashbox::testing::StringInputStream;
using ::stashbox::testing::StringOutputStream;
using ::stashbox::testing::TagTransform;
using ::stashbox::testing::U;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAre;
using ::util::testing::IsOkAndHolds;
using ::util::testing::StatusIs;

class FileStorageTest : public ::testing::Test {
 protected:
  FileStorageTest() : storage_(FileStorage::Create()) {
    auto mem = std::make_unique<MemoryBackend>();
    mem_ = mem.get();
    mem_->AddFile("/f", "content");
    EXPECT_OK(storage_->RegisterBackend("mem", std::move(mem)));
    EXPECT_OK(storage_->RegisterTransform(
        "A", [] { return std::make_unique<TagTransform>("A"); }));
    EXPECT_OK(
        storage_->RegisterTransform("B", std::make_unique<TagTransform>("B")));
  }

  std::unique_ptr<FileStorage> storage_;
  MemoryBackend* mem_;
};

TEST_F(FileStorageTest, Registration) {
  bool called = false;
  EXPECT_THAT(
      storage_->RegisterBackend("mem",
                                [&called] {
                                  called = true;
                                  return std::make_unique<MemoryBackend>();
                                }),
      StatusIs(absl::StatusCode::kAlreadyExists,
               "Factory for mem already registered"));
  EXPECT_FALSE(called);
  EXPECT_THAT(
      storage_->RegisterTransform("A", std::make_unique<TagTransform>("x")),
      StatusIs(absl::StatusCode::kAlreadyExists,
               "Factory for A already registered"));
  // The first back end stays.
  EXPECT_THAT(storage_->GetBackendForFile(U("mem:/f")), IsOkAndHolds(mem_));
  EXPECT_THAT(storage_->GetRegisteredBackendSchemes(),
              IsOkAndHolds(ElementsAre("mem")));
  EXPECT_THAT(storage_->GetRegisteredTransformNames(),
              IsOkAndHolds(UnorderedElementsAre("A", "B")));
}

TEST_F(FileStorageTest, UnknownSchemeAndTransform) {
  EXPECT_THAT(storage_->FileExists(U("Mem:/f")),
              StatusIs(absl::StatusCode::kUnimplemented,
                       "Backend scheme Mem not implemented"));
  EXPECT_THAT(storage_->OpenForRead(U("mem:/f#transform=A+gzip(level=9)")),
              StatusIs(absl::StatusCode::kUnimplemented,
                       "Transform gzip not implemented"));
  EXPECT_THAT(
      storage_->OpenForRead(U("mem:/f#transform=-x")),
      StatusIs(absl::StatusCode::kUnimplemented, "Transform  not implemented"));
  // The unregistered transform is reported before mapping is refused.
  EXPECT_THAT(storage_->OpenForReadOnlyMemoryMap(U("mem:/f#transform=zip")),
              StatusIs(absl::StatusCode::kUnimplemented,
                       "Transform zip not implemented"));
  EXPECT_THAT(storage_->OpenForReadOnlyMemoryMap(U("mem:/f#transform=A")),
              StatusIs(absl::StatusCode::kUnimplemented,
                       "OpenForReadOnlyMemoryMap does not support transforms"));
}

TEST(ParseTransformNamesTest, Fragments) {
  EXPECT_THAT(ParseTransformNames(U("s:/f")), IsOkAndHolds(IsEmpty()));
  EXPECT_THAT(ParseTransformNames(U("s:/f#anchor")), IsOkAndHolds(IsEmpty()));
  EXPECT_THAT(ParseTransformNames(U("s:/f#transform%3Da")),
              IsOkAndHolds(IsEmpty()));
  EXPECT_THAT(ParseTransformNames(U("s:/f#transform=gzip(level=9)+crc&mode=r")),
              IsOkAndHolds(ElementsAre("gzip", "crc")));
  EXPECT_THAT(ParseTransformNames(U("s:/f#transform=a_1+(x)")),
              IsOkAndHolds(ElementsAre("a_1", "")));
  for (const char* text :
       {"s:/f#transform=", "s:/f#transform=a++b", "s:/f#transform=a+"}) {
    EXPECT_THAT(
        ParseTransformNames(U(text)),
        StatusIs(absl::StatusCode::kInvalidArgument, "Invalid fragment spec"))
        << text;
  }
  EXPECT_EQ(JoinTransformSpecs({}), "");
  EXPECT_EQ(JoinTransformSpecs({"a", "b(x=1)"}), "transform=a+b(x=1)");
}

TEST_F(FileStorageTest, FirstNamedTransformIsOutermost) {
  const Uri uri = U("mem:/g#transform=A+B");
  EXPECT_OK(WriteStringToFile(*storage_, uri, "x"));
  // Written data passes through A first.
  EXPECT_EQ(mem_->entries().at("/g").data, "x<A><B>");
  // Read data passes through A last.
  EXPECT_THAT(ReadFileToString(*storage_, uri), IsOkAndHolds("x<A><B><B><A>"));
  // Without the fragment the bytes are read as stored.
  EXPECT_THAT(ReadFileToString(*storage_, U("mem:/g")),
              IsOkAndHolds("x<A><B>"));
  // A transform without the operation refuses it; the anchor is no
  // transform at all.
  EXPECT_THAT(storage_->OpenForAppend(uri),
              StatusIs(absl::StatusCode::kUnimplemented,
                       "WrapForAppend unimplemented"));
  EXPECT_OK(storage_->OpenForAppend(U("mem:/g#top")).status());
}

TEST_F(FileStorageTest, ReadFileToStringCutsShortRead) {
  // A transform that delivers fewer bytes than the stored size.
  class Truncate : public Transform {
   public:
    absl::Status WrapForRead(
        const Uri&, std::unique_ptr<InputStream>,
        std::unique_ptr<InputStream>* outer) const override {
      *outer = std::make_unique<StringInputStream>("ab");
      return absl::OkStatus();
    }
  };
  ASSERT_OK(storage_->RegisterTransform("T", std::make_unique<Truncate>()));
  EXPECT_THAT(ReadFileToString(*storage_, U("mem:/f#transform=T")),
              IsOkAndHolds("ab"));
  EXPECT_THAT(ReadFileToString(*storage_, U("mem:/f")),
              IsOkAndHolds("content"));
  EXPECT_THAT(ReadFileToString(*storage_, U("mem:/none")),
              StatusIs(absl::StatusCode::kNotFound));
}

TEST(ReadInputStreamToStringTest, ReadsToTheEnd) {
  EXPECT_THAT(ReadInputStreamToString(std::make_unique<StringInputStream>("")),
              IsOkAndHolds(""));
  const std::string big(10000, 'z');
  EXPECT_THAT(ReadInputStreamToString(std::make_unique<StringInputStream>(big)),
              IsOkAndHolds(big));
}

TEST_F(FileStorageTest, ForwardsToTheBackend) {
  EXPECT_OK(storage_->FileExists(U("mem:/f")));
  EXPECT_THAT(storage_->GetFileSize(U("mem:/f#transform=anything")),
              IsOkAndHolds(7u));
  EXPECT_OK(storage_->RecursivelyCreateDirectory(U("mem:/d/e")));
  EXPECT_OK(storage_->IsDirectory(U("mem:/d")));
  ASSERT_OK_AND_ASSIGN(FileStatistics stats, storage_->Stat(U("mem:/d/e")));
  EXPECT_TRUE(stats.is_directory);
  ASSERT_OK_AND_ASSIGN(std::vector<Uri> children,
                       storage_->GetChildren(U("mem:/")));
  EXPECT_THAT(children, ElementsAre(U("mem:/d"), U("mem:/f")));
  EXPECT_OK(storage_->RenameFile(U("mem:/f"), U("mem:/d/f")));
  ASSERT_OK_AND_ASSIGN(std::vector<Uri> matches,
                       storage_->GetMatchingPaths(U("mem:/"), "d/?"));
  EXPECT_THAT(matches, ElementsAre(U("mem:/d/e"), U("mem:/d/f")));
  int64_t files = 0, dirs = 0;
  EXPECT_OK(storage_->DeleteRecursively(U("mem:/d"), &files, &dirs));
  EXPECT_THAT(storage_->FileExists(U("mem:/d/f")),
              StatusIs(absl::StatusCode::kNotFound));
}

TEST_F(FileStorageTest, RenameAcrossSchemesFails) {
  ASSERT_OK(storage_->RegisterBackend(
      "other", [] { return std::make_unique<MemoryBackend>(); }));
  EXPECT_THAT(storage_->RenameFile(U("mem:/f"), U("other:/f")),
              StatusIs(absl::StatusCode::kUnimplemented,
                       "Renaming mem:/f to other:/f not implemented"));
  EXPECT_THAT(storage_->RenameFile(U("mem:/f"), U("none:/f")),
              StatusIs(absl::StatusCode::kUnimplemented,
                       "Backend scheme none not implemented"));
}

TEST_F(FileStorageTest, FilesExistAcrossSchemes) {
  ASSERT_OK(storage_->RegisterBackend("other", [] {
    auto backend = std::make_unique<MemoryBackend>();
    backend->AddFile("/o", "");
    return backend;
  }));
  std::vector<absl::Status> status = {absl::CancelledError("kept")};
  const std::vector<Uri> uris = {U("other:/o"), U("mem:/f"), U("nope:/x"),
                                 U("other:/missing"), U("mem:/f")};
  EXPECT_FALSE(storage_->FilesExist(uris, &status));
  ASSERT_EQ(status.size(), 6u);
  EXPECT_THAT(status[0], StatusIs(absl::StatusCode::kCancelled, "kept"));
  EXPECT_OK(status[1]);
  EXPECT_OK(status[2]);
  EXPECT_THAT(status[3], StatusIs(absl::StatusCode::kUnimplemented,
                                  "Backend scheme nope not implemented"));
  EXPECT_THAT(status[4], StatusIs(absl::StatusCode::kNotFound));
  EXPECT_OK(status[5]);

  EXPECT_FALSE(storage_->FilesExist(uris, nullptr));
  EXPECT_TRUE(storage_->FilesExist({U("other:/o"), U("mem:/f")}, nullptr));
  EXPECT_TRUE(storage_->FilesExist({}, nullptr));
}

TEST_F(FileStorageTest, ExecutablePath) {
  const Uri exe = storage_->GetExecutablePath();
  EXPECT_EQ(exe.scheme(), "file");
  EXPECT_THAT(exe.ToString(), StartsWith("file:/"));
  EXPECT_EQ(exe.path_segments().back(), "stashbox_file_test");
}

TEST_F(FileStorageTest, OpenContextChainsTransforms) {
  const Uri uri = U("mem:/f#transform=A+B");
  ASSERT_OK_AND_ASSIGN(std::vector<const Transform*> transforms,
                       storage_->GetTransformsForFile(uri));
  const OpenContext context(storage_.get(), mem_, &transforms, uri);
  EXPECT_TRUE(context.HasTransforms());
  EXPECT_EQ(context.uri(), uri);

  std::string sink;
  auto base = std::make_unique<StringOutputStream>(&sink);
  OutputStream* base_pointer = base.get();
  std::unique_ptr<OutputStream> outer;
  ASSERT_OK_AND_ASSIGN(
      std::vector<OutputStream*> layers,
      context.ChainTransformsForWrite(std::move(base), &outer));
  ASSERT_EQ(layers.size(), 3u);
  EXPECT_EQ(layers.front(), outer.get());
  EXPECT_EQ(layers.back(), base_pointer);
  EXPECT_OK(outer->Append("x"));
  EXPECT_EQ(sink, "x<A><B>");

  ASSERT_OK_AND_ASSIGN(std::unique_ptr<InputStream> in,
                       ReadStreamOpener().Open(context));
  EXPECT_THAT(ReadInputStreamToString(std::move(in)),
              IsOkAndHolds("content<B><A>"));
  EXPECT_THAT(AppendStreamOpener().Open(context),
              StatusIs(absl::StatusCode::kUnimplemented,
                       "WrapForAppend unimplemented"));
  EXPECT_THAT(ReadOnlyMemoryRegionOpener().Open(context),
              StatusIs(absl::StatusCode::kUnavailable,
                       "Transforms incompatible with memory regions"));

  const std::vector<const Transform*> none;
  const OpenContext plain(storage_.get(), mem_, &none, U("mem:/f"));
  EXPECT_FALSE(plain.HasTransforms());
  // Without transforms the region opener asks the back end.
  EXPECT_THAT(ReadOnlyMemoryRegionOpener().Open(plain),
              StatusIs(absl::StatusCode::kUnimplemented, "map"));
  ASSERT_OK_AND_ASSIGN(std::unique_ptr<OutputStream> out,
                       WriteStreamOpener().Open(plain));
  EXPECT_OK(out->Append("new"));
  EXPECT_EQ(mem_->entries().at("/f").data, "new");
}

}  // namespace
}  // namespace stashbox
