#include "wordferry/device/inference/optimizer/redundant_access_elimination_pass.h"

#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/inference/ir/discard_command.h"
#include "wordferry/device/inference/ir/load_command.h"
#include "wordferry/device/inference/ir/store_command.h"
#include "wordferry/device/inference/optimizer/optimizer_test_util.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class RedundantAccessTest : public testing::OptimizerTest {
 protected:
  RedundantAccessTest() {
    absl::SetVLogLevel("redundant_access_elimination_pass", 2);
  }
  ~RedundantAccessTest() override {
    absl::SetVLogLevel("redundant_access_elimination_pass", 0);
  }

  Value* Load(std::vector<int> dims, uint64_t offset = 0,
              DataType type = kFloat32) {
    auto load = LoadCommand::Append(
        &block_, TensorAttr(type, testing::MakeShape(dims)), buffer_, offset);
    EXPECT_TRUE(load.ok()) << load.status();
    return (*load)->outputs()[0];
  }
  StoreCommand* Store(Value* value, uint64_t offset = 0, uint64_t length = 16) {
    auto store = StoreCommand::Append(&block_, value, buffer_, offset, length);
    EXPECT_TRUE(store.ok()) << store.status();
    return *store;
  }
  // Messages of the pass, without the other passes' lines.
  std::vector<std::string> Run() {
    TakeLog();
    EXPECT_OK(BlockPass::Apply<RedundantAccessEliminationPass>(&block_));
    return TakeLog();
  }

  std::shared_ptr<Buffer> buffer_ = HostBuffer(16);
};

TEST_F(RedundantAccessTest, ReadAfterWriteTakesTheStoredValue) {
  Value* v = NewValue({4});
  Store(v);
  Value* loaded = Load({4});
  Value* reshaped = Load({2, 2});
  std::vector<std::string> log = Run();
  EXPECT_THAT(Kinds(), ElementsAre("store", "identity", "reshape"));
  EXPECT_EQ(loaded->definition()->inputs()[0], v);
  EXPECT_EQ(reshaped->definition()->inputs()[0], v);
  ASSERT_FALSE(log.empty());
  EXPECT_THAT(log[0], HasSubstr("RAW resolved: "));
  EXPECT_THAT(log[0], HasSubstr("; replacing following read with "));
}

TEST_F(RedundantAccessTest, ReadAfterReadTakesTheFirstLoad) {
  Value* a = Load({4});
  Value* b = Load({4});
  std::vector<std::string> log = Run();
  EXPECT_THAT(Kinds(), ElementsAre("load", "identity"));
  EXPECT_EQ(b->definition()->inputs()[0], a);
  EXPECT_THAT(log, ElementsAre(HasSubstr("RAR resolved: ")));
}

TEST_F(RedundantAccessTest, WriteAfterWriteErasesTheFirstStore) {
  Value* x = NewValue({4});
  Value* y = NewValue({4});
  StoreCommand* first = Store(x);
  Store(y);
  std::vector<std::string> log = Run();
  EXPECT_THAT(Kinds(), ElementsAre("store"));
  EXPECT_EQ(block_.commands().front()->inputs()[0], y);
  EXPECT_THAT(log, ElementsAre(HasSubstr("WAW resolved: ")));
  (void)first;
}

TEST_F(RedundantAccessTest, DiscardAfterWriteErasesTheStore) {
  Store(NewValue({4}));
  ASSERT_OK(DiscardCommand::Append(&block_, buffer_).status());
  std::vector<std::string> log = Run();
  EXPECT_THAT(Kinds(), ElementsAre("discard"));
  EXPECT_THAT(log, ElementsAre(HasSubstr("DAW resolved: ")));
}

TEST_F(RedundantAccessTest, ResolvedReadNoLongerKeepsTheOlderStore) {
  Value* x = NewValue({4});
  Store(x);
  Value* loaded = Load({4});
  Store(NewValue({4}));
  Run();
  EXPECT_THAT(Kinds(), ElementsAre("identity", "store"));
  EXPECT_EQ(loaded->definition()->inputs()[0], x);
}

TEST_F(RedundantAccessTest, ScalarBroadcastKeepsTheLoadAndTheStore) {
  Value* scalar = NewValue({});
  Store(scalar);
  Load({4});
  Store(NewValue({4}));
  Run();
  EXPECT_THAT(Kinds(), ElementsAre("store", "load", "store"));
}

TEST_F(RedundantAccessTest, PartialOverlapChangesNothing) {
  Store(NewValue({2}), 0, 8);
  Load({2}, 4);
  std::vector<std::string> log = Run();
  EXPECT_THAT(Kinds(), ElementsAre("store", "load"));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_THAT(log[0], HasSubstr("Unable to resolve RAW: partial overlap not "
                                "yet implemented;\nprev_access="));
  EXPECT_THAT(log[0], HasSubstr("\naccess="));

  // Disjoint halves: no relation and no log.
  block_.EraseCommand(block_.commands().front()).IgnoreError();
  Load({2}, 8);
  EXPECT_THAT(Run(), IsEmpty());
}

TEST_F(RedundantAccessTest, ReinterpretingReadStays) {
  Store(NewValue({4}, kInt32));
  Load({4}, 0, kFloat32);
  Load({4}, 0, kInt32);
  std::vector<std::string> log = Run();
  // The float read keeps its load and ends the scan for it; the later int
  // read meets that load first, which also reads other bits.
  EXPECT_THAT(Kinds(), ElementsAre("store", "load", "load"));
  EXPECT_THAT(log, ElementsAre(HasSubstr("differ in data type"),
                               HasSubstr("differ in data type")));
}

}  // namespace
}  // namespace inference
}  // namespace device
}  // namespace wordferry
