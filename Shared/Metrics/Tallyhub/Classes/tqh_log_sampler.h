// The transformers an event passes before it is written: the local sampler
// (drops a stable per-device share of events by rule), the flag-token
// transformer (attaches the flag service's experiment tokens) and the
// admitted global transformers of the service registry; and the wire form
// of a local QoS tier.
#ifndef SHARED_METRICS_TALLYHUB_CLASSES_TQH_LOG_SAMPLER_H_
#define SHARED_METRICS_TALLYHUB_CLASSES_TQH_LOG_SAMPLER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Shared/Metrics/Tallyhub/Classes/tallyhub_logger.h"
#include "absl/strings/string_view.h"
#include "absl/types/optional.h"

class VANTRx_FQWFlagwell;
class VANTRx_TQHTallyhubFlags;
namespace platform {
struct ComponentProtocol;
class TypedObject;
}  // namespace platform

class VANTRx_TQHFarmHash {
 public:
  // FarmHash's 64-bit hash (farmhashna Hash64) of the bytes up to the first
  // zero byte.
  static uint64_t fingerprint64ForString(absl::string_view text);
};

class VANTRx_TQHLogSampler : public TQHTallyhubLogTransformer {
 public:
  // The shared flags, the vendor identifier on first need.
  static std::shared_ptr<VANTRx_TQHLogSampler> init();
  // None without flags or with an empty identifier.
  static std::shared_ptr<VANTRx_TQHLogSampler> initWithFlags(
      std::shared_ptr<VANTRx_TQHTallyhubFlags> flags, absl::optional<std::string> idfv);

  VANTRx_TQHLogSampler(std::shared_ptr<VANTRx_TQHTallyhubFlags> flags,
                       absl::optional<std::string> idfv);

  std::unique_ptr<VANTRx_TQHTallyhubLogEvent> transform(
      std::unique_ptr<VANTRx_TQHTallyhubLogEvent> event) override;
  // True: drop.
  bool shouldSampleLocally(const VANTRx_TQHTallyhubLogEvent& event);
  // The device's vendor identifier (cached process-wide when the flags say
  // so); none when the platform has none.
  absl::optional<std::string> idfvString();

  const std::shared_ptr<VANTRx_TQHTallyhubFlags>& flags() const { return flags_; }
  const absl::optional<std::string>& idfv() const { return idfv_; }
  void setIdfv(absl::optional<std::string> idfv) { idfv_ = std::move(idfv); }

 private:
  const std::shared_ptr<VANTRx_TQHTallyhubFlags> flags_;
  absl::optional<std::string> idfv_;
};

// Attaches the flag service's experiment tokens to non-anonymous events;
// never drops an event. Blocks the calling queue until the service answers.
class VANTRx_TQHFlagwellLogTransformer : public TQHTallyhubLogTransformer {
 public:
  // Null: the shared flag service.
  explicit VANTRx_TQHFlagwellLogTransformer(std::shared_ptr<VANTRx_FQWFlagwell> flagwell = nullptr)
      : flagwell_(std::move(flagwell)) {}

  std::unique_ptr<VANTRx_TQHTallyhubLogEvent> transform(
      std::unique_ptr<VANTRx_TQHTallyhubLogEvent> event) override;

  const std::shared_ptr<VANTRx_FQWFlagwell>& flagwell() const { return flagwell_; }

 private:
  const std::shared_ptr<VANTRx_FQWFlagwell> flagwell_;
};

// Marks events whose experiment tokens could not be read.
inline constexpr int32_t kTQHExperimentTokensUnreadableID = 14900290;

// The local tier 1 → 2 (unmetered or daily), 2 → 3 (fast if radio awake),
// anything else → 0 (default).
int32_t VANTRx_TQHConvertQosTier(int32_t localTier);

// Global transformers: what the service registry binds under this
// interface name.
class TQHTallyhubGlobalLogTransformer : public TQHTallyhubLogTransformer {};
const platform::ComponentProtocol& SRLGenerated_TQHTallyhubGlobalLogTransformer_API_Protocol();
// Every implementation bound for the global-transformer API (empty without
// bindings).
std::vector<std::shared_ptr<platform::TypedObject>> VANTRx_InjectTQHTallyhubGlobalLogTransformers();
// The bound implementations whose class is on the allow-list setting
// (--usage_log_global_transformer_classes, empty by default) and conforms
// to "TQHTallyhubGlobalLogTransformer", in the registry's order; computed
// once per process; none when nothing is bound.
const absl::optional<std::vector<std::shared_ptr<TQHTallyhubLogTransformer>>>&
TQHAllowedGlobalTransformers();
// The same admission over a given list; for the above and for tests.
absl::optional<std::vector<std::shared_ptr<TQHTallyhubLogTransformer>>>
TQHAdmitGlobalTransformers(const std::vector<std::shared_ptr<platform::TypedObject>>& bound,
                           const std::vector<std::string>& allowedClassNames);

#endif  // SHARED_METRICS_TALLYHUB_CLASSES_TQH_LOG_SAMPLER_H_
