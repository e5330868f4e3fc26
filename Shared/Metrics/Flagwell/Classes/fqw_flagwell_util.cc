#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_util.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_error.h"
#include "Shared/Metrics/Tallyhub/Classes/kzp_account_id.h"
#include "absl/base/const_init.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "absl/synchronization/mutex.h"
#include "platform/bundle_info/bundle_info.h"
#include "platform/device_info/random_uuid.h"
#include "platform/file_manager/file_manager.h"
#include "platform_utilities/kzp_app_groups.h"

namespace {

constexpr char kFlagwellPackage[] = "com.quillon.ios.client.flagwell";
constexpr int64_t kStandardWidth = 6;
constexpr int64_t kMaxDigits = 18;

absl::Mutex default_directory_mutex(absl::kConstInit);
absl::optional<std::string>& DefaultDirectory() {
  static auto* directory = new absl::optional<std::string>();
  return *directory;
}

// A lenient text-to-integer reading: leading blanks and a sign, then digits
// up to the first other character; no digits give 0, too many saturate.
int64_t LenientInteger(absl::string_view text) {
  size_t i = 0;
  while (i < text.size() && absl::ascii_isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  uint64_t limit = negative ? uint64_t{1} << 63
                            : static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  uint64_t value = 0;
  for (; i < text.size() && absl::ascii_isdigit(static_cast<unsigned char>(text[i])); ++i) {
    uint64_t digit = static_cast<uint64_t>(text[i] - '0');
    value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
  }
  if (!negative) return static_cast<int64_t>(value);
  return value == (uint64_t{1} << 63) ? std::numeric_limits<int64_t>::min()
                                      : -static_cast<int64_t>(value);
}

FQWBundle MainBundle() {
  FQWBundle bundle;
  bundle.path = platform::BundleInfo::MainBundlePath();
  bundle.identifier = platform::BundleInfo::MainBundleIdentifier();
  bundle.infoEntries = platform::BundleInfo::MainBundleInfoEntries();
  bundle.infoEntries.emplace("CFBundleVersion",
                             platform::BundleInfo::MainBundleVersion());
  return bundle;
}

}  // namespace

std::string VANTRx_FQWFlagwellUtil::fqw_uuid() { return platform::NewRandomUUID(); }

bool VANTRx_FQWFlagwellUtil::fqw_createDirectoryIfMissing(
    const std::string& path, platform::ErrorPtr* error) {
  bool is_directory = false;
  if (platform::FileManager::FileExists(path, &is_directory) && is_directory) {
    return true;
  }
  platform::FileManager::CreateDirectory(path, true, error);
  return platform::FileManager::FileExists(path, &is_directory) && is_directory;
}

int64_t VANTRx_FQWFlagwellUtil::appVersionAsIntegerWithStandardWidth() {
  return appVersionAsIntegerWithWidth(kStandardWidth);
}

int64_t VANTRx_FQWFlagwellUtil::appVersionAsIntegerWithWidth(int64_t width) {
  return appVersionAsIntegerWithMajorWidth(width, width, width);
}

int64_t VANTRx_FQWFlagwellUtil::appVersionAsIntegerWithMajorWidth(
    int64_t majorWidth, int64_t minorWidth, int64_t patchWidth) {
  return appVersionAsInteger(platform::BundleInfo::MainBundleVersion(),
                             majorWidth, minorWidth, patchWidth);
}

int64_t VANTRx_FQWFlagwellUtil::appVersionAsIntegerWithStandardWidthFromString(
    absl::string_view version) {
  return appVersionAsInteger(version, kStandardWidth);
}

int64_t VANTRx_FQWFlagwellUtil::appVersionAsInteger(absl::string_view version,
                                                    int64_t width) {
  return appVersionAsInteger(version, width, width, width);
}

int64_t VANTRx_FQWFlagwellUtil::appVersionAsInteger(absl::string_view version,
                                                    int64_t majorWidth,
                                                    int64_t minorWidth,
                                                    int64_t patchWidth) {
  // Negative widths are as bad as zero ones.
  if (majorWidth <= 0 || minorWidth <= 0 || patchWidth <= 0 ||
      majorWidth + minorWidth + patchWidth > kMaxDigits) {
    return 0;
  }
  std::vector<absl::string_view> parts = absl::StrSplit(version, '.');
  const int64_t widths[] = {majorWidth, minorWidth, patchWidth};
  int64_t result = 0;
  int64_t shift_digits = minorWidth + patchWidth;
  for (size_t i = 0; i < 3 && i < parts.size(); ++i) {
    int64_t component =
        std::min(LenientInteger(parts[i]), intPow(10, widths[i]) - 1);
    int64_t term = 0;
    // Only a negative component can leave 64 bits; such a result gives 0.
    if (__builtin_mul_overflow(component, intPow(10, shift_digits), &term) ||
        __builtin_add_overflow(result, term, &result)) {
      return 0;
    }
    if (i + 1 < 3) shift_digits -= widths[i + 1];
  }
  return result;
}

int64_t VANTRx_FQWFlagwellUtil::intPow(int64_t base, int64_t power) {
  int64_t result = 1;
  for (int64_t i = 0; i < power; ++i) result *= base;
  return result;
}

std::string VANTRx_FQWFlagwellUtil::fqw_flagwellPackageName() {
  static const std::string* const name =
      new std::string(bundleNamespacedPackage(kFlagwellPackage, false));
  return *name;
}

bool VANTRx_FQWFlagwellUtil::fqw_isFlagwellPackage(
    const absl::optional<std::string>& package) {
  return package && absl::StartsWith(*package, kFlagwellPackage);
}

bool VANTRx_FQWFlagwellUtil::fqw_isMultiCommitPackage(absl::string_view package) {
  size_t hash = package.find('#');
  return hash != absl::string_view::npos && hash + 1 < package.size() &&
         package[hash + 1] == '@';
}

std::string VANTRx_FQWFlagwellUtil::bundleNamespacedPackage(
    absl::string_view package, bool multiCommitMode) {
  return bundleNamespacedPackage(package, mainAppBundle().identifier,
                                 multiCommitMode);
}

std::string VANTRx_FQWFlagwellUtil::bundleNamespacedPackage(
    absl::string_view package, absl::string_view customSubpackage,
    bool multiCommitMode) {
  return absl::StrCat(package, "#", multiCommitMode ? "@" : "",
                      customSubpackage);
}

absl::optional<std::string>
VANTRx_FQWFlagwellUtil::fqw_staticPackageFromDynamicPackage(
    absl::string_view package, platform::ErrorPtr* error) {
  if (std::count(package.begin(), package.end(), '#') > 1) {
    VANTRx_FQWFlagwellError::error(error, kFQWErrorMalformed);
    return absl::nullopt;
  }
  return std::string(package.substr(0, package.find('#')));
}

bool VANTRx_FQWFlagwellUtil::fqw_isNoCommitError(const platform::ErrorPtr& error) {
  return error != nullptr && error->domain() == kFQWFlagwellErrorDomain &&
         error->code() == kFQWErrorNoCommit;
}

bool VANTRx_FQWFlagwellUtil::fqw_isNotRegisteredError(
    const platform::ErrorPtr& error) {
  return error != nullptr && error->domain() == kFQWFlagwellErrorDomain &&
         error->code() == kFQWErrorNotRegistered;
}

std::string VANTRx_FQWFlagwellUtil::obfuscatedVessaIDFromKZPAccountID(
    const KZPAccountID* accountID) {
  auto* vessa = dynamic_cast<const VANTRx_KZPVessaAccountID*>(accountID);
  return vessa != nullptr ? vessa->vessaID() : "";
}

bool VANTRx_FQWFlagwellUtil::fqw_isAppExtensionBundle(const FQWBundle& bundle) {
  return bundle.infoEntries.count("NSExtension") > 0;
}

absl::optional<FQWBundle> VANTRx_FQWFlagwellUtil::fqw_mainAppBundleForBundle(
    const FQWBundle& bundle) {
  std::vector<absl::string_view> components =
      absl::StrSplit(bundle.path, '/', absl::SkipEmpty());
  // The examined paths: the bundle's, then each parent in turn.
  for (size_t n = components.size(); n > 0; --n) {
    absl::string_view last = components[n - 1];
    size_t dot = last.rfind('.');
    if (dot != absl::string_view::npos &&
        absl::AsciiStrToLower(last.substr(dot + 1)) == "app") {
      FQWBundle app;
      app.path = absl::StrCat(absl::StartsWith(bundle.path, "/") ? "/" : "",
                              absl::StrJoin(components.begin(),
                                            components.begin() + n, "/"));
      return app;
    }
  }
  return absl::nullopt;
}

const FQWBundle& VANTRx_FQWFlagwellUtil::mainAppBundle() {
  static const FQWBundle* const bundle = [] {
    FQWBundle main = MainBundle();
    if (fqw_isAppExtensionBundle(main)) {
      if (absl::optional<FQWBundle> app = fqw_mainAppBundleForBundle(main)) {
        return new FQWBundle(std::move(*app));
      }
    }
    return new FQWBundle(std::move(main));
  }();
  return *bundle;
}

void VANTRx_FQWFlagwellUtil::fqw_setDefaultDirectory(
    absl::optional<std::string> directory) {
  absl::MutexLock lock(&default_directory_mutex);
  DefaultDirectory() = std::move(directory);
}

absl::optional<std::string> VANTRx_FQWFlagwellUtil::fqw_defaultFlagwellDirectory() {
  {
    absl::MutexLock lock(&default_directory_mutex);
    if (DefaultDirectory()) return DefaultDirectory();
  }
  return VANTRx_kzp_quillonSharedAppGroupContainer();
}
