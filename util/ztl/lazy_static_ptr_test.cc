#include "util/ztl/lazy_static_ptr.h"

#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "testing/fresh_process.h"

namespace ztl {
namespace {

struct Pair {
  Pair(int a, int b) : a(a), b(b) { ++constructions; }
  int a, b;
  static int constructions;
};
int Pair::constructions = 0;

TEST(LazyStaticPtrTest, BuildsOnceFromStoredArgumentsAcrossThreads) {
  // A static is built once per process.
  lw_testing::ExpectInFreshProcess([] {
    static LazyStaticPtr<const Pair, int, int> pair(3, 4);
    EXPECT_EQ(Pair::constructions, 0);
    std::vector<const Pair*> seen(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
      threads.emplace_back([&seen, i] { seen[i] = pair.get(); });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(Pair::constructions, 1);
    for (const Pair* p : seen) EXPECT_EQ(p, pair.get());
    EXPECT_EQ(pair->a, 3);
    EXPECT_EQ((*pair).b, 4);
  });
}

}  // namespace
}  // namespace ztl
