#include "base/commandlineflags.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/flags/internal/parse.h"
#include "absl/flags/internal/private_handle_accessor.h"
#include "absl/flags/internal/registry.h"
#include "absl/flags/reflection.h"
#include "absl/flags/usage_config.h"
#include "absl/log/log.h"
#include "absl/strings/str_cat.h"

namespace {

namespace fi = absl::flags_internal;

using ValidatorFn = CommandLineV1Flag::ValidatorFn;

fi::FlagSettingMode ToAbseilMode(FlagSettingMode mode) {
  switch (mode) {
    case kSetIfDefault:
      return fi::SET_FLAG_IF_DEFAULT;
    case kSetDefault:
      return fi::SET_FLAGS_DEFAULT;
    case kSetValue:
      break;
  }
  return fi::SET_FLAGS_VALUE;
}

template <typename T>
bool IsType(fi::FlagOpFn op) {
  return fi::FastTypeId(op) == absl::base_internal::FastTypeId<T>();
}

// The type name of a value-operations routine; "" for the placeholder.
std::string TypeNameOf(fi::FlagOpFn op) {
  if (IsType<bool>(op)) return "bool";
  if (IsType<int32_t>(op)) return "int32";
  if (IsType<int64_t>(op)) return "int64";
  if (IsType<uint64_t>(op)) return "uint64";
  if (IsType<double>(op)) return "double";
  if (IsType<std::string>(op)) return "string";
  return "";
}

// The same for any registered flag, by its public type test.
std::string TypeNameOf(const absl::CommandLineFlag& flag) {
  if (flag.IsOfType<bool>()) return "bool";
  if (flag.IsOfType<int32_t>()) return "int32";
  if (flag.IsOfType<int64_t>()) return "int64";
  if (flag.IsOfType<uint64_t>()) return "uint64";
  if (flag.IsOfType<double>()) return "double";
  if (flag.IsOfType<std::string>()) return "string";
  return "";
}

fi::FlagOpFn OpsForTypeName(absl::string_view type) {
  const size_t colon = type.rfind(':');
  if (colon != absl::string_view::npos) type.remove_prefix(colon + 1);
  if (type == "bool") return &fi::FlagOps<bool>;
  if (type == "int32") return &fi::FlagOps<int32_t>;
  if (type == "int64") return &fi::FlagOps<int64_t>;
  if (type == "uint64") return &fi::FlagOps<uint64_t>;
  if (type == "double") return &fi::FlagOps<double>;
  if (type == "string") return &fi::FlagOps<std::string>;
  return nullptr;
}

bool ValuesDiffer(fi::FlagOpFn op, const void* a, const void* b) {
  if (IsType<bool>(op)) {
    return *static_cast<const bool*>(a) != *static_cast<const bool*>(b);
  }
  if (IsType<int32_t>(op)) {
    return *static_cast<const int32_t*>(a) != *static_cast<const int32_t*>(b);
  }
  if (IsType<int64_t>(op) || IsType<uint64_t>(op)) {
    return *static_cast<const uint64_t*>(a) != *static_cast<const uint64_t*>(b);
  }
  if (IsType<double>(op)) {
    // NaN == NaN is false, so a NaN always counts as changed.
    return !(*static_cast<const double*>(a) == *static_cast<const double*>(b));
  }
  if (IsType<std::string>(op)) {
    return *static_cast<const std::string*>(a) !=
           *static_cast<const std::string*>(b);
  }
  return false;
}

// V1 flags by the address of their current value.
class FlagAddressMap {
 public:
  static constexpr size_t kBuckets = 163;

  void Add(CommandLineV1Flag* flag) {
    absl::MutexLock lock(&mutex_);
    std::vector<CommandLineV1Flag*>& bucket = BucketFor(flag->CurrentStorage());
    if (bucket.size() == bucket.capacity()) {
      size_t grown = static_cast<size_t>(bucket.size() * 1.25 + 0.5);
      if (grown <= bucket.size()) grown = std::max<size_t>(1, 2 * bucket.size());
      bucket.reserve(grown);
    }
    bucket.push_back(flag);
  }

  CommandLineV1Flag* Find(const void* storage) {
    absl::MutexLock lock(&mutex_);
    for (CommandLineV1Flag* flag : BucketFor(storage)) {
      if (flag->CurrentStorage() == storage) return flag;
    }
    return nullptr;
  }

 private:
  std::vector<CommandLineV1Flag*>& BucketFor(const void* storage)
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_) {
    return buckets_[reinterpret_cast<uintptr_t>(storage) % kBuckets];
  }

  absl::Mutex mutex_;
  std::vector<CommandLineV1Flag*> buckets_[kBuckets] ABSL_GUARDED_BY(mutex_);
};

FlagAddressMap& AddressMap() {
  static FlagAddressMap* const map = new FlagAddressMap;
  return *map;
}

// Live (registered, not retired) flag by name.
absl::CommandLineFlag* FindLiveFlag(absl::string_view name) {
  if (name.empty()) return nullptr;
  absl::CommandLineFlag* flag = absl::FindCommandLineFlag(name);
  if (flag == nullptr || flag->IsRetired()) return nullptr;
  return flag;
}

CommandLineV1Flag* AsV1(absl::CommandLineFlag* flag) {
  return dynamic_cast<CommandLineV1Flag*>(flag);
}
const CommandLineV1Flag* AsV1(const absl::CommandLineFlag* flag) {
  return dynamic_cast<const CommandLineV1Flag*>(flag);
}

void FillInfo(absl::CommandLineFlag& flag, CommandLineFlagInfo* info) {
  info->name = std::string(flag.Name());
  info->description = flag.Help();
  info->filename = flag.Filename();
  info->type = TypeNameOf(flag);
  info->has_validator_fn = false;
  info->flag_ptr = nullptr;
  if (const CommandLineV1Flag* v1 = AsV1(&flag)) {
    info->type = v1->TypeName();
    info->has_validator_fn = v1->HasValidator();
    const bool modified = v1->IsModified();  // counts direct assignments
    info->current_value = flag.CurrentValue();
    info->default_value = flag.DefaultValue();
    info->is_default = !modified;
    info->flag_ptr = v1->CurrentStorage();
    return;
  }
  info->current_value = flag.CurrentValue();
  info->default_value = flag.DefaultValue();
  // Abseil keeps its modified mark private: compare the texts.
  info->is_default = info->current_value == info->default_value;
}

bool AddFlagValidator(const void* storage, ValidatorFn validator,
                      absl::SourceLocation location) {
  CommandLineV1Flag* flag = AddressMap().Find(storage);
  if (flag == nullptr) {
    char address[32];
    snprintf(address, sizeof(address), "%p", storage);
    LOG(WARNING) << location.file_name() << ":" << location.line()
                 << " Ignoring RegisterValidateFunction() for flag address "
                 << address << ": no flag found at that address";
    return false;
  }
  return flag->SetValidator(validator);
}

}  // namespace

bool AbslParseFlag(absl::string_view, UnknownType*, std::string*) { return false; }
std::string AbslUnparseFlag(UnknownType) { return ""; }

// ---------------------------------------------------------------------------
// CommandLineV1Flag

// The value saved by SaveState, put back by Restore.
class V1FlagState : public fi::FlagStateInterface {
 public:
  V1FlagState(CommandLineV1Flag* flag, int64_t counter, ValidatorFn validator,
              bool modified, bool on_command_line, void* value)
      : flag_(flag),
        counter_(counter),
        validator_(validator),
        modified_(modified),
        on_command_line_(on_command_line),
        value_(value),
        op_(flag->op_) {}
  ~V1FlagState() override { fi::Delete(op_, value_); }

  void Restore() const override {
    bool restored = false;
    {
      absl::MutexLock lock(&flag_->mutex_);
      flag_->modified_ = modified_;
      flag_->on_command_line_ = on_command_line_;
      if (flag_->counter_ != counter_ ||
          ValuesDiffer(op_, flag_->current_, value_)) {
        fi::Copy(op_, value_, flag_->current_);
        ++flag_->counter_;
        flag_->validator_ = validator_;
        restored = true;
      }
    }
    if (!restored) return;
    const std::string value = fi::Unparse(op_, value_);
    if (!flag_->ValidateInputValue(value)) {
      LOG(WARNING) << "Saved value " << value
                   << " did not pass validation for flag " << flag_->Name();
    }
    LOG(INFO) << "Restore saved value of " << flag_->Name() << " to: " << value;
  }

 private:
  CommandLineV1Flag* const flag_;
  const int64_t counter_;
  const ValidatorFn validator_;
  const bool modified_;
  const bool on_command_line_;
  void* const value_;
  const fi::FlagOpFn op_;
};

CommandLineV1Flag::CommandLineV1Flag(const char* name, const char* filename,
                                     fi::FlagOpFn op, const char* help,
                                     void* current_storage, void* default_storage)
    : name_(name),
      filename_(filename),
      op_(op),
      help_(help != nullptr ? help : ""),
      default_(default_storage),
      current_(current_storage) {}

absl::string_view CommandLineV1Flag::Name() const {
  return name_ != nullptr ? name_ : "";
}

std::string CommandLineV1Flag::Filename() const {
  // Through the installed configuration, as Abseil does for its own flags.
  return fi::GetUsageConfig().normalize_filename(filename_);
}

std::string CommandLineV1Flag::Help() const { return help_; }

std::string CommandLineV1Flag::DefaultValue() const {
  absl::ReaderMutexLock lock(&mutex_);
  return fi::Unparse(op_, default_);
}

std::string CommandLineV1Flag::CurrentValue() const {
  absl::ReaderMutexLock lock(&mutex_);
  return fi::Unparse(op_, current_);
}

bool CommandLineV1Flag::IsModified() const {
  absl::ReaderMutexLock lock(&mutex_);
  return modified_ || ChangedDirectlyLocked();
}

bool CommandLineV1Flag::ChangedDirectlyLocked() const {
  return !modified_ && ValuesDiffer(op_, current_, default_);
}

bool CommandLineV1Flag::ValidateDefaultValue() const {
  ValidatorFn validator;
  {
    absl::ReaderMutexLock lock(&mutex_);
    if (modified_ || ChangedDirectlyLocked()) return true;
    validator = validator_;
  }
  return RunValidator(validator, default_);
}

bool CommandLineV1Flag::ValidateInputValue(absl::string_view value) const {
  ValidatorFn validator;
  {
    absl::ReaderMutexLock lock(&mutex_);
    validator = validator_;
  }
  void* scratch = fi::Alloc(op_);
  fi::CopyConstruct(op_, default_, scratch);
  std::string error;
  const bool valid =
      fi::Parse(op_, value, scratch, &error) && RunValidator(validator, scratch);
  fi::Delete(op_, scratch);
  return valid;
}

std::string CommandLineV1Flag::TypeName() const { return TypeNameOf(op_); }

bool CommandLineV1Flag::HasValidator() const {
  absl::ReaderMutexLock lock(&mutex_);
  return validator_ != nullptr;
}

bool CommandLineV1Flag::SetValidator(ValidatorFn validator) {
  absl::MutexLock lock(&mutex_);
  if (validator == validator_) return true;
  if (validator != nullptr && validator_ != nullptr) {
    LOG(WARNING) << "Ignoring SetValidator() for flag '" << Name()
                 << "': validate-fn already registered";
    return false;
  }
  ++counter_;
  validator_ = validator;
  return true;
}

bool CommandLineV1Flag::RunValidator(ValidatorFn validator,
                                     const void* value) const {
  if (validator == nullptr) return true;
  if (IsType<bool>(op_)) {
    return reinterpret_cast<bool (*)(const char*, bool)>(validator)(
        name_, *static_cast<const bool*>(value));
  }
  if (IsType<int32_t>(op_)) {
    return reinterpret_cast<bool (*)(const char*, int32_t)>(validator)(
        name_, *static_cast<const int32_t*>(value));
  }
  if (IsType<int64_t>(op_)) {
    return reinterpret_cast<bool (*)(const char*, int64_t)>(validator)(
        name_, *static_cast<const int64_t*>(value));
  }
  if (IsType<uint64_t>(op_)) {
    return reinterpret_cast<bool (*)(const char*, uint64_t)>(validator)(
        name_, *static_cast<const uint64_t*>(value));
  }
  if (IsType<double>(op_)) {
    return reinterpret_cast<bool (*)(const char*, double)>(validator)(
        name_, *static_cast<const double*>(value));
  }
  if (IsType<std::string>(op_)) {
    return reinterpret_cast<bool (*)(const char*, const std::string&)>(
        validator)(name_, *static_cast<const std::string*>(value));
  }
  LOG(FATAL) << "Flag '" << Name()
             << "' of encapsulated type should not have a validator";
  return false;
}

bool CommandLineV1Flag::TryParseLocked(void* destination, absl::string_view value,
                                       std::string& error) {
  void* scratch = fi::Alloc(op_);
  fi::CopyConstruct(op_, default_, scratch);
  std::string parse_error;
  bool ok = fi::Parse(op_, value, scratch, &parse_error);
  if (!ok) {
    const std::string type = TypeNameOf(op_);
    error = absl::StrCat("Illegal value '", value, "' specified for",
                         type.empty() ? "" : " ", type, " flag '", Name(), "'");
    if (!parse_error.empty()) absl::StrAppend(&error, "; ", parse_error);
  } else if (!RunValidator(validator_, scratch)) {
    ok = false;
    error = absl::StrCat("Failed validation of new value '",
                         fi::Unparse(op_, scratch), "' for flag '", Name(), "'");
  } else {
    ++counter_;
    fi::Copy(op_, scratch, destination);
  }
  fi::Delete(op_, scratch);
  return ok;
}

bool CommandLineV1Flag::ParseFrom(absl::string_view value,
                                  fi::FlagSettingMode set_mode,
                                  fi::ValueSource source, std::string& error) {
  absl::MutexLock lock(&mutex_);
  if (ChangedDirectlyLocked()) modified_ = true;
  switch (set_mode) {
    case fi::SET_FLAGS_VALUE:
      if (!TryParseLocked(current_, value, error)) return false;
      modified_ = true;
      if (source == fi::kCommandLine) on_command_line_ = true;
      return true;
    case fi::SET_FLAG_IF_DEFAULT:
      if (modified_) return true;
      if (!TryParseLocked(current_, value, error)) return false;
      modified_ = true;
      return true;
    case fi::SET_FLAGS_DEFAULT:
      if (!TryParseLocked(default_, value, error)) return false;
      if (!modified_) {
        fi::Copy(op_, default_, current_);
      }
      return true;
  }
  return false;
}

fi::FlagFastTypeId CommandLineV1Flag::TypeId() const {
  return fi::FastTypeId(op_);
}

std::unique_ptr<fi::FlagStateInterface> CommandLineV1Flag::SaveState() {
  absl::MutexLock lock(&mutex_);
  return std::make_unique<V1FlagState>(this, counter_, validator_, modified_,
                                       on_command_line_,
                                       fi::Clone(op_, current_));
}

void CommandLineV1Flag::Read(void* dst) const {
  absl::ReaderMutexLock lock(&mutex_);
  fi::CopyConstruct(op_, current_, dst);
}

bool CommandLineV1Flag::IsSpecifiedOnCommandLine() const {
  absl::ReaderMutexLock lock(&mutex_);
  return on_command_line_;
}

// ---------------------------------------------------------------------------
// Registration and access by name

FlagRegisterer::FlagRegisterer(const char* name, const char* type,
                               const char* help, const char* filename,
                               void* current_storage, void* default_storage) {
  fi::FlagOpFn op = OpsForTypeName(type != nullptr ? type : "");
  if (op == nullptr) {
    LOG(ERROR) << "Unknown flag type '" << (type != nullptr ? type : "") << "'";
    op = &fi::FlagOps<UnknownType>;
  }
  // Registered flags live as long as the process.
  auto* flag = new CommandLineV1Flag(name, filename, op, help, current_storage,
                                     default_storage);
  fi::RegisterCommandLineFlag(*flag, filename);
  AddressMap().Add(flag);
}

bool GetCommandLineOption(absl::string_view name, std::string* value) {
  absl::CommandLineFlag* flag = FindLiveFlag(name);
  if (flag == nullptr) return false;
  *value = flag->CurrentValue();
  return true;
}

std::string SetCommandLineOptionWithMode(absl::string_view name,
                                         absl::string_view value,
                                         FlagSettingMode mode) {
  absl::CommandLineFlag* flag = FindLiveFlag(name);
  if (flag == nullptr) return "";
  std::string error;
  if (!fi::PrivateHandleAccessor::ParseFrom(*flag, value, ToAbseilMode(mode),
                                            fi::kProgrammaticChange, error)) {
    fi::ReportUsageError(error, false);
    return "";
  }
  return absl::StrCat(flag->Name(), " set to ", flag->CurrentValue(), "\n");
}

std::string SetCommandLineOption(absl::string_view name, absl::string_view value) {
  return SetCommandLineOptionWithMode(name, value, kSetValue);
}

bool GetCommandLineFlagInfo(absl::string_view name, CommandLineFlagInfo* info) {
  absl::CommandLineFlag* flag = FindLiveFlag(name);
  if (flag == nullptr) return false;
  FillInfo(*flag, info);
  return true;
}

CommandLineFlagInfo GetCommandLineFlagInfoOrDie(absl::string_view name) {
  CommandLineFlagInfo info;
  if (!GetCommandLineFlagInfo(name, &info)) {
    LOG(FATAL) << "QUILLON_COMMANDLINEFLAGS_FULL_API=0 in this build; "
                  "GetCommandLineFlagInfoOrDie() should not be called.";
  }
  return info;
}

void GetAllFlags(std::vector<CommandLineFlagInfo>* output) {
  std::vector<absl::CommandLineFlag*> flags;
  fi::ForEachFlag([&flags](absl::CommandLineFlag& flag) {
    if (!flag.IsRetired()) flags.push_back(&flag);
  });
  output->clear();
  output->reserve(flags.size());
  for (absl::CommandLineFlag* flag : flags) {
    output->emplace_back();
    FillInfo(*flag, &output->back());
  }
  std::sort(output->begin(), output->end(),
            [](const CommandLineFlagInfo& a, const CommandLineFlagInfo& b) {
              return std::tie(a.filename, a.name) < std::tie(b.filename, b.name);
            });
}

std::string CommandlineFlagsIntoString() {
  std::vector<CommandLineFlagInfo> flags;
  GetAllFlags(&flags);
  std::string text;
  for (const CommandLineFlagInfo& info : flags) {
    absl::StrAppend(&text, "--", info.name, "=", info.current_value, "\n");
  }
  return text;
}

bool RegisterFlagValidator(const bool* flag, bool (*validator)(const char*, bool),
                           absl::SourceLocation location) {
  return AddFlagValidator(flag, reinterpret_cast<ValidatorFn>(validator), location);
}
bool RegisterFlagValidator(const int32_t* flag,
                           bool (*validator)(const char*, int32_t),
                           absl::SourceLocation location) {
  return AddFlagValidator(flag, reinterpret_cast<ValidatorFn>(validator), location);
}
bool RegisterFlagValidator(const int64_t* flag,
                           bool (*validator)(const char*, int64_t),
                           absl::SourceLocation location) {
  return AddFlagValidator(flag, reinterpret_cast<ValidatorFn>(validator), location);
}
bool RegisterFlagValidator(const uint64_t* flag,
                           bool (*validator)(const char*, uint64_t),
                           absl::SourceLocation location) {
  return AddFlagValidator(flag, reinterpret_cast<ValidatorFn>(validator), location);
}
bool RegisterFlagValidator(const double* flag,
                           bool (*validator)(const char*, double),
                           absl::SourceLocation location) {
  return AddFlagValidator(flag, reinterpret_cast<ValidatorFn>(validator), location);
}
bool RegisterFlagValidator(const std::string* flag,
                           bool (*validator)(const char*, const std::string&),
                           absl::SourceLocation location) {
  return AddFlagValidator(flag, reinterpret_cast<ValidatorFn>(validator), location);
}

namespace base {

namespace {
std::atomic<bool> command_line_parsed{false};
}  // namespace

bool WasPresentOnCommandLine(absl::string_view name) {
  // Abseil aborts when asked before it has parsed a command line.
  return command_line_parsed.load(std::memory_order_acquire) &&
         fi::WasPresentOnCommandLine(name);
}

namespace internal {
void MarkCommandLineParsed() {
  command_line_parsed.store(true, std::memory_order_release);
}
}  // namespace internal

bool IsAbseilFlag(const absl::CommandLineFlag& flag) {
  return AsV1(&flag) == nullptr;
}

bool FlagHasValidatorFn(const absl::CommandLineFlag& flag) {
  const CommandLineV1Flag* v1 = AsV1(&flag);
  return v1 != nullptr && v1->HasValidator();
}

bool IsValidFlagValue(absl::string_view name, absl::string_view value) {
  if (name.empty()) return false;
  absl::CommandLineFlag* flag = absl::FindCommandLineFlag(name);
  if (flag == nullptr) return false;
  if (flag->IsRetired()) return true;
  return fi::PrivateHandleAccessor::ValidateInputValue(*flag, value);
}

}  // namespace base
