// Whole-stream file wrappers of the Japanese engine. A file that cannot be
// opened leaves the object unusable; status() says why.
#ifndef I18N_CJK_JA_I18N_YOMIRA_BASE_FILE_STREAM_H_
#define I18N_CJK_JA_I18N_YOMIRA_BASE_FILE_STREAM_H_

#include <iosfwd>
#include <memory>
#include <string>

#include "absl/status/status.h"
#include "absl/strings/string_view.h"

namespace i18n_yomira {

class ReadableFile {
 public:
  // Opens `path` for binary reading.
  explicit ReadableFile(const std::string& path);
  ReadableFile(const ReadableFile&) = delete;
  ReadableFile& operator=(const ReadableFile&) = delete;
  virtual ~ReadableFile();

  // OK, or "\"path\": " and the system's error text.
  const absl::Status& status() const { return status_; }

  // The next line without its line feed; false at the end of the file or
  // when the stream failed.
  bool ReadLine(std::string* line);
  // The rest of the file.
  bool ReadAll(std::string* output);

 private:
  std::unique_ptr<std::ifstream> is_;
  absl::Status status_;
};

class WritableFile {
 public:
  // Creates or truncates `path` for binary writing.
  explicit WritableFile(const std::string& path);
  WritableFile(const WritableFile&) = delete;
  WritableFile& operator=(const WritableFile&) = delete;
  virtual ~WritableFile();

  const absl::Status& status() const { return status_; }

  // Each reports whether the stream is still good.
  bool Write(const char* data, int length);
  bool WriteString(absl::string_view s);
  // `s`, then (only if that succeeded) a line feed.
  bool WriteLine(absl::string_view s);

 private:
  std::unique_ptr<std::ofstream> os_;
  absl::Status status_;
};

}  // namespace i18n_yomira

#endif  // I18N_CJK_JA_I18N_YOMIRA_BASE_FILE_STREAM_H_
