// Digests of package files.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_DICTIONARYUTIL_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_DICTIONARYUTIL_H_

#include <cstdint>
#include <string>

namespace translating::native_app::mergeddict {

class DictionaryUtil {
 public:
  // SHA-256 of the bytes as 64 lower-case hex digits.
  static std::string GetSHA256Checksum(const uint8_t* data, int32_t length);
};

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_DICTIONARYUTIL_H_
