#include "translating/native_app/dictionary/dictionaryutil.h"

#include "absl/strings/escaping.h"
#include "security/util/sha256.h"

namespace translating::native_app::mergeddict {

std::string DictionaryUtil::GetSHA256Checksum(const uint8_t* data,
                                              int32_t length) {
  security::SHA256 sha;
  sha.Reset();
  sha.Update(data, length);
  return absl::BytesToHexString(sha.Digest());
}

}  // namespace translating::native_app::mergeddict
