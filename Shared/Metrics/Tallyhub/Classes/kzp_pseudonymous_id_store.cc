#include "Shared/Metrics/Tallyhub/Classes/kzp_pseudonymous_id_store.h"

#include <algorithm>
#include <utility>

#include "absl/log/check.h"
#include "absl/strings/str_cat.h"
#include "platform/file_manager/file_manager.h"
#include "platform/http_fetcher/http_fetcher.h"
#include "platform/http_fetcher/http_response.h"
#include "platform/user_defaults/user_defaults.h"
#include "platform_utilities/kzp_app_groups.h"
#include "platform_utilities/kzp_log_message.h"
#include "re2/re2.h"

namespace {

constexpr char kDirectoryName[] = "KZPPseudonymousID";
constexpr char kFileName[] = "value.txt";
constexpr char kCommonDefaultsKey[] = "com.quillon.common.pseudonymous";
constexpr char kCookieName[] = "NID";

#define KZP_PSEUDONYMOUS_LOG(format, ...)                                    \
  VANTRx_KZPLogInternal(kKZPLogLevelError, __FILE__, __func__, __LINE__,     \
                        nullptr, format, {__VA_ARGS__})

// Class-wide state. The store's lock may be held while this one is taken,
// never the other way round.
struct ClassState {
  absl::Mutex mutex;
  absl::optional<std::string> default_directory ABSL_GUARDED_BY(mutex);
  bool enabled ABSL_GUARDED_BY(mutex) = false;
  std::shared_ptr<VANTRx_KZPPseudonymousIDStore> shared ABSL_GUARDED_BY(mutex);
};

ClassState& State() {
  static auto* state = new ClassState();
  return *state;
}

absl::optional<std::string> DefaultDirectory() {
  ClassState& state = State();
  absl::MutexLock lock(&state.mutex);
  return state.default_directory;
}

// The id directory: in the default directory when one is set, else in the
// shared app-group container; empty without either.
std::string IDDirectory() {
  if (absl::optional<std::string> directory = DefaultDirectory()) {
    return absl::StrCat(*directory, "/", kDirectoryName);
  }
  absl::optional<std::string> container =
      VANTRx_kzp_quillonSharedAppGroupContainer();
  if (!container) return "";
  return absl::StrCat(*container, "/", kDirectoryName);
}

std::string InitialValue() {
  std::unique_ptr<platform::UserDefaults> defaults =
      VANTRx_kzp_quillonCommonDefaults();
  if (defaults == nullptr) return "";
  return defaults->StringForKey(kCommonDefaultsKey).value_or("");
}

}  // namespace

std::shared_ptr<VANTRx_KZPPseudonymousIDStore>
VANTRx_KZPPseudonymousIDStore::sharedInstance() {
  ClassState& state = State();
  absl::MutexLock lock(&state.mutex);
  if (state.shared == nullptr) {
    state.shared = std::make_shared<VANTRx_KZPPseudonymousIDStore>();
  }
  return state.shared;
}

void VANTRx_KZPPseudonymousIDStore::setDefaultDirectory(
    absl::optional<std::string> directory) {
  ClassState& state = State();
  absl::MutexLock lock(&state.mutex);
  CHECK(state.shared == nullptr)
      << "setDefaultDirectory: called after the shared pseudonymous-id store "
         "was created";
  state.default_directory = std::move(directory);
}

void VANTRx_KZPPseudonymousIDStore::enable() {
  ClassState& state = State();
  absl::MutexLock lock(&state.mutex);
  state.enabled = true;
}

void VANTRx_KZPPseudonymousIDStore::disableForTest() {
  ClassState& state = State();
  absl::MutexLock lock(&state.mutex);
  state.enabled = false;
}

void VANTRx_KZPPseudonymousIDStore::deallocateForTest() {
  ClassState& state = State();
  absl::MutexLock lock(&state.mutex);
  state.enabled = false;
  state.shared = nullptr;
}

bool VANTRx_KZPPseudonymousIDStore::isEnabled() {
  ClassState& state = State();
  absl::MutexLock lock(&state.mutex);
  return state.enabled;
}

void VANTRx_KZPPseudonymousIDStore::resetQuillonUsageID() {
  std::shared_ptr<VANTRx_KZPPseudonymousIDStore> store;
  {
    ClassState& state = State();
    absl::MutexLock lock(&state.mutex);
    store = state.shared;
  }
  if (store != nullptr) store->setPseudonymousID(std::string());
}

std::string VANTRx_KZPPseudonymousIDStore::FilePathLocked() {
  std::string directory = IDDirectory();
  if (directory.empty()) return "";
  return absl::StrCat(directory, "/", kFileName);
}

std::string VANTRx_KZPPseudonymousIDStore::pseudonymousIDURL() {
  absl::MutexLock lock(&mutex_);
  return FilePathLocked();
}

bool VANTRx_KZPPseudonymousIDStore::initializeStorage() {
  absl::optional<std::string> default_directory = DefaultDirectory();
  absl::MutexLock lock(&mutex_);
  if (hasInitializedStorage_) return true;
  std::string directory;
  if (default_directory) {
    directory = absl::StrCat(*default_directory, "/", kDirectoryName);
  } else {
    absl::optional<std::string> container =
        VANTRx_kzp_quillonSharedAppGroupContainer();
    if (!container) {
      KZP_PSEUDONYMOUS_LOG("Shared App Groups unavailable");
      return false;
    }
    directory = absl::StrCat(*container, "/", kDirectoryName);
  }
  std::string path = absl::StrCat(directory, "/", kFileName);
  platform::ErrorPtr error;
  if (platform::FileManager::FileExists(path)) {
    if (!platform::FileManager::SetExcludedFromBackup(directory, true,
                                                      &error)) {
      KZP_PSEUDONYMOUS_LOG(
          "Failed to exclude existing Pseudonymous ID folder from back up: %@",
          error);
    }
    hasInitializedStorage_ = true;
    return true;
  }
  // Linux has no file-protection attribute; the backup mark is the
  // directory's, which also covers the file.
  if (!platform::FileManager::CreateDirectory(directory, true, &error) ||
      !platform::FileManager::SetExcludedFromBackup(directory, true, &error)) {
    KZP_PSEUDONYMOUS_LOG("Could not create Pseudonymous ID Directory: %@",
                         error);
    return false;
  }
  if (!platform::FileManager::WriteFileAtomically(path, InitialValue(),
                                                  nullptr)) {
    KZP_PSEUDONYMOUS_LOG("Could not write Pseudonymous ID");
    return false;
  }
  hasInitializedStorage_ = true;
  return true;
}

absl::optional<std::string> VANTRx_KZPPseudonymousIDStore::pseudonymousID() {
  if (!isEnabled()) return absl::nullopt;
  return pseudonymousIDWithoutCheckingEnabledStatus();
}

absl::optional<std::string>
VANTRx_KZPPseudonymousIDStore::pseudonymousIDWithoutCheckingEnabledStatus() {
  if (!initializeStorage()) return absl::nullopt;
  absl::MutexLock lock(&mutex_);
  std::string path = FilePathLocked();
  if (path.empty()) {
    KZP_PSEUDONYMOUS_LOG("Path for Pseudonymous ID file could not be resolved.");
    return absl::nullopt;
  }
  std::string id;
  platform::ErrorPtr error;
  if (!platform::FileManager::ReadFile(path, &id, &error)) {
    KZP_PSEUDONYMOUS_LOG("Could not retrieve Pseudonymous ID: %@", error);
    return absl::nullopt;
  }
  if (id.empty()) return absl::nullopt;
  return id;
}

void VANTRx_KZPPseudonymousIDStore::setPseudonymousID(
    absl::optional<std::string> id) {
  if (!isEnabled()) return;
  setPseudonymousIDWithoutCheckingEnabledStatus(std::move(id));
}

void VANTRx_KZPPseudonymousIDStore::setPseudonymousIDWithoutCheckingEnabledStatus(
    absl::optional<std::string> id) {
  if (!initializeStorage()) return;
  std::string value = id.value_or("");
  if (!isValidPseudonymousID(value)) {
    KZP_PSEUDONYMOUS_LOG("Skipped setting invalid pseudonymous ID: %@", value);
    return;
  }
  absl::MutexLock lock(&mutex_);
  std::string path = FilePathLocked();
  if (path.empty() ||
      !platform::FileManager::WriteFileAtomically(path, value, nullptr)) {
    KZP_PSEUDONYMOUS_LOG("Could not overwrite Pseudonymous ID");
  }
  if (!value.empty()) return;
  for (const auto& weak : observers_) {
    if (std::shared_ptr<KZPPseudonymousIDObserver> observer = weak.lock()) {
      observer->pseudonymousIDDidReset(this);
    }
  }
}

bool VANTRx_KZPPseudonymousIDStore::isValidPseudonymousID(absl::string_view id) {
  // RFC 6265 cookie-octets.
  static const RE2* const kCookieOctets =
      new RE2(R"re([\x21\x23-\x2B\x2D-\x3A\x3C-\x5B\x5D-\x7E]*)re",
              RE2::Latin1);
  if (!kCookieOctets->ok()) {
    KZP_PSEUDONYMOUS_LOG(
        "Failed to create Pseudonymous ID validation regex: %@",
        kCookieOctets->error());
    return false;
  }
  if (id.size() >= 2 && id.front() == '"' && id.back() == '"') {
    id = id.substr(1, id.size() - 2);
  }
  return RE2::FullMatch(re2::StringPiece(id.data(), id.size()), *kCookieOctets);
}

void VANTRx_KZPPseudonymousIDStore::updateRequestWithPseudonymousID(
    platform::HTTPRequest* request) {
  if (!isEnabled()) return;
  request->headers["Cookie"] =
      absl::StrCat(kCookieName, "=", pseudonymousID().value_or(""));
}

void VANTRx_KZPPseudonymousIDStore::setPseudonymousIDFromResponse(
    const platform::HTTPResponse* response) {
  if (response == nullptr || !isEnabled()) return;
  if (response->url.empty()) {
    KZP_PSEUDONYMOUS_LOG("Response URL was nil, could not set pseudonymous ID");
    return;
  }
  for (const platform::HTTPCookie& cookie :
       platform::CookiesFromHeaderFields(response->header_fields)) {
    if (cookie.name == kCookieName) setPseudonymousID(cookie.value);
  }
}

void VANTRx_KZPPseudonymousIDStore::addObserver(
    const std::shared_ptr<KZPPseudonymousIDObserver>& observer) {
  absl::MutexLock lock(&mutex_);
  for (const auto& weak : observers_) {
    if (weak.lock() == observer) return;
  }
  observers_.erase(
      std::remove_if(observers_.begin(), observers_.end(),
                     [](const auto& weak) { return weak.expired(); }),
      observers_.end());
  observers_.push_back(observer);
}

void VANTRx_KZPPseudonymousIDStore::removeObserver(
    const KZPPseudonymousIDObserver* observer) {
  absl::MutexLock lock(&mutex_);
  observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                  [observer](const auto& weak) {
                                    auto live = weak.lock();
                                    return live == nullptr ||
                                           live.get() == observer;
                                  }),
                   observers_.end());
}
