// A whole file mapped into memory with POSIX mmap.
#ifndef I18N_CJK_JA_I18N_YOMIRA_BASE_MMAP_H_
#define I18N_CJK_JA_I18N_YOMIRA_BASE_MMAP_H_

#include <cstddef>
#include <string>

#include "absl/strings/string_view.h"

namespace i18n_yomira {

class Mmap {
 public:
  Mmap() = default;
  Mmap(const Mmap&) = delete;
  Mmap& operator=(const Mmap&) = delete;
  virtual ~Mmap();

  // Maps the whole file, unmapping any earlier mapping first: mode "r"
  // read-only, "r+" readable and writable; both shared. On failure logs a
  // warning and returns false. The descriptor is closed either way.
  bool Open(const std::string& path, absl::string_view mode = "r");
  void Close();

  char* begin() const { return text_; }
  size_t size() const { return size_; }

 private:
  char* text_ = nullptr;
  size_t size_ = 0;
};

}  // namespace i18n_yomira

#endif  // I18N_CJK_JA_I18N_YOMIRA_BASE_MMAP_H_
