#include "base/commandlineflags_parsing.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/flags/internal/commandlineflag.h"
#include "absl/flags/internal/parse.h"
#include "absl/flags/internal/private_handle_accessor.h"
#include "absl/flags/internal/program_name.h"
#include "absl/flags/internal/registry.h"
#include "absl/flags/internal/usage.h"
#include "absl/flags/parse.h"
#include "absl/flags/reflection.h"
#include "absl/flags/usage.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_format.h"
#include "absl/strings/str_join.h"
#include "absl/log/log.h"
#include "base/commandlineflags.h"
#include "base/flags_usage_config.h"
#include "base/logging.h"

namespace {

namespace fi = absl::flags_internal;

// The argument store. Written during start-up on one thread.
struct ArgvStore {
  const char* argv0 = "UNKNOWN";
  bool argv0_owned = false;
  std::vector<std::string> argvs;
  std::string command_line;
  int32_t sum = 0;
  bool set = false;
};

ArgvStore& Store() {
  static ArgvStore* const store = new ArgvStore;
  return *store;
}

bool ignore_undefined_flags = false;

// Writes `text` to standard error; level 0 also goes to the logging setup's
// status-message hook.
void ReportError(int level, absl::string_view text) {
  fwrite(text.data(), 1, text.size(), stderr);
  if (level == 0) {
    VANTRx_base_logging::StatusMessageHook(text.substr(0, 255));
  }
  fflush(stderr);
}

// Saves every flag; puts them back unless told to keep the new values.
class FlagStateSaver {
 public:
  FlagStateSaver() {
    fi::ForEachFlag([this](absl::CommandLineFlag& flag) {
      if (auto state = fi::PrivateHandleAccessor::SaveState(flag)) {
        states_.push_back(std::move(state));
      }
    });
  }
  ~FlagStateSaver() {
    if (keep_) return;
    for (const auto& state : states_) state->Restore();
  }
  void Keep() { keep_ = true; }

 private:
  std::vector<std::unique_ptr<fi::FlagStateInterface>> states_;
  bool keep_ = false;
};

// One parse of flag text.
class CommandLineFlagParser {
 public:
  explicit CommandLineFlagParser(fi::ValueSource source) : source_(source) {}

  std::string ProcessOptionsFromString(absl::string_view text,
                                       absl::string_view source);
  std::string ProcessSingleOption(absl::CommandLineFlag& flag,
                                  absl::string_view value);
  std::string ProcessFromenv(const std::vector<std::string>& names,
                             bool required);

  std::map<std::string, std::string>& errors() { return errors_; }
  std::map<std::string, bool>& undefined_names() { return undefined_names_; }

 private:
  std::string ProcessFlagfile();

  const fi::ValueSource source_;
  std::map<std::string, std::string> errors_;
  std::map<std::string, bool> undefined_names_;
};

std::string CommandLineFlagParser::ProcessOptionsFromString(
    absl::string_view text, absl::string_view source) {
  std::string result;
  bool flags_relevant = true;
  bool in_name_section = false;
  while (!text.empty()) {
    size_t start = 0;
    while (start < text.size() &&
           (text[start] == ' ' || text[start] == '\t' || text[start] == '\n' ||
            text[start] == '\r' || text[start] == '\v' || text[start] == '\f')) {
      ++start;
    }
    text.remove_prefix(start);
    if (text.empty()) break;
    const size_t newline = text.find('\n');
    absl::string_view line = text.substr(0, newline);
    text.remove_prefix(newline == absl::string_view::npos ? text.size()
                                                          : newline + 1);
    if (line[0] == '#') continue;

    if (line[0] == '-') {
      in_name_section = false;
      if (!flags_relevant) continue;
      line.remove_prefix(1);
      if (!line.empty() && line[0] == '-') line.remove_prefix(1);
      const size_t equals = line.find('=');
      const absl::string_view key = line.substr(0, equals);
      const bool has_value = equals != absl::string_view::npos;
      const absl::string_view value =
          has_value ? line.substr(equals + 1) : absl::string_view();
      if (absl::CommandLineFlag* flag = absl::FindCommandLineFlag(key)) {
        if (has_value) {
          absl::StrAppend(&result, ProcessSingleOption(*flag, value));
        } else if (flag->IsOfType<bool>()) {
          absl::StrAppend(&result, ProcessSingleOption(*flag, "1"));
        }
        // A non-bool flag without a value is ignored.
        continue;
      }
      if (key.size() > 2 && key.substr(0, 2) == "no") {
        absl::CommandLineFlag* flag = absl::FindCommandLineFlag(key.substr(2));
        if (flag != nullptr && flag->IsOfType<bool>()) {
          absl::StrAppend(&result, ProcessSingleOption(*flag, "0"));
          continue;
        }
      }
      std::string message = absl::StrCat("ERROR: flag '", key, "' specified in ",
                                         source, " does not exist\n");
      if (message.size() > 254) message.resize(254);
      fwrite(message.data(), 1, message.size(), stderr);
      continue;
    }

    // A list of program names the following flags are for.
    if (in_name_section && flags_relevant) continue;
    const std::string name = base::ProgramInvocationName();
    const std::string short_name = base::ProgramInvocationShortName();
    flags_relevant = false;
    absl::string_view words = line;
    while (true) {
      const size_t blank = words.find(' ');
      const absl::string_view word = words.substr(0, blank);
      if (word == name || word == short_name) {
        flags_relevant = true;
      } else {
        // Only literal names are supported, not patterns.
        LOG(INFO) << "MatchPath called when not supported";
        LOG(INFO) << "MatchPath called when not supported";
      }
      if (blank == absl::string_view::npos) break;
      words.remove_prefix(blank + 1);
    }
    in_name_section = true;
  }
  return result;
}

std::string CommandLineFlagParser::ProcessSingleOption(
    absl::CommandLineFlag& flag, absl::string_view value) {
  std::string error;
  if (!fi::PrivateHandleAccessor::ParseFrom(flag, value, fi::SET_FLAGS_VALUE,
                                            source_, error)) {
    if (!flag.IsRetired()) {
      errors_[std::string(flag.Name())] = absl::StrCat("ERROR: ", error);
    }
    return "";
  }
  std::string result =
      absl::StrCat(flag.Name(), " set to ", flag.CurrentValue(), "\n");
  if (flag.Name() == "flagfile") {
    absl::StrAppend(&result, ProcessFlagfile());
  } else if (flag.Name() == "fromenv") {
    absl::StrAppend(&result, ProcessFromenv(absl::GetFlag(FLAGS_fromenv), true));
  } else if (flag.Name() == "tryfromenv") {
    absl::StrAppend(&result,
                    ProcessFromenv(absl::GetFlag(FLAGS_tryfromenv), false));
  }
  return result;
}

std::string CommandLineFlagParser::ProcessFlagfile() {
  std::string result;
  for (const std::string& file_name : absl::GetFlag(FLAGS_flagfile)) {
    FILE* file = fopen(file_name.c_str(), "r");
    if (file == nullptr) {
      perror(file_name.c_str());
      exit(1);
    }
    std::string contents;
    char buffer[8092];
    size_t read;
    while ((read = fread(buffer, 1, sizeof(buffer), file)) > 0) {
      contents.append(buffer, read);
    }
    if (ferror(file)) {
      perror(file_name.c_str());
      exit(1);
    }
    fclose(file);
    absl::StrAppend(&result, ProcessOptionsFromString(contents, file_name));
  }
  return result;
}

std::string CommandLineFlagParser::ProcessFromenv(
    const std::vector<std::string>& names, bool required) {
  std::string result;
  for (const std::string& name : names) {
    absl::CommandLineFlag* flag = absl::FindCommandLineFlag(name);
    if (flag == nullptr) {
      errors_[name] = absl::StrFormat(
          "%sUnknown command line flag '%s' (via --fromenv or --tryfromenv)\n",
          "ERROR: ", name);
      undefined_names_[name] = true;
      continue;
    }
    const std::string variable = absl::StrCat("FLAGS_", name);
    const char* value = getenv(variable.c_str());
    if (value != nullptr) {
      if (strcmp(value, "fromenv") == 0 || strcmp(value, "tryfromenv") == 0) {
        errors_[name] = absl::StrFormat(
            "%sinfinite recursion on environment flag '%s'\n", "ERROR: ", value);
      } else if (!flag->IsRetired()) {
        absl::StrAppend(&result, ProcessSingleOption(*flag, value));
      }
    } else if (required) {
      errors_[name] =
          absl::StrCat("ERROR: ", variable, " not found in environment\n");
    }
  }
  return result;
}

// Places the positional arguments Abseil returned back into the caller's
// vector in the older convention.
uint32_t RearrangeArguments(int* argc, char*** argv, bool remove_flags,
                            const std::vector<char*>& positional) {
  const int n = static_cast<int>(positional.size());
  char** args = *argv;
  if (remove_flags) {
    std::vector<char*> kept(positional);
    char** tail = args + (*argc - n);
    for (int i = 0; i < n; ++i) tail[i] = kept[i];
    *argv = tail;
    *argc = n;
    return 1;
  }
  std::vector<char*> flags;
  for (int i = 1; i < *argc; ++i) {
    bool is_positional = false;
    for (int j = 1; j < n; ++j) is_positional |= positional[j] == args[i];
    if (!is_positional) flags.push_back(args[i]);
  }
  int index = 1;
  for (char* flag : flags) args[index++] = flag;
  const int first_positional = index;
  for (int j = 1; j < n; ++j) args[index++] = positional[j];
  *argc = first_positional + n - 1;
  return first_positional;
}

uint32_t ParseCommandLineFlagsInternal(int* argc, char*** argv,
                                       bool remove_flags, bool handle_usage) {
  InstallFlagsUsageConfig();
  ArgvStore& store = Store();
  if (!store.set) {
    store.set = true;
    base::ResetArgv(*argc, const_cast<const char**>(*argv));
  }
  const std::vector<char*> positional = fi::ParseCommandLineImpl(
      *argc, *argv, fi::ArgvListAction::kRemoveParsedArgs,
      handle_usage ? fi::UsageFlagsAction::kHandleUsage
                   : fi::UsageFlagsAction::kIgnoreUsage,
      ignore_undefined_flags ? fi::OnUndefinedFlag::kIgnoreUndefined
                             : fi::OnUndefinedFlag::kAbortIfUndefined);
  base::internal::MarkCommandLineParsed();
  return RearrangeArguments(argc, argv, remove_flags, positional);
}

}  // namespace

namespace base {

void SetArgv(int argc, const char** argv) {
  ArgvStore& store = Store();
  if (store.set) return;
  store.set = true;
  ResetArgv(argc, argv);
}

void ResetArgv(int argc, const char** argv) {
  ArgvStore& store = Store();
  fi::SetProgramInvocationName(argc > 0 && argv[0] != nullptr ? argv[0] : "");
  if (store.argv0_owned) free(const_cast<char*>(store.argv0));
  store.argv0 = strdup(argc > 0 && argv[0] != nullptr ? argv[0] : "");
  store.argv0_owned = true;
  store.argvs.clear();
  for (int i = 0; i < argc; ++i) {
    store.argvs.emplace_back(argv[i] != nullptr ? argv[i] : "");
  }
  store.command_line = absl::StrJoin(store.argvs, " ");
  uint32_t sum = 0;
  for (unsigned char c : store.command_line) sum += c;
  store.sum = static_cast<int32_t>(sum);
}

const std::vector<std::string>& GetArgvs() { return Store().argvs; }
std::string GetArgv() { return Store().command_line; }
const char* GetArgv0() { return Store().argv0; }
const char* ProgramInvocationName() { return Store().argv0; }

const char* ProgramInvocationShortName() {
  const char* name = Store().argv0;
  const char* slash = strrchr(name, '/');
  return slash != nullptr ? slash + 1 : name;
}

int32_t GetArgvSum() { return Store().sum; }

void ParseCommandLine(int* argc, char*** argv) {
  InstallFlagsUsageConfig();
  ArgvStore& store = Store();
  if (!store.set) {
    store.set = true;
    ResetArgv(*argc, const_cast<const char**>(*argv));
  }
  const std::vector<char*> positional = absl::ParseCommandLine(*argc, *argv);
  internal::MarkCommandLineParsed();
  RearrangeArguments(argc, argv, true, positional);
}

}  // namespace base

uint32_t ParseCommandLineFlags(int* argc, char*** argv, bool remove_flags) {
  return ParseCommandLineFlagsInternal(argc, argv, remove_flags, true);
}

uint32_t ParseCommandLineNonHelpFlags(int* argc, char*** argv, bool remove_flags) {
  return ParseCommandLineFlagsInternal(argc, argv, remove_flags, false);
}

void IgnoreUndefinedCommandLineFlags() { ignore_undefined_flags = true; }

bool ReadFlagsFromString(const std::string& text, const char* program_name,
                         bool errors_are_fatal) {
  FlagStateSaver saver;
  CommandLineFlagParser parser(fi::kProgrammaticChange);
  parser.ProcessOptionsFromString(text, "user-provided string");

  const int usage = fi::HandleUsageFlags(std::cout, absl::ProgramUsageMessage());
  if (usage != -1) exit(usage);

  for (const std::string& name : absl::GetFlag(FLAGS_undefok)) {
    for (const std::string& undefined : {name, absl::StrCat("no", name)}) {
      if (parser.undefined_names().count(undefined) > 0) {
        parser.errors()[undefined].clear();
      }
    }
  }
  if (ignore_undefined_flags) {
    for (const auto& entry : parser.undefined_names()) {
      parser.errors()[entry.first].clear();
    }
  }
  std::string errors;
  for (const auto& entry : parser.errors()) absl::StrAppend(&errors, entry.second);
  if (!errors.empty()) {
    absl::StrAppend(&errors,
                    "NOTE: command line flags are disabled in this build\n");
    ReportError(0, errors);
    if (errors_are_fatal) exit(1);
    return false;
  }
  saver.Keep();
  return true;
}
