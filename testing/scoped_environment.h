// Sets and unsets environment variables for the life of the object; its
// destructor puts back what each variable held before (or its absence), so
// a test leaves the environment as it found it.
//
//   lw_testing::ScopedEnvironment environment;
//   environment.Set("TMPDIR", "/var/tmp");
//   environment.Unset("TEST_TMPDIR");
#ifndef TESTING_SCOPED_ENVIRONMENT_H_
#define TESTING_SCOPED_ENVIRONMENT_H_

#include <stdlib.h>

#include <string>
#include <utility>
#include <vector>

#include "absl/types/optional.h"

namespace lw_testing {

class ScopedEnvironment {
 public:
  ScopedEnvironment() = default;
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  ~ScopedEnvironment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second.has_value()) {
        setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        unsetenv(it->first.c_str());
      }
    }
  }

  void Set(const std::string& name, const std::string& value) {
    Save(name);
    setenv(name.c_str(), value.c_str(), 1);
  }
  void Unset(const std::string& name) {
    Save(name);
    unsetenv(name.c_str());
  }
  // For tables of cases: a null value unsets.
  void SetOrUnset(const std::string& name, const char* value) {
    if (value != nullptr) {
      Set(name, value);
    } else {
      Unset(name);
    }
  }

 private:
  // Only the value before the first change counts.
  void Save(const std::string& name) {
    for (const auto& entry : saved_) {
      if (entry.first == name) return;
    }
    const char* value = getenv(name.c_str());
    saved_.emplace_back(name, value != nullptr ? absl::optional<std::string>(value)
                                               : absl::nullopt);
  }

  std::vector<std::pair<std::string, absl::optional<std::string>>> saved_;
};

}  // namespace lw_testing

#endif  // TESTING_SCOPED_ENVIRONMENT_H_
