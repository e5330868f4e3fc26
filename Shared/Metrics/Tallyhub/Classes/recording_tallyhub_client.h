// A usage-log client for tests: keeps each logged event's log source,
// anonymity and extension bytes, and counts the set-up calls.
#ifndef SHARED_METRICS_TALLYHUB_CLASSES_RECORDING_TALLYHUB_CLIENT_H_
#define SHARED_METRICS_TALLYHUB_CLASSES_RECORDING_TALLYHUB_CLIENT_H_

#include <memory>
#include <string>
#include <vector>

#include "Shared/Metrics/Tallyhub/Classes/tallyhub_logger.h"
#include "absl/synchronization/mutex.h"
#include "google/protobuf/message_lite.h"

class RecordingTallyhubClient : public TallyhubClient,
                                public std::enable_shared_from_this<RecordingTallyhubClient> {
 public:
  struct Record {
    int64_t logSource;
    bool isAnonymous;
    std::string extensionBytes;
  };

  // The process's recording client, registered on the first call.
  static std::shared_ptr<RecordingTallyhubClient> RegisterForProcess() {
    static const std::shared_ptr<RecordingTallyhubClient>* const client = [] {
      auto* made = new std::shared_ptr<RecordingTallyhubClient>(
          std::make_shared<RecordingTallyhubClient>());
      RegisterTallyhubClient(*made);
      return made;
    }();
    return *client;
  }

  std::shared_ptr<VANTRx_TQHTallyhubLogger> NewLogger(
      const VANTRx_TQHTallyhubLoggerConfiguration& configuration) override {
    return std::make_shared<Logger>(configuration, shared_from_this());
  }
  void UseLocalCachesDirectory() override {
    absl::MutexLock lock(&mutex_);
    ++caches_directory_calls_;
  }
  std::shared_ptr<VANTRx_TQHTallyhubUploader> NewUploader(
      const std::shared_ptr<TQHTallyhubAuthorizer>&) override {
    return std::make_shared<Uploader>(shared_from_this());
  }

  std::vector<Record> TakeRecords() {
    absl::MutexLock lock(&mutex_);
    std::vector<Record> taken;
    taken.swap(records_);
    return taken;
  }
  int cachesDirectoryCalls() {
    absl::MutexLock lock(&mutex_);
    return caches_directory_calls_;
  }
  int autoUploadStarts() {
    absl::MutexLock lock(&mutex_);
    return auto_upload_starts_;
  }

 private:
  class Logger : public VANTRx_TQHTallyhubLogger {
   public:
    Logger(const VANTRx_TQHTallyhubLoggerConfiguration& configuration,
           std::shared_ptr<RecordingTallyhubClient> client)
        : configuration_(configuration), client_(std::move(client)) {}
    std::unique_ptr<VANTRx_TQHTallyhubLogEvent> newEvent() override {
      auto event = std::make_unique<VANTRx_TQHTallyhubLogEvent>(configuration_.logSource(),
                                                               configuration_.isAnonymous());
      if (!configuration_.isAnonymous()) event->setObfuscatedVessaID("account");
      return event;
    }
    void log(std::unique_ptr<VANTRx_TQHTallyhubLogEvent> event) override {
      if (!VANTRx_TQHTallyhubLogger::isEnabled()) return;
      Record record{event->logSource(), event->isAnonymousLog(),
                    event->extension() != nullptr ? event->extension()->SerializeAsString()
                                                  : std::string()};
      absl::MutexLock lock(&client_->mutex_);
      client_->records_.push_back(std::move(record));
    }

   private:
    const VANTRx_TQHTallyhubLoggerConfiguration configuration_;
    const std::shared_ptr<RecordingTallyhubClient> client_;
  };

  class Uploader : public VANTRx_TQHTallyhubUploader {
   public:
    explicit Uploader(std::shared_ptr<RecordingTallyhubClient> client)
        : client_(std::move(client)) {}
    void startAutoUpload() override {
      absl::MutexLock lock(&client_->mutex_);
      ++client_->auto_upload_starts_;
    }

   private:
    const std::shared_ptr<RecordingTallyhubClient> client_;
  };

  absl::Mutex mutex_;
  std::vector<Record> records_ ABSL_GUARDED_BY(mutex_);
  int caches_directory_calls_ ABSL_GUARDED_BY(mutex_) = 0;
  int auto_upload_starts_ ABSL_GUARDED_BY(mutex_) = 0;
};

#endif  // SHARED_METRICS_TALLYHUB_CLASSES_RECORDING_TALLYHUB_CLIENT_H_
