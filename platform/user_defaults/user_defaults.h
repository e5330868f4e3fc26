// A locked key-value store kept as a JSON file; Synchronize() writes it
// atomically.
#ifndef PLATFORM_USER_DEFAULTS_USER_DEFAULTS_H_
#define PLATFORM_USER_DEFAULTS_USER_DEFAULTS_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "absl/types/variant.h"

namespace platform {

class UserDefaults {
 public:
  using Scalar = absl::variant<std::string, bool, int64_t, double>;
  using Dictionary = std::map<std::string, Scalar>;

  // Reads `path` when it exists; an unreadable or malformed file is logged
  // and the store starts empty (the file is only replaced on Synchronize()).
  explicit UserDefaults(std::string path);
  ~UserDefaults();
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  // The process's store: "Preferences/user_defaults.json" under the data
  // root, opened on first use.
  static UserDefaults& Standard();
  // The store of a named suite, shared by the apps of one group: the file
  // "<suite>.json" beside the standard store. Null when the name is not a
  // single path component or names the standard store's file.
  static std::unique_ptr<UserDefaults> ForSuiteName(absl::string_view suite);
  // Points the standard store at another file and reloads it; for tests.
  static void SetStandardPathForTesting(const std::string& path);

  std::string path() const;

  bool HasKey(absl::string_view key) const;
  // Absent or of another type: nullopt (strings), false, 0.
  absl::optional<std::string> StringForKey(absl::string_view key) const;
  bool BoolForKey(absl::string_view key) const;
  int64_t IntegerForKey(absl::string_view key) const;
  double DoubleForKey(absl::string_view key) const;
  absl::optional<Dictionary> DictionaryForKey(absl::string_view key) const;

  void SetString(absl::string_view key, absl::string_view value);
  void SetBool(absl::string_view key, bool value);
  void SetInteger(absl::string_view key, int64_t value);
  void SetDouble(absl::string_view key, double value);
  void SetDictionary(absl::string_view key, const Dictionary& value);
  void RemoveObjectForKey(absl::string_view key);

  // Writes the store (temporary file, then rename), creating the directory.
  // False, with the reason logged, when it cannot.
  bool Synchronize();

 private:
  void Load();

  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform

#endif  // PLATFORM_USER_DEFAULTS_USER_DEFAULTS_H_
