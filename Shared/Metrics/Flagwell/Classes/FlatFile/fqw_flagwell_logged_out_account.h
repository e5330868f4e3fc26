// The account of the signed-out user in flag syncs: empty id and domain,
// no authorisation.
#ifndef SHARED_METRICS_FLAGWELL_CLASSES_FLATFILE_FQW_FLAGWELL_LOGGED_OUT_ACCOUNT_H_
#define SHARED_METRICS_FLAGWELL_CLASSES_FLATFILE_FQW_FLAGWELL_LOGGED_OUT_ACCOUNT_H_

#include <memory>
#include <string>

#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_account.h"

// The user id of the signed-out user: the empty string.
extern const char VANTRx_FQWFlagwellLoggedOutUserID[];

class VANTRx_FQWFlagwellLoggedOutAccount final : public FQWFlagwellAccount {
 public:
  std::string obfuscatedVessaID() const override {
    return VANTRx_FQWFlagwellLoggedOutUserID;
  }
  std::string domain() const override { return ""; }
  // None, with `error` untouched.
  absl::optional<std::string> authorization(
      platform::ErrorPtr* error) const override {
    return absl::nullopt;
  }
  // Completes at once on the calling thread with no token, expiry or error.
  void requestAuthTokenWithQueue(
      const std::shared_ptr<platform::dispatch::Queue>& queue,
      AuthTokenCompletion completion) const override {
    completion(absl::nullopt, absl::nullopt, nullptr);
  }
};

#endif  // SHARED_METRICS_FLAGWELL_CLASSES_FLATFILE_FQW_FLAGWELL_LOGGED_OUT_ACCOUNT_H_
