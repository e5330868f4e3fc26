#include "thread/fiber/fiber_options.h"

#include <string>

#include "base/scheduling/schedulable.h"
#include "gtest/gtest.h"
#include "thread/fiber/fiber_domain_support.h"
#include "thread/fiber/fiber_type.pb.h"

namespace thread {
namespace {

TEST(FiberOptionsTest, StackSizeIsRoundedUpToOnePageAndCapped) {
  FiberOptions options;
  options.SetStackSize(0);
  EXPECT_EQ(options.GetStackSize(), 0u);
  options.SetStackSize(1);
  EXPECT_EQ(options.GetStackSize(), 4096u);
  options.SetStackSize(65536);
  EXPECT_EQ(options.GetStackSize(), 65536u);
  EXPECT_DEATH(options.SetStackSize(65537),
               "Stack size must be less than or equal to 2\\^16 bytes");
}

TEST(FiberOptionsTest, NamesAreInternedAndReadBack) {
  FiberOptions a, b, empty;
  a.SetInternedName("worker");
  b.SetInternedName(std::string("work") + "er");
  EXPECT_EQ(a.name().data(), b.name().data());
  EXPECT_EQ(a.name(), "worker");

  const std::string long_name(200, 'n');
  FiberOptions long_options;
  long_options.SetInternedName(long_name);
  EXPECT_EQ(long_options.name(), long_name);
  // Lengths on either side of the one-byte prefix.
  for (size_t n : {127, 128, 5000}) {
    const std::string name(n, 'x');
    FiberOptions options;
    options.SetInternedName(name);
    EXPECT_EQ(options.name(), name) << n;
  }

  empty.SetInternedName("");
  EXPECT_TRUE(empty.name().empty());
  EXPECT_TRUE(FiberOptions().name().empty());
  a.SetInternedName("");
  EXPECT_TRUE(a.name().empty());
}

TEST(StackSizeClassTest, Classes) {
  struct Case {
    uint64_t size;
    int32_t stack_size_class;
  };
  for (const Case& c : {Case{4096, 0}, Case{4097, 1}, Case{8192, 1},
                        Case{65536, 4}, Case{4097, 1}, Case{1, -12},
                        Case{1u << 20, 8}}) {
    EXPECT_EQ(internal::StackSizeToStackSizeClass(c.size), c.stack_size_class)
        << c.size;
    // Twice: the second answer comes from the one-entry cache.
    EXPECT_EQ(internal::StackSizeToStackSizeClass(c.size), c.stack_size_class)
        << c.size;
  }
  EXPECT_EQ(internal::StackSizeClassToStackSize(0), 4096u);
  EXPECT_EQ(internal::StackSizeClassToStackSize(4), 65536u);
  EXPECT_DEATH(internal::StackSizeToStackSizeClass(1ULL << 32),
               "stack_size < \\(1ULL << 32\\)");
}

TEST(StackSizeClassTest, RequestedSizesAreClamped) {
  using internal::InternalRequestedStackSizeToStackSizeClass;
  EXPECT_EQ(InternalRequestedStackSizeToStackSizeClass(0, 0), 4);
  EXPECT_EQ(InternalRequestedStackSizeToStackSizeClass(0, 8192), 1);
  EXPECT_EQ(InternalRequestedStackSizeToStackSizeClass(100, 8192), 0);
  EXPECT_EQ(InternalRequestedStackSizeToStackSizeClass(1u << 20, 0), 4);
}

uint64_t HostedStackSize(const base::scheduling::Schedulable* s) {
  return reinterpret_cast<uintptr_t>(s->arg);
}

TEST(StackSizeClassTest, HostedFiberSizeDecidesWhenFlagged) {
  base::scheduling::Schedulable s(base::scheduling::Schedulable::kExecutable);
  s.arg = reinterpret_cast<void*>(uintptr_t{8192});
  // No hook yet, or not flagged: the default decides.
  EXPECT_EQ(internal::ThreadOptionsForSchedulable(&s, 16384).stack_size(),
            16384);
  internal::SetHostedFiberStackSizeHook(&HostedStackSize);
  EXPECT_EQ(internal::ThreadOptionsForSchedulable(&s, 16384).stack_size(),
            16384);
  s.flags.fetch_or(base::scheduling::Schedulable::kHostsFiberFlag);
  EXPECT_EQ(internal::ThreadOptionsForSchedulable(&s, 16384).stack_size(),
            8192);
  s.arg = nullptr;  // the fiber asks for nothing
  EXPECT_EQ(internal::ThreadOptionsForSchedulable(&s, 16384).stack_size(),
            16384);
  internal::SetHostedFiberStackSizeHook(nullptr);
}

TEST(FiberTypeTest, GeneratedFunctions) {
  EXPECT_EQ(fiber::FiberType_Name(fiber::FIBER_TYPE_ASYNC), "FIBER_TYPE_ASYNC");
  EXPECT_TRUE(fiber::FiberType_IsValid(7));
  EXPECT_FALSE(fiber::FiberType_IsValid(8));
  fiber::FiberType type;
  EXPECT_FALSE(fiber::FiberType_Parse("NOPE", &type));
  ASSERT_TRUE(fiber::FiberType_Parse("FIBER_TYPE_BUNDLE_PROXY", &type));
  EXPECT_EQ(type, fiber::FIBER_TYPE_BUNDLE_PROXY);
}

}  // namespace
}  // namespace thread
