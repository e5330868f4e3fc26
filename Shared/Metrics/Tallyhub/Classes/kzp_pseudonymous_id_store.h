// The server-assigned pseudonymous id, kept in "KZPPseudonymousID/value.txt"
// of the default directory or, without one, of the shared app-group
// container. A class-wide switch (off unless `enable` is called) governs the
// reads, writes and cookies of the usage-log path; the flag sync uses the
// forms that ignore it.
#ifndef SHARED_METRICS_TALLYHUB_CLASSES_KZP_PSEUDONYMOUS_ID_STORE_H_
#define SHARED_METRICS_TALLYHUB_CLASSES_KZP_PSEUDONYMOUS_ID_STORE_H_

#include <memory>
#include <string>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "absl/types/optional.h"

namespace platform {
struct HTTPRequest;
struct HTTPResponse;
}  // namespace platform

class VANTRx_KZPPseudonymousIDStore;

class KZPPseudonymousIDObserver {
 public:
  virtual ~KZPPseudonymousIDObserver() = default;
  // Called with the store's lock held: do not call back into the store.
  virtual void pseudonymousIDDidReset(VANTRx_KZPPseudonymousIDStore* store) = 0;
};

class VANTRx_KZPPseudonymousIDStore {
 public:
  static std::shared_ptr<VANTRx_KZPPseudonymousIDStore> sharedInstance();
  // Only before the shared store exists: a later call stops the process.
  static void setDefaultDirectory(absl::optional<std::string> directory);
  static void enable();
  static void disableForTest();
  // Switch off and drop the shared store.
  static void deallocateForTest();
  static bool isEnabled();
  // Empties the shared store's id, which tells its observers.
  static void resetQuillonUsageID();

  VANTRx_KZPPseudonymousIDStore() = default;
  VANTRx_KZPPseudonymousIDStore(const VANTRx_KZPPseudonymousIDStore&) = delete;
  VANTRx_KZPPseudonymousIDStore& operator=(
      const VANTRx_KZPPseudonymousIDStore&) = delete;

  // None when switched off, unavailable or empty.
  absl::optional<std::string> pseudonymousID();
  absl::optional<std::string> pseudonymousIDWithoutCheckingEnabledStatus();
  // None counts as the empty id, which resets. Invalid ids are refused.
  void setPseudonymousID(absl::optional<std::string> id);
  void setPseudonymousIDWithoutCheckingEnabledStatus(
      absl::optional<std::string> id);
  // A cookie value: characters from "!" to "~" other than the double
  // quote, comma, semicolon and backslash, optionally within one pair of
  // double quotes.
  static bool isValidPseudonymousID(absl::string_view id);
  // Sets the "Cookie" header to "NID=<id>" while switched on.
  void updateRequestWithPseudonymousID(platform::HTTPRequest* request);
  // Stores the value of every "NID" cookie the response sets, in order,
  // while switched on.
  void setPseudonymousIDFromResponse(const platform::HTTPResponse* response);
  // The path of the id file; empty when there is no directory for it.
  std::string pseudonymousIDURL();
  // Prepares directory and file once; a failure is retried on next use.
  bool initializeStorage();

  // Observers are held weakly.
  void addObserver(const std::shared_ptr<KZPPseudonymousIDObserver>& observer);
  void removeObserver(const KZPPseudonymousIDObserver* observer);

 private:
  std::string FilePathLocked() ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);

  absl::Mutex mutex_;
  std::vector<std::weak_ptr<KZPPseudonymousIDObserver>> observers_
      ABSL_GUARDED_BY(mutex_);
  bool hasInitializedStorage_ ABSL_GUARDED_BY(mutex_) = false;
};

#endif  // SHARED_METRICS_TALLYHUB_CLASSES_KZP_PSEUDONYMOUS_ID_STORE_H_
