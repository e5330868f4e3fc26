// Word ids of the compact language model: a fingerprint of each word's
// text, configured by the model's serialized FingerprintVocabInfoProtocol.
// Ids 0 to 4 are reserved (0 sentence start, 1 sentence end); every word
// gets an id from 5 up to the id mask.
#ifndef NLP_COMMON_INTERNAL_WORDID_SIMPLE_FINGERPRINT_MAP_H_
#define NLP_COMMON_INTERNAL_WORDID_SIMPLE_FINGERPRINT_MAP_H_

#include <cstdint>
#include <string>

class WordIdMapBase {
 public:
  virtual ~WordIdMapBase() = default;

  virtual bool Initialize(const std::string& spec) = 0;
  virtual uint32_t WordToId(const std::string& word) = 0;
  // No reverse mapping in the base.
  virtual bool IdToWord(uint32_t id, std::string* word) { return false; }
  virtual bool HasIdToWord() const { return false; }
};

class WordIdSimpleFingerprintMap : public WordIdMapBase {
 public:
  // Unusable until `Initialize` succeeds.
  WordIdSimpleFingerprintMap() = default;
  // A configuration that `Initialize` refuses is fatal.
  explicit WordIdSimpleFingerprintMap(const std::string& spec);
  ~WordIdSimpleFingerprintMap() override = default;

  // False, after an error line, for a text that does not parse, a bit count
  // outside 3 to 32 or a function other than "Thumbprint".
  bool Initialize(const std::string& spec) override;
  uint32_t WordToId(const std::string& word) override;

  // The word with its ASCII digits replaced by '#' when it has at least
  // two; otherwise unchanged.
  std::string MapDigits(const std::string& word) const;

 private:
  bool map_digits_ = true;
  int32_t fingerprint_bits_ = 31;
  uint32_t mask_ = 0;
};

#endif  // NLP_COMMON_INTERNAL_WORDID_SIMPLE_FINGERPRINT_MAP_H_
