// An account a flag sync runs for: its obfuscated id, domain and the
// authorisation of its requests.
#ifndef SHARED_METRICS_FLAGWELL_CLASSES_FQW_FLAGWELL_ACCOUNT_H_
#define SHARED_METRICS_FLAGWELL_CLASSES_FQW_FLAGWELL_ACCOUNT_H_

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "absl/time/time.h"
#include "absl/types/optional.h"
#include "platform/errors/error.h"

namespace platform {
namespace dispatch {
class Queue;
}  // namespace dispatch
}  // namespace platform

class FQWFlagwellAccount {
 public:
  // Token, expiry date, error.
  using AuthTokenCompletion =
      std::function<void(absl::optional<std::string>, absl::optional<absl::Time>,
                         platform::ErrorPtr)>;

  virtual ~FQWFlagwellAccount() = default;
  virtual std::string obfuscatedVessaID() const = 0;
  virtual std::string domain() const = 0;
  // The authorisation header value, or none.
  virtual absl::optional<std::string> authorization(
      platform::ErrorPtr* error) const = 0;
  virtual void requestAuthTokenWithQueue(
      const std::shared_ptr<platform::dispatch::Queue>& queue,
      AuthTokenCompletion completion) const = 0;
};

// The accounts a flag sync runs for.
class FQWFlagwellAccountService {
 public:
  virtual ~FQWFlagwellAccountService() = default;
  virtual std::vector<std::shared_ptr<FQWFlagwellAccount>> FQWAccounts() const = 0;
};

#endif  // SHARED_METRICS_FLAGWELL_CLASSES_FQW_FLAGWELL_ACCOUNT_H_
