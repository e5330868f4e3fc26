#include "platform/user_defaults/user_defaults.h"

#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "absl/synchronization/mutex.h"
#include "nlohmann/json.hpp"
#include "platform/file_manager/file_manager.h"

namespace platform {

struct UserDefaults::State {
  mutable absl::Mutex mutex;
  std::string path;
  nlohmann::json values = nlohmann::json::object();
};

namespace {

nlohmann::json ToJson(const UserDefaults::Scalar& value) {
  if (const auto* s = absl::get_if<std::string>(&value)) return *s;
  if (const auto* b = absl::get_if<bool>(&value)) return *b;
  if (const auto* i = absl::get_if<int64_t>(&value)) return *i;
  return absl::get<double>(value);
}

absl::optional<UserDefaults::Scalar> FromJson(const nlohmann::json& value) {
  if (value.is_string()) return UserDefaults::Scalar(value.get<std::string>());
  if (value.is_boolean()) return UserDefaults::Scalar(value.get<bool>());
  if (value.is_number_integer()) return UserDefaults::Scalar(value.get<int64_t>());
  if (value.is_number()) return UserDefaults::Scalar(value.get<double>());
  return absl::nullopt;
}

// A double as an integer, truncated; one outside int64_t's range (which a
// file may hold) has none, so it clamps to the nearest end.
int64_t ClampedInteger(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9223372036854775808.0) return INT64_MAX;
  if (value < -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(value);
}

absl::Mutex standard_mutex(absl::kConstInit);
UserDefaults* standard = nullptr;

}  // namespace

UserDefaults::UserDefaults(std::string path) : state_(std::make_unique<State>()) {
  state_->path = std::move(path);
  Load();
}

UserDefaults::~UserDefaults() = default;

void UserDefaults::Load() {
  absl::MutexLock lock(&state_->mutex);
  state_->values = nlohmann::json::object();
  std::ifstream in(state_->path);
  if (!in) return;
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json parsed = nlohmann::json::parse(text.str(), nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    LOG(WARNING) << "User defaults: " << state_->path
                 << " is not a JSON object; starting empty";
    return;
  }
  state_->values = std::move(parsed);
}

UserDefaults& UserDefaults::Standard() {
  absl::MutexLock lock(&standard_mutex);
  if (standard == nullptr) {
    standard = new UserDefaults(
        absl::StrCat(FileManager::DataRoot(), "/Preferences/user_defaults.json"));
  }
  return *standard;
}

std::unique_ptr<UserDefaults> UserDefaults::ForSuiteName(
    absl::string_view suite) {
  if (!FileManager::IsSinglePathComponent(suite)) return nullptr;
  const std::string standard_path = Standard().path();
  const size_t slash = standard_path.rfind('/');
  const std::string directory =
      slash == std::string::npos ? "." : standard_path.substr(0, slash);
  std::string path = absl::StrCat(directory, "/", suite, ".json");
  if (path == standard_path) return nullptr;
  return std::make_unique<UserDefaults>(std::move(path));
}

void UserDefaults::SetStandardPathForTesting(const std::string& path) {
  UserDefaults& store = Standard();
  {
    absl::MutexLock lock(&store.state_->mutex);
    store.state_->path = path;
  }
  store.Load();
}

std::string UserDefaults::path() const {
  absl::MutexLock lock(&state_->mutex);
  return state_->path;
}

bool UserDefaults::HasKey(absl::string_view key) const {
  absl::MutexLock lock(&state_->mutex);
  return state_->values.contains(std::string(key));
}

absl::optional<std::string> UserDefaults::StringForKey(absl::string_view key) const {
  absl::MutexLock lock(&state_->mutex);
  auto it = state_->values.find(std::string(key));
  if (it == state_->values.end() || !it->is_string()) return absl::nullopt;
  return it->get<std::string>();
}

bool UserDefaults::BoolForKey(absl::string_view key) const {
  absl::MutexLock lock(&state_->mutex);
  auto it = state_->values.find(std::string(key));
  if (it == state_->values.end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number()) return it->get<double>() != 0;
  return false;
}

int64_t UserDefaults::IntegerForKey(absl::string_view key) const {
  absl::MutexLock lock(&state_->mutex);
  auto it = state_->values.find(std::string(key));
  if (it == state_->values.end()) return 0;
  if (it->is_number_integer()) return it->get<int64_t>();
  if (it->is_number()) return ClampedInteger(it->get<double>());
  if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
  return 0;
}

double UserDefaults::DoubleForKey(absl::string_view key) const {
  absl::MutexLock lock(&state_->mutex);
  auto it = state_->values.find(std::string(key));
  if (it == state_->values.end() || !it->is_number()) return 0;
  return it->get<double>();
}

absl::optional<UserDefaults::Dictionary> UserDefaults::DictionaryForKey(
    absl::string_view key) const {
  absl::MutexLock lock(&state_->mutex);
  auto it = state_->values.find(std::string(key));
  if (it == state_->values.end() || !it->is_object()) return absl::nullopt;
  Dictionary result;
  for (const auto& [name, value] : it->items()) {
    if (auto scalar = FromJson(value)) result.emplace(name, *std::move(scalar));
  }
  return result;
}

void UserDefaults::SetString(absl::string_view key, absl::string_view value) {
  absl::MutexLock lock(&state_->mutex);
  state_->values[std::string(key)] = std::string(value);
}

void UserDefaults::SetBool(absl::string_view key, bool value) {
  absl::MutexLock lock(&state_->mutex);
  state_->values[std::string(key)] = value;
}

void UserDefaults::SetInteger(absl::string_view key, int64_t value) {
  absl::MutexLock lock(&state_->mutex);
  state_->values[std::string(key)] = value;
}

void UserDefaults::SetDouble(absl::string_view key, double value) {
  absl::MutexLock lock(&state_->mutex);
  state_->values[std::string(key)] = value;
}

void UserDefaults::SetDictionary(absl::string_view key, const Dictionary& value) {
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [name, scalar] : value) object[name] = ToJson(scalar);
  absl::MutexLock lock(&state_->mutex);
  state_->values[std::string(key)] = std::move(object);
}

void UserDefaults::RemoveObjectForKey(absl::string_view key) {
  absl::MutexLock lock(&state_->mutex);
  state_->values.erase(std::string(key));
}

bool UserDefaults::Synchronize() {
  absl::MutexLock lock(&state_->mutex);
  const std::string& path = state_->path;
  std::string::size_type slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0) {
    ErrorPtr error;
    if (!FileManager::CreateDirectory(path.substr(0, slash), true, &error)) {
      LOG(WARNING) << "User defaults: " << error->localized_description();
      return false;
    }
  }
  std::string tmp = absl::StrCat(path, ".tmp.", getpid());
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << state_->values.dump(2) << "\n";
    out.close();
    if (!out) {
      LOG(WARNING) << "User defaults: cannot write " << tmp;
      unlink(tmp.c_str());
      return false;
    }
  }
  if (rename(tmp.c_str(), path.c_str()) != 0) {
    LOG(WARNING) << "User defaults: cannot replace " << path << ": "
                 << strerror(errno);
    unlink(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace platform
