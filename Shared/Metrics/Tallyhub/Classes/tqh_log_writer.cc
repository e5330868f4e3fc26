#include "Shared/Metrics/Tallyhub/Classes/tqh_log_writer.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "Shared/Metrics/Tallyhub/Classes/kzp_pseudonymous_id_store.h"
#include "Shared/Metrics/Tallyhub/Classes/log_context.pb.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_client_info_maker.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_log_file.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_log_sampler.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_system_clock.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_file_utility.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_flags.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_uikit_ax_utils.h"
#include "Shared/Metrics/Tallyhub/Classes/usage_log_wire.pb.h"
#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/strings/str_cat.h"
#include "absl/time/clock.h"
#include "google/protobuf/io/coded_stream.h"
#include "google/protobuf/io/zero_copy_stream_impl_lite.h"
#include "platform/bundle_info/bundle_info.h"
#include "platform/device_info/random_uuid.h"
#include "platform/dispatch/dispatch.h"
#include "platform/errors/error.h"
#include "platform/file_manager/file_manager.h"
#include "platform/notifications/notification_center.h"
#include "platform/toolbox_log/toolbox_logger.h"
#include "platform/ui/view_controller.h"
#include "platform_utilities/kzp_log_message.h"

ABSL_FLAG(std::string, usage_log_server_url, "",
          "Base address of the usage-log server. While empty, usage events are dropped "
          "before they reach disk, since only uploads clean log files up.");

namespace {

constexpr int64_t kRotationAgeMilliseconds = 600000;
constexpr int64_t kRenameAgeLimitMilliseconds = 1200000;
constexpr uint64_t kSafeNumberType = 1;

// The flag library's own events and those of source 327 fail silently.
bool IsQuietLogSource(int64_t logSource) { return logSource == 69 || logSource == 327; }

void ToolboxError(const char* function, absl::string_view message) {
  platform::ToolboxLogger::SharedLogger()->LogError(function, message);
}

#define TQH_WRITER_LOG(format, ...)                                                   \
  VANTRx_KZPLogInternal(kKZPLogLevelError, __FILE__, __func__, __LINE__, nullptr, format, \
                        {__VA_ARGS__})

platform::LogArgument ErrorDomain(const platform::ErrorPtr& error) {
  return error != nullptr ? platform::LogArgument(error->domain()) : platform::LogArgument("");
}
platform::LogArgument ErrorCode(const platform::ErrorPtr& error) {
  return platform::LogArgument(error != nullptr ? error->code() : int64_t{0});
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace

// ---- output stream ----

std::unique_ptr<VANTRx_TQHLogOutputStream> VANTRx_TQHLogOutputStream::initWithURL(
    std::string destination, std::shared_ptr<TQHClockProtocol> clock) {
  const std::string temporary = destination + kTQHTemporaryLogFileExtension;
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  return std::unique_ptr<VANTRx_TQHLogOutputStream>(
      new VANTRx_TQHLogOutputStream(std::move(destination), std::move(clock), fd));
}

VANTRx_TQHLogOutputStream::VANTRx_TQHLogOutputStream(std::string destination,
                                                     std::shared_ptr<TQHClockProtocol> clock,
                                                     int fd)
    : creation_time_milliseconds_(clock->currentTimeMilliseconds()),
      destination_(std::move(destination)),
      temporary_file_(destination_ + kTQHTemporaryLogFileExtension),
      fd_(fd),
      clock_(std::move(clock)),
      write_(&WriteAll) {}

VANTRx_TQHLogOutputStream::~VANTRx_TQHLogOutputStream() { closeAndMaybeRename(); }

bool VANTRx_TQHLogOutputStream::AppendRecord(const std::string& serialized) {
  std::string record;
  {
    google::protobuf::io::StringOutputStream buffer(&record);
    google::protobuf::io::CodedOutputStream coded(&buffer);
    coded.WriteVarint32(static_cast<uint32_t>(serialized.size()));
    coded.WriteString(serialized);
  }
  if (write_(fd_, record.data(), record.size())) {
    file_length_ += static_cast<int64_t>(record.size());
    return true;
  }
  // Cut back to the last whole record, so later records stay readable.
  if (::ftruncate(fd_, file_length_) != 0 || ::lseek(fd_, file_length_, SEEK_SET) < 0) {
    ToolboxError(__func__, "Could not cut a log file back to its last whole record.");
  }
  return false;
}

void VANTRx_TQHLogOutputStream::writeLogEvent(const tallyhub::wire::LogEvent& event,
                                              int64_t logSource) {
  if (is_closed_) {
    ToolboxError(__func__, "Cannot write to closed output stream.");
    return;
  }
  const std::string serialized = event.SerializeAsString();
  if (serialized.empty()) {
    platform::ToolboxLogger::SharedLogger()->LogInternal(
        __func__, "Serialized LogEvent is empty. %@", {platform::LogArgument("LogEvent {}")},
        platform::kToolboxLogLevelError);
  }
  const int saved_errno = errno;
  errno = 0;
  if (!AppendRecord(serialized)) {
    const int failure = errno;
    TQH_WRITER_LOG(
        "Failed to write Tallyhub log (source:%@, code:%@) event to disk. Exception = [%@] %@",
        platform::LogArgument(logSource),
        platform::LogArgument(static_cast<int64_t>(event.has_event_code() ? event.event_code() : 0)),
        platform::LogArgument("NSFileHandleOperationException"),
        platform::LogArgument(failure != 0 ? std::string(strerror(failure)) : "write failed"));
    errno = saved_errno;
    return;
  }
  errno = saved_errno;
  bytes_written_ += serialized.size();
}

bool VANTRx_TQHLogOutputStream::fileRemoved() const {
  if (is_closed_) return false;
  struct stat status;
  return ::fstat(fd_, &status) == 0 && status.st_nlink == 0;
}

void VANTRx_TQHLogOutputStream::closeAndMaybeRename() {
  if (is_closed_) return;
  // Whoever removed the file took its records; there is nothing to rename.
  const bool removed = fileRemoved();
  is_closed_ = true;
  ::close(fd_);
  if (removed) return;
  if (clock_->currentTimeMilliseconds() >= creation_time_milliseconds_ + kRenameAgeLimitMilliseconds) {
    return;  // the uploader may already treat the ".tmp" file as complete
  }
  platform::ErrorPtr error;
  if (!platform::FileManager::MoveItem(temporary_file_, destination_, &error)) {
    TQH_WRITER_LOG("Could not move file from %@ to %@. Dropping logs. Error: [%@ : %@] %@",
                   platform::LogArgument(temporary_file_), platform::LogArgument(destination_),
                   ErrorDomain(error), ErrorCode(error), platform::LogArgument(error));
    platform::FileManager::RemoveItem(temporary_file_, nullptr);
  }
}

// ---- writer ----

struct VANTRx_TQHLogWriter::WriteRequest {
  std::unique_ptr<VANTRx_TQHTallyhubLogEvent> event;
  std::shared_ptr<VANTRx_KZPPseudonymousIDStore> pseudonymousID;
  absl::optional<std::string> logDirectory;
  std::shared_ptr<TQHClockProtocol> clock;
  TQHTallyhubLogTransformers logTransformers;
  bool includeAccessibilityInfo;
  std::shared_ptr<TQHTallyhubFlagsProtocol> flags;
};

VANTRx_TQHLogWriter& VANTRx_TQHLogWriter::sharedInstance() {
  static VANTRx_TQHLogWriter* const writer = new VANTRx_TQHLogWriter();
  return *writer;
}

const absl::optional<TQHTallyhubLogTransformers>& VANTRx_TQHLogWriter::allowedGlobalTransformers() {
  return TQHAllowedGlobalTransformers();
}

VANTRx_TQHLogWriter::VANTRx_TQHLogWriter(std::shared_ptr<VANTRx_TQHUIKitAXUtils> accessibility)
    : background_task_id_(platform::ui::UIBackgroundTaskInvalid),
      queue_(platform::dispatch::CreateSerialQueue("TQHLogWriter")),
      client_info_maker_(std::make_shared<VANTRx_TQHClientInfoMaker>()),
      accessibility_(accessibility != nullptr ? std::move(accessibility)
                                              : VANTRx_TQHUIKitAXUtils::sharedInstance()),
      handle_(std::make_shared<Handle>()) {
  {
    absl::MutexLock lock(&handle_->mutex);
    handle_->writer = this;
  }
  // A notification posted on another thread may still be delivered while
  // the writer unsubscribes: observers go through the handle.
  for (const char* name : {platform::ui::UIApplicationDidEnterBackgroundNotification,
                           platform::ui::UIApplicationWillEnterForegroundNotification,
                           platform::ui::UIApplicationDidReceiveMemoryWarningNotification,
                           platform::ui::UIApplicationWillTerminateNotification}) {
    observer_tokens_.push_back(platform::NotificationCenter::DefaultCenter().AddObserver(
        name, nullptr, [handle = handle_](const platform::Notification&) {
          WithWriter(handle, [](VANTRx_TQHLogWriter& writer) { writer.flushAsync(); });
        }));
  }
}

VANTRx_TQHLogWriter::~VANTRx_TQHLogWriter() {
  for (int64_t token : observer_tokens_) {
    platform::NotificationCenter::DefaultCenter().RemoveObserver(token);
  }
  {
    absl::MutexLock lock(&handle_->mutex);
    handle_->writer = nullptr;
  }
  // What the handle let through is queued by now; events still waiting for
  // the main thread are written without the accessibility cache.
  queue_->Sync([this] { RunWorkAwaitingAccessibility(false); });
  flush();
}

void VANTRx_TQHLogWriter::WithWriter(const std::shared_ptr<Handle>& handle,
                                     const std::function<void(VANTRx_TQHLogWriter&)>& use) {
  absl::MutexLock lock(&handle->mutex);
  if (handle->writer != nullptr) use(*handle->writer);
}

std::shared_ptr<TQHTallyhubFlagsProtocol> VANTRx_TQHLogWriter::flags() {
  absl::MutexLock lock(&flags_mutex_);
  return flags_;
}

void VANTRx_TQHLogWriter::setFlags(std::shared_ptr<TQHTallyhubFlagsProtocol> flags) {
  absl::MutexLock lock(&flags_mutex_);
  flags_ = std::move(flags);
}

void VANTRx_TQHLogWriter::writeLog(std::unique_ptr<VANTRx_TQHTallyhubLogEvent> event,
                                   std::shared_ptr<VANTRx_KZPPseudonymousIDStore> pseudonymousID,
                                   absl::optional<std::string> logDirectory,
                                   std::shared_ptr<TQHClockProtocol> clock,
                                   TQHTallyhubLogTransformers logTransformers,
                                   bool includeAccessibilityInfo,
                                   std::shared_ptr<TQHTallyhubFlagsProtocol> flags) {
  if (event == nullptr || absl::GetFlag(FLAGS_usage_log_server_url).empty()) return;
  if (event->isAnonymousLog()) pseudonymousID = nullptr;
  startPendingLogOperation();
  auto request = std::make_shared<WriteRequest>(WriteRequest{
      std::move(event), std::move(pseudonymousID), std::move(logDirectory), std::move(clock),
      std::move(logTransformers), includeAccessibilityInfo, std::move(flags)});
  std::function<void()> work = [this, request] {
    WriteLogInternal(*request);
    endPendingLogOperation();
  };
  if (!includeAccessibilityInfo) {
    queue_->Async(std::move(work));
    return;
  }
  // The first events that want accessibility data wait until the main
  // thread has filled the accessibility cache; other work is not held.
  queue_->Async([this, work] {
    if (accessibility_cache_initialized_ || accessibility_->isCacheInitialized()) {
      accessibility_cache_initialized_ = true;
      work();
      return;
    }
    awaiting_accessibility_.push_back(work);
    if (awaiting_accessibility_.size() > 1) return;  // the detour is on its way
    std::shared_ptr<VANTRx_TQHUIKitAXUtils> accessibility = accessibility_;
    platform::dispatch::MainQueue()->Async([handle = handle_, accessibility] {
      WithWriter(handle, [&accessibility](VANTRx_TQHLogWriter& writer) {
        accessibility->initializeCache();
        VANTRx_TQHLogWriter* resumed = &writer;
        writer.queue_->Async([resumed] { resumed->RunWorkAwaitingAccessibility(true); });
      });
    });
  });
}

void VANTRx_TQHLogWriter::RunWorkAwaitingAccessibility(bool cacheReady) {
  if (cacheReady) accessibility_cache_initialized_ = true;
  std::vector<std::function<void()>> work;
  work.swap(awaiting_accessibility_);
  for (const std::function<void()>& item : work) item();
}

void VANTRx_TQHLogWriter::WriteLogInternal(WriteRequest& request) {
  {
    absl::MutexLock lock(&flags_mutex_);
    if (flags_ == nullptr) flags_ = request.flags;
  }
  std::unique_ptr<VANTRx_TQHTallyhubLogEvent> event = std::move(request.event);
  absl::optional<std::string> directory = request.logDirectory.has_value()
                                              ? request.logDirectory
                                              : VANTRx_TQHTallyhubFileUtility::defaultLogDirectory();
  if (!directory.has_value()) {
    if (!IsQuietLogSource(event->logSource())) {
      ToolboxError(__func__, "Could not access log directory, dropping log");
    }
    return;
  }
  std::shared_ptr<VANTRx_TQHQosTierOverrides>& overrides = overrides_[*directory];
  if (overrides == nullptr) overrides = VANTRx_TQHQosTierOverrides::initWithLogDirectory(*directory);
  if (overrides != nullptr) {
    absl::optional<int64_t> tier = overrides->overrideForLogSource(event->logSource());
    if (tier.has_value()) event->setQosTier(static_cast<int32_t>(*tier));
  }
  for (const std::shared_ptr<TQHTallyhubLogTransformer>& transformer : request.logTransformers) {
    event = transformer->transform(std::move(event));
    if (event == nullptr) return;
  }
  const absl::optional<TQHTallyhubLogTransformers>& globals = allowedGlobalTransformers();
  if (globals.has_value()) {
    for (const std::shared_ptr<TQHTallyhubLogTransformer>& transformer : *globals) {
      event = transformer->transform(std::move(event));
      if (event == nullptr) return;
    }
  }

  tallyhub::ios::LogContext context;
  context.set_obfuscated_vessa_id(event->obfuscatedVessaID());
  context.set_log_source(static_cast<tallyhub::logsource::LogSource>(event->logSource()));
  if (request.pseudonymousID != nullptr) {
    absl::optional<std::string> pseudonymous = request.pseudonymousID->pseudonymousID();
    if (pseudonymous.has_value()) context.set_pseudonymous_id(*pseudonymous);
  }
  std::unique_ptr<tallyhub::wire::ClientInfo> client_info =
      client_info_maker_->makeClientInfo(request.includeAccessibilityInfo);
  if (client_info != nullptr) {
    client_info->set_client_type(tallyhub::wire::ClientInfo::IOS_V2);
    *context.mutable_client_info() = *client_info;
  }
  context.set_qos_tier(event->qosTier());
  context.set_is_anonymous(event->isAnonymousLog());
  const uint32_t appmark = VANTRx_AKQInfoPlistAppmarkIDCode();
  if (appmark != 0) context.set_app_appmark_id_code(appmark);

  const std::string key = context.SerializeAsString();
  StreamsByContext* streams = &output_streams_[*directory];
  auto found = streams->find(key);
  // A file removed from under its stream (its directory deleted, say) would
  // swallow the event: it is replaced like an old one.
  if (found != streams->end() &&
      (found->second->creationTimeMilliseconds() + kRotationAgeMilliseconds <
           request.clock->currentTimeMilliseconds() ||
       found->second->fileRemoved())) {
    found->second->closeAndMaybeRename();
    streams->erase(found);
    found = streams->end();
  }
  if (found == streams->end()) {
    CloseRemovedStreams();
    streams = &output_streams_[*directory];
    std::unique_ptr<VANTRx_TQHLogOutputStream> stream =
        createOutputStreamForContext(context, *directory, request.clock, event->logSource());
    if (stream == nullptr) {
      if (!IsQuietLogSource(event->logSource())) {
        TQH_WRITER_LOG("Could not write log for log source %@ to disk, dropping log.",
                       platform::LogArgument(std::shared_ptr<const platform::Describable>(
                           VANTRx_KZPSafeNumberParameter::parameterWithNumber(
                               event->logSource(), kSafeNumberType))));
      }
      return;
    }
    found = streams->emplace(key, std::move(stream)).first;
  }
  found->second->writeLogEvent(*toLogEventProto(*event), event->logSource());
}

std::unique_ptr<VANTRx_TQHLogOutputStream> VANTRx_TQHLogWriter::createOutputStreamForContext(
    const tallyhub::ios::LogContext& context, const std::string& logDirectory,
    const std::shared_ptr<TQHClockProtocol>& clock, int64_t logSource) {
  static const std::string* const bundle_identifier =
      new std::string(platform::BundleInfo::MainBundleIdentifier());
  const bool quiet = IsQuietLogSource(logSource);
  const std::string context_directory = VANTRx_TQHTallyhubFileUtility::computeUrlForLogContextDir(
      logDirectory, context, *bundle_identifier);
  // The utility reports its own failures; quiet sources try first without it.
  if (quiet && !platform::FileManager::CreateDirectory(logDirectory, true, nullptr)) {
    return nullptr;
  }
  if (!VANTRx_TQHTallyhubFileUtility::ensureLogDirectory(logDirectory)) {
    if (!quiet) ToolboxError(__func__, "Failed to create Tallyhub log directory.");
    return nullptr;
  }
  platform::ErrorPtr error;
  if (!platform::FileManager::CreateDirectory(context_directory, true, &error)) {
    if (!quiet) {
      TQH_WRITER_LOG("Failed to create Tallyhub output directory: [%@ : %@] %@",
                     ErrorDomain(error), ErrorCode(error), platform::LogArgument(error));
    }
    return nullptr;
  }
  const std::string context_file =
      context_directory + "/" + VANTRx_TQHTallyhubFileUtility::contextFileName();
  std::string stored;
  if (platform::FileManager::ReadFile(context_file, &stored, nullptr)) {
    tallyhub::ios::LogContext kept;
    if (!kept.ParseFromString(stored)) {
      if (!quiet) {
        platform::ErrorPtr parse_error = platform::Error::WithDescription(
            kTQHTallyhubErrorDomain, 0, "The context file does not hold a log context.");
        TQH_WRITER_LOG("Failed to read TQHLogContext file: [%@ : %@] %@",
                       ErrorDomain(parse_error), ErrorCode(parse_error),
                       platform::LogArgument(parse_error));
      }
      return nullptr;
    }
    if (kept.SerializeAsString() != context.SerializeAsString()) {
      if (!quiet) {
        ToolboxError(__func__, "TQHLogContext hash collision. This should be rare. Dropping log.");
      }
      return nullptr;
    }
  } else if (!platform::FileManager::WriteFileAtomically(context_file, context.SerializeAsString(),
                                                         &error)) {
    if (!quiet) {
      TQH_WRITER_LOG("Failed to write TQHLogContext: %@ with error: [%@ : %@] %@",
                     platform::LogArgument(context_file), ErrorDomain(error), ErrorCode(error),
                     platform::LogArgument(error));
    }
    return nullptr;
  }
  const std::string file_url =
      context_directory + "/" +
      TQHLogFileName(clock->currentTimeMilliseconds(), platform::NewRandomUUID());
  return VANTRx_TQHLogOutputStream::initWithURL(file_url, clock);
}

void VANTRx_TQHLogWriter::CloseRemovedStreams() {
  for (auto directory = output_streams_.begin(); directory != output_streams_.end();) {
    StreamsByContext& streams = directory->second;
    for (auto stream = streams.begin(); stream != streams.end();) {
      if (stream->second->fileRemoved()) {
        stream->second->closeAndMaybeRename();
        stream = streams.erase(stream);
      } else {
        ++stream;
      }
    }
    directory = streams.empty() ? output_streams_.erase(directory) : std::next(directory);
  }
}

void VANTRx_TQHLogWriter::CloseAllStreams() {
  for (auto& directory : output_streams_) {
    for (auto& stream : directory.second) stream.second->closeAndMaybeRename();
  }
  output_streams_.clear();
}

void VANTRx_TQHLogWriter::flush() {
  CHECK(!queue_->IsCurrent()) << "flush called on the log writer's own queue";
  startPendingLogOperation();
  queue_->Sync([this] {
    CloseAllStreams();
    endPendingLogOperation();
  });
}

void VANTRx_TQHLogWriter::flushAsync() {
  startPendingLogOperation();
  queue_->Async([this] {
    CloseAllStreams();
    endPendingLogOperation();
  });
}

void VANTRx_TQHLogWriter::invalidateOverridesInLogDirectory(std::string logDirectory) {
  startPendingLogOperation();
  queue_->Async([this, logDirectory = std::move(logDirectory)] {
    overrides_.erase(logDirectory);
    endPendingLogOperation();
  });
}

void VANTRx_TQHLogWriter::startPendingLogOperation() {
  absl::MutexLock lock(&pending_log_operation_lock_);
  if (background_task_id_ == platform::ui::UIBackgroundTaskInvalid) {
    background_task_id_ =
        platform::ui::UIApplication::shared().beginBackgroundTask("TQHLogWriter", [this] {
          absl::MutexLock expired_lock(&pending_log_operation_lock_);
          if (background_task_id_ != platform::ui::UIBackgroundTaskInvalid) {
            platform::ui::UIApplication::shared().endBackgroundTask(background_task_id_);
            background_task_id_ = platform::ui::UIBackgroundTaskInvalid;
          }
        });
  }
  ++pending_log_operations_count_;
}

void VANTRx_TQHLogWriter::endPendingLogOperation() {
  absl::MutexLock lock(&pending_log_operation_lock_);
  const int32_t before = pending_log_operations_count_;
  pending_log_operations_count_ = before > 0 ? before - 1 : 0;
  if (before <= 1 && background_task_id_ != platform::ui::UIBackgroundTaskInvalid) {
    platform::ui::UIApplication::shared().endBackgroundTask(background_task_id_);
    background_task_id_ = platform::ui::UIBackgroundTaskInvalid;
  }
}

int32_t VANTRx_TQHLogWriter::pendingLogOperationsCount() {
  absl::MutexLock lock(&pending_log_operation_lock_);
  return pending_log_operations_count_;
}

void VANTRx_TQHLogWriter::waitForQueueToFinish() {
  for (;;) {
    int32_t pending = 0;
    queue_->Sync([this, &pending] { pending = pendingLogOperationsCount(); });
    if (pending == 0) return;
    if (platform::dispatch::IsMainThread()) {
      platform::dispatch::RunMainQueueUntil([] { return false; }, absl::Milliseconds(100));
    } else {
      absl::SleepFor(absl::Milliseconds(100));
    }
  }
}

size_t VANTRx_TQHLogWriter::openStreamCountForTesting() {
  size_t count = 0;
  queue_->Sync([this, &count] {
    for (const auto& directory : output_streams_) count += directory.second.size();
  });
  return count;
}
