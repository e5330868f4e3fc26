#include "util/compression/brioko/internal/brioko.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "absl/base/internal/endian.h"
#include "absl/log/log.h"
#include "absl/numeric/bits.h"
#include "absl/strings/string_view.h"
#include "base/singleton.h"
#include "strings/bytestream.h"
#include "util/compression/brioko/internal/entropy.h"

namespace util {
namespace compression {

Compressor* BriokoCompressor() {
  return Singleton<brioko::BriokoAdaptor>::get();
}

Compressor* NewBriokoCompressor() { return new brioko::Brioko; }

namespace brioko {

namespace {

constexpr uint64_t kMaxLength = uint64_t{1} << 31;
// The least input a block takes: its command count, one command word and
// its literal mask.
constexpr size_t kMinBlockInput = 14;

void DeleteArray(void* p) { delete[] static_cast<char*>(p); }

// Whether `input_size` bytes of blocks can produce `length` bytes.
bool LengthPossible(size_t input_size, uint64_t length) {
  const uint64_t blocks = input_size / kMinBlockInput +
                          (input_size % kMinBlockInput != 0 ? 1 : 0);
  return blocks >= kMaxLength / kBlockSize || length <= blocks * kBlockSize;
}

// Writes the header of `n` bytes; returns its size.
size_t WriteHeader(uint64_t n, char* out) {
  int k = 0;
  while (k < 8 && (n >> (8 * k)) != 0) ++k;
  out[0] = static_cast<char>(k);
  for (int i = 0; i < k; ++i) out[1 + i] = static_cast<char>(n >> (8 * i));
  return 1 + k;
}

// ---------------------------------------------------------------------------
// Decoding, over an input and an output that the buffer and the stream
// decoders supply.

// A caller's bytes.
class ArrayInput {
 public:
  ArrayInput(const char* data, size_t n) : p_(data), end_(data + n) {}

  size_t Available() const { return static_cast<size_t>(end_ - p_); }
  bool ReadBytes(char* out, size_t n) {
    if (Available() < n) return false;
    memcpy(out, p_, n);
    p_ += n;
    return true;
  }
  bool NextWord(uint64_t* word) {
    if (Available() < 8) return false;
    *word = absl::little_endian::Load64(p_);
    p_ += 8;
    return true;
  }

 private:
  const char* p_;
  const char* const end_;
};

// A byte source, read across its pieces.
class SourceInput {
 public:
  explicit SourceInput(VANTRx_strings::ByteSource* source) : source_(source) {}

  size_t Available() const { return source_->Available(); }
  bool ReadBytes(char* out, size_t n) {
    if (Available() < n) return false;
    while (n > 0) {
      const absl::string_view piece = source_->Peek();
      if (piece.empty()) return false;
      const size_t k = std::min(n, piece.size());
      memcpy(out, piece.data(), k);
      source_->Skip(k);
      out += k;
      n -= k;
    }
    return true;
  }
  bool NextWord(uint64_t* word) {
    const absl::string_view piece = source_->Peek();
    if (piece.size() >= 8) {
      *word = absl::little_endian::Load64(piece.data());
      source_->Skip(8);
      return true;
    }
    char bytes[8];
    if (!ReadBytes(bytes, 8)) return false;
    *word = absl::little_endian::Load64(bytes);
    return true;
  }

 private:
  VANTRx_strings::ByteSource* const source_;
};

// A caller's buffer of fixed size.
class ArrayOutput {
 public:
  ArrayOutput(char* out, size_t size) : base_(out), size_(size) {}

  size_t produced() const { return pos_; }

  template <typename In>
  bool Literals(In* in, size_t n) {
    if (size_ - pos_ < n || !in->ReadBytes(base_ + pos_, n)) return false;
    pos_ += n;
    return true;
  }
  bool Append(const char* data, size_t n) {
    if (size_ - pos_ < n) return false;
    memcpy(base_ + pos_, data, n);
    pos_ += n;
    return true;
  }
  bool Copy(size_t distance, size_t length) {
    if (distance == 0 || distance > pos_ || size_ - pos_ < length) {
      return false;
    }
    char* dst = base_ + pos_;
    const char* src = dst - distance;
    if (distance >= length) {
      memcpy(dst, src, length);
    } else {
      // Overlapping: repeats the last `distance` bytes.
      for (size_t i = 0; i < length; ++i) dst[i] = src[i];
    }
    pos_ += length;
    return true;
  }

 private:
  char* const base_;
  const size_t size_;
  size_t pos_ = 0;
};

// Output to a sink: straight into the sink's buffer when it offers room
// for everything, otherwise into blocks of 65536 bytes of which the current
// and the previous one are kept for copies; older ones go to the sink.
class SinkOutput {
 public:
  SinkOutput(VANTRx_strings::ByteSink* sink, size_t size)
      : sink_(sink), size_(size) {
    if (size == 0) return;
    char scratch = 0;
    size_t allocated = 0;
    char* buffer = sink->GetAppendBuffer(1, size, &scratch, 1, &allocated);
    if (buffer != &scratch && allocated >= size) direct_ = buffer;
  }

  // Hands everything decoded to the sink.
  void Finish() {
    if (direct_ != nullptr) {
      sink_->Append(direct_, produced_);
      return;
    }
    if (previous_ != nullptr) {
      sink_->AppendExternalMemory(absl::string_view(previous_.get(), kBlockSize),
                                  previous_.get(), DeleteArray);
      previous_.release();
    }
    if (current_ != nullptr) {
      const size_t used = produced_ - current_start_;
      sink_->AppendExternalMemory(absl::string_view(current_.get(), used),
                                  current_.get(), DeleteArray);
      current_.release();
    }
  }

  size_t produced() const { return produced_; }

  template <typename In>
  bool Literals(In* in, size_t n) {
    if (size_ - produced_ < n) return false;
    while (n > 0) {
      size_t k = 0;
      char* dst = Room(n, &k);
      if (!in->ReadBytes(dst, k)) return false;
      produced_ += k;
      n -= k;
    }
    return true;
  }
  bool Append(const char* data, size_t n) {
    if (size_ - produced_ < n) return false;
    while (n > 0) {
      size_t k = 0;
      char* dst = Room(n, &k);
      memcpy(dst, data, k);
      produced_ += k;
      data += k;
      n -= k;
    }
    return true;
  }
  bool Copy(size_t distance, size_t length) {
    if (distance == 0 || distance > produced_ || size_ - produced_ < length) {
      return false;
    }
    if (direct_ != nullptr) {
      for (size_t i = 0; i < length; ++i) {
        direct_[produced_ + i] = direct_[produced_ + i - distance];
      }
      produced_ += length;
      return true;
    }
    for (size_t i = 0; i < length; ++i) {
      size_t k = 0;
      char* dst = Room(1, &k);
      *dst = ByteAt(produced_ - distance);
      ++produced_;
    }
    return true;
  }

 private:
  // Room for up to `want` bytes at the output position; *n gets how many.
  char* Room(size_t want, size_t* n) {
    if (direct_ != nullptr) {
      *n = want;
      return direct_ + produced_;
    }
    if (current_ == nullptr || produced_ == current_start_ + kBlockSize) {
      if (previous_ != nullptr) {
        sink_->AppendExternalMemory(
            absl::string_view(previous_.get(), kBlockSize), previous_.get(),
            DeleteArray);
        previous_.release();
      }
      previous_ = std::move(current_);
      current_start_ = produced_;
      current_.reset(new char[std::min(size_ - produced_, kBlockSize)]);
    }
    const size_t offset = produced_ - current_start_;
    *n = std::min(want, std::min(size_ - current_start_, kBlockSize) - offset);
    return current_.get() + offset;
  }

  // A byte already produced, at most 65536 bytes back.
  char ByteAt(size_t position) const {
    if (position >= current_start_) {
      return current_[position - current_start_];
    }
    return previous_[position - (current_start_ - kBlockSize)];
  }

  VANTRx_strings::ByteSink* const sink_;
  const size_t size_;
  char* direct_ = nullptr;
  std::unique_ptr<char[]> current_;
  std::unique_ptr<char[]> previous_;
  size_t current_start_ = 0;
  size_t produced_ = 0;
};

}  // namespace

class Brioko::DecompressorState {
 public:
  uint32_t* ReallocateCommands(size_t n) {
    if (n > capacity_) {
      commands_.reset(new uint32_t[n]);
      capacity_ = n;
    }
    return commands_.get();
  }

 private:
  std::unique_ptr<uint32_t[]> commands_;
  size_t capacity_ = 0;
};

namespace {

template <typename In, typename Out>
bool DecodeBlock(In* in, Out* out, Brioko::DecompressorState* state) {
  char count_bytes[2];
  if (!in->ReadBytes(count_bytes, 2)) return false;
  const size_t count = absl::little_endian::Load16(count_bytes);
  if (count == 0) return false;
  uint32_t* commands = state->ReallocateCommands(count);
  {
    BitReader<In> bits(in);
    if (!DecompressCommands(&bits, count, commands)) return false;
  }
  char mask_bytes[4];
  if (!in->ReadBytes(mask_bytes, 4)) return false;
  const uint32_t mask = absl::big_endian::Load32(mask_bytes);
  if (mask == 0) {
    for (size_t i = 0; i < count; ++i) {
      const uint32_t c = commands[i];
      if (!(IsCopy(c) ? out->Copy(CopyDistance(c), CopyLength(c))
                      : out->Literals(in, c))) {
        return false;
      }
    }
    return true;
  }
  const size_t table_size = absl::popcount(mask) + 12;
  if (in->Available() < table_size + 4) return false;
  uint8_t table[44];
  if (!in->ReadBytes(reinterpret_cast<char*>(table), table_size)) return false;
  LiteralLists lists;
  if (!DecompressMask(mask, table, &lists)) return false;
  if (in->Available() < 8) return false;
  BitReader<In> bits(in);
  char decoded[256];
  for (size_t i = 0; i < count; ++i) {
    const uint32_t c = commands[i];
    if (IsCopy(c)) {
      if (!out->Copy(CopyDistance(c), CopyLength(c))) return false;
      continue;
    }
    for (size_t left = c; left > 0;) {
      const size_t k = std::min(left, sizeof(decoded));
      for (size_t j = 0; j < k; ++j) {
        decoded[j] = static_cast<char>(DecodeLiteral(&bits, lists));
      }
      if (bits.failed() || !out->Append(decoded, k)) return false;
      left -= k;
    }
  }
  return !bits.failed();
}

// Decodes the blocks after the header; true when the input ends exactly at
// the end of a block and `size` bytes were produced.
template <typename In, typename Out>
bool DecodeBlocks(In* in, Out* out, size_t size,
                  Brioko::DecompressorState* state) {
  if (in->Available() == 0) return size == 0;
  while (in->Available() > 9) {
    if (!DecodeBlock(in, out, state)) return false;
    if (in->Available() == 0) return out->produced() == size;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// The matcher.

namespace {

int HashBits(size_t n) {
  const int log2 = 63 - absl::countl_zero(static_cast<uint64_t>(n | 256));
  return std::min(log2, 15);
}

inline uint32_t Load32(const uint8_t* p) {
  return absl::little_endian::Load32(p);
}

inline uint32_t HashOf(uint32_t bytes, int shift) {
  return (bytes * 0x1E35A7BDu) >> shift;
}

// Positions relative to the current block: a negative one lies in the
// previous block, which ends where the current one starts.
inline uint8_t ByteAtVirtual(const uint8_t* block, const uint8_t* previous,
                             ptrdiff_t i) {
  return i < 0 ? previous[static_cast<ptrdiff_t>(kBlockSize) + i] : block[i];
}

inline uint32_t Load32Virtual(const uint8_t* block, const uint8_t* previous,
                              ptrdiff_t i) {
  if (i >= 0) return Load32(block + i);
  if (i <= -4) return Load32(previous + kBlockSize + i);
  uint32_t v = 0;
  for (int k = 0; k < 4; ++k) {
    v |= static_cast<uint32_t>(ByteAtVirtual(block, previous, i + k))
         << (8 * k);
  }
  return v;
}

// Bytes at `a` and `b` that agree, up to `n`; 8 at a time while 8 remain.
inline size_t CommonPrefix(const uint8_t* a, const uint8_t* b, size_t n,
                           bool* stopped) {
  size_t len = 0;
  while (n - len >= 8) {
    const uint64_t x = absl::little_endian::Load64(a + len) ^
                       absl::little_endian::Load64(b + len);
    if (x != 0) {
      *stopped = true;
      return len + (absl::countr_zero(x) >> 3);
    }
    len += 8;
  }
  while (len < n) {
    if (a[len] != b[len]) {
      *stopped = true;
      return len;
    }
    ++len;
  }
  return len;
}

// The length of the match of block[p..n) with the bytes at `candidate`.
size_t MatchLength(const uint8_t* block, size_t n, size_t p,
                   const uint8_t* previous, ptrdiff_t candidate) {
  size_t len = 0;
  bool stopped = false;
  if (candidate < 0) {
    const size_t in_previous =
        std::min(static_cast<size_t>(-candidate), n - p);
    len = CommonPrefix(previous + kBlockSize + candidate, block + p,
                       in_previous, &stopped);
    if (stopped || p + len == n) return len;
  }
  return len + CommonPrefix(block + (candidate + static_cast<ptrdiff_t>(len)),
                            block + p + len, n - p - len, &stopped);
}

void EmitCopy(uint32_t distance, uint32_t length, uint32_t* commands,
              size_t* count) {
  while (length > 67) {
    commands[(*count)++] = distance | (64u << 24) | kCopyFlag;
    length -= 64;
  }
  commands[(*count)++] = distance | (length << 24) | kCopyFlag;
}

}  // namespace

void EmitCopyForTesting(uint32_t distance, uint32_t length,
                        uint32_t* commands, size_t* count) {
  EmitCopy(distance, length, commands, count);
}

size_t MaxCompressedLength(size_t n) {
  return (n / kBlockSize) * 81978 +
         ((((n % kBlockSize) * 10 + 63) >> 3) & 0x3FFF8) + 75;
}

size_t MaxCompressedCommandsSize(size_t n) { return n * 2 / 5 + 2; }

size_t MaxCompressedContentSize(size_t n) { return n; }

LZ77::LZ77(size_t n)
    : size_(n),
      literals_(new char[MaxCompressedContentSize(n)]),
      commands_(new uint32_t[MaxCompressedCommandsSize(n)]),
      hash_table_(new uint16_t[size_t{1} << HashBits(n)]) {
  ResetHashTable(n);
}

void LZ77::ResetHashTable(size_t n) {
  hash_bits_ = HashBits(n);
  memset(hash_table_.get(), 0, sizeof(uint16_t) << hash_bits_);
}

void LZ77::CompressFragment(const char* block_bytes, size_t n,
                            const char* previous_bytes,
                            const char** literals, size_t* literal_count,
                            const uint32_t** commands,
                            size_t* command_count) {
  const auto* block = reinterpret_cast<const uint8_t*>(block_bytes);
  const auto* previous = reinterpret_cast<const uint8_t*>(previous_bytes);
  uint16_t* const table = hash_table_.get();
  const int shift = 32 - hash_bits_;
  size_t literal_end = 0;
  size_t count = 0;
  const auto emit_literals = [&](size_t from, size_t to) {
    if (to <= from) return;
    memcpy(literals_.get() + literal_end, block + from, to - from);
    literal_end += to - from;
    commands_[count++] = static_cast<uint32_t>(to - from);
  };
  // A candidate offset from the table: earlier in this block, or (at or
  // after p) in the previous block. False when there is none.
  const auto candidate_of = [&](uint16_t offset, size_t p,
                                ptrdiff_t* candidate) {
    if (offset < p) {
      *candidate = offset;
    } else if (previous != nullptr) {
      *candidate = static_cast<ptrdiff_t>(offset) -
                   static_cast<ptrdiff_t>(kBlockSize);
    } else {
      return false;
    }
    return true;
  };

  size_t next_emit = 0;
  if (n >= 15) {
    const size_t limit = n - 15;
    size_t ip = 1;
    for (;;) {
      // Scan, stepping further after every 32 misses.
      uint32_t skip = 32;
      ptrdiff_t candidate = 0;
      bool found = false;
      for (;;) {
        const size_t next_ip = ip + (skip++ >> 5);
        if (next_ip > limit) break;
        const uint32_t here = Load32(block + ip);
        const uint32_t h = HashOf(here, shift);
        const uint16_t offset = table[h];
        table[h] = static_cast<uint16_t>(ip);
        if (candidate_of(offset, ip, &candidate) &&
            Load32Virtual(block, previous, candidate) == here) {
          found = true;
          break;
        }
        ip = next_ip;
      }
      if (!found) break;
      emit_literals(next_emit, ip);
      // Copies, as long as one follows right after another.
      bool again = true;
      while (again) {
        const size_t length = MatchLength(block, n, ip, previous, candidate);
        EmitCopy(static_cast<uint32_t>(static_cast<ptrdiff_t>(ip) - candidate),
                 static_cast<uint32_t>(length), commands_.get(), &count);
        const size_t q = ip + length;
        next_emit = q;
        if (q >= limit) break;
        for (size_t k = q - 3; k < q; ++k) {
          table[HashOf(Load32(block + k), shift)] = static_cast<uint16_t>(k);
        }
        const uint32_t here = Load32(block + q);
        const uint32_t h = HashOf(here, shift);
        const uint16_t offset = table[h];
        table[h] = static_cast<uint16_t>(q);
        ip = q;
        again = candidate_of(offset, q, &candidate) &&
                Load32Virtual(block, previous, candidate) == here;
      }
      if (next_emit >= limit) break;
      ip = next_emit + 1;
    }
  }
  emit_literals(next_emit, n);
  *literals = literals_.get();
  *literal_count = literal_end;
  *commands = commands_.get();
  *command_count = count;
}

// ---------------------------------------------------------------------------
// Compression.

class Brioko::CompressorState {
 public:
  // A matcher for blocks of up to `n` bytes with a cleared hash table.
  LZ77* ReallocateLZ77(size_t n) {
    if (lz77_ != nullptr && lz77_->block_size() >= n) {
      lz77_->ResetHashTable(n);
    } else {
      lz77_ = std::make_unique<LZ77>(n);
    }
    return lz77_.get();
  }

 private:
  std::unique_ptr<LZ77> lz77_;
};

namespace {

// Hands out a source's bytes block by block: slices of its memory when its
// first piece holds everything, otherwise copies into two buffers used in
// turn, so that the previous block stays intact.
class BlockReader {
 public:
  BlockReader(VANTRx_strings::ByteSource* source, size_t n)
      : source_(source), total_(n) {
    const absl::string_view piece = source->Peek();
    if (piece.size() >= n) flat_ = piece.data();
  }
  ~BlockReader() {
    if (flat_ != nullptr) source_->Skip(total_);
  }

  // The next block (its length in *n) or null at the end; *previous gets
  // the block before it or null.
  const char* Next(size_t* n, const char** previous) {
    if (offset_ == total_) return nullptr;
    *n = std::min(total_ - offset_, kBlockSize);
    if (flat_ != nullptr) {
      const char* block = flat_ + offset_;
      *previous = offset_ > 0 ? block - kBlockSize : nullptr;
      offset_ += *n;
      return block;
    }
    if (buffers_[0] == nullptr) {
      for (auto& buffer : buffers_) buffer.reset(new char[*n + 8]);
    }
    char* block = buffers_[index_].get();
    char* before = offset_ > 0 ? buffers_[index_ ^ 1].get() : nullptr;
    for (size_t copied = 0; copied < *n;) {
      const absl::string_view piece = source_->Peek();
      const size_t k = std::min(*n - copied, piece.size());
      memcpy(block + copied, piece.data(), k);
      source_->Skip(k);
      copied += k;
    }
    // Comparisons that run over the previous block's end see the
    // continuation.
    if (before != nullptr) memcpy(before + kBlockSize, block, std::min<size_t>(*n, 8));
    *previous = before;
    index_ ^= 1;
    offset_ += *n;
    return block;
  }

 private:
  VANTRx_strings::ByteSource* const source_;
  const size_t total_;
  const char* flat_ = nullptr;
  std::unique_ptr<char[]> buffers_[2];
  int index_ = 0;
  size_t offset_ = 0;
};

}  // namespace

size_t EncodeLength(VANTRx_strings::ByteSource* source,
                    VANTRx_strings::ByteSink* sink) {
  char header[9];
  const size_t size = WriteHeader(source->Available(), header);
  sink->Append(header, size);
  return size;
}

Brioko::Brioko() = default;
Brioko::~Brioko() = default;

Brioko::CompressorState* Brioko::compressor_state() {
  if (compressor_state_ == nullptr) {
    compressor_state_ = std::make_unique<CompressorState>();
  }
  return compressor_state_.get();
}

Brioko::DecompressorState* Brioko::decompressor_state() {
  if (decompressor_state_ == nullptr) {
    decompressor_state_ = std::make_unique<DecompressorState>();
  }
  return decompressor_state_.get();
}

size_t Brioko::MaxCompressedLength(size_t n) {
  return brioko::MaxCompressedLength(n);
}

size_t Brioko::RawCompress(absl::string_view input, char* out) {
  const size_t n = input.size();
  char* end = out + WriteHeader(n, out);
  if (n == 0) return end - out;
  LZ77* lz77 = compressor_state()->ReallocateLZ77(std::min(n, kBlockSize));
  for (size_t start = 0; start < n; start += kBlockSize) {
    const char* literals;
    size_t literal_count;
    const uint32_t* commands;
    size_t command_count;
    lz77->CompressFragment(input.data() + start,
                           std::min(n - start, kBlockSize),
                           start > 0 ? input.data() + start - kBlockSize
                                     : nullptr,
                           &literals, &literal_count, &commands,
                           &command_count);
    end = Entropy::Compress(literals, literal_count, commands, command_count,
                            end);
  }
  return end - out;
}

size_t Brioko::Compress(const absl::string_view& input, std::string* out) {
  out->resize(brioko::MaxCompressedLength(input.size()));
  const size_t size = RawCompress(input, &(*out)[0]);
  out->resize(size);
  return size;
}

size_t Brioko::CompressStream(VANTRx_strings::ByteSource* source,
                              VANTRx_strings::ByteSink* sink) {
  const size_t n = source->Available();
  size_t written = EncodeLength(source, sink);
  if (n == 0) return written;
  BlockReader reader(source, n);
  LZ77* lz77 = nullptr;
  std::unique_ptr<char[]> scratch;
  size_t scratch_size = 0;
  size_t length;
  const char* previous;
  while (const char* block = reader.Next(&length, &previous)) {
    if (lz77 == nullptr) lz77 = compressor_state()->ReallocateLZ77(length);
    const char* literals;
    size_t literal_count;
    const uint32_t* commands;
    size_t command_count;
    lz77->CompressFragment(block, length, previous, &literals, &literal_count,
                           &commands, &command_count);
    const size_t estimate = (((command_count * 25 + 63) >> 6) +
                             ((literal_count * 10 + 63) >> 6)) *
                            8;
    const size_t capacity = estimate + 50;
    if (scratch_size < capacity) {
      scratch_size = (estimate + 4146) & ~size_t{4095};
      scratch.reset(new char[scratch_size]);
    }
    size_t allocated = 0;
    char* dest = sink->GetAppendBuffer(capacity, capacity, scratch.get(),
                                       scratch_size, &allocated);
    const size_t size = Entropy::Compress(literals, literal_count, commands,
                                          command_count, dest) -
                        dest;
    if (size > capacity) {
      LOG(FATAL) << "Brioko output overruns allocated buffer... " << size
                 << " " << capacity << " " << literal_count << " "
                 << command_count;
    }
    if (dest == scratch.get()) {
      sink->AppendExternalMemory(absl::string_view(dest, size),
                                 scratch.release(), DeleteArray);
      scratch_size = 0;
    } else {
      sink->Append(dest, size);
    }
    written += size;
  }
  return written;
}

bool Brioko::GetUncompressedLength(const absl::string_view& input,
                                   size_t* result) {
  if (input.empty()) return false;
  const size_t k = static_cast<uint8_t>(input[0]);
  if (k > 4 || k >= input.size()) return false;
  uint64_t n = 0;
  for (size_t i = 0; i < k; ++i) {
    n |= uint64_t{static_cast<uint8_t>(input[1 + i])} << (8 * i);
  }
  *result = n;
  return n < kMaxLength;
}

bool Brioko::GetUncompressedLengthStream(VANTRx_strings::ByteSource* source,
                                         size_t* result) {
  SourceInput in(source);
  char k_byte;
  if (!in.ReadBytes(&k_byte, 1)) return false;
  const size_t k = static_cast<uint8_t>(k_byte);
  if (k > 4) return false;
  char bytes[4];
  if (!in.ReadBytes(bytes, k)) return false;
  uint64_t n = 0;
  for (size_t i = 0; i < k; ++i) {
    n |= uint64_t{static_cast<uint8_t>(bytes[i])} << (8 * i);
  }
  *result = n;
  return n < kMaxLength;
}

bool Brioko::RawUncompress(const char* input, size_t size, char* out,
                           size_t out_size) {
  if (size == 0) return false;
  const size_t header = 1 + static_cast<uint8_t>(input[0]);
  if (header > 5 || header > size) return false;
  ArrayInput in(input + header, size - header);
  ArrayOutput output(out, out_size);
  return DecodeBlocks(&in, &output, out_size, decompressor_state());
}

bool Brioko::Uncompress(const absl::string_view& input, std::string* out) {
  size_t n = 0;
  if (!GetUncompressedLength(input, &n)) return false;
  const size_t header = 1 + static_cast<uint8_t>(input[0]);
  if (!LengthPossible(input.size() - header, n)) return false;
  out->resize(n);
  return RawUncompress(input.data(), input.size(), &(*out)[0], n);
}

bool Brioko::UncompressStream(VANTRx_strings::ByteSource* source,
                              VANTRx_strings::ByteSink* sink) {
  size_t n = 0;
  if (!GetUncompressedLengthStream(source, &n)) return false;
  if (!LengthPossible(source->Available(), n)) return false;
  SourceInput in(source);
  SinkOutput out(sink, n);
  const bool ok = DecodeBlocks(&in, &out, n, decompressor_state());
  out.Finish();
  return ok && out.produced() == n;
}

// ---------------------------------------------------------------------------
// The adaptor.

size_t BriokoAdaptor::Compress(const absl::string_view& input,
                               std::string* out) {
  Brioko brioko;
  return brioko.Compress(input, out);
}

bool BriokoAdaptor::Uncompress(const absl::string_view& input,
                               std::string* out) {
  Brioko brioko;
  return brioko.Uncompress(input, out);
}

size_t BriokoAdaptor::CompressStream(VANTRx_strings::ByteSource* source,
                                     VANTRx_strings::ByteSink* sink) {
  Brioko brioko;
  return brioko.CompressStream(source, sink);
}

bool BriokoAdaptor::UncompressStream(VANTRx_strings::ByteSource* source,
                                     VANTRx_strings::ByteSink* sink) {
  Brioko brioko;
  return brioko.UncompressStream(source, sink);
}

size_t BriokoAdaptor::MaxCompressedLength(size_t n) {
  return brioko::MaxCompressedLength(n);
}

bool BriokoAdaptor::GetUncompressedLength(const absl::string_view& input,
                                          size_t* result) {
  Brioko brioko;
  return brioko.GetUncompressedLength(input, result);
}

bool BriokoAdaptor::GetUncompressedLengthStream(
    VANTRx_strings::ByteSource* source, size_t* result) {
  Brioko brioko;
  return brioko.GetUncompressedLengthStream(source, result);
}

}  // namespace brioko
}  // namespace compression
}  // namespace util
