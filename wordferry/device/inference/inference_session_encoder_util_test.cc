#include "wordferry/device/inference/inference_session_encoder_util.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/inference/inference_session_encoder.h"
#include "wordferry/device/inference/inference_session_test_util.h"
#include "wordferry/device/inference/pipeline_ref.pb.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using util::testing::StatusIs;

using FileMap = absl::flat_hash_map<std::string, absl::Span<const unsigned char>>;

testing::PipelineSpec Pipeline(const std::string& name) {
  testing::VariantSpec variant;
  variant.inputs = {testing::FloatEdge(name + "_in", {2})};
  variant.outputs = {testing::FloatEdge(name + "_out", {2})};
  testing::PipelineSpec spec;
  spec.name = name;
  spec.executables = {
      testing::OneVariantExecutable("copy", "session_test", variant)};
  return spec;
}

PipelineRef Ref(const std::string& name, const std::string& file) {
  PipelineRef ref;
  ref.set_name(name);
  ref.set_file(file);
  return ref;
}

absl::Span<const unsigned char> Bytes(const std::string& text) {
  return absl::MakeConstSpan(reinterpret_cast<const unsigned char*>(text.data()),
                             text.size());
}

// Three pipelines "a", "b", "c" in files "a.wfp", "b.wfp", "c.wfp".
class PipelineSessionsTest : public testing::SessionTest {
 protected:
  PipelineSessionsTest() {
    for (const std::string name : {"a", "b", "c"}) {
      contents_.push_back(testing::WritePipelineToString(Pipeline(name)));
      refs_.push_back(Ref(name, name + ".wfp"));
    }
    for (size_t i = 0; i < refs_.size(); ++i) {
      files_[refs_[i].file()] = Bytes(contents_[i]);
      ref_pointers_.push_back(&refs_[i]);
    }
  }

  PipelineSessionRequests Requests(std::vector<std::string> names) {
    PipelineSessionRequests requests;
    slots_.clear();
    slots_.resize(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
      requests.emplace_back(names[i], &slots_[i]);
    }
    return requests;
  }

  // A directory holding the three files.
  std::string WriteDirectory() {
    const std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) /
        ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(dir);
    for (size_t i = 0; i < refs_.size(); ++i) {
      std::ofstream(dir / refs_[i].file(), std::ios::binary) << contents_[i];
    }
    return dir.string();
  }

  std::vector<std::string> contents_;
  std::vector<PipelineRef> refs_;
  std::vector<const PipelineRef*> ref_pointers_;
  FileMap files_;
  std::vector<std::unique_ptr<InferenceSessionEncoder>> slots_;
};

TEST_F(PipelineSessionsTest, InMemoryFormFillsTheRequestedSlots) {
  PipelineSessionRequests requests = Requests({"c", "a"});
  ASSERT_OK(CreatePipelineSessionEncoders(manager_, files_, ref_pointers_,
                                          &requests));
  ASSERT_NE(slots_[0], nullptr);
  ASSERT_NE(slots_[1], nullptr);
  EXPECT_EQ(slots_[0]->name(), "c");
  EXPECT_TRUE(slots_[0]->HasFeed("c_in"));
  EXPECT_EQ(slots_[1]->name(), "a");
}

TEST_F(PipelineSessionsTest, MissingRefsAndFilesNameThePipeline) {
  PipelineSessionRequests requests = Requests({"zz"});
  EXPECT_THAT(CreatePipelineSessionEncoders(manager_, files_, ref_pointers_,
                                            &requests),
              StatusIs(absl::StatusCode::kNotFound,
                       "Unable to find a pipeline ref for 'zz'"));
  files_.erase("b.wfp");
  requests = Requests({"b"});
  EXPECT_THAT(CreatePipelineSessionEncoders(manager_, files_, ref_pointers_,
                                            &requests),
              StatusIs(absl::StatusCode::kNotFound,
                       "Unable to find a pipeline ref for 'b'"));
  EXPECT_EQ(slots_[0], nullptr);
}

TEST_F(PipelineSessionsTest, AnotherIdentifierFailsWithTheMagicBytesMessage) {
  std::string other = contents_[1];
  other.replace(4, 4, "XXXX");
  files_["b.wfp"] = Bytes(other);
  PipelineSessionRequests requests = Requests({"b"});
  EXPECT_THAT(CreatePipelineSessionEncoders(manager_, files_, ref_pointers_,
                                            &requests),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       HasSubstr("magic bytes mismatch (expected WFPE)")));
  EXPECT_EQ(slots_[0], nullptr);
}

TEST_F(PipelineSessionsTest, AFailureLeavesLaterSlotsAsTheyWere) {
  PipelineSessionRequests requests = Requests({"a", "b", "c"});
  auto old = InferenceSessionEncoder::CreateDefaultSession(
      manager_, testing::PipelineFile(Pipeline("old")));
  ASSERT_OK(old.status());
  InferenceSessionEncoder* old_session = old->get();
  slots_[2] = *std::move(old);
  refs_[2].set_file("missing.wfp");
  ASSERT_THAT(CreatePipelineSessionEncoders(manager_, files_, ref_pointers_,
                                            &requests),
              StatusIs(absl::StatusCode::kNotFound,
                       "Unable to find a pipeline ref for 'c'"));
  ASSERT_NE(slots_[0], nullptr);
  ASSERT_NE(slots_[1], nullptr);
  EXPECT_EQ(slots_[0]->name(), "a");
  EXPECT_EQ(slots_[1]->name(), "b");
  EXPECT_EQ(slots_[2].get(), old_session);
}

TEST_F(PipelineSessionsTest, EmptyRequestLogsTheCountAndSucceeds) {
  absl::CaptureLogSink capture;
  PipelineSessionRequests requests;
  ASSERT_OK(CreatePipelineSessionEncoders(manager_, files_, {}, &requests));
  EXPECT_THAT(capture.Messages(),
              Contains("Creating sessions for 0 pipelines..."));
}

TEST_F(PipelineSessionsTest, DirectoryFormMapsTheFiles) {
  const std::string dir = WriteDirectory();
  // The same name twice: the first ref wins.
  refs_.push_back(Ref("a", "nosuch.wfp"));
  ref_pointers_.push_back(&refs_.back());
  PipelineSessionRequests requests = Requests({"a", "b"});
  ASSERT_OK(CreatePipelineSessionEncoders(manager_, dir, ref_pointers_,
                                          &requests));
  EXPECT_EQ(slots_[0]->name(), "a");
  EXPECT_EQ(slots_[1]->name(), "b");
  // The mapping outlives the directory entry.
  std::filesystem::remove_all(dir);
  EXPECT_TRUE(slots_[1]->HasFetch("b_out"));
}

TEST_F(PipelineSessionsTest, DirectoryFormRefusesNamesOutsideTheDirectory) {
  const std::string dir = WriteDirectory();
  std::filesystem::copy_file(
      std::filesystem::path(dir) / "a.wfp",
      std::filesystem::path(dir).parent_path() / "escaped.wfp",
      std::filesystem::copy_options::overwrite_existing);
  for (const std::string file : {"../escaped.wfp", "/tmp/escaped.wfp",
                                 "sub/../../escaped.wfp"}) {
    SCOPED_TRACE(file);
    refs_[0].set_file(file);
    PipelineSessionRequests requests = Requests({"a"});
    EXPECT_THAT(CreatePipelineSessionEncoders(manager_, dir, ref_pointers_,
                                              &requests),
                StatusIs(absl::StatusCode::kInvalidArgument,
                         HasSubstr(file)));
    EXPECT_EQ(slots_[0], nullptr);
  }
  refs_[0].set_file("a.wfp");
  PipelineSessionRequests requests = Requests({"a"});
  EXPECT_THAT(CreatePipelineSessionEncoders(manager_, "", ref_pointers_,
                                            &requests),
              StatusIs(absl::StatusCode::kInvalidArgument));
  EXPECT_EQ(slots_[0], nullptr);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace inference
}  // namespace device
}  // namespace wordferry
