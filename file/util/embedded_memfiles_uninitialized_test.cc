// A binary that never runs process initialisation: the in-memory file
// system does not exist.
#include "file/memfile/memfile.h"
#include "file/util/embedded_memfiles.h"
#include "file/util/filetoc.h"
#include "gtest/gtest.h"

extern "C" const FileToc* embedded_memfiles_test_data_create();

namespace {

TEST(MemFileRegistryUninitializedTest, ReadOnlyOperationsAnswerEmpty) {
  EXPECT_FALSE(MemFileUnregister("/memfile/x"));
  EXPECT_TRUE(ListMemFiles().empty());
}

TEST(MemFileRegistryUninitializedDeathTest, RegisteringIsFatal) {
  EXPECT_DEATH(MemFileRegister("/memfile/x", "bytes", kDisallowMMap),
               "mem_file_factory != nullptr Did you call InitQuillon\\(\\)\\?");
  EXPECT_DEATH(
      {
        EmbeddedMemfiles memfiles;
        memfiles.Import(embedded_memfiles_test_data_create(), "/memfile");
      },
      "mem_file_factory != nullptr Did you call InitQuillon\\(\\)\\?");
}

}  // namespace
