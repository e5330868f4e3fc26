#include <dlfcn.h>

#include <cstdint>
#include <string>

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "absl/log/flags.h"
#include "absl/log/log.h"
#include "gtest/gtest.h"
#include "inputmethod/keyboard/lm/translit/openfst.h"

namespace {

// libfst and the logging layer each keep their own verbosity in a program
// that links both: libfst's integer is never our flag object.
TEST(OpenFstVerbosityTest, LibfstAndTheLoggingLayerKeepTheirOwn) {
  // What libfst's own code reads: the first definition in the program.
  const auto* libfst_verbosity =
      static_cast<const int32_t*>(dlsym(RTLD_DEFAULT, "FLAGS_v"));
  ASSERT_NE(libfst_verbosity, nullptr);
  EXPECT_NE(static_cast<const void*>(libfst_verbosity),
            static_cast<const void*>(&FLAGS_v));

  // Still set on the command line as --v.
  absl::CommandLineFlag* flag = absl::FindCommandLineFlag("v");
  ASSERT_NE(flag, nullptr);
  const int before = absl::GetFlag(FLAGS_v);
  std::string error;
  ASSERT_TRUE(flag->ParseFrom("3", &error)) << error;
  EXPECT_EQ(*libfst_verbosity, 0);
  EXPECT_EQ(absl::GetFlag(FLAGS_v), 3);
  EXPECT_TRUE(VLOG_IS_ON(3));
  absl::SetFlag(&FLAGS_v, before);
  EXPECT_FALSE(VLOG_IS_ON(3));
}

}  // namespace
