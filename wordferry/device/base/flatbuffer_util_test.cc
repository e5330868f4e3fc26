#include "wordferry/device/base/flatbuffer_util.h"

#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/inference/pipeline_def_generated.h"
#include "wordferry/device/inference/pipeline_writer.h"

namespace wordferry {
namespace device {
namespace {

using ::testing::HasSubstr;
using ::util::testing::StatusIs;
using inference::PipelineDef;
using PipelineFile = FlatBufferFile<PipelineDef>;
namespace writer = inference::testing;

// One executable for the interpreter with input "x" int32 [1,4] and output
// "y" float32 [1,4,8]; everything else left at its default.
writer::PipelineSpec MinimalPipeline() {
  writer::VariantSpec variant;
  writer::EdgeSpec x;
  x.name = "x";
  x.attr = writer::TensorAttrSpec{6, std::vector<int32_t>{1, 4}, {}};
  writer::EdgeSpec y;
  y.name = "y";
  y.attr = writer::TensorAttrSpec{8, std::vector<int32_t>{1, 4, 8}, {}};
  variant.inputs = {x};
  variant.outputs = {y};
  variant.blob = writer::BlobSpec{"tflite_flatbuffer", {1, 2, 3, 4}};
  writer::BufferRefSpec ref;
  ref.tensor_index = 0;
  variant.buffer_refs = {ref};
  writer::ExecutableSpec executable;
  executable.name = "exe";
  executable.target = writer::TargetSpec{"tflite", "", 0};
  executable.variants = {variant};
  executable.buffer_data = {{0, 0, 0, 0}};
  return writer::PipelineSpec{"minimal", {executable}};
}

absl::Span<const unsigned char> Bytes(const std::string& s) {
  return absl::Span<const unsigned char>(
      reinterpret_cast<const unsigned char*>(s.data()), s.size());
}

bool IsMapped(const std::string& path) {
  std::ifstream maps("/proc/self/maps");
  std::string contents((std::istreambuf_iterator<char>(maps)),
                       std::istreambuf_iterator<char>());
  return contents.find(path) != std::string::npos;
}

class FlatBufferFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "flatbuffer_util_XXXXXX";
    ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::string command = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(system(command.c_str()), 0);
  }

  std::string WriteFile(const std::string& name, const std::string& bytes) {
    std::string path = dir_ + "/" + name;
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return path;
  }

  std::string dir_;
};

TEST_F(FlatBufferFileTest, LoadFileReadsFieldsAndDefaults) {
  std::string path =
      WriteFile("minimal.wfpe", writer::WritePipelineToString(MinimalPipeline()));
  auto file = PipelineFile::LoadFile("WFPE", path);
  ASSERT_OK(file);
  EXPECT_TRUE(IsMapped(path));
  const PipelineDef* pipeline = (*file)->root();
  EXPECT_EQ(pipeline->name()->str(), "minimal");
  ASSERT_EQ(pipeline->executables()->size(), 1);
  const inference::ExecutableDef* executable = pipeline->executables()->Get(0);
  EXPECT_EQ(executable->target()->device_type()->str(), "tflite");
  EXPECT_EQ(executable->target()->device_arch()->str(), "");
  EXPECT_EQ(executable->target()->inference_type(), 0);
  const inference::ExecutableVariantDef* variant =
      executable->variants()->Get(0);
  EXPECT_EQ(variant->dispatch_stride(), 1);
  ASSERT_EQ(variant->inputs()->size(), 1);
  ASSERT_EQ(variant->outputs()->size(), 1);
  const inference::ExecutableEdgeDef* x = variant->inputs()->Get(0);
  const inference::ExecutableEdgeDef* y = variant->outputs()->Get(0);
  EXPECT_EQ(x->name()->str(), "x");
  EXPECT_EQ(y->name()->str(), "y");
  EXPECT_EQ(x->attr()->data_type(), 6);
  EXPECT_EQ(y->attr()->data_type(), 8);
  EXPECT_EQ(std::vector<int>(x->attr()->shape()->begin(),
                             x->attr()->shape()->end()),
            (std::vector<int>{1, 4}));
  EXPECT_EQ(std::vector<int>(y->attr()->shape()->begin(),
                             y->attr()->shape()->end()),
            (std::vector<int>{1, 4, 8}));
  EXPECT_EQ(x->dispatch_stride_axis(), -1);
  EXPECT_EQ(x->graph_io_index(), -1);
  EXPECT_EQ(x->attr()->quantization(), nullptr);
  const inference::ExecutableVariantBufferRefDef* ref =
      variant->buffer_refs()->Get(0);
  EXPECT_EQ(ref->buffer_index(), 0);
  EXPECT_EQ(ref->tensor_index(), 0);

  file->reset();
  EXPECT_FALSE(IsMapped(path));
}

TEST_F(FlatBufferFileTest, AbsentShapeAndQuantizationReadAsDefaults) {
  writer::PipelineSpec spec = MinimalPipeline();
  spec.executables[0].variants[0].inputs[0].attr = writer::TensorAttrSpec{6, {}, {}};
  std::string bytes = writer::WritePipelineToString(spec);
  auto file = PipelineFile::WrapBuffer("WFPE", Bytes(bytes));
  ASSERT_OK(file);
  const inference::TensorAttrDef* attr = (*file)
      ->root()->executables()->Get(0)->variants()->Get(0)->inputs()->Get(0)->attr();
  EXPECT_EQ(attr->shape(), nullptr);
  EXPECT_EQ(attr->quantization(), nullptr);
  EXPECT_EQ(attr->reserved(), 0);
}

TEST(FlatBufferFileBytesTest, SizeIdentifierAndVerification) {
  std::string bytes = writer::WritePipelineToString(MinimalPipeline());

  EXPECT_THAT(PipelineFile::WrapBuffer("WFPE", Bytes(bytes.substr(0, 15))),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Provided serialized flatbuffer buffer is too small to "
                       "be legit at size=15"));
  // Sixteen bytes pass the size test and fail in the verifier.
  EXPECT_THAT(PipelineFile::WrapBuffer("WFPE", Bytes(bytes.substr(0, 16))),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "FlatBuffer failed to verify as expected type; "
                       "possibly corrupt input"));
  EXPECT_THAT(PipelineFile::WrapBuffer("XXXX", Bytes(bytes)),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Provided serialized buffer does not contain the "
                       "expected type; magic bytes mismatch (expected XXXX)"));
  EXPECT_OK(PipelineFile::WrapBuffer(absl::nullopt, Bytes(bytes)));
}

TEST(FlatBufferFileBytesTest, CorruptOffsetsFailVerification) {
  std::string bytes = writer::WritePipelineToString(MinimalPipeline());
  const auto corrupt = StatusIs(
      absl::StatusCode::kInvalidArgument,
      "FlatBuffer failed to verify as expected type; possibly corrupt input");

  std::string root_past_end = bytes;
  uint32_t offset = static_cast<uint32_t>(bytes.size() + 4);
  std::memcpy(&root_past_end[0], &offset, sizeof(offset));
  EXPECT_THAT(PipelineFile::WrapBuffer("WFPE", Bytes(root_past_end)), corrupt);

  // The blob's length prefix made to run past the end of the bytes.
  auto file = PipelineFile::WrapBuffer("WFPE", Bytes(bytes));
  ASSERT_OK(file);
  const uint8_t* blob_data = (*file)
      ->root()->executables()->Get(0)->variants()->Get(0)->blob()->data()->data();
  size_t length_at =
      blob_data - reinterpret_cast<const uint8_t*>(bytes.data()) - 4;
  std::string vector_past_end = bytes;
  uint32_t length = static_cast<uint32_t>(bytes.size());
  std::memcpy(&vector_past_end[length_at], &length, sizeof(length));
  EXPECT_THAT(PipelineFile::WrapBuffer("WFPE", Bytes(vector_past_end)),
              corrupt);
}

TEST_F(FlatBufferFileTest, LoadFileErrorsLeaveNothingMapped) {
  std::string missing = dir_ + "/missing.wfpe";
  EXPECT_THAT(PipelineFile::LoadFile("WFPE", missing),
              StatusIs(absl::StatusCode::kNotFound,
                       "Unable to stat file " + missing +
                           ": No such file or directory"));

  std::string directory = dir_ + "/directory";
  ASSERT_EQ(mkdir(directory.c_str(), 0755), 0);
  EXPECT_THAT(PipelineFile::LoadFile("WFPE", directory),
              StatusIs(absl::StatusCode::kUnavailable,
                       "Mapping failed on file (ensure uncompressed): " +
                           directory));

  std::string empty = WriteFile("empty.wfpe", "");
  EXPECT_THAT(PipelineFile::LoadFile("WFPE", empty),
              StatusIs(absl::StatusCode::kUnavailable,
                       "Mapping failed on file (ensure uncompressed): " +
                           empty));

  std::string garbage = WriteFile("garbage.wfpe", std::string(64, '\x7f'));
  EXPECT_THAT(PipelineFile::LoadFile("WFPE", garbage),
              StatusIs(absl::StatusCode::kInvalidArgument));
  std::string other = WriteFile(
      "other.wfpe", writer::WritePipelineToString(MinimalPipeline()));
  EXPECT_THAT(PipelineFile::LoadFile("XXXX", other),
              StatusIs(absl::StatusCode::kInvalidArgument));

  for (const std::string& path : {directory, empty, garbage, other}) {
    EXPECT_FALSE(IsMapped(path)) << path;
  }
}

TEST_F(FlatBufferFileTest, UnreadableFileGivesOpenError) {
  std::string path = WriteFile(
      "locked.wfpe", writer::WritePipelineToString(MinimalPipeline()));
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  const std::string expected =
      "Unable to open file " + path + ": Permission denied";
  if (geteuid() != 0) {
    EXPECT_THAT(PipelineFile::LoadFile("WFPE", path),
                StatusIs(absl::StatusCode::kUnavailable, expected));
    return;
  }
  // Root reads any file: the check runs in a child without privileges.
  struct passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user 'nobody' to drop to";
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(2);
    auto file = PipelineFile::LoadFile("WFPE", path);
    bool as_expected = file.status().code() == absl::StatusCode::kUnavailable &&
                       file.status().message() == expected;
    _exit(as_expected ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "cannot drop privileges";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(FlatBufferFileOwnershipTest, ReleaseRunsOnceAtDestruction) {
  int runs = 0;
  auto file = std::make_unique<PipelineFile>();
  ASSERT_OK(file->FlatBufferFileBase::Create(nullptr, [&runs] { ++runs; }));
  EXPECT_EQ(runs, 0);
  file.reset();
  EXPECT_EQ(runs, 1);

  auto typed = PipelineFile::Create(nullptr, [&runs] { ++runs; });
  ASSERT_OK(typed);
  EXPECT_EQ(runs, 1);
  typed->reset();
  EXPECT_EQ(runs, 2);
}

TEST(FlatBufferFileOwnershipTest, FailedFromBufferDropsRelease) {
  auto owned = std::make_shared<int>(0);
  int runs = 0;
  std::string bytes(32, '\0');
  {
    PipelineFile file;
    EXPECT_THAT(file.FromBuffer("WFPE", Bytes(bytes),
                                [owned, &runs] { ++runs; },
                                &PipelineFile::VerifierFnT),
                StatusIs(absl::StatusCode::kInvalidArgument));
    EXPECT_EQ(owned.use_count(), 1);
  }
  EXPECT_EQ(runs, 0);
}

TEST(FlatBufferFileOwnershipTest, FromStringOwnsItsBytes) {
  PipelineFile file;
  {
    std::string bytes = writer::WritePipelineToString(MinimalPipeline());
    ASSERT_OK(file.FromString("WFPE", bytes, &PipelineFile::VerifierFnT));
    std::fill(bytes.begin(), bytes.end(), '\0');
  }
  EXPECT_EQ(file.root()->name()->str(), "minimal");
}

TEST(FlatBufferFileOwnershipTest, BackingBufferLivesWithHolder) {
  flatbuffers::DetachedBuffer buffer = writer::WritePipeline(MinimalPipeline());
  const PipelineDef* root = inference::GetPipelineDef(buffer.data());
  auto file = std::make_unique<PipelineFile>();
  ASSERT_OK(file->CreateWithBackingBuffer(root, std::move(buffer)));
  EXPECT_EQ(file->root()->name()->str(), "minimal");
  file.reset();  // frees the builder's memory (checked by the sanitizer)
}

TEST(FlatBufferFileOwnershipTest, HoldersOverOneBufferAreIndependent) {
  std::string bytes = writer::WritePipelineToString(MinimalPipeline());
  auto first = PipelineFile::WrapBuffer("WFPE", Bytes(bytes));
  auto second = PipelineFile::WrapBuffer("WFPE", Bytes(bytes));
  ASSERT_OK(first);
  ASSERT_OK(second);
  first->reset();
  EXPECT_EQ((*second)->root()->name()->str(), "minimal");

  PipelineFile wrapped;
  ASSERT_OK(wrapped.Wrap((*second)->root()));
  EXPECT_EQ(wrapped.root()->executables()->size(), 1);
}

TEST(FlatBufferFileShareGroupTest, EmptyGroupReleasesAtOnce) {
  int releases = 0;
  auto file = PipelineFile::Create(nullptr, [&releases] { ++releases; });
  ASSERT_OK(file);
  auto shares = PipelineFile::CreateShareGroup(*std::move(file), 0);
  ASSERT_OK(shares);
  EXPECT_TRUE(shares->empty());
  EXPECT_EQ(releases, 1);
}

TEST(FlatBufferFileShareGroupTest, LastShareReleasesInAnyOrder) {
  const std::vector<std::vector<int>> orders = {
      {0, 1, 2}, {2, 1, 0}, {1, 2, 0}, {2, 0, 1}};
  std::string bytes = writer::WritePipelineToString(MinimalPipeline());
  for (const std::vector<int>& order : orders) {
    int releases = 0;
    auto file = PipelineFile::WrapBuffer("WFPE", Bytes(bytes));
    ASSERT_OK(file);
    const PipelineDef* root = (*file)->root();
    auto counted = PipelineFile::Create(root, [&releases] { ++releases; });
    ASSERT_OK(counted);
    auto shares = PipelineFile::CreateShareGroup(*std::move(counted), 3);
    ASSERT_OK(shares);
    ASSERT_EQ(shares->size(), 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ((*shares)[order[i]]->root(), root);
      EXPECT_EQ(releases, 0);
      (*shares)[order[i]].reset();
    }
    EXPECT_EQ(releases, 1);
  }
}

}  // namespace
}  // namespace device
}  // namespace wordferry
