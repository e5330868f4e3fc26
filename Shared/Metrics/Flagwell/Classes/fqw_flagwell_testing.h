// A flag service for tests: committed and commit requests answer what the
// test set, on a global queue, either at once or when the test releases
// them. Other operations complete with the not-registered error.
#ifndef SHARED_METRICS_FLAGWELL_CLASSES_FQW_FLAGWELL_TESTING_H_
#define SHARED_METRICS_FLAGWELL_CLASSES_FQW_FLAGWELL_TESTING_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Shared/Metrics/Flagwell/Classes/flagwell.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_configuration.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_error.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_not_registered_flagwell.h"
#include "absl/synchronization/mutex.h"
#include "platform/dispatch/dispatch.h"

// A configuration of integer, string and bytes flags.
inline VANTRx_FQWFlagwellConfiguration::Ptr FQWTestConfiguration(
    std::map<std::string, FQWFlagValue> values, absl::optional<std::string> serverToken,
    std::string userID, int64_t version) {
  auto table = std::make_shared<FQWFlagTable>();
  for (auto& entry : values) {
    int64_t type = absl::holds_alternative<int64_t>(entry.second)       ? kFQWFlagValueTypeInteger
                   : absl::holds_alternative<std::string>(entry.second) ? kFQWFlagValueTypeString
                   : absl::holds_alternative<bool>(entry.second)        ? kFQWFlagValueTypeBoolean
                   : absl::holds_alternative<double>(entry.second)      ? kFQWFlagValueTypeDouble
                                                                        : kFQWFlagValueTypeBytes;
    table->emplace(entry.first,
                   VANTRx_FQWFlagwellConfigurationFlag(entry.first, entry.second, type));
  }
  return VANTRx_FQWFlagwellConfiguration::initWithAllFlagsDictionary(
      std::move(table), std::move(serverToken), std::move(userID), nullptr, version);
}

inline platform::ErrorPtr FQWTestError(int64_t code) {
  platform::ErrorPtr error;
  VANTRx_FQWFlagwellError::error(&error, code);
  return error;
}

class FQWTestFlagwell : public FQWNotRegisteredFlagwell {
 public:
  struct Answer {
    ConfigurationPtr configuration;
    platform::ErrorPtr error;
  };
  // One request the service received.
  struct Request {
    std::string kind;  // "committed" or "commit"
    std::string package;
    std::string user;
  };

  // Answers of committed-configuration and commit requests (not registered
  // until set).
  void SetCommitted(Answer answer) {
    absl::MutexLock lock(&mutex_);
    committed_ = std::move(answer);
  }
  void SetCommit(Answer answer) {
    absl::MutexLock lock(&mutex_);
    commit_ = std::move(answer);
  }
  // While held, answers wait for Release().
  void Hold() {
    absl::MutexLock lock(&mutex_);
    held_ = true;
  }
  void Release() {
    std::vector<platform::dispatch::Block> pending;
    {
      absl::MutexLock lock(&mutex_);
      held_ = false;
      pending.swap(pending_);
    }
    for (auto& block : pending) platform::dispatch::GlobalQueue()->Async(std::move(block));
  }
  std::vector<Request> requests() {
    absl::MutexLock lock(&mutex_);
    return requests_;
  }
  size_t pendingCount() {
    absl::MutexLock lock(&mutex_);
    return pending_.size();
  }
  // Waits until every answer handed to the queue has returned from its
  // callback (which may go on to tell listeners).
  void AwaitAnswersDelivered() { in_flight_->AwaitNone(); }
  // The same for every service of the process: an answer still queued from
  // an earlier test holds that test's flags, which would answer this
  // test's notifications too.
  static void AwaitAllAnswersDelivered() { AllInFlight().AwaitNone(); }

  void committedConfiguration(const std::string& package, const std::string& user,
                              ConfigurationCallback callback) override {
    Respond("committed", package, user, std::move(callback));
  }
  void committedConfiguration(const std::string& package,
                              ConfigurationCallback callback) override {
    Respond("committed", package, "", std::move(callback));
  }
  void commitConfiguration(const std::string& package, const std::string& user,
                           ConfigurationCallback committer) override {
    Respond("commit", package, user, std::move(committer));
  }

 private:
  void Respond(const char* kind, const std::string& package, const std::string& user,
               ConfigurationCallback callback) {
    Answer answer;
    bool held;
    {
      absl::MutexLock lock(&mutex_);
      requests_.push_back(Request{kind, package, user});
      answer = std::string(kind) == "commit" ? commit_ : committed_;
      held = held_;
    }
    in_flight_->Add(1);
    AllInFlight().Add(1);
    platform::dispatch::Block block = [callback, answer, in_flight = in_flight_]() mutable {
      callback(answer.configuration, answer.error);
      // The callback's captures (the flags) go before the answer counts as
      // delivered.
      callback = nullptr;
      in_flight->Add(-1);
      AllInFlight().Add(-1);
    };
    if (held) {
      absl::MutexLock lock(&mutex_);
      pending_.push_back(std::move(block));
      return;
    }
    Later(std::move(block));
  }
  static void Later(platform::dispatch::Block block) {
    platform::dispatch::GlobalQueue()->Async(std::move(block));
  }

  // Shared with the queued answers, which may outlive the service.
  struct InFlight {
    absl::Mutex mutex;
    int count = 0;

    void Add(int delta) {
      absl::MutexLock lock(&mutex);
      count += delta;
    }
    void AwaitNone() {
      absl::MutexLock lock(&mutex);
      mutex.Await(absl::Condition(+[](int* count) { return *count == 0; }, &count));
    }
  };
  static InFlight& AllInFlight() {
    static InFlight* const all = new InFlight();
    return *all;
  }

  absl::Mutex mutex_;
  const std::shared_ptr<InFlight> in_flight_ = std::make_shared<InFlight>();
  Answer committed_{nullptr, FQWTestError(kFQWErrorNotRegistered)};
  Answer commit_{nullptr, FQWTestError(kFQWErrorNotRegistered)};
  bool held_ = false;
  std::vector<platform::dispatch::Block> pending_;
  std::vector<Request> requests_;
};

// Registers a store for the test's life and restores the one before.
class ScopedFlagwellStore {
 public:
  explicit ScopedFlagwellStore(std::shared_ptr<FlagwellStore> store)
      : previous_(RegisteredFlagwellStore()) {
    RegisterFlagwellStore(std::move(store));
  }
  ~ScopedFlagwellStore() { RegisterFlagwellStore(previous_); }

 private:
  std::shared_ptr<FlagwellStore> previous_;
};

#endif  // SHARED_METRICS_FLAGWELL_CLASSES_FQW_FLAGWELL_TESTING_H_
