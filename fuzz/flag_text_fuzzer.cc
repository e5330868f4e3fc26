// Flag text (the flag-file syntax) from untrusted input: a refused text
// leaves every flag as it was, and every value a flag ends up with prints
// back to a text that the flag accepts again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "absl/log/check.h"
#include "base/commandlineflags.h"
#include "base/commandlineflags_parsing.h"

V1_DEFINE_int32(fz_int, 0, "");
V1_DEFINE_int64(fz_int64, 0, "");
V1_DEFINE_bool(fz_bool, false, "");
V1_DEFINE_string(fz_string, "", "");
ABSL_FLAG(double, fz_double, 0.5, "");

namespace {

const char* const kNames[] = {"fz_int", "fz_int64", "fz_bool", "fz_string",
                              "fz_double"};

std::string Values() {
  std::string text;
  for (const char* name : kNames) {
    std::string value;
    CHECK(GetCommandLineOption(name, &value));
    text += value + '\n';
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // Unreadable flag files end the process by design.
  if (text.find("flagfile") != std::string::npos) return 0;
  static const bool program_set = [] {
    const char* argv[] = {"/fuzz/prog"};
    base::SetArgv(1, argv);
    return true;
  }();
  (void)program_set;

  absl::FlagSaver saver;  // every flag back after each case
  const std::string before = Values();
  if (!ReadFlagsFromString(text, "prog", false)) {
    CHECK_EQ(Values(), before);
    return 0;
  }
  for (const char* name : kNames) {
    std::string value;
    CHECK(GetCommandLineOption(name, &value));
    CHECK(base::IsValidFlagValue(name, value)) << name << "=" << value;
  }
  return 0;
}
