// Linked whole into the file library's test binaries: runs process
// initialisation before the first test (handles and factory lookups check
// for it) and registers the test file systems.
#include "base/init_quillon.h"
#include "file/base/filefactory.h"
#include "file/base/test_file_systems.h"
#include "gtest/gtest.h"

namespace file_testing {
namespace {

MutableMemFileSystem* mutable_mem = nullptr;
RecordingFileFactory* recorder = nullptr;

class InitQuillonEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (mutable_mem != nullptr) return;
    static char program[] = "file_test";
    char* args[] = {program, nullptr};
    char** argv = args;
    int argc = 1;
    InitQuillon(program, &argc, &argv, true);
    mutable_mem = new MutableMemFileSystem;
    FileFactory::RegisterFactory(mutable_mem, FileFactory::mutable_mem_file);
    recorder = new RecordingFileFactory;
    FileFactory::RegisterFactoryPrefix(recorder, RecordingFileFactory::kPrefix);
  }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new InitQuillonEnvironment);

}  // namespace

MutableMemFileSystem& MutableMem() { return *mutable_mem; }
RecordingFileFactory& Recorder() { return *recorder; }

}  // namespace file_testing
