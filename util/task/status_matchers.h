// gMock matchers and assertions for statuses, for tests.
//
//   EXPECT_OK(DoThing());
//   EXPECT_THAT(Parse(x), StatusIs(absl::StatusCode::kNotFound, "no such"));
//   EXPECT_THAT(Load(y), IsOkAndHolds(3));
//   ASSERT_OK_AND_ASSIGN(auto model, LoadModel(path));
#ifndef UTIL_TASK_STATUS_MATCHERS_H_
#define UTIL_TASK_STATUS_MATCHERS_H_

#include <ostream>
#include <string>
#include <utility>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace util {
namespace testing {
namespace internal {

inline const absl::Status& GetStatus(const absl::Status& status) {
  return status;
}
template <typename T>
const absl::Status& GetStatus(const absl::StatusOr<T>& status_or) {
  return status_or.status();
}

MATCHER(IsOkMatcher, "is OK") {
  const absl::Status& status = GetStatus(arg);
  *result_listener << status;
  return status.ok();
}

}  // namespace internal

inline auto IsOk() { return internal::IsOkMatcher(); }

namespace internal {

MATCHER_P2(StatusIsMatcher, code, message_matcher,
           "has code " + ::testing::PrintToString(code) +
               " and a message that " +
               ::testing::DescribeMatcher<std::string>(message_matcher)) {
  const absl::Status& status = GetStatus(arg);
  *result_listener << "whose status is " << status;
  return status.code() == code &&
         ::testing::ExplainMatchResult(message_matcher,
                                       std::string(status.message()),
                                       result_listener);
}

MATCHER_P(IsOkAndHoldsMatcher, value_matcher, "is OK and holds a match") {
  if (!arg.ok()) {
    *result_listener << "whose status is " << arg.status();
    return false;
  }
  return ::testing::ExplainMatchResult(value_matcher, *arg, result_listener);
}

}  // namespace internal

// Matches a status (or StatusOr) with `code` and a message matching
// `message` (a string or a matcher).
template <typename MessageMatcher>
auto StatusIs(absl::StatusCode code, MessageMatcher message) {
  return internal::StatusIsMatcher(code, message);
}
inline auto StatusIs(absl::StatusCode code) {
  return StatusIs(code, ::testing::_);
}

// Matches an OK StatusOr whose value matches `matcher`.
template <typename Matcher>
auto IsOkAndHolds(Matcher matcher) {
  return internal::IsOkAndHoldsMatcher(matcher);
}

}  // namespace testing
}  // namespace util

#define EXPECT_OK(expr) EXPECT_THAT((expr), ::util::testing::IsOk())
#define ASSERT_OK(expr) ASSERT_THAT((expr), ::util::testing::IsOk())

#define UTIL_TESTING_CONCAT_INNER_(x, y) x##y
#define UTIL_TESTING_CONCAT_(x, y) UTIL_TESTING_CONCAT_INNER_(x, y)
#define ASSERT_OK_AND_ASSIGN(lhs, rexpr)                                  \
  auto UTIL_TESTING_CONCAT_(status_or_value_, __LINE__) = (rexpr);        \
  ASSERT_OK(UTIL_TESTING_CONCAT_(status_or_value_, __LINE__).status());   \
  lhs = std::move(UTIL_TESTING_CONCAT_(status_or_value_, __LINE__)).value()

#endif  // UTIL_TASK_STATUS_MATCHERS_H_
