#include "stats/io/internal/expvar_global.h"

#include <cstdint>
#include <functional>

#include "absl/base/attributes.h"
#include "absl/base/call_once.h"
#include "absl/base/const_init.h"
#include "absl/flags/flag.h"
#include "absl/log/log.h"
#include "absl/strings/str_split.h"
#include "absl/synchronization/mutex.h"
#include "base/build_data.h"
#include "base/commandlineflags_parsing.h"
#include "base/timer.h"
#include "re2/re2.h"
#include "stats/io/export.h"
#include "stats/io/internal/expvar.h"
#include "stats/io/internal/expvar_map.h"
#include "stats/io/internal/resource.h"

ABSL_FLAG(std::string, static_exported_variables, "",
          "Comma-separated name=value pairs, each exported as a text "
          "variable.");

namespace {

// Guards the version text. Never destroyed: the "version" variable locks it
// at every listing for the rest of the process. A listing in test mode
// prints "version" holding the registry's lock, so this lock is never held
// while registering (the other order).
ABSL_CONST_INIT absl::Mutex setup_mutex(absl::kConstInit);
std::string* version_string ABSL_GUARDED_BY(setup_mutex) = nullptr;
ABSL_CONST_INIT absl::once_flag registration_once;

// Facts with no source in this system; their variables register only once
// a source fills them. The values are read by variables that live as long
// as the process, so they are never destroyed.
int64_t task_restarts = -1;
int32_t debug_status = VANTRx_BuildData::BuildDebugMode() ? 1 : 0;
int64_t clock_speed = 0;
int32_t memory_address_size = 0;

struct TaskTexts {
  std::string state_counts;
  std::string last_restart_state;
  std::string last_restart_time;
  std::string last_restart_text;
  std::string last_failure_state;
  std::string last_failure_time;
  std::string last_failure_text;
  std::string milliqcus_per_cpu;
};
TaskTexts& DrovelTaskTexts() {
  static TaskTexts* const texts = new TaskTexts;
  return *texts;
}

// Set-up variables are never destroyed.
template <typename T, typename Source>
void Export(absl::string_view name, Source source, const char* docstring,
            absl::Mutex* mutex = nullptr) {
  new ExportedVariable<T>(name, mutex, source, docstring);
}

void ExportStaticVariables() {
  const expvar_global_internal::NameValuePairs items =
      expvar_global_internal::ParseStaticExportedVariables(
          absl::GetFlag(FLAGS_static_exported_variables));
  for (const auto& [name, value] : items) {
    Export<std::string>(
        name, new std::string(value),
        EV_DOC("Auto-generated /varz variable from flag "
               "--static_exported_variables"));
  }
}

// `version`: the version text, read under setup_mutex.
void RegisterGlobalVariables(const std::string* version) {
  using Build = VANTRx_BuildData;
  Export<std::string>("version", version, EV_DOC("this binary's version string"),
                      &setup_mutex);
  Export<absl::string_view>(
      "build-timestamp", std::function<absl::string_view()>(&Build::Timestamp),
      EV_DOC("the time at which the binary was built, as a human-readable "
             "string"));
  Export<int64_t>("build-timestamp-as-int",
                  std::function<int64_t()>(&Build::TimestampAsInt),
                  EV_DOC("(time_t) the time at which the binary was built"));
  Export<absl::string_view>(
      "build-changelist", std::function<absl::string_view()>(&Build::Changelist),
      EV_DOC("the P4 changelist at which the binary was built"));
  Export<int>("build-baseline-changelist",
              std::function<int()>([] {
                return static_cast<int32_t>(Build::BaselineChangelistAsInt());
              }),
              EV_DOC("the baseline changelist with which the binary was "
                     "built"));
  Export<absl::string_view>(
      "build-client-status",
      std::function<absl::string_view()>(&Build::ClientStatusAsString),
      EV_DOC("the status of the P4 client in which the binary was built"));
  Export<absl::string_view>(
      "build-target", std::function<absl::string_view()>(&Build::BuildTarget),
      EV_DOC("the file path at which this program was built, usually "
             "relative to the root of the source tree"));
  Export<std::string>("argv", std::function<std::string()>(&base::GetArgv),
                      EV_DOC("the full argument vector used to start the "
                             "process"));
  Export<unsigned int>(
      "argv-sum", std::function<unsigned int()>([] {
        return static_cast<unsigned int>(base::GetArgvSum());
      }),
      EV_DOC("a checksum of the argument vector"));
  if (task_restarts >= 0) {
    Export<int64_t>("task_restarts", &task_restarts,
                    EV_DOC("the number of task restarts, for servers run "
                           "under a process supervisor only"));
  }
  Export<absl::string_view>(
      "target-name", std::function<absl::string_view()>(&Build::TargetName),
      EV_DOC("the source-tree build target name of this program"));
  Export<absl::string_view>(
      "version-info", std::function<absl::string_view()>(&Build::TargetName),
      EV_DOC("DEPRECATED: identical to target-name"));
  Export<absl::string_view>(
      "hidden-build-info", std::function<absl::string_view()>(&Build::BuildInfo),
      EV_DOC("who and where built this binary"));
  Export<absl::string_view>(
      "hidden-build-tool", std::function<absl::string_view()>(&Build::BuildTool),
      EV_DOC("the tool used to build this binary"));
  Export<absl::string_view>(
      "hidden-build-id", std::function<absl::string_view()>(&Build::BuildId),
      EV_DOC("the Build ID of this binary"));
  Export<absl::string_view>(
      "build-fdo-type", std::function<absl::string_view()>(&Build::FdoType),
      EV_DOC("fdo type with which this binary was built"));
  Export<absl::string_view>(
      "build-lto-type", std::function<absl::string_view()>(&Build::LtoType),
      EV_DOC("the link-time-optimisation type with which this program was "
             "built, so that a user can check whether the server was built "
             "with ThinLTO"));
  Export<absl::string_view>(
      "build-propeller-type",
      std::function<absl::string_view()>(&Build::PropellerType),
      EV_DOC("the Propeller optimisation type with which this program was "
             "built, so that a user can check whether the server was built "
             "with Propeller"));
  Export<absl::string_view>(
      "qplatform", std::function<absl::string_view()>(&Build::QPlatform),
      EV_DOC("the compiler/target-cpu combination used to compile this "
             "binary"));
  Export<int>("debug-binary", &debug_status,
              EV_DOC("1 if this is a debug binary, 0 otherwise"));

  const absl::string_view label = Build::BuildLabel();
  if (!label.empty()) {
    Export<absl::string_view>(
        "build-label", std::function<absl::string_view()>(&Build::BuildLabel),
        EV_DOC("a build label for this binary"));
    auto* label_map = new ExportedVariableMap(
        "build-label-map", "version",
        EV_DOC("the build label as a map-valued label that the monitoring "
               "system can interpret and use"));
    label_map->Set(std::string(label), 1);
  }
  if (!Build::BuildDepotPath().empty()) {
    Export<absl::string_view>(
        "build-depot-path",
        std::function<absl::string_view()>(&Build::BuildDepotPath),
        EV_DOC("the perforce depot path of source code tree"));
  }
  if (!Build::BuildClient().empty()) {
    Export<absl::string_view>(
        "build-client", std::function<absl::string_view()>(&Build::BuildClient),
        EV_DOC("perforce client name"));
  }

  CycleTimerRoot::Init();
  clock_speed = static_cast<int64_t>(CycleTimerRoot::cycles_per_usec_) * 1000000;
  Export<int64_t>("cpu-speed", &clock_speed,
                  EV_DOC("the clock speed of the system's CPU(s)"));
  memory_address_size = 64;
  Export<int>("memory-address-size", &memory_address_size,
              EV_DOC("64 for a 64-bit binary, 32 otherwise"));

  const TaskTexts& task = DrovelTaskTexts();
  if (!task.state_counts.empty()) {
    expvar_global_internal::NewTaskStateCountMap(task.state_counts).release();
  }
  struct TaskText {
    const char* name;
    const std::string TaskTexts::*text;
    const char* docstring;
  };
  static const TaskText kTaskTexts[] = {
      {"drovel_last_task_restart_state", &TaskTexts::last_restart_state,
       EV_DOC("(drovel tasks only) name of the last free failure state of "
              "this task")},
      {"drovel_last_task_restart_time", &TaskTexts::last_restart_time,
       EV_DOC("(drovel tasks only) (time_t) the time of the last free failure "
              "of this task")},
      {"drovel_last_task_restart_text", &TaskTexts::last_restart_text,
       EV_DOC("(drovel tasks only) the reason for the last free failure of "
              "this task")},
      {"drovel_last_task_failure_state", &TaskTexts::last_failure_state,
       EV_DOC("(drovel tasks only) name of the last non-free failure state of "
              "this task")},
      {"drovel_last_task_failure_time", &TaskTexts::last_failure_time,
       EV_DOC("(drovel tasks only) (time_t) the time of the last non-free "
              "failure of this task")},
      {"drovel_last_task_failure_text", &TaskTexts::last_failure_text,
       EV_DOC("(drovel tasks only) the reason for the last non-free failure "
              "of this task")},
      {"drovel_milliqcus_per_cpu", &TaskTexts::milliqcus_per_cpu,
       EV_DOC("(drovel tasks only) the number of QCUs per CPU on the system")},
  };
  for (const TaskText& row : kTaskTexts) {
    const std::string& text = task.*row.text;
    if (!text.empty()) Export<std::string>(row.name, &text, row.docstring);
  }

  ExportStaticVariables();
  SetupOtherGlobalExportedVariables();
  ResourceLimitExportVariables();
}

}  // namespace

void SetupGlobalExportedVariables(const char* version) {
  const std::string* text;
  {
    absl::MutexLock lock(&setup_mutex);
    if (version_string == nullptr) version_string = new std::string;
    if (version != nullptr && version[0] != '\0' &&
        version_string->find(version) == std::string::npos) {
      if (!version_string->empty()) version_string->append("; ");
      version_string->append(version);
    }
    text = version_string;
  }
  // Concurrent first calls wait here until every variable is registered.
  absl::call_once(registration_once, &RegisterGlobalVariables, text);
}

namespace expvar_global_internal {

NameValuePairs ParseStaticExportedVariables(absl::string_view text) {
  static const re2::RE2* const item =
      new re2::RE2("([^={]+(?:\\{[^}]+\\})?)=([^,]+),?");
  NameValuePairs items;
  re2::StringPiece input(text.data(), text.size());
  while (!input.empty()) {
    std::string name, value;
    if (!re2::RE2::Consume(&input, *item, &name, &value)) {
      LOG(ERROR) << "Cannot parse --static_exported_variables, remainder: "
                 << absl::string_view(input.data(), input.size());
      break;
    }
    items.emplace_back(std::move(name), std::move(value));
  }
  return items;
}

NameValuePairs SplitTaskStateCounts(absl::string_view text) {
  NameValuePairs counts;
  if (text.empty()) return counts;
  for (absl::string_view piece : absl::StrSplit(text, ' ')) {
    const size_t colon = piece.find(':');
    if (colon == absl::string_view::npos) {
      counts.emplace_back(std::string(piece), "");
    } else {
      counts.emplace_back(std::string(piece.substr(0, colon)),
                          std::string(piece.substr(colon + 1)));
    }
  }
  return counts;
}

std::unique_ptr<ExportedVariableMap> NewTaskStateCountMap(
    absl::string_view counts) {
  auto map = std::make_unique<ExportedVariableMap>(
      "drovel_task_state_count", "state",
      EV_DOC("(drovel tasks only) map-valued variable containing the count of "
             "prior restarts for this task, categorized by state"));
  for (auto& [state, count] : SplitTaskStateCounts(counts)) {
    map->Set(state, std::move(count));
  }
  return map;
}

}  // namespace expvar_global_internal
