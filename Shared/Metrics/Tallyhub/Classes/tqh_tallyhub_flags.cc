#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_flags.h"

#include <utility>

#include "Shared/Metrics/Flagwell/Classes/flagwell.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_flag.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_flags.h"
#include "Shared/Metrics/Tallyhub/Classes/usage_log_support.pb.h"
#include "absl/strings/str_cat.h"
#include "absl/types/variant.h"
#include "platform/bundle_info/bundle_info.h"

namespace {

struct NumberAsInt64 {
  int64_t operator()(int64_t value) const { return value; }
  int64_t operator()(bool value) const { return value ? 1 : 0; }
  int64_t operator()(double value) const { return static_cast<int64_t>(value); }
};

}  // namespace

std::string VANTRx_TQHTallyhubFlagwellConfiguration::flagwellPackageName() {
  return absl::StrCat("com.quillon.ios.tallyhub#", platform::BundleInfo::MainBundleIdentifier());
}

const std::shared_ptr<VANTRx_TQHTallyhubFlags>& VANTRx_TQHTallyhubFlags::sharedInstance() {
  static const std::shared_ptr<VANTRx_TQHTallyhubFlags>* const instance =
      new std::shared_ptr<VANTRx_TQHTallyhubFlags>(init());
  return *instance;
}

std::shared_ptr<VANTRx_TQHTallyhubFlags> VANTRx_TQHTallyhubFlags::init() {
  return initWithFlagwellFlags(nullptr);
}

std::shared_ptr<VANTRx_TQHTallyhubFlags> VANTRx_TQHTallyhubFlags::initWithFlagwellFlags(
    std::shared_ptr<VANTRx_FQWFlagwellFlags> flags) {
  return std::make_shared<VANTRx_TQHTallyhubFlags>(std::move(flags));
}

VANTRx_TQHTallyhubFlags::VANTRx_TQHTallyhubFlags(std::shared_ptr<VANTRx_FQWFlagwellFlags> flags)
    : all_flags_(std::move(flags)) {}

VANTRx_TQHTallyhubFlags::~VANTRx_TQHTallyhubFlags() = default;

std::shared_ptr<VANTRx_FQWFlagwellFlags> VANTRx_TQHTallyhubFlags::allFlags() {
  absl::MutexLock lock(&mutex_);
  if (all_flags_ == nullptr) {
    // The uploader refreshes the set through update(), so no automatic
    // updating.
    all_flags_ = VANTRx_FQWFlagwellFlags::initWithPackageName(
        VANTRx_TQHTallyhubFlagwellConfiguration::flagwellPackageName(), "",
        VANTRx_FQWFlagwell::sharedInstance(), false);
  }
  return all_flags_;
}

void VANTRx_TQHTallyhubFlags::update() { allFlags()->update(); }

int64_t VANTRx_TQHTallyhubFlags::Int64Flag(absl::string_view name, int64_t defaultValue) {
  absl::optional<FQWFlagNumber> number =
      allFlags()->numberForFlagName(name, FQWFlagNumber(defaultValue));
  // A flag of the type without a value reads as 0.
  return number.has_value() ? absl::visit(NumberAsInt64(), *number) : 0;
}

bool VANTRx_TQHTallyhubFlags::BoolFlag(absl::string_view name, bool defaultValue) {
  absl::optional<FQWFlagNumber> number =
      allFlags()->numberForFlagName(name, FQWFlagNumber(defaultValue));
  return number.has_value() && absl::visit(NumberAsInt64(), *number) != 0;
}

absl::optional<std::string> VANTRx_TQHTallyhubFlags::serverToken() {
  return allFlags()->serverToken();
}

int64_t VANTRx_TQHTallyhubFlags::autoUploadPeriodSeconds() {
  return Int64Flag("auto_upload_period_seconds", 900);
}

int64_t VANTRx_TQHTallyhubFlags::autoUploadLeewaySeconds() {
  return Int64Flag("auto_upload_leeway_seconds", 300);
}

int64_t VANTRx_TQHTallyhubFlags::autoUploadOnForegroundDelaySeconds() {
  return Int64Flag("auto_upload_on_foreground_delay_seconds", 45);
}

int64_t VANTRx_TQHTallyhubFlags::defaultUploadPeriodMilliseconds() {
  return Int64Flag("default_upload_period_milliseconds", 900000);
}

int64_t VANTRx_TQHTallyhubFlags::onForegroundUploadPeriodMilliseconds() {
  return Int64Flag("on_foreground_upload_period_milliseconds", 14400000);
}

int64_t VANTRx_TQHTallyhubFlags::unmeteredOrDailyPeriodMilliseconds() {
  return Int64Flag("unmetered_or_daily_period_milliseconds", 86400000);
}

int64_t VANTRx_TQHTallyhubFlags::flagwellUpdatePeriodMilliseconds() {
  return Int64Flag("flagwell_update_period_milliseconds", 7200000);
}

int64_t VANTRx_TQHTallyhubFlags::directoryConsideredOldPeriodMilliseconds() {
  return Int64Flag("directory_considered_old_period_milliseconds", 1209600000);
}

int64_t VANTRx_TQHTallyhubFlags::logFileAgeCutoffMilliseconds() {
  return Int64Flag("log_file_age_cutoff_milliseconds", 604800000);
}

int64_t VANTRx_TQHTallyhubFlags::maxMetaCountersCount() {
  return Int64Flag("max_meta_counters_count", int32_t{200});
}

int64_t VANTRx_TQHTallyhubFlags::maxStorageSizeBytes() {
  return Int64Flag("max_storage_size_bytes", 10485760);
}

bool VANTRx_TQHTallyhubFlags::shouldLogMetaCounters() {
  return BoolFlag("log_meta_counters", true);
}

bool VANTRx_TQHTallyhubFlags::shouldFlushMetaCounters() {
  return BoolFlag("flush_meta_counters", true);
}

bool VANTRx_TQHTallyhubFlags::shouldLogMetaEvents() { return BoolFlag("log_meta_events", true); }

bool VANTRx_TQHTallyhubFlags::batchUpload() { return BoolFlag("batch_upload_v2", true); }

bool VANTRx_TQHTallyhubFlags::shouldSampleAllLogSources() {
  return BoolFlag("sample_all_log_sources", false);
}

bool VANTRx_TQHTallyhubFlags::shouldEnableCachingOfIDFV() {
  // The stored name has its letters in this order.
  return BoolFlag("enable_caching_of_ifdv", false);
}

uint64_t VANTRx_TQHTallyhubFlags::collectForDebugUploadIntervalSeconds() {
  return static_cast<uint64_t>(Int64Flag("collect_for_debug_upload_interval_seconds", 5));
}

uint64_t VANTRx_TQHTallyhubFlags::collectForDebugCheckOnForegroundDelaySeconds() {
  // The stored name lacks the first "e" of "foreground".
  return static_cast<uint64_t>(
      Int64Flag("collect_for_debug_check_on_forground_delay_seconds", 10));
}

bool VANTRx_TQHTallyhubFlags::logSamplingRulesEnabled() {
  return BoolFlag("enable_log_sampling_rules", true);
}

std::shared_ptr<const tallyhub::wire::LogSamplingRules>
VANTRx_TQHTallyhubFlags::logSamplingRulesForLogSource(int64_t logSource) {
  std::shared_ptr<VANTRx_FQWFlagwellFlags> flags = allFlags();
  std::shared_ptr<VANTRx_FQWFlagwellMessageFlag> flag;
  {
    absl::MutexLock lock(&mutex_);
    std::shared_ptr<VANTRx_FQWFlagwellMessageFlag>& entry =
        log_source_to_sampling_rules_[logSource];
    if (entry == nullptr) {
      entry = VANTRx_FQWFlagwellMessageFlag::initWithName(
          absl::StrCat("sampling_rules_for_log_source_", logSource), nullptr,
          &tallyhub::wire::LogSamplingRules::default_instance(), flags);
    }
    flag = entry;
  }
  return std::dynamic_pointer_cast<const tallyhub::wire::LogSamplingRules>(flag->message());
}

bool VANTRx_TQHTallyhubFlags::enablePerLogSourceStorageLimit() {
  return BoolFlag("enable_per_log_source_storage_limit", false);
}
