// Stores the text of tokens of one script one byte per character. Dictionaries
// keep their values in this form, and the forward token dictionary keeps one
// encoding in its file. Encodings are made by class name through the
// token-encoding registry and configured by a Language value (language.proto).
//
//   std::unique_ptr<TokenEncodingInterface> encoding(
//       TokenEncodingFactory::CreateByTypeName("UnicodeBlockEncoding"));
//   if (encoding == nullptr || !encoding->SetLanguage(proto::HINDI)) ...
//   std::string encoded;
//   if (!encoding->Encode(token, &encoded)) ...
//
// After SetLanguage or Load the conversions are const and may run
// concurrently; SetLanguage and Load need exclusive access.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_ENCODING_INTERFACE_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_ENCODING_INTERFACE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "base/callback.h"

namespace i18n_input {
namespace engine {

class MemoryChunk;
class StoragePersisterInterface;

namespace hmm {

class TokenEncodingInterface {
 public:
  virtual ~TokenEncodingInterface() = default;

  // False, logging "Unsupported language : <n>", for a language the
  // encoding has no block for; every conversion then fails.
  virtual bool SetLanguage(int language) = 0;
  // The conversions append to their output and never clear it; on failure
  // the output keeps what was appended before. All fail without a language.
  virtual bool Encode(absl::string_view text, std::string* encoded) const = 0;
  virtual bool Decode(absl::string_view encoded, std::string* text) const = 0;
  virtual bool DecodeToTokens(absl::string_view encoded,
                              std::vector<std::string>* tokens) const = 0;
  virtual std::string GetClassName() const = 0;
  // Reads the stored form from the start of the chunk and sets its language;
  // the bytes used (the padding after the last item need not be present),
  // 0 when the chunk is too short. An unsupported stored language still
  // loads, leaving an encoding whose every conversion fails.
  virtual uint64_t Load(const MemoryChunk& chunk) = 0;
  virtual bool Persist(StoragePersisterInterface* persister) const = 0;
  // What Persist writes.
  virtual uint64_t GetSerializedSizeInBytes() const = 0;
};

struct TokenEncodingInterfaceRegisterer {
  // Returns a new encoding the caller owns.
  using Creator = ResultCallback<TokenEncodingInterface*>;
};

// The creator that an encoding's source file registers under its class name.
template <typename Encoding>
TokenEncodingInterface* CreateTokenEncoding() {
  return new Encoding();
}

struct TokenEncodingFactory {
  // A new encoding of the registered class `name`, owned by the caller;
  // null for a name that is not registered.
  static TokenEncodingInterface* CreateByTypeName(absl::string_view name);
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_ENCODING_INTERFACE_H_
