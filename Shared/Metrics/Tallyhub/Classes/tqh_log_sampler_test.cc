#include "Shared/Metrics/Tallyhub/Classes/tqh_log_sampler.h"

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_flags.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_testing.h"
#include "Shared/Metrics/Tallyhub/Classes/kzp_account_id.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_flags.h"
#include "Shared/Metrics/Tallyhub/Classes/usage_log_support.pb.h"
#include "absl/synchronization/mutex.h"
#include "gtest/gtest.h"
#include "platform/device_info/device_info.h"
#include "platform/dispatch/dispatch.h"
#include "platform/type_registry/type_registry.h"
#include "util/hash/farmhash_families.h"

namespace {

struct SamplingRule {
  absl::optional<int32_t> eventCode;
  int64_t keepNumerator;
  int64_t keepDenominator;
  std::string correlationToken;
};

std::shared_ptr<VANTRx_TQHTallyhubFlags> SamplerFlags(const std::vector<SamplingRule>& rules,
                                                      bool sampleAll = false,
                                                      int64_t logSource = 715) {
  tallyhub::wire::LogSamplingRules message;
  for (const SamplingRule& rule : rules) {
    tallyhub::wire::LogSamplingRules::Rule* added = message.add_rules();
    if (rule.eventCode.has_value()) added->set_event_code(*rule.eventCode);
    added->set_keep_numerator(rule.keepNumerator);
    added->set_keep_denominator(rule.keepDenominator);
    if (!rule.correlationToken.empty()) added->set_correlation_token(rule.correlationToken);
  }
  auto service = std::make_shared<FQWTestFlagwell>();
  service->SetCommitted(
      {FQWTestConfiguration({{"sample_all_log_sources", sampleAll},
                             {"sampling_rules_for_log_source_" + std::to_string(logSource),
                              FQWFlagBytes{message.SerializeAsString()}}},
                            "", "", 1),
       nullptr});
  return VANTRx_TQHTallyhubFlags::initWithFlagwellFlags(
      VANTRx_FQWFlagwellFlags::initWithPackageName("tallyhub", "", service, false));
}

bool Kept(VANTRx_TQHLogSampler& sampler, int32_t eventCode = 0, int64_t logSource = 715) {
  auto event = std::make_unique<VANTRx_TQHTallyhubLogEvent>(logSource, true, 0, 0, 0);
  event->setEventCode(eventCode);
  return sampler.transform(std::move(event)) != nullptr;
}

uint64_t NaHash(const std::string& key) { return farmhashna::Hash64(key.data(), key.size()); }

TEST(LogSamplerTest, SampleAllDropsEvenWhatTheRulesKeep) {
  auto sampler = VANTRx_TQHLogSampler::initWithFlags(SamplerFlags({{{}, 1, 1, ""}}, true), "D");
  EXPECT_FALSE(Kept(*sampler));
  EXPECT_FALSE(Kept(*sampler, 0, 99));
}

TEST(LogSamplerTest, OneInTenKeepsExactlyTheDevicesWhoseHashIsZeroModuloTen) {
  auto flags = SamplerFlags({{{}, 1, 10, ""}});
  auto with_token = SamplerFlags({{{}, 1, 10, "tok"}});
  int kept = 0;
  for (int i = 0; i < 60; ++i) {
    const std::string device = "DEVICE-" + std::to_string(i);
    auto sampler = VANTRx_TQHLogSampler::initWithFlags(flags, device);
    const bool expected = NaHash(device) % 10 == 0;
    EXPECT_EQ(Kept(*sampler), expected) << device;
    EXPECT_EQ(Kept(*sampler), expected) << "stable: " << device;
    kept += expected;
    auto tokened = VANTRx_TQHLogSampler::initWithFlags(with_token, device);
    EXPECT_EQ(Kept(*tokened), NaHash(device + "tok") % 10 == 0) << device;
  }
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, 60);
}

struct RuleCase {
  const char* name;
  std::vector<SamplingRule> rules;
  int32_t eventCode;
  bool kept;
};

TEST(LogSamplerTest, RulesApplyInOrder) {
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  const RuleCase cases[] = {
      {"code 5 dropped by A", {{5, 0, 1, ""}, {{}, 1, 1, ""}}, 5, false},
      {"code 6 skips A, kept by B", {{5, 0, 1, ""}, {{}, 1, 1, ""}}, 6, true},
      {"zero denominator ends the visit", {{{}, 0, 0, ""}, {{}, -1, 1, ""}}, 0, true},
      {"numerator above denominator keeps", {{{}, 5, 2, ""}, {{}, -1, 1, ""}}, 0, true},
      {"negative numerator drops", {{{}, -1, 1, ""}}, 0, false},
      {"most negative denominator keeps a larger numerator", {{{}, 0, kMin, ""}}, 0, true},
      {"most negative both drops", {{{}, kMin, kMin, ""}}, 0, false},
      {"no rules keep", {}, 0, true},
  };
  for (const RuleCase& c : cases) {
    auto sampler = VANTRx_TQHLogSampler::initWithFlags(SamplerFlags(c.rules), "DEVICE");
    EXPECT_EQ(Kept(*sampler, c.eventCode), c.kept) << c.name;
  }
}

TEST(LogSamplerTest, WithoutAVendorIdentifierEverythingIsKept) {
  EXPECT_EQ(VANTRx_TQHLogSampler::initWithFlags(SamplerFlags({}), ""), nullptr);
  EXPECT_EQ(VANTRx_TQHLogSampler::initWithFlags(nullptr, "D"), nullptr);
  platform::DeviceInfo::SetIdentifierForVendorForTesting(absl::optional<std::string>());
  auto sampler = VANTRx_TQHLogSampler::initWithFlags(SamplerFlags({{{}, -1, 1, ""}}), absl::nullopt);
  EXPECT_TRUE(Kept(*sampler));
  EXPECT_EQ(sampler->idfv(), absl::nullopt);
  platform::DeviceInfo::SetIdentifierForVendorForTesting(absl::optional<std::string>("V"));
  EXPECT_FALSE(Kept(*sampler));
  EXPECT_EQ(sampler->idfv(), "V");
  platform::DeviceInfo::SetIdentifierForVendorForTesting(absl::nullopt);
}

TEST(LogSamplerTest, FarmHashStopsAtTheFirstZeroByte) {
  EXPECT_EQ(VANTRx_TQHFarmHash::fingerprint64ForString(absl::string_view("ab\0cd", 5)),
            NaHash("ab"));
  EXPECT_EQ(VANTRx_TQHFarmHash::fingerprint64ForString(""), NaHash(""));
}

TEST(QosTierTest, LocalTiersMapToWireTiers) {
  const std::pair<int32_t, int32_t> cases[] = {{1, 2}, {2, 3}, {0, 0}, {3, 0}, {4, 0}, {-1, 0}};
  for (const auto& c : cases) EXPECT_EQ(VANTRx_TQHConvertQosTier(c.first), c.second) << c.first;
}

// Answers token requests with a set error or tokens, from another thread.
class TokenAnsweringFlagwell : public FQWNotRegisteredFlagwell {
 public:
  void experimentTokens(int64_t logSource, std::shared_ptr<const KZPAccountID> accountID,
                        TokensCallback callback) override {
    {
      absl::MutexLock lock(&mutex_);
      ++calls_;
      auto vessa = std::dynamic_pointer_cast<const VANTRx_KZPVessaAccountID>(accountID);
      last_account_ = vessa != nullptr ? vessa->vessaID() : "<none>";
    }
    platform::ErrorPtr error = error_;
    TokensPtr tokens = tokens_;
    platform::dispatch::GlobalQueue()->Async(
        [callback, error, tokens] { callback(tokens, error); });
  }
  platform::ErrorPtr error_;
  TokensPtr tokens_;
  int calls() {
    absl::MutexLock lock(&mutex_);
    return calls_;
  }
  std::string lastAccount() {
    absl::MutexLock lock(&mutex_);
    return last_account_;
  }

 private:
  absl::Mutex mutex_;
  int calls_ = 0;
  std::string last_account_;
};

TEST(FlagwellLogTransformerTest, AddsTokensOrTheUnreadableMark) {
  auto flagwell = std::make_shared<TokenAnsweringFlagwell>();
  VANTRx_TQHFlagwellLogTransformer transformer(flagwell);

  auto anonymous = std::make_unique<VANTRx_TQHTallyhubLogEvent>(715, true, 0, 0, 0);
  EXPECT_NE(transformer.transform(std::move(anonymous)), nullptr);
  EXPECT_EQ(flagwell->calls(), 0);

  struct ErrorCase {
    platform::ErrorPtr error;
    bool marked;
  };
  const ErrorCase cases[] = {
      {FQWTestError(kFQWErrorNotRegistered), false},
      {FQWTestError(kFQWErrorNoCommit), false},
      {FQWTestError(kFQWErrorMalformed), true},
      {platform::Error::Make("other.domain", -2, {}), true},
  };
  for (const ErrorCase& c : cases) {
    flagwell->error_ = c.error;
    auto event = std::make_unique<VANTRx_TQHTallyhubLogEvent>(715, false, 0, 0, 0);
    event->setObfuscatedVessaID("acct");
    auto out = transformer.transform(std::move(event));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(flagwell->lastAccount(), "acct");
    if (c.marked) {
      EXPECT_EQ(out->experimentIDs(), std::vector<int32_t>{kTQHExperimentTokensUnreadableID})
          << c.error->code();
    } else {
      EXPECT_EQ(out->experimentIDs(), absl::nullopt) << c.error->code();
      EXPECT_EQ(out->experimentTokens(), absl::nullopt);
    }
  }
  flagwell->error_ = nullptr;
  auto event = std::make_unique<VANTRx_TQHTallyhubLogEvent>(715, false, 0, 0, 0);
  auto out = transformer.transform(std::move(event));
  EXPECT_EQ(flagwell->lastAccount(), "<none>");
  EXPECT_EQ(out->experimentTokens(), absl::nullopt) << "no tokens, nothing added";
}

// Global transformers of two registered classes; only one conforms.
extern const platform::ClassDescriptor kConformingTransformerClass;
extern const platform::ClassDescriptor kPlainTransformerClass;

class SamplerTestGlobalTransformer : public TQHTallyhubGlobalLogTransformer,
                                     public platform::TypedObject {
 public:
  explicit SamplerTestGlobalTransformer(const platform::ClassDescriptor& cls) : class_(cls) {}
  const platform::ClassDescriptor& objectClass() const override { return class_; }
  std::unique_ptr<VANTRx_TQHTallyhubLogEvent> transform(
      std::unique_ptr<VANTRx_TQHTallyhubLogEvent> event) override {
    return event;
  }

 private:
  const platform::ClassDescriptor& class_;
};

const platform::ComponentProtocol* const kConformingInterfaces[] = {
    &SRLGenerated_TQHTallyhubGlobalLogTransformer_API_Protocol(), nullptr};
const platform::ClassDescriptor kConformingTransformerClass{"SamplerTestConforming", nullptr,
                                                            kConformingInterfaces};
const platform::ClassDescriptor kPlainTransformerClass{"SamplerTestPlain"};

TEST(GlobalTransformersTest, AdmitsAllowedConformingClassesInOrder) {
  platform::RegisterClass(kConformingTransformerClass);
  platform::RegisterClass(kPlainTransformerClass);
  auto conforming = std::make_shared<SamplerTestGlobalTransformer>(kConformingTransformerClass);
  auto plain = std::make_shared<SamplerTestGlobalTransformer>(kPlainTransformerClass);
  const std::vector<std::shared_ptr<platform::TypedObject>> bound = {plain, conforming,
                                                                     conforming};
  EXPECT_EQ(TQHAdmitGlobalTransformers({}, {"SamplerTestConforming"}), absl::nullopt);
  auto none_allowed = TQHAdmitGlobalTransformers(bound, {});
  ASSERT_TRUE(none_allowed.has_value());
  EXPECT_TRUE(none_allowed->empty());
  auto admitted =
      TQHAdmitGlobalTransformers(bound, {"SamplerTestConforming", "SamplerTestPlain"});
  ASSERT_TRUE(admitted.has_value());
  ASSERT_EQ(admitted->size(), 2u);
  EXPECT_EQ((*admitted)[0].get(), static_cast<TQHTallyhubLogTransformer*>(conforming.get()));
  // Nothing is bound in this program.
  EXPECT_EQ(TQHAllowedGlobalTransformers(), absl::nullopt);
}

}  // namespace
