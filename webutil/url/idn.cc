#include "webutil/url/idn.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <utility>

#include "absl/log/log.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_format.h"
#include "base/once.h"
#include "i18n/icu/errorcode.h"
#include "unicode/bytestream.h"
#include "unicode/idna.h"
#include "unicode/stringpiece.h"

namespace webutil_url {
namespace {

std::atomic<uint32_t> idna_once{0};
const icu::IDNA* idna = nullptr;  // shared by all threads, never freed

void CreateIdna() {
  velkicu::ErrorCode error(velkicu::ErrorCode::kLogError);
  icu::IDNA* created = icu::IDNA::createUTS46Instance(UIDNA_CHECK_BIDI, error);
  if (error.isFailure()) {
    LOG(ERROR) << "Cannot create IDNA instance: " << error.errorName();
    error.reset();
    delete created;
    return;
  }
  idna = created;
}

const icu::IDNA* Idna() {
  if (idna_once.load(std::memory_order_acquire) != kQuillonOnceDone) {
    QuillonOnceInternalInitSchedCoopAndKernel(&idna_once, &CreateIdna);
  }
  return idna;
}

enum class Direction { kToASCII, kToUTF8 };

// The ICU conversion; false (logged at verbosity 1) on any ICU error.
bool Convert(Direction direction, absl::string_view host, std::string* out) {
  const char* const name =
      direction == Direction::kToASCII ? "ToASCII" : "ToUTF8";
  const icu::IDNA* converter = Idna();
  if (converter == nullptr) {
    LOG_EVERY_N_SEC(ERROR, 60) << "IDNA instance not created";
    return false;
  }
  // ICU counts in 32 bits: a longer host would turn negative.
  if (host.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    return false;
  }
  std::string result;
  icu::StringByteSink<std::string> sink(&result);
  icu::IDNAInfo info;
  velkicu::ErrorCode error(velkicu::ErrorCode::kLogError);
  const icu::StringPiece input(host.data(), static_cast<int32_t>(host.size()));
  if (direction == Direction::kToASCII) {
    converter->nameToASCII_UTF8(input, sink, info, error);
  } else {
    converter->nameToUnicodeUTF8(input, sink, info, error);
  }
  bool ok = !error.isFailure() && !info.hasErrors();
  if (ok && direction == Direction::kToUTF8) {
    ok = !host.empty() && !result.empty() && result.front() != '.' &&
         !(host.size() >= 2 && absl::EndsWith(host, "--") &&
           result.back() == '.') &&
         !absl::StrContains(result, "..");
  }
  if (!ok) {
    VLOG(1) << name << " error: " << error.errorName()
            << ", error bits: " << absl::StrFormat("0x%X", info.getErrors())
            << ", input: " << host;
    error.reset();  // an answer, not a fault
    return false;
  }
  *out = std::move(result);
  return true;
}

bool IsAsciiLetter(char c) {
  return absl::ascii_isalpha(static_cast<unsigned char>(c));
}

}  // namespace

bool ToASCII(absl::string_view host, std::string* out) {
  return Convert(Direction::kToASCII, host, out);
}

bool ToUTF8(absl::string_view host, std::string* out) {
  return Convert(Direction::kToUTF8, host, out);
}

bool IsPunycodeLabel(const char* label, int len) {
  return len > 4 && IsAsciiLetter(label[0]) && IsAsciiLetter(label[1]) &&
         label[2] == '-' && label[3] == '-';
}

bool IsPunycodeHost(const char* host, int len) {
  int end = len;
  while (end >= 0) {
    int dot = end - 1;
    while (dot >= 0 && host[dot] != '.') --dot;
    if (IsPunycodeLabel(host + dot + 1, end - dot - 1)) return true;
    if (dot < 0) return false;
    end = dot;
  }
  return false;
}

}  // namespace webutil_url
