// A SentencePiece model behind a wall of plain standard types.
//
// Debian's sentencepiece_processor.h declares `namespace absl { using
// std::string_view; }`, which clashes with Debian's Abseil. It is included
// only by sentencepiece_shim.cc, which includes no Abseil header; this header
// must stay free of Abseil and project headers too. Where SentencePiece
// cannot be loaded, every call fails with UNAVAILABLE (code 14).
//
//   platform::sentencepiece::SentencePieceModel model;
//   Result result = model.LoadFromSerializedProto(data, size);
//   if (!result.ok()) ... result.code (canonical numbering), result.message
#ifndef PLATFORM_SENTENCEPIECE_SENTENCEPIECE_MODEL_H_
#define PLATFORM_SENTENCEPIECE_SENTENCEPIECE_MODEL_H_

#include <cstddef>
#include <string>
#include <vector>

namespace platform {
namespace sentencepiece {

// SentencePiece's status: a canonical status code (0 is OK) and its message.
struct Result {
  int code = 0;
  std::string message;
  bool ok() const { return code == 0; }
};

// One piece of an encoding: the span of the input it covers, its id, and
// the piece as the vocabulary writes it (word-start mark U+2581 included).
struct EncodedPiece {
  std::string surface;
  int id = 0;
  std::string piece;
};

// One piece of a decoding: its surface text, its id, and whether the model
// counts the id as the unknown piece.
struct DecodedPiece {
  std::string surface;
  int id = 0;
  bool is_unknown = false;
};

// Whether this build can load SentencePiece at all: the address and thread
// sanitizer runtimes refuse the way its module is loaded, so there every
// call fails with UNAVAILABLE and kSentencePieceUnavailable. GCC marks a
// sanitizer build with a macro, Clang only through __has_feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define LW_SENTENCEPIECE_SANITIZER_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define LW_SENTENCEPIECE_SANITIZER_BUILD 1
#endif
#endif
#ifdef LW_SENTENCEPIECE_SANITIZER_BUILD
constexpr bool kSentencePieceAvailable = false;
#else
constexpr bool kSentencePieceAvailable = true;
#endif
constexpr char kSentencePieceUnavailable[] =
    "SentencePiece is not available in sanitizer builds";

struct ShimApi;

class SentencePieceModel {
 public:
  SentencePieceModel();
  ~SentencePieceModel();
  SentencePieceModel(const SentencePieceModel&) = delete;
  SentencePieceModel& operator=(const SentencePieceModel&) = delete;

  // `data` holds a serialised SentencePiece model; it is not kept.
  Result LoadFromSerializedProto(const char* data, size_t size);
  // Extra encoder options, such as "eos" or "bos:eos".
  Result SetEncodeExtraOptions(const std::string& options);
  // The pieces of `text`, in order.
  Result Encode(const std::string& text,
                std::vector<EncodedPiece>* pieces) const;
  // The pieces of `ids`, in order; an id outside the vocabulary fails.
  Result Decode(const std::vector<int>& ids,
                std::vector<DecodedPiece>* pieces) const;
  int EosId() const;

 private:
  const ShimApi* const api_;
  void* const processor_;
};

}  // namespace sentencepiece
}  // namespace platform

#endif  // PLATFORM_SENTENCEPIECE_SENTENCEPIECE_MODEL_H_
