#include "i18n/cjk/c2c/c2c_converter.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/ascii.h"
#include "absl/strings/str_split.h"
#include "i18n/identifiers/languagecode.h"
#include "i18n/identifiers/languageinfo.h"
#include "i18n/identifiers/scriptcode.h"
#include "util/utf8/internal/unicodeprops.h"
#include "util/utf8/internal/unilib.h"

ABSL_FLAG(std::string, c2c_converter, "C2CConverter021606",
          "The Chinese script conversion engine.");

namespace {

// Buffers up to this size live on the stack.
constexpr int kStackBufferBytes = 256;

// A buffer of `size` bytes, on the stack when small.
class ScratchBuffer {
 public:
  explicit ScratchBuffer(int size) {
    if (size > kStackBufferBytes) {
      heap_ = std::make_unique<char[]>(size);
      data_ = heap_.get();
    } else {
      data_ = stack_;
    }
  }
  char* data() { return data_; }

 private:
  char stack_[kStackBufferBytes];
  std::unique_ptr<char[]> heap_;
  char* data_;
};

bool IsSixDigits(absl::string_view text) {
  if (text.size() != 6) return false;
  for (char c : text) {
    if (!absl::ascii_isdigit(c)) return false;
  }
  return true;
}

// The engine name, then its argument when there is one; other sizes are
// names the converter refuses.
std::vector<std::string> SplitEngineName(const char* module_and_version) {
  std::string name = module_and_version;
  if (IsSixDigits(name)) name = "C2CConverterBTWrapper+" + name;
  return absl::StrSplit(name, '+', absl::SkipEmpty());
}

}  // namespace

bool C2CConverter::IsAvailable(const char* module_and_version) {
  if (module_and_version == nullptr) return false;
  const std::vector<std::string> split = SplitEngineName(module_and_version);
  return (split.size() == 1 || split.size() == 2) &&
         C2CConverterInterfaceRegisterer::IsValidName(split[0]);
}

C2CConverter::C2CConverter() {
  const std::string name = absl::GetFlag(FLAGS_c2c_converter);
  Initialize(name.c_str());
}

C2CConverter::C2CConverter(const char* module_and_version) {
  Initialize(module_and_version);
}

C2CConverter::~C2CConverter() = default;

void C2CConverter::Initialize(const char* module_and_version) {
  CHECK(module_and_version != nullptr);
  const std::vector<std::string> split = SplitEngineName(module_and_version);
  CHECK(split.size() == 1 || split.size() == 2);
  const std::string& c2c_converter = split[0];
  const char* argument = split.size() == 2 ? split[1].c_str() : nullptr;
  VLOG(1) << "The c2c_converter is: " << c2c_converter;
  CHECK(C2CConverterInterfaceRegisterer::IsValidName(c2c_converter));
  impl_.reset(C2CConverterInterfaceRegisterer::Create(c2c_converter, argument));
}

bool C2CConverter::Convert(const char* input, int input_len, char* output,
                           int* output_len, C2CDirection direction) const {
  const int capacity = *output_len;
  if (capacity < input_len) {
    LOG(ERROR) << "C2CConverter::Convert(): output buffer size (" << capacity
               << ") too small; it should be at least as large as"
               << " the input size (" << input_len << ")";
    return false;
  }
  if (input_len < 1 || capacity < 1) return false;

  ScratchBuffer scratch(input_len);
  UniLib::CoerceToStructurallyValid(input, input_len, ' ', scratch.data(),
                                    input_len);
  const char* in = scratch.data();
  int in_left = input_len;
  char* out = output;
  int remaining = capacity;
  while (true) {
    int n = UnicodeProps::SpanUTF8NotChineseLetter(in, in_left);
    int m = n < in_left ? UnicodeProps::SpanUTF8ChineseLetter(in + n,
                                                              in_left - n)
                        : 0;
    if (n == 0 && m == 0) n = 1;  // never stall on a character of neither class
    if (n > remaining) {
      *output_len = 0;
      return false;
    }
    memcpy(out, in, n);
    out += n;
    in += n;
    in_left -= n;
    remaining -= n;
    if (in_left == 0) break;
    if (m == 0) continue;
    int written = remaining;
    if (!impl_->Convert(in, m, out, &written, direction)) {
      *output_len = 0;
      return false;
    }
    out += written;
    in += m;
    in_left -= m;
    remaining -= written;
    if (in_left == 0) break;
  }
  *output_len = static_cast<int>(out - output);
  return true;
}

bool C2CConverter::ConvertString(std::string* text,
                                 C2CDirection direction) const {
  const int size = static_cast<int>(text->size()) * 6 + 1;
  ScratchBuffer buffer(size);
  int output_len = size;
  const bool ok =
      Convert(text->data(), text->size(), buffer.data(), &output_len, direction);
  if (ok) text->assign(buffer.data(), output_len);
  return ok;
}

bool C2CConverter::ConvertString(std::string* utf8str,
                                 i18n::languages::Language language) const {
  CHECK(utf8str != nullptr) << "utf8str";
  if (language == i18n::languages::CHINESE_T) {
    return ConvertString(utf8str, TC2SC);
  }
  if (language == i18n::languages::CHINESE) {
    return ConvertString(utf8str, SC2TC);
  }
  return true;
}

bool C2CConverter::ConvertString(
    std::string* utf8str, const i18n_identifiers::LanguageCode& code) const {
  CHECK(utf8str != nullptr) << "utf8str";
  const i18n_identifiers::ScriptCode script =
      i18n_identifiers::LanguageInfo::GetSingleton()->GetChineseScriptCode(
          code);
  if (script == i18n_identifiers::Hant) return ConvertString(utf8str, TC2SC);
  if (script == i18n_identifiers::Hans) return ConvertString(utf8str, SC2TC);
  return true;
}
