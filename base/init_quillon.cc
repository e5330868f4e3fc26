#include "base/init_quillon.h"

#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <thread>
#include <vector>

#include "absl/base/attributes.h"
#include "absl/base/const_init.h"
#include "absl/base/internal/spinlock.h"
#include "absl/debugging/symbolize.h"
#include "absl/flags/flag.h"
#include "absl/flags/internal/usage.h"
#include "absl/flags/usage.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/synchronization/notification.h"
#include "absl/time/clock.h"
#include "absl/time/time.h"
#include "base/absl_switch_flags/absl_switch_flags.h"
#include "base/auxiliary/log_hooks.h"
#include "base/build_data.h"
#include "base/commandlineflags_parsing.h"
#include "base/kernel_version.h"
#include "base/logging.h"
#include "base/logging_dirs.h"
#include "base/process_state.h"
#include "base/profile-handler.h"
#include "base/profiler.h"
#include "base/quillon_initializer.h"
#include "base/resource.h"
#include "base/sysinfo.h"

V1_DEFINE_string(uid, "", "The user to run as; never changed here.");
V1_DEFINE_string(gid, "=uid",
                 "The group to run as (\"=uid\": the user's); never changed "
                 "here.");
V1_DEFINE_int32(nice_priority_level, 0,
                "The nice level to run at; never changed here.");
V1_DEFINE_string(data_version, "", "The version of the data to use.");

DECLARE_MODULE_INITIALIZER(command_line_flags_parsing);
DECLARE_MODULE_INITIALIZER(command_line_flags_parsed);

namespace {

constexpr char kOsName[] = "Linux";

enum InitQuillonStateValue {
  BEFORE_INIT_QUILLON = 0,
  RUNNING_INIT_QUILLON = 1,
  DONE_INIT_QUILLON = 2,
};

ABSL_CONST_INIT absl::base_internal::SpinLock init_lock(
    absl::kConstInit, absl::base_internal::SCHEDULE_KERNEL_ONLY);
int init_quillon_state ABSL_GUARDED_BY(init_lock) = BEFORE_INIT_QUILLON;
std::thread::id init_thread ABSL_GUARDED_BY(init_lock);
void (*phantom_init)() ABSL_GUARDED_BY(init_lock) = nullptr;

char start_time[64];
std::terminate_handler previous_terminate_handler = nullptr;

bool doing_command_line_flags_parsing = false;
bool after_command_line_flags_parsing = false;

absl::Notification& DoneNotification() {
  static absl::Notification* const done = new absl::Notification;
  return *done;
}

void SetMainHasFinished() {
  absl::base_internal::SpinLockHolder hold(&init_lock);
}

void LockMemory() {
  std::string style = absl::GetFlag(FLAGS_mlock_style);
  const char* hint = std::getenv("QUILLON_MLOCK_HINT");
  if (style.empty() && hint != nullptr && hint[0] != '\0') style = hint;
  if (!base::internal::IsValidMlockStyle(style)) {
    LOG(ERROR) << "invalid mlock_style value: must be '', 'none', 'startup', "
                  "'all', 'executable', 'executable-all', or 'executable-hot', "
                  " not: '"
               << style << "'";
    style.clear();
  }
  absl::SetFlag(&FLAGS_mlock_style, style);
  if (style.empty() || style == "none") return;
  if (style == "executable" || style == "executable-hot") {
    base::LockHotExecutablePages(nullptr);
  } else if (style == "executable-all") {
    base::LockAllExecutablePages(nullptr);
  } else {
    const int flags = style == "startup" ? MCL_CURRENT : MCL_CURRENT | MCL_FUTURE;
    if (mlockall(flags) != 0) {
      LOG(ERROR) << "mlockall() failed: " << std::strerror(errno);
    }
  }
}

void LogProcessInfo() {
  LOG(INFO) << "Process id " << getpid();
  std::string cwd;
  if (!base::GetCurrentWorkingDirectory(&cwd)) {
    LOG(WARNING) << "getcwd() failed: " << std::strerror(errno);
  }
  LOG(INFO) << "Current working directory " << cwd;
  LOG(INFO) << "Current timezone is "
            << absl::FormatTime("%Z (currently UTC %Ez)", absl::Now(),
                                absl::LocalTimeZone());
  LOG(INFO) << VANTRx_BuildData::Timestamp();
  LOG(INFO) << " at " << VANTRx_BuildData::BuildInfo();
  LOG(INFO) << " as " << VANTRx_BuildData::TargetName();
  LOG(INFO) << " for " << VANTRx_BuildData::QPlatform();
  if (!VANTRx_BuildData::ClientInfo().empty()) {
    LOG(INFO) << " from " << VANTRx_BuildData::ClientInfo();
  }
  if (!VANTRx_BuildData::BuildLabel().empty()) {
    LOG(INFO) << "Build label: " << VANTRx_BuildData::BuildLabel();
  }
  LOG(INFO) << "Build tool: " << VANTRx_BuildData::BuildTool();
  LOG(INFO) << "Build target: " << VANTRx_BuildData::BuildTarget();
  LOG(INFO) << base::internal::kCommandLineHeading;
  const std::vector<std::string>& args = base::GetArgvs();
  for (size_t i = 0; i < args.size(); ++i) {
    LOG(INFO) << "argv[" << i << "]: '" << args[i] << "'";
  }
}

void RealInitQuillon(const char* usage, int* argc, char*** argv,
                     bool remove_flags, bool change_root_and_user) {
  // 2. Exactly one call initialises: a concurrent one waits for it, a late
  // one only warns.
  {
    absl::base_internal::SpinLockHolder hold(&init_lock);
    const int previous = init_quillon_state;
    if (previous != BEFORE_INIT_QUILLON) {
      const bool same_thread = init_thread == std::this_thread::get_id();
      init_lock.Unlock();
      if (previous == RUNNING_INIT_QUILLON && !same_thread) {
        base::InitQuillonState::Wait();
      } else {
        LOG(WARNING) << "InitQuillon() called again after it "
                     << (previous == DONE_INIT_QUILLON ? "finished" : "started")
                     << "; ignored";
      }
      init_lock.Lock();
      return;
    }
    init_quillon_state = RUNNING_INIT_QUILLON;
    init_thread = std::this_thread::get_id();
  }
  // 1. Symbolizer and the runtime-switch flags; run once, by the call that
  // initialises.
  if (argv != nullptr && *argv != nullptr && (*argv)[0] != nullptr) {
    absl::InitializeSymbolizer((*argv)[0]);
  }
  absl_quillon::InitFlags();

  // 3.
  if (usage != nullptr && usage[0] != '\0') absl::SetProgramUsageMessage(usage);

  // 4.
  base::internal::StartUpWallTimer();
  const time_t now = absl::ToTimeT(GetInitQuillonTime());
  char buffer[64];
  CHECK(buffer == ctime_r(&now, buffer)) << "start_time == ctime_r(&now, start_time)";
  std::strncpy(start_time, buffer, sizeof(start_time) - 1);
  const size_t len = std::strlen(start_time);
  CHECK_GT(len, 0U);
  start_time[len - 1] = '\0';

  // 5.
  const char* tmpdir = std::getenv("TEST_TMPDIR");
  if (tmpdir != nullptr && tmpdir[0] != '\0') {
    SetCommandLineOption("datadir", tmpdir);
  }

  // 6.
  doing_command_line_flags_parsing = true;
  REQUIRE_MODULE_INITIALIZED(command_line_flags_parsing);
  doing_command_line_flags_parsing = false;

  // 7.
  ParseCommandLineNonHelpFlags(argc, argv, remove_flags);

  // 8.
  VANTRx_base_logging::logging_internal::SetLoggingFlagsParsed();
  InstallRawLogHooks();
  VANTRx_base_logging::InitializationCompletion remote_logging_done =
      VANTRx_base_logging::Initialize();

  // 9.
  const int usage_result = absl::flags_internal::HandleUsageFlags(
      std::cout, absl::ProgramUsageMessage());
  if (usage_result != -1) std::exit(usage_result);

  // 10.
  InvokeDebugger("InitQuillon");

  // 11.
  after_command_line_flags_parsing = true;
  REQUIRE_MODULE_INITIALIZED(command_line_flags_parsed);
  after_command_line_flags_parsing = false;

  const bool silent = absl::GetFlag(FLAGS_silent_init);
  // 12.
  const char* kernel_version = GetKernelVersionString();
  if (!silent) LOG(INFO) << kernel_version;

  // 13.
  if (FLAGS_nice_priority_level != 0 && !silent) {
    VLOG(1) << "Running on " << kOsName << ".  No attempt to set nice to "
            << FLAGS_nice_priority_level;
  }

  // 14.
  if (change_root_and_user) ChangeRootAndUser();

  // 15.
  LockMemory();

  // 16.
  if (!silent) LogProcessInfo();

  // 17.
  previous_terminate_handler = std::set_terminate(&QuillonTerminateHandler);

  // 18.
  RegisterCpuProfiler();
  ProfileHandlerRegisterThread();
  base::internal::InitResourceLimits();

  // 19.
  QuillonInitializer::RunInitializers(base::internal::LiteralTag(), "module");

  // 20.
  base::LockBuildID();

  // 21.
  absl::SetFlag(&FLAGS_silent_init, false);

  // 22.
  std::atexit(&SetMainHasFinished);

  // 23.
  void (*hook)() = nullptr;
  {
    absl::base_internal::SpinLockHolder hold(&init_lock);
    init_quillon_state = DONE_INIT_QUILLON;
    hook = phantom_init;
  }
  // 24.
  if (hook != nullptr) hook();
  if (remote_logging_done != nullptr) remote_logging_done();

  // 25.
  base::process_state::ReportChange(base::process_state::kInitQuillonDone,
                                    nullptr);
  // 26.
  DoneNotification().Notify();
}

}  // namespace

void InstallRawLogHooks() {
  // Once per process: the hooks' own installer guards itself.
  base_raw_log::raw_log_internal::InstallVelkHooks();
}

// Both run only inside InitQuillon, which sets the booleans around them.
REGISTER_MODULE_INITIALIZER(command_line_flags_parsing, {
  CHECK(doing_command_line_flags_parsing)
      << "Can't call REQUIRE_MODULE_INITIALIZED(command_line_flags_parsing): "
         "InitQuillon does it for you.";
});
REGISTER_MODULE_INITIALIZER(command_line_flags_parsed, {
  CHECK(after_command_line_flags_parsing)
      << "Can't call REQUIRE_MODULE_INITIALIZED(command_line_flags_parsed): "
         "InitQuillon does it for you.";
});

void InitQuillon(const char* usage, int* argc, char*** argv,
                 bool remove_flags) {
  RealInitQuillon(usage, argc, argv, remove_flags, true);
}

void InitQuillonExceptChangeRootAndUser(const char* usage, int* argc,
                                        char*** argv, bool remove_flags) {
  RealInitQuillon(usage, argc, argv, remove_flags, false);
}

const char* GetStartTime() { return start_time; }

void AssertInitQuillonIsDone() {}

void ChangeRootAndUser() {
  const bool silent = absl::GetFlag(FLAGS_silent_init);
  const std::string chroot_dir = absl::GetFlag(FLAGS_chroot);
  if (!chroot_dir.empty() && !silent) {
    VLOG(1) << "Running on " << kOsName << ".  No attempt to chroot to "
            << chroot_dir;
  }
  if (FLAGS_gid == "=uid") {
    FLAGS_gid = FLAGS_uid;
    if (!FLAGS_gid.empty()) SwitchGroup(FLAGS_gid, FLAGS_uid);
  } else if (!FLAGS_gid.empty()) {
    SwitchGroup(FLAGS_gid, "");
  }
  if (!FLAGS_uid.empty() && !silent) {
    VLOG(1) << "Running on " << kOsName << ".  No attempt to setuid to user "
            << FLAGS_uid;
  }
}

void SwitchGroup(const std::string& group, const std::string& /*user*/) {
  if (!absl::GetFlag(FLAGS_silent_init)) {
    VLOG(1) << "Running on " << kOsName << ".  No attempt to change to group "
            << group;
  }
}

void QuillonTerminateHandler() {
  if (previous_terminate_handler != nullptr) previous_terminate_handler();
  std::abort();
}

void PhantomDetectionInit::Set(void (*hook)()) {
  CHECK(hook != nullptr) << "initializer != nullptr";
  absl::base_internal::SpinLockHolder hold(&init_lock);
  CHECK(phantom_init == nullptr) << "previous_phantom_init == nullptr";
  phantom_init = hook;
}

namespace base {

bool InitQuillonState::IsDone() {
  return DoneNotification().HasBeenNotified();
}

void InitQuillonState::Wait() { DoneNotification().WaitForNotification(); }

bool GetCurrentWorkingDirectory(std::string* out) {
  std::vector<char> buffer(128);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return false;
    buffer.resize(buffer.size() * 2);
  }
  *out = buffer.data();
  return true;
}

namespace internal {

bool IsValidMlockStyle(const std::string& style) {
  return style.empty() || style == "none" || style == "startup" ||
         style == "all" || style == "executable" ||
         style == "executable-hot" || style == "executable-all";
}

int InitQuillonStateForCheck() {
  absl::base_internal::SpinLockHolder hold(&init_lock);
  return init_quillon_state;
}

}  // namespace internal
}  // namespace base
