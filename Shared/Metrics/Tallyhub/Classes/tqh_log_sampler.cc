#include "Shared/Metrics/Tallyhub/Classes/tqh_log_sampler.h"

#include <cstring>
#include <utility>

#include "Shared/Metrics/Flagwell/Classes/flagwell.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_error.h"
#include "Shared/Metrics/Tallyhub/Classes/kzp_account_id.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_flags.h"
#include "Shared/Metrics/Tallyhub/Classes/usage_log_support.pb.h"
#include "Shared/ServiceRegistry/Source/Entities/Metadata/srl_scope_tag_set.h"
#include "Shared/ServiceRegistry/Source/srl_generated_apis.h"
#include "Shared/ServiceRegistry/Source/srl_registry.h"
#include "absl/base/const_init.h"
#include "absl/flags/flag.h"
#include "absl/synchronization/mutex.h"
#include "absl/synchronization/notification.h"
#include "platform/device_info/device_info.h"
#include "platform/type_registry/type_registry.h"
#include "util/hash/farmhash_families.h"

ABSL_FLAG(std::vector<std::string>, usage_log_global_transformer_classes, {},
          "Class names of the service-registry global log transformers the usage-log "
          "writer runs (each must also conform to TQHTallyhubGlobalLogTransformer).");

uint64_t VANTRx_TQHFarmHash::fingerprint64ForString(absl::string_view text) {
  const size_t zero = text.find('\0');
  if (zero != absl::string_view::npos) text = text.substr(0, zero);
  return farmhashna::Hash64(text.data(), text.size());
}

namespace {

absl::Mutex idfv_cache_mutex(absl::kConstInit);
std::string* cached_idfv ABSL_GUARDED_BY(idfv_cache_mutex) = nullptr;

}  // namespace

std::shared_ptr<VANTRx_TQHLogSampler> VANTRx_TQHLogSampler::init() {
  return initWithFlags(VANTRx_TQHTallyhubFlags::sharedInstance(), absl::nullopt);
}

std::shared_ptr<VANTRx_TQHLogSampler> VANTRx_TQHLogSampler::initWithFlags(
    std::shared_ptr<VANTRx_TQHTallyhubFlags> flags, absl::optional<std::string> idfv) {
  if (flags == nullptr || (idfv.has_value() && idfv->empty())) return nullptr;
  return std::make_shared<VANTRx_TQHLogSampler>(std::move(flags), std::move(idfv));
}

VANTRx_TQHLogSampler::VANTRx_TQHLogSampler(std::shared_ptr<VANTRx_TQHTallyhubFlags> flags,
                                           absl::optional<std::string> idfv)
    : flags_(std::move(flags)), idfv_(std::move(idfv)) {}

std::unique_ptr<VANTRx_TQHTallyhubLogEvent> VANTRx_TQHLogSampler::transform(
    std::unique_ptr<VANTRx_TQHTallyhubLogEvent> event) {
  if (flags_->shouldSampleAllLogSources()) return nullptr;
  if (!flags_->logSamplingRulesEnabled()) return event;
  if (shouldSampleLocally(*event)) return nullptr;
  return event;
}

bool VANTRx_TQHLogSampler::shouldSampleLocally(const VANTRx_TQHTallyhubLogEvent& event) {
  std::shared_ptr<const tallyhub::wire::LogSamplingRules> rules =
      flags_->logSamplingRulesForLogSource(event.logSource());
  if (!idfv_.has_value()) {
    absl::optional<std::string> identifier = idfvString();
    if (!identifier.has_value() || identifier->empty()) return false;
    idfv_ = std::move(identifier);
  }
  if (rules == nullptr) return false;
  for (const tallyhub::wire::LogSamplingRules::Rule& rule : rules->rules()) {
    if (rule.has_event_code() && rule.event_code() != event.eventCode()) continue;
    const int64_t numerator = rule.keep_numerator();
    const int64_t denominator = rule.keep_denominator();
    if (denominator == 0 || numerator > denominator) return false;
    std::string key = *idfv_;
    if (!rule.correlation_token().empty()) key += rule.correlation_token();
    const uint64_t hash = VANTRx_TQHFarmHash::fingerprint64ForString(key);
    if (numerator < 0) return true;
    // |denominator| in unsigned arithmetic: negating INT64_MIN overflows.
    const uint64_t magnitude = denominator < 0 ? 0 - static_cast<uint64_t>(denominator)
                                               : static_cast<uint64_t>(denominator);
    const uint64_t remainder = hash % magnitude;
    if (static_cast<uint64_t>(numerator) <= remainder) return true;
  }
  return false;
}

absl::optional<std::string> VANTRx_TQHLogSampler::idfvString() {
  if (!flags_->shouldEnableCachingOfIDFV()) return platform::DeviceInfo::IdentifierForVendor();
  absl::MutexLock lock(&idfv_cache_mutex);
  if (cached_idfv == nullptr) {
    absl::optional<std::string> identifier = platform::DeviceInfo::IdentifierForVendor();
    if (!identifier.has_value()) return absl::nullopt;
    cached_idfv = new std::string(std::move(*identifier));
  }
  return *cached_idfv;
}

std::unique_ptr<VANTRx_TQHTallyhubLogEvent> VANTRx_TQHFlagwellLogTransformer::transform(
    std::unique_ptr<VANTRx_TQHTallyhubLogEvent> event) {
  if (event->isAnonymousLog()) return event;
  std::shared_ptr<VANTRx_FQWFlagwell> flagwell =
      flagwell_ != nullptr ? flagwell_ : VANTRx_FQWFlagwell::sharedInstance();
  std::shared_ptr<const KZPAccountID> account;
  if (!event->obfuscatedVessaID().empty()) {
    account = VANTRx_KZPVessaAccountID::accountIDWithVessaID(event->obfuscatedVessaID());
  } else {
    account = VANTRx_KZPNoAccountID::sharedInstance();
  }
  struct Answer {
    VANTRx_FQWFlagwell::TokensPtr tokens;
    platform::ErrorPtr error;
    absl::Notification done;
  };
  auto answer = std::make_shared<Answer>();
  flagwell->experimentTokens(event->logSource(), account,
                             [answer](VANTRx_FQWFlagwell::TokensPtr tokens,
                                      platform::ErrorPtr error) {
                               answer->tokens = std::move(tokens);
                               answer->error = std::move(error);
                               answer->done.Notify();
                             });
  answer->done.WaitForNotification();
  if (answer->error != nullptr) {
    const bool tolerated = answer->error->domain() == kFQWFlagwellErrorDomain &&
                           (answer->error->code() == kFQWErrorNoCommit ||
                            answer->error->code() == kFQWErrorNotRegistered);
    if (!tolerated) event->addExperimentID(kTQHExperimentTokensUnreadableID);
  } else if (answer->tokens != nullptr) {
    event->addExperimentTokens(answer->tokens);
  }
  return event;
}

int32_t VANTRx_TQHConvertQosTier(int32_t localTier) {
  switch (localTier) {
    case 1:
      return 2;
    case 2:
      return 3;
    default:
      return 0;
  }
}

namespace {

const platform::ComponentProtocol kGlobalLogTransformerProtocol{
    "TQHTallyhubGlobalLogTransformer"};
const platform::ProtocolRegistration kGlobalLogTransformerRegistration(
    kGlobalLogTransformerProtocol);

}  // namespace

const platform::ComponentProtocol& SRLGenerated_TQHTallyhubGlobalLogTransformer_API_Protocol() {
  return kGlobalLogTransformerProtocol;
}

std::vector<std::shared_ptr<platform::TypedObject>> VANTRx_InjectTQHTallyhubGlobalLogTransformers() {
  absl::optional<VANTRx_SRLRegistry::Instances> bound =
      VANTRx_SRLRegistrySharedInstanceForProviders()->internalMultiBoundService(
          &VANTRx_SRLGenerated_TQHTallyhubGlobalLogTransformer_API,
          VANTRx_SRLScopeTagSetCreateWithZeroTags());
  if (!bound.has_value()) return {};
  return std::move(*bound);
}

absl::optional<std::vector<std::shared_ptr<TQHTallyhubLogTransformer>>>
TQHAdmitGlobalTransformers(const std::vector<std::shared_ptr<platform::TypedObject>>& bound,
                           const std::vector<std::string>& allowedClassNames) {
  if (bound.empty()) return absl::nullopt;
  const platform::ComponentProtocol* protocol =
      platform::ProtocolNamed("TQHTallyhubGlobalLogTransformer");
  std::vector<std::shared_ptr<TQHTallyhubLogTransformer>> admitted;
  for (const std::shared_ptr<platform::TypedObject>& object : bound) {
    if (object == nullptr || protocol == nullptr) continue;
    const platform::ClassDescriptor& cls = object->objectClass();
    bool allowed = false;
    for (const std::string& name : allowedClassNames) allowed |= name == cls.name;
    if (!allowed || !platform::ClassConformsToProtocol(cls, *protocol)) continue;
    auto transformer = std::dynamic_pointer_cast<TQHTallyhubLogTransformer>(object);
    if (transformer != nullptr) admitted.push_back(std::move(transformer));
  }
  return admitted;
}

const absl::optional<std::vector<std::shared_ptr<TQHTallyhubLogTransformer>>>&
TQHAllowedGlobalTransformers() {
  static const auto* const allowed =
      new absl::optional<std::vector<std::shared_ptr<TQHTallyhubLogTransformer>>>(
          TQHAdmitGlobalTransformers(VANTRx_InjectTQHTallyhubGlobalLogTransformers(),
                                     absl::GetFlag(FLAGS_usage_log_global_transformer_classes)));
  return *allowed;
}
