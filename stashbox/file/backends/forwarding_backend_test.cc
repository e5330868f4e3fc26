#include "stashbox/file/backends/forwarding_backend.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "search/common/quillon_uri/uri_builder.h"
#include "stashbox/file/test_backend.h"
#include "util/task/status_matchers.h"

namespace stashbox {
namespace backends {
namespace {

using ::search_common::quillon_uri::UriBuilder;
using ::stashbox::testing::MemoryBackend;
using ::stashbox::testing::Texts;
using ::stashbox::testing::U;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::util::testing::IsOkAndHolds;
using ::util::testing::StatusIs;

// A memory back end that logs each operation it is asked for, with its URIs.
class RecordingBackend : public MemoryBackend {
 public:
  const std::vector<std::string>& calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }

  absl::StatusOr<std::unique_ptr<InputStream>> OpenForRead(
      const Uri& uri) const override {
    Record("OpenForRead", uri);
    return MemoryBackend::OpenForRead(uri);
  }
  absl::StatusOr<std::unique_ptr<RandomAccessFile>> OpenForRandomRead(
      const Uri& uri) const override {
    Record("OpenForRandomRead", uri);
    return MemoryBackend::OpenForRandomRead(uri);
  }
  absl::StatusOr<std::unique_ptr<OutputStream>> OpenForWrite(
      const Uri& uri) const override {
    Record("OpenForWrite", uri);
    return MemoryBackend::OpenForWrite(uri);
  }
  absl::StatusOr<std::unique_ptr<OutputStream>> OpenForAppend(
      const Uri& uri) const override {
    Record("OpenForAppend", uri);
    return MemoryBackend::OpenForAppend(uri);
  }
  absl::StatusOr<std::unique_ptr<ReadOnlyMemoryRegion>>
  OpenForReadOnlyMemoryMap(const Uri& uri) const override {
    Record("OpenForReadOnlyMemoryMap", uri);
    return MemoryBackend::OpenForReadOnlyMemoryMap(uri);
  }
  absl::Status FileExists(const Uri& uri) const override {
    Record("FileExists", uri);
    return MemoryBackend::FileExists(uri);
  }
  absl::StatusOr<std::vector<Uri>> GetChildren(const Uri& uri) const override {
    Record("GetChildren", uri);
    return MemoryBackend::GetChildren(uri);
  }
  absl::StatusOr<FileStatistics> Stat(const Uri& uri) const override {
    Record("Stat", uri);
    return MemoryBackend::Stat(uri);
  }
  absl::Status DeleteFile(const Uri& uri) const override {
    Record("DeleteFile", uri);
    return MemoryBackend::DeleteFile(uri);
  }
  absl::Status CreateDirectory(const Uri& uri) const override {
    Record("CreateDirectory", uri);
    return MemoryBackend::CreateDirectory(uri);
  }
  absl::Status DeleteDirectory(const Uri& uri) const override {
    Record("DeleteDirectory", uri);
    return MemoryBackend::DeleteDirectory(uri);
  }
  absl::StatusOr<uint64_t> GetFileSize(const Uri& uri) const override {
    Record("GetFileSize", uri);
    return MemoryBackend::GetFileSize(uri);
  }
  absl::Status RenameFile(const Uri& from, const Uri& to) const override {
    Record("RenameFile", from, &to);
    return MemoryBackend::RenameFile(from, to);
  }

 private:
  void Record(absl::string_view op, const Uri& uri,
              const Uri* second = nullptr) const {
    std::string call = absl::StrCat(op, " ", uri.ToString());
    if (second != nullptr) absl::StrAppend(&call, " ", second->ToString());
    calls_.push_back(std::move(call));
  }

  mutable std::vector<std::string> calls_;
};

// "fwd" URIs are "mem" URIs of the same path; a path holding "bad" cannot
// be rewritten and one holding "odd" cannot be mapped back.
class SchemeSwapBackend : public ForwardingBackend {
 public:
  using ForwardingBackend::ForwardingBackend;

  absl::StatusOr<Uri> RewriteUri(const Uri& uri) const override {
    if (absl::StrContains(uri.Path(), "bad")) {
      return absl::PermissionDeniedError(
          absl::StrCat("cannot rewrite ", uri.Path()));
    }
    return UriBuilder(uri).set_scheme("mem").Build();
  }
  absl::StatusOr<Uri> ReverseRewriteUri(const Uri& uri) const override {
    if (absl::StrContains(uri.Path(), "odd")) {
      return absl::DataLossError(absl::StrCat("cannot map back ", uri.Path()));
    }
    return UriBuilder(uri).set_scheme("fwd").Build();
  }
};

using Operation = std::function<absl::Status(const Backend&, const Uri&)>;

// Each forwarded operation of one URI, reduced to its status.
std::vector<std::pair<std::string, Operation>> ForwardedOperations() {
  return {
      {"OpenForRead",
       [](const Backend& b, const Uri& u) { return b.OpenForRead(u).status(); }},
      {"OpenForRandomRead",
       [](const Backend& b, const Uri& u) {
         return b.OpenForRandomRead(u).status();
       }},
      {"OpenForWrite",
       [](const Backend& b, const Uri& u) {
         return b.OpenForWrite(u).status();
       }},
      {"OpenForAppend",
       [](const Backend& b, const Uri& u) {
         return b.OpenForAppend(u).status();
       }},
      {"OpenForReadOnlyMemoryMap",
       [](const Backend& b, const Uri& u) {
         return b.OpenForReadOnlyMemoryMap(u).status();
       }},
      {"FileExists",
       [](const Backend& b, const Uri& u) { return b.FileExists(u); }},
      {"GetChildren",
       [](const Backend& b, const Uri& u) { return b.GetChildren(u).status(); }},
      {"Stat", [](const Backend& b, const Uri& u) { return b.Stat(u).status(); }},
      {"DeleteFile",
       [](const Backend& b, const Uri& u) { return b.DeleteFile(u); }},
      {"CreateDirectory",
       [](const Backend& b, const Uri& u) { return b.CreateDirectory(u); }},
      {"DeleteDirectory",
       [](const Backend& b, const Uri& u) { return b.DeleteDirectory(u); }},
      {"GetFileSize",
       [](const Backend& b, const Uri& u) { return b.GetFileSize(u).status(); }},
      {"RenameFile",
       [](const Backend& b, const Uri& u) {
         return b.RenameFile(u, U("fwd:/renamed"));
       }},
  };
}

class ForwardingBackendTest : public ::testing::Test {
 protected:
  RecordingBackend wrapped_;
  SchemeSwapBackend backend_{&wrapped_};
};

TEST_F(ForwardingBackendTest, EachOperationReachesTheWrappedBackEndRewritten) {
  for (const auto& [name, operation] : ForwardedOperations()) {
    wrapped_.ClearCalls();
    operation(backend_, U("fwd:/d/f")).IgnoreError();
    std::string expected = absl::StrCat(name, " mem:/d/f");
    if (name == "RenameFile") expected += " mem:/renamed";
    EXPECT_THAT(wrapped_.calls(), ElementsAre(expected));
  }
}

TEST_F(ForwardingBackendTest, ResultsComeBackAsTheWrappedBackEndGaveThem) {
  wrapped_.AddDirectory("/d");
  wrapped_.AddFile("/d/f", "12345");
  EXPECT_THAT(backend_.GetFileSize(U("fwd:/d/f")), IsOkAndHolds(5));
  EXPECT_THAT(backend_.Stat(U("fwd:/d/missing")),
              StatusIs(absl::StatusCode::kNotFound, "/d/missing"));
  EXPECT_THAT(backend_.OpenForRandomRead(U("fwd:/d/f")),
              StatusIs(absl::StatusCode::kUnimplemented, "random"));

  absl::StatusOr<std::unique_ptr<OutputStream>> out =
      backend_.OpenForWrite(U("fwd:/d/g"));
  ASSERT_OK(out);
  ASSERT_OK((*out)->Append("written"));
  EXPECT_EQ(wrapped_.entries().at("/d/g").data, "written");

  EXPECT_OK(backend_.RenameFile(U("fwd:/d/g"), U("fwd:/d/h")));
  EXPECT_EQ(wrapped_.entries().count("/d/g"), 0u);
  EXPECT_EQ(wrapped_.entries().at("/d/h").data, "written");

  absl::StatusOr<std::vector<Uri>> children = backend_.GetChildren(U("fwd:/d"));
  ASSERT_OK(children);
  EXPECT_THAT(Texts(*children), ElementsAre("fwd:/d/f", "fwd:/d/h"));
}

TEST_F(ForwardingBackendTest, FailedRewriteStopsEveryOperation) {
  wrapped_.AddFile("/bad", "x");
  for (const auto& [name, operation] : ForwardedOperations()) {
    EXPECT_THAT(operation(backend_, U("fwd:/bad")),
                StatusIs(absl::StatusCode::kPermissionDenied,
                         "cannot rewrite /bad"))
        << name;
  }
  // The target's rewrite fails too: the source's failure is reported.
  EXPECT_THAT(backend_.RenameFile(U("fwd:/bad"), U("fwd:/bad2")),
              StatusIs(absl::StatusCode::kPermissionDenied,
                       "cannot rewrite /bad"));
  EXPECT_THAT(backend_.RenameFile(U("fwd:/bad3"), U("fwd:/bad2")),
              StatusIs(absl::StatusCode::kPermissionDenied,
                       "cannot rewrite /bad3"));
  EXPECT_THAT(backend_.RenameFile(U("fwd:/ok"), U("fwd:/bad2")),
              StatusIs(absl::StatusCode::kPermissionDenied,
                       "cannot rewrite /bad2"));
  EXPECT_THAT(wrapped_.calls(), IsEmpty());
  EXPECT_EQ(wrapped_.entries().at("/bad").data, "x");
}

TEST_F(ForwardingBackendTest, ChildThatCannotBeMappedBackFailsTheListing) {
  wrapped_.AddDirectory("/d");
  wrapped_.AddFile("/d/a", "");
  wrapped_.AddFile("/d/odd", "");
  wrapped_.AddFile("/d/z", "");
  EXPECT_THAT(backend_.GetChildren(U("fwd:/d")),
              StatusIs(absl::StatusCode::kDataLoss, "cannot map back /d/odd"));

  wrapped_.FailOn("/e", absl::UnavailableError("listing failed"));
  EXPECT_THAT(backend_.GetChildren(U("fwd:/e")),
              StatusIs(absl::StatusCode::kUnavailable, "listing failed"));
}

TEST_F(ForwardingBackendTest, DefaultsWorkThroughTheForwardedOperations) {
  wrapped_.AddDirectory("/d");
  wrapped_.AddFile("/d/f", "");
  EXPECT_OK(backend_.IsDirectory(U("fwd:/d")));
  EXPECT_THAT(wrapped_.calls(), ElementsAre("FileExists mem:/d", "Stat mem:/d"));
  EXPECT_THAT(backend_.IsDirectory(U("fwd:/d/f")),
              StatusIs(absl::StatusCode::kFailedPrecondition));

  wrapped_.ClearCalls();
  EXPECT_OK(backend_.RecursivelyCreateDirectory(U("fwd:/d/x/y")));
  EXPECT_TRUE(wrapped_.entries().at("/d/x/y").is_directory);

  absl::StatusOr<std::vector<Uri>> matches =
      backend_.GetMatchingPaths(U("fwd:/d"), "/x/*");
  ASSERT_OK(matches);
  EXPECT_THAT(Texts(*matches), ElementsAre("fwd:/d/x/y"));

  int64_t undeleted_files = 0;
  int64_t undeleted_dirs = 0;
  EXPECT_OK(backend_.DeleteRecursively(U("fwd:/d"), &undeleted_files,
                                       &undeleted_dirs));
  EXPECT_EQ(wrapped_.entries().count("/d"), 0u);
  EXPECT_EQ(wrapped_.entries().count("/d/x/y"), 0u);
}

}  // namespace
}  // namespace backends
}  // namespace stashbox
