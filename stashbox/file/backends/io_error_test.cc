#include "stashbox/file/backends/io_error.h"

#include <errno.h>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"

namespace stashbox {
namespace backends {
namespace {

using ::util::testing::StatusIs;

TEST(IOErrorTest, CodesOfErrorNumbers) {
  struct Case {
    int error_number;
    absl::StatusCode code;
  };
  for (const Case& c : std::initializer_list<Case>{
           {0, absl::StatusCode::kOk},
           {ECANCELED, absl::StatusCode::kCancelled},
           {EDOM, absl::StatusCode::kInvalidArgument},
           {ENAMETOOLONG, absl::StatusCode::kInvalidArgument},
           {ETIME, absl::StatusCode::kDeadlineExceeded},
           {ENODEV, absl::StatusCode::kNotFound},
           {EADDRNOTAVAIL, absl::StatusCode::kAlreadyExists},
           {EROFS, absl::StatusCode::kPermissionDenied},
           {ENODATA, absl::StatusCode::kResourceExhausted},
           {ENOTEMPTY, absl::StatusCode::kFailedPrecondition},
           {EISDIR, absl::StatusCode::kFailedPrecondition},
           {ESTALE, absl::StatusCode::kAborted},
           {EOVERFLOW, absl::StatusCode::kOutOfRange},
           {EXDEV, absl::StatusCode::kUnimplemented},
           {ENOLINK, absl::StatusCode::kUnavailable},
           {EAGAIN, absl::StatusCode::kUnavailable},
           {EIO, absl::StatusCode::kUnknown},
           {ELOOP, absl::StatusCode::kUnknown},
           {12345, absl::StatusCode::kUnknown},
       }) {
    EXPECT_EQ(ErrnoToCode(c.error_number), c.code) << c.error_number;
  }
}

TEST(IOErrorTest, Message) {
  EXPECT_OK(IOError("x", 0));
  EXPECT_THAT(IOError("/d/missing", ENOENT),
              StatusIs(absl::StatusCode::kNotFound,
                       "/d/missing: No such file or directory"));
  EXPECT_THAT(
      IOError("Failed read", 12345),
      StatusIs(absl::StatusCode::kUnknown, "Failed read: Unknown error 12345"));
}

}  // namespace
}  // namespace backends
}  // namespace stashbox
