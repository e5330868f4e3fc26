#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_writer_logger.h"

#include <utility>

#include "Shared/Metrics/Tallyhub/Classes/counters.pb.h"
#include "Shared/Metrics/Tallyhub/Classes/kzp_pseudonymous_id_store.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_log_sampler.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_log_writer.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_system_clock.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_counters.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_file_utility.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_flags.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_uploader.h"
#include "platform/errors/error.h"
#include "platform/file_manager/file_manager.h"
#include "platform/toolbox_log/toolbox_logger.h"

std::shared_ptr<TQHTallyhubWriterLogger> TQHTallyhubWriterLogger::initWithConfiguration(
    const VANTRx_TQHTallyhubLoggerConfiguration* configuration) {
  if (configuration == nullptr) {
    platform::ToolboxLogger::SharedLogger()->LogAssertion(__func__,
                                                          "configuration must not be nil.");
    return nullptr;
  }
  auto logger = std::make_shared<TQHTallyhubWriterLogger>(
      configuration->logSource(), configuration->obfuscatedVessaID(),
      configuration->isAnonymous(), configuration->includeAccessibilityInfo(),
      configuration->logTransformers(), configuration->logDirectory(),
      VANTRx_TQHSystemClock::systemClock(), VANTRx_KZPPseudonymousIDStore::sharedInstance());
  logger->setQosTier(configuration->qosTier());
  return logger;
}

std::shared_ptr<TQHTallyhubWriterLogger> TQHTallyhubWriterLogger::initWithLogSource(
    int64_t logSource) {
  VANTRx_TQHTallyhubLoggerConfiguration configuration(logSource);
  return initWithConfiguration(&configuration);
}

std::shared_ptr<TQHTallyhubWriterLogger> TQHTallyhubWriterLogger::initWithLogSource(
    int64_t logSource, absl::optional<std::string> obfuscatedVessaID,
    absl::optional<std::string> logDirectory,
    absl::optional<TQHTallyhubLogTransformers> logTransformers) {
  return initWithLogSource(logSource, std::move(obfuscatedVessaID), false,
                           std::move(logDirectory), std::move(logTransformers));
}

std::shared_ptr<TQHTallyhubWriterLogger> TQHTallyhubWriterLogger::initAnonymousLoggerWithLogSource(
    int64_t logSource) {
  VANTRx_TQHTallyhubLoggerConfiguration configuration(logSource);
  configuration.setAnonymous(true);
  return initWithConfiguration(&configuration);
}

std::shared_ptr<TQHTallyhubWriterLogger> TQHTallyhubWriterLogger::initWithLogSource(
    int64_t logSource, absl::optional<std::string> obfuscatedVessaID, bool isAnonymous,
    absl::optional<std::string> logDirectory,
    absl::optional<TQHTallyhubLogTransformers> logTransformers) {
  VANTRx_TQHTallyhubLoggerConfiguration configuration(logSource);
  configuration.setObfuscatedVessaID(std::move(obfuscatedVessaID));
  configuration.setAnonymous(isAnonymous);
  configuration.setLogDirectory(std::move(logDirectory));
  configuration.setLogTransformers(std::move(logTransformers));
  return initWithConfiguration(&configuration);
}

void TQHTallyhubWriterLogger::setDefaultDirectory(absl::optional<std::string> directory) {
  VANTRx_TQHTallyhubFileUtility::setDefaultDirectory(std::move(directory));
}

TQHTallyhubWriterLogger::TQHTallyhubWriterLogger(
    int64_t logSource, absl::optional<std::string> obfuscatedVessaID, bool isAnonymous,
    bool includeAccessibilityInfo, absl::optional<TQHTallyhubLogTransformers> logTransformers,
    absl::optional<std::string> logDirectory, std::shared_ptr<TQHClockProtocol> clock,
    std::shared_ptr<VANTRx_KZPPseudonymousIDStore> pseudonymousIDStore)
    : is_anonymous_(isAnonymous),
      include_accessibility_info_(includeAccessibilityInfo),
      log_source_(logSource),
      log_directory_(logDirectory.has_value() ? std::move(logDirectory)
                                              : VANTRx_TQHTallyhubFileUtility::defaultLogDirectory()),
      obfuscated_vessa_id_(isAnonymous ? absl::optional<std::string>(VANTRx_kTQHTallyhubNoAccount)
                                       : std::move(obfuscatedVessaID)),
      clock_(std::move(clock)),
      log_transformers_(logTransformers.has_value() ? std::move(*logTransformers)
                                                    : TQHTallyhubLogTransformers()),
      pseudonymous_id_store_(std::move(pseudonymousIDStore)),
      flags_(VANTRx_TQHTallyhubFlags::sharedInstance()) {
  bool has_sampler = false;
  bool has_flag_tokens = false;
  for (const std::shared_ptr<TQHTallyhubLogTransformer>& transformer : log_transformers_) {
    has_sampler |= dynamic_cast<VANTRx_TQHLogSampler*>(transformer.get()) != nullptr;
    has_flag_tokens |= dynamic_cast<VANTRx_TQHFlagwellLogTransformer*>(transformer.get()) != nullptr;
  }
  if (!has_sampler) log_transformers_.insert(log_transformers_.begin(), VANTRx_TQHLogSampler::init());
  if (!isAnonymous && !has_flag_tokens) {
    log_transformers_.push_back(std::make_shared<VANTRx_TQHFlagwellLogTransformer>());
  }
}

TQHTallyhubWriterLogger::~TQHTallyhubWriterLogger() = default;

std::unique_ptr<VANTRx_TQHTallyhubLogEvent> TQHTallyhubWriterLogger::newEvent() {
  auto event = std::make_unique<VANTRx_TQHTallyhubLogEvent>(log_source_, is_anonymous_, *clock_);
  event->setObfuscatedVessaID(obfuscated_vessa_id_);
  event->setQosTier(qos_tier_);
  return event;
}

void TQHTallyhubWriterLogger::log(std::unique_ptr<VANTRx_TQHTallyhubLogEvent> event) {
  if (!VANTRx_TQHTallyhubLogger::isEnabled()) return;
  VANTRx_TQHLogWriter& writer = writer_ != nullptr ? *writer_ : VANTRx_TQHLogWriter::sharedInstance();
  writer.writeLog(std::move(event), pseudonymous_id_store_, log_directory_, clock_,
                  log_transformers_, include_accessibility_info_, flags());
}

void TQHTallyhubWriterLogger::logCounters(
    VANTRx_TQHTallyhubCounters& counters,
    const std::function<void(VANTRx_TQHTallyhubLogEvent&)>& modifier) {
  absl::optional<VANTRx_TQHTallyhubCounters::CountersList> messages =
      counters.countersProtosAndReset(true);
  if (!messages.has_value()) return;
  for (const std::shared_ptr<tallyhub::counters::Counters>& message : *messages) {
    std::unique_ptr<VANTRx_TQHTallyhubLogEvent> event = newEvent();
    event->setExtension(std::shared_ptr<const google::protobuf::MessageLite>(message));
    if (modifier) modifier(*event);
    log(std::move(event));
  }
}

std::shared_ptr<VANTRx_TQHTallyhubFlags> TQHTallyhubWriterLogger::flags() {
  absl::MutexLock lock(&flags_mutex_);
  return flags_;
}

void TQHTallyhubWriterLogger::setFlags(std::shared_ptr<VANTRx_TQHTallyhubFlags> flags) {
  absl::MutexLock lock(&flags_mutex_);
  flags_ = std::move(flags);
}

std::shared_ptr<VANTRx_TQHTallyhubLogger> TQHTallyhubWriterClient::NewLogger(
    const VANTRx_TQHTallyhubLoggerConfiguration& configuration) {
  return TQHTallyhubWriterLogger::initWithConfiguration(&configuration);
}

void TQHTallyhubWriterClient::UseLocalCachesDirectory() {
  const std::string caches = platform::FileManager::CachesDirectory();
  platform::ErrorPtr error;
  if (!platform::FileManager::CreateDirectory(caches, true, &error)) {
    platform::ToolboxLogger::SharedLogger()->LogInternal(
        __func__, "Could not create caches directory: %@", {platform::LogArgument(error)},
        platform::kToolboxLogLevelError);
    return;
  }
  VANTRx_TQHTallyhubFileUtility::setDefaultDirectory(caches + "/TQHTallyhubLogger");
}

std::shared_ptr<VANTRx_TQHTallyhubUploader> TQHTallyhubWriterClient::NewUploader(
    const std::shared_ptr<TQHTallyhubAuthorizer>& authorizer) {
  return TQHTallyhubFileUploader::initWithAuthorizer(authorizer);
}

namespace {

// At load, unless a client (a test's double) came first.
const bool kWriterClientRegistered = [] {
  if (RegisteredTallyhubClient() == nullptr) {
    RegisterTallyhubClient(std::make_shared<TQHTallyhubWriterClient>());
  }
  return true;
}();

}  // namespace
