#include "nlp/common/internal/wordid_simple_fingerprint_map.h"

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "nlp/common/internal/fingerprint_vocab_info.pb.h"
#include "nlp/corvin/base/thumbprint.h"

WordIdSimpleFingerprintMap::WordIdSimpleFingerprintMap(
    const std::string& spec) {
  CHECK(Initialize(spec)) << "Initialization failed.";
}

bool WordIdSimpleFingerprintMap::Initialize(const std::string& spec) {
  nlp::FingerprintVocabInfoProtocol info;
  if (!info.ParseFromString(spec)) {
    LOG(ERROR) << "Failed to parse spec string: " << spec
               << " Only serialized string of FingerprintVocabInfoProtocol is "
               << "supported.";
    return false;
  }
  map_digits_ = info.map_digits();
  fingerprint_bits_ = info.fingerprint_bits();
  if (fingerprint_bits_ < 1 || fingerprint_bits_ > 32) {
    LOG(ERROR) << "Invalid number of bits for fingerprint: "
               << fingerprint_bits_;
    return false;
  }
  if (info.fingerprinting_function() != "Thumbprint") {
    LOG(ERROR) << "Invalid fingerprinting function, only 'Thumbprint' defined in "
               << "'nlp/corvin/base/hash' is used.";
    return false;
  }
  mask_ = static_cast<uint32_t>((uint64_t{1} << fingerprint_bits_) - 1);
  if (mask_ <= 4) {
    LOG(ERROR) << "Number of bits for fingerprint insufficient to avoid "
               << "collisions with reserved ids.";
    return false;
  }
  return true;
}

uint32_t WordIdSimpleFingerprintMap::WordToId(const std::string& word) {
  const std::string mapped = map_digits_ ? MapDigits(word) : word;
  VLOG(2) << "processed word: " << mapped;
  const uint64_t fingerprint =
      corvin::base::Thumbprint(mapped.data(), mapped.size(), 0);
  return static_cast<uint32_t>(fingerprint % (uint64_t{mask_} - 4)) + 5;
}

std::string WordIdSimpleFingerprintMap::MapDigits(
    const std::string& word) const {
  std::string mapped = word;
  int replaced = 0;
  for (char& c : mapped) {
    if (c >= '0' && c <= '9') {
      c = '#';
      ++replaced;
    }
  }
  return replaced >= 2 ? mapped : word;
}
