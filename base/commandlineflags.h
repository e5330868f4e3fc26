// Command-line flags of both kinds: Abseil flags, and the older "V1" flags
// (a plain typed global per flag) adapted into Abseil's registry, with the
// older access functions by name over that one registry.
//
//   V1_DEFINE_int32(retries, 3, "How often to retry");
//   ...
//   if (FLAGS_retries > 0) ...
//   SetCommandLineOption("retries", "5");
#ifndef BASE_COMMANDLINEFLAGS_H_
#define BASE_COMMANDLINEFLAGS_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/flags/commandlineflag.h"
#include "absl/flags/internal/commandlineflag.h"
#include "absl/flags/internal/flag.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "absl/types/source_location.h"

// How a setting by name treats the flag's value.
enum FlagSettingMode {
  kSetValue = 0,      // set the current value
  kSetIfDefault = 1,  // set it only while the flag was never changed
  kSetDefault = 2,    // set the default (and the value, while unchanged)
};

// What the older API tells about one flag.
struct CommandLineFlagInfo {
  std::string name;
  std::string type;  // "bool", "int32", "int64", "uint64", "double", "string"
  std::string description;
  std::string current_value;
  std::string default_value;
  std::string filename;
  bool has_validator_fn = false;
  bool is_default = true;
  const void* flag_ptr = nullptr;  // V1 flags only
};

// The placeholder value type of V1 flags registered with an unknown type
// name: never parsed, printed as the empty text.
struct UnknownType {
  char unused = 0;
};
bool AbslParseFlag(absl::string_view text, UnknownType* value, std::string* error);
std::string AbslUnparseFlag(UnknownType value);

// A V1 flag as an Abseil flag.
class CommandLineV1Flag final : public absl::CommandLineFlag {
 public:
  using ValidatorFn = void (*)();  // the typed validator, type-erased

  CommandLineV1Flag(const char* name, const char* filename,
                    absl::flags_internal::FlagOpFn op, const char* help,
                    void* current_storage, void* default_storage);

  absl::string_view Name() const override;
  std::string Filename() const override;
  std::string Help() const override;
  std::string DefaultValue() const override;
  std::string CurrentValue() const override;

  bool IsAbseilFlag() const { return false; }
  bool IsModified() const;
  bool ValidateDefaultValue() const;
  bool ValidateInputValue(absl::string_view value) const override;

  // "bool", "int32", ..., or "" for the placeholder type.
  std::string TypeName() const;
  bool HasValidator() const;
  const void* CurrentStorage() const { return current_; }
  // Installs (null removes) the validator; false when a different one is
  // already installed.
  bool SetValidator(ValidatorFn validator);

 private:
  friend class V1FlagState;

  bool ParseFrom(absl::string_view value,
                 absl::flags_internal::FlagSettingMode set_mode,
                 absl::flags_internal::ValueSource source,
                 std::string& error) override;
  absl::flags_internal::FlagFastTypeId TypeId() const override;
  std::unique_ptr<absl::flags_internal::FlagStateInterface> SaveState() override;
  void Read(void* dst) const override;
  bool IsSpecifiedOnCommandLine() const override;
  void CheckDefaultValueParsingRoundtrip() const override {}

  bool ChangedDirectlyLocked() const ABSL_SHARED_LOCKS_REQUIRED(mutex_);
  bool TryParseLocked(void* destination, absl::string_view value,
                      std::string& error) ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);
  bool RunValidator(ValidatorFn validator, const void* value) const;

  const char* const name_;
  const char* const filename_;
  const absl::flags_internal::FlagOpFn op_;
  const std::string help_;
  mutable absl::Mutex mutex_;
  bool modified_ ABSL_GUARDED_BY(mutex_) = false;
  bool on_command_line_ ABSL_GUARDED_BY(mutex_) = false;
  void* const default_;
  void* const current_;
  int64_t counter_ ABSL_GUARDED_BY(mutex_) = 0;
  ValidatorFn validator_ ABSL_GUARDED_BY(mutex_) = nullptr;
};

// Registers a V1 flag's storage under `name`; `type` is one of the type
// names above (a prefix up to the last ':' is ignored).
class FlagRegisterer {
 public:
  FlagRegisterer(const char* name, const char* type, const char* help,
                 const char* filename, void* current_storage,
                 void* default_storage);
};

// Access by name, for both kinds. Unknown and retired names find nothing.
bool GetCommandLineOption(absl::string_view name, std::string* value);
// NAME " set to " VALUE "\n" on success; "" when the flag is unknown or the
// value is refused (reported through Abseil's usage-error report).
std::string SetCommandLineOptionWithMode(absl::string_view name,
                                         absl::string_view value,
                                         FlagSettingMode mode);
std::string SetCommandLineOption(absl::string_view name, absl::string_view value);
bool GetCommandLineFlagInfo(absl::string_view name, CommandLineFlagInfo* info);
CommandLineFlagInfo GetCommandLineFlagInfoOrDie(absl::string_view name);
// Every live flag, by file name then flag name.
void GetAllFlags(std::vector<CommandLineFlagInfo>* output);
// "--NAME=VALUE\n" per flag of GetAllFlags.
std::string CommandlineFlagsIntoString();

// Validators, found by the address of the flag's value. Each returns whether
// the validator was installed.
bool RegisterFlagValidator(const bool* flag,
                           bool (*validator)(const char*, bool),
                           absl::SourceLocation location = absl::SourceLocation::current());
bool RegisterFlagValidator(const int32_t* flag,
                           bool (*validator)(const char*, int32_t),
                           absl::SourceLocation location = absl::SourceLocation::current());
bool RegisterFlagValidator(const int64_t* flag,
                           bool (*validator)(const char*, int64_t),
                           absl::SourceLocation location = absl::SourceLocation::current());
bool RegisterFlagValidator(const uint64_t* flag,
                           bool (*validator)(const char*, uint64_t),
                           absl::SourceLocation location = absl::SourceLocation::current());
bool RegisterFlagValidator(const double* flag,
                           bool (*validator)(const char*, double),
                           absl::SourceLocation location = absl::SourceLocation::current());
bool RegisterFlagValidator(const std::string* flag,
                           bool (*validator)(const char*, const std::string&),
                           absl::SourceLocation location = absl::SourceLocation::current());

namespace base {

// Whether the flag was given on the command line (or in a flag file named
// there); false while no command line has been parsed.
bool WasPresentOnCommandLine(absl::string_view name);
// True for Abseil flags, false for V1 flags.
bool IsAbseilFlag(const absl::CommandLineFlag& flag);
bool FlagHasValidatorFn(const absl::CommandLineFlag& flag);
// False for an unknown name, true for a retired one.
bool IsValidFlagValue(absl::string_view name, absl::string_view value);

namespace internal {
// Called by the command-line parsers once Abseil has seen a command line.
void MarkCommandLineParsed();
}  // namespace internal

}  // namespace base

// Definition and declaration of V1 flags. The default lives in FLAGS_noNAME.
#define LW_V1_DEFINE_FLAG_(ns, type, type_name, name, value, help)       \
  namespace ns {                                                         \
  type FLAGS_no##name = value;                                           \
  type FLAGS_##name = FLAGS_no##name;                                    \
  static ::FlagRegisterer o_##name(#name, type_name, help, __FILE__,     \
                                   &FLAGS_##name, &FLAGS_no##name);      \
  }                                                                      \
  using ns::FLAGS_##name

#define V1_DEFINE_bool(name, value, help) \
  LW_V1_DEFINE_FLAG_(fLB, bool, "bool", name, value, help)
#define V1_DEFINE_int32(name, value, help) \
  LW_V1_DEFINE_FLAG_(fLI, int32_t, "int32", name, value, help)
#define V1_DEFINE_int64(name, value, help) \
  LW_V1_DEFINE_FLAG_(fLI64, int64_t, "int64", name, value, help)
#define V1_DEFINE_string(name, value, help) \
  LW_V1_DEFINE_FLAG_(fLS, std::string, "string", name, value, help)

#define V1_DECLARE_bool(name) \
  namespace fLB { extern bool FLAGS_##name; } using fLB::FLAGS_##name
#define V1_DECLARE_int32(name) \
  namespace fLI { extern int32_t FLAGS_##name; } using fLI::FLAGS_##name
#define V1_DECLARE_int64(name) \
  namespace fLI64 { extern int64_t FLAGS_##name; } using fLI64::FLAGS_##name
#define V1_DECLARE_string(name) \
  namespace fLS { extern std::string FLAGS_##name; } using fLS::FLAGS_##name

#endif  // BASE_COMMANDLINEFLAGS_H_
