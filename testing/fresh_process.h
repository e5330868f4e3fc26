// Runs part of a test in a new process of the test binary, started afresh
// (not forked from this one), for behaviour that happens once per process: a
// first-use initialisation, a log line written at most N times, a
// registration that cannot be undone. The test then passes however often and
// in whatever order the binary runs it. Failures inside are printed by the
// child and fail the test.
//
//   TEST(LanguageTest, UnknownTagIsLoggedOnce) {
//     lw_testing::ExpectInFreshProcess([] { ... });
//   }
//
// The child runs the test from its start up to the call, then only `body`.
#ifndef TESTING_FRESH_PROCESS_H_
#define TESTING_FRESH_PROCESS_H_

#include <cstdio>
#include <cstdlib>

#include "gtest/gtest-spi.h"
#include "gtest/gtest.h"

namespace lw_testing {
namespace fresh_process_internal {

// In the child: runs `body` and exits, with status 1 after a failure. A
// death-test child prints no failures of its own, so they are collected and
// written to standard error, which the parent shows.
template <typename Body>
[[noreturn]] void RunAndExit(Body& body) {
  ::testing::TestPartResultArray results;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
    body();
  }
  bool failed = false;
  for (int i = 0; i < results.size(); ++i) {
    const ::testing::TestPartResult& result = results.GetTestPartResult(i);
    if (!result.failed()) continue;
    failed = true;
    std::fprintf(stderr, "%s:%d: Failure\n%s\n",
                 result.file_name() != nullptr ? result.file_name() : "",
                 result.line_number(), result.message());
  }
  std::fflush(nullptr);
  std::_Exit(failed ? 1 : 0);
}

}  // namespace fresh_process_internal

template <typename Body>
void ExpectInFreshProcess(Body body) {
  // A forked child would inherit this process's state; gtest restores the
  // setting after the test.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(fresh_process_internal::RunAndExit(body), ::testing::ExitedWithCode(0), "");
}

}  // namespace lw_testing

#endif  // TESTING_FRESH_PROCESS_H_
