// Test helpers of the LOUDS trie library: exception messages, images in
// aligned memory, random key sets, and an independent decoder of the image
// format that shows a level's parts as plain values.
#ifndef LOUDS_TRIE_LOUDS_TRIE_TESTING_H_
#define LOUDS_TRIE_LOUDS_TRIE_TESTING_H_

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "louds_trie/base.h"
#include "louds_trie/keyset.h"
#include "louds_trie/trie.h"

namespace louds_trie_testing {

// The message of the marisa_quillon::Exception that `f` throws, or
// "no exception".
template <typename F>
std::string ThrownMessage(F&& f) {
  try {
    f();
  } catch (const marisa_quillon::Exception& e) {
    return e.error_message();
  }
  return "no exception";
}

// A file under the test's temporary directory, removed afterwards.
class ScratchFile {
 public:
  explicit ScratchFile(const std::string& contents) {
    path_ = testing::TempDir() + "/louds_trie_XXXXXX";
    const int fd = ::mkstemp(&path_[0]);
    if (fd == -1) return;
    for (std::size_t done = 0; done < contents.size();) {
      const ssize_t written =
          ::write(fd, contents.data() + done, contents.size() - done);
      if (written <= 0) break;
      done += static_cast<std::size_t>(written);
    }
    ::close(fd);
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  ~ScratchFile() { std::remove(path_.c_str()); }
  const char* path() const { return path_.c_str(); }

 private:
  std::string path_;
};

// The image `trie` writes to a stream.
inline std::string ImageOf(const marisa_quillon::Trie& trie) {
  std::ostringstream out;
  marisa_quillon::write(out, trie);
  return out.str();
}

// A copy of bytes at an 8-byte boundary, as the engine hands images to map.
class AlignedBytes {
 public:
  explicit AlignedBytes(const std::string& bytes)
      : words_((bytes.size() + 7) / 8 + 1), size_(bytes.size()) {
    if (!bytes.empty()) std::memcpy(words_.data(), bytes.data(), bytes.size());
  }
  const void* data() const { return words_.data(); }
  std::size_t size() const { return size_; }

 private:
  std::vector<std::uint64_t> words_;
  std::size_t size_;
};

enum class KeyKind { kText, kBinary, kLong, kShared };

// `count` keys of the kind (duplicates possible), reproducible by seed.
inline std::vector<std::string> RandomKeys(std::uint32_t seed, int count,
                                           KeyKind kind) {
  std::mt19937 random(seed);
  auto below = [&random](int n) {
    return static_cast<int>(random() % static_cast<std::uint32_t>(n));
  };
  std::vector<std::string> pieces;
  for (int i = 0; i < 24; ++i) {
    std::string piece;
    const int length = 1 + below(6);
    for (int j = 0; j < length; ++j) piece.push_back(static_cast<char>('a' + below(6)));
    pieces.push_back(piece);
  }
  std::vector<std::string> keys;
  for (int i = 0; i < count; ++i) {
    std::string key;
    switch (kind) {
      case KeyKind::kText: {
        const int length = below(12);
        for (int j = 0; j < length; ++j) key.push_back(static_cast<char>('a' + below(26)));
        break;
      }
      case KeyKind::kBinary: {
        const int length = below(10);
        for (int j = 0; j < length; ++j) key.push_back(static_cast<char>(below(256)));
        break;
      }
      case KeyKind::kLong: {
        const int length = 50 + below(1500);
        const std::string& stem = pieces[below(4)];
        while (static_cast<int>(key.size()) < length) {
          key += (below(3) == 0) ? pieces[below(24)] : stem;
        }
        break;
      }
      case KeyKind::kShared: {
        // Common prefixes and suffixes: a few pieces around a short middle.
        key = pieces[below(3)] + pieces[below(24)];
        if (below(2) == 0) key += static_cast<char>('0' + below(10));
        key += pieces[3 + below(3)];
        break;
      }
    }
    keys.push_back(key);
  }
  return keys;
}

inline void PushKeys(const std::vector<std::string>& keys,
                     marisa_quillon::Keyset* keyset) {
  for (const std::string& key : keys) keyset->push_back(key.data(), key.size());
}

// One stored bit vector, decoded.
struct DecodedBits {
  std::vector<bool> bits;
  std::uint32_t num_1s = 0;
  std::size_t num_ranks = 0;
  std::vector<std::uint32_t> select0s;
  std::vector<std::uint32_t> select1s;
};

// One level of an image, decoded.
struct DecodedLevel {
  DecodedBits louds;
  DecodedBits terminal_flags;
  DecodedBits link_flags;
  std::string bases;
  std::uint32_t extras_width = 0;
  std::vector<std::uint32_t> extras;
  std::string tail;
  DecodedBits end_flags;
  struct CacheEntry {
    std::uint32_t parent, child, link;
  };
  std::vector<CacheEntry> cache;
  std::uint32_t num_l1_nodes = 0;
  std::uint32_t config_word = 0;
  // Where the bytes of the bases and of the tail buffer lie in the image,
  // for tests that damage them.
  std::size_t bases_offset = 0;
  std::size_t tail_offset = 0;

  std::size_t num_nodes() const { return louds.bits.size() / 2 - 1; }
  // Children of `node`, in node-id order, by a plain walk of the LOUDS bits.
  std::vector<std::size_t> ChildrenOf(std::size_t node) const {
    std::size_t zeros = 0;
    std::size_t pos = 0;
    while (zeros <= node) {
      if (!louds.bits[pos]) ++zeros;
      ++pos;
    }
    std::vector<std::size_t> children;
    for (; louds.bits[pos]; ++pos) children.push_back(pos - node - 1);
    return children;
  }
  // The link of a link node: base | extra << 8.
  std::uint32_t LinkOf(std::size_t node) const {
    std::size_t link_id = 0;
    for (std::size_t i = 0; i < node; ++i) link_id += link_flags.bits[i];
    return static_cast<std::uint8_t>(bases[node]) | (extras[link_id] << 8);
  }
  // A text tail's label at `offset`.
  std::string TextTailLabel(std::uint32_t offset) const {
    return std::string(tail.c_str() + offset);
  }
};

// Reads an image by the format's layout alone; false when it does not
// parse (or bytes are left over).
class ImageDecoder {
 public:
  explicit ImageDecoder(const std::string& image) : image_(image) {}

  bool Decode(std::vector<DecodedLevel>* levels) {
    if (image_.compare(0, 16, std::string("We love Marisa.\0", 16)) != 0) {
      return false;
    }
    pos_ = 16;
    return DecodeLevel(levels) && pos_ == image_.size();
  }

 private:
  bool Take(void* out, std::size_t size) {
    if (image_.size() - pos_ < size) return false;
    std::memcpy(out, image_.data() + pos_, size);
    pos_ += size;
    return true;
  }
  template <typename T>
  bool Value(T* out) {
    return Take(out, sizeof(T));
  }
  // A stored vector: its bytes, with the padding checked to be zeros.
  bool Bytes(std::size_t element_size, std::string* out,
             std::size_t* offset = nullptr) {
    std::uint64_t total = 0;
    if (!Value(&total) || total % element_size != 0 ||
        total > image_.size() - pos_) {
      return false;
    }
    if (offset != nullptr) *offset = pos_;
    out->assign(image_, pos_, total);
    pos_ += total;
    const std::size_t padding = (8 - total % 8) % 8;
    if (image_.size() - pos_ < padding) return false;
    for (std::size_t i = 0; i < padding; ++i) {
      if (image_[pos_ + i] != '\0') return false;
    }
    pos_ += padding;
    return true;
  }
  template <typename T>
  bool Words(std::vector<T>* out) {
    std::string bytes;
    if (!Bytes(sizeof(T), &bytes)) return false;
    out->resize(bytes.size() / sizeof(T));
    if (!bytes.empty()) std::memcpy(out->data(), bytes.data(), bytes.size());
    return true;
  }
  bool Bits(DecodedBits* out) {
    std::vector<std::uint64_t> units;
    std::uint32_t size = 0;
    std::string ranks;
    if (!Words(&units) || !Value(&size) || !Value(&out->num_1s) ||
        !Bytes(12, &ranks) || !Words(&out->select0s) || !Words(&out->select1s)) {
      return false;
    }
    if (units.size() * 64 < size) return false;
    for (std::uint32_t i = 0; i < size; ++i) {
      out->bits.push_back((units[i / 64] >> (i % 64)) & 1);
    }
    out->num_ranks = ranks.size() / 12;
    return true;
  }
  bool DecodeLevel(std::vector<DecodedLevel>* levels) {
    levels->emplace_back();
    const std::size_t index = levels->size() - 1;
    DecodedLevel level;
    std::vector<std::uint64_t> extra_units;
    std::uint32_t mask = 0;
    std::uint64_t num_extras = 0;
    if (!Bits(&level.louds) || !Bits(&level.terminal_flags) ||
        !Bits(&level.link_flags) ||
        !Bytes(1, &level.bases, &level.bases_offset) ||
        !Words(&extra_units) || !Value(&level.extras_width) || !Value(&mask) ||
        !Value(&num_extras) || !Bytes(1, &level.tail, &level.tail_offset) ||
        !Bits(&level.end_flags)) {
      return false;
    }
    const std::uint32_t width = level.extras_width;
    if (width > 32 || (width != 0 && extra_units.size() * 64 < num_extras * width)) {
      return false;
    }
    for (std::uint64_t i = 0; i < num_extras; ++i) {
      std::uint64_t value = 0;
      for (std::uint32_t b = 0; b < width; ++b) {
        const std::uint64_t bit = i * width + b;
        value |= ((extra_units[bit / 64] >> (bit % 64)) & 1) << b;
      }
      level.extras.push_back(static_cast<std::uint32_t>(value));
    }
    if (level.link_flags.num_1s != 0 && level.tail.empty()) {
      if (!DecodeLevel(levels)) return false;
    }
    std::vector<std::uint32_t> cache;
    if (!Words(&cache) || cache.size() % 3 != 0 ||
        !Value(&level.num_l1_nodes) || !Value(&level.config_word)) {
      return false;
    }
    for (std::size_t i = 0; i < cache.size(); i += 3) {
      level.cache.push_back({cache[i], cache[i + 1], cache[i + 2]});
    }
    (*levels)[index] = level;
    return true;
  }

  const std::string& image_;
  std::size_t pos_ = 0;
};

inline std::vector<DecodedLevel> DecodeImage(const std::string& image) {
  std::vector<DecodedLevel> levels;
  if (!ImageDecoder(image).Decode(&levels)) levels.clear();
  return levels;
}

}  // namespace louds_trie_testing

#endif  // LOUDS_TRIE_LOUDS_TRIE_TESTING_H_
