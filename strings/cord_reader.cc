#include "strings/cord_reader.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "absl/log/log.h"
#include "absl/types/optional.h"

namespace VANTRx_strings {
namespace {

std::atomic<int32_t> copy_sharing_threshold{512};

// Overruns are reported as the cord library's own.
constexpr char kCordSourceFile[] = "absl/strings/cord.cc";

void DeleteCord(void* cord) { delete static_cast<absl::Cord*>(cord); }

}  // namespace

int32_t CordCopySharingThreshold() {
  return copy_sharing_threshold.load(std::memory_order_relaxed);
}

void SetCordCopySharingThreshold(int32_t threshold) {
  copy_sharing_threshold.store(threshold, std::memory_order_relaxed);
}

}  // namespace VANTRx_strings

void VANTRx_CordReader::ResetInternal(const absl::Cord* cord) {
  cord_ = cord;
  position_ = cord->char_begin();
  available_ = cord->size();
}

absl::string_view VANTRx_CordReader::Peek() {
  if (available_ == 0) return absl::string_view();
  return absl::Cord::ChunkRemaining(position_);
}

void VANTRx_CordReader::Skip(size_t n) {
  n = std::min(n, available_);
  absl::Cord::Advance(&position_, n);
  available_ -= n;
}

bool VANTRx_CordReader::ReadFragment(absl::string_view* fragment) {
  if (available_ == 0) return false;
  *fragment = Peek();
  Skip(fragment->size());
  return true;
}

void VANTRx_CordReader::ReadNSlowPath(size_t n, char* dest) {
  while (n > 0) {
    const absl::string_view chunk = Peek();
    if (chunk.empty()) break;
    const size_t k = std::min(n, chunk.size());
    std::memcpy(dest, chunk.data(), k);
    Skip(k);
    dest += k;
    n -= k;
  }
}

bool VANTRx_CordReader::Read32SlowPath(uint32_t* value) {
  if (available_ < sizeof(*value)) return false;
  ReadNSlowPath(sizeof(*value), reinterpret_cast<char*>(value));
  return true;
}

bool VANTRx_CordReader::Read64(uint64_t* value) {
  if (available_ < sizeof(*value)) return false;
  ReadN(sizeof(*value), reinterpret_cast<char*>(value));
  return true;
}

absl::Cord VANTRx_CordReader::ReadCord(size_t n) {
  if (n == 0) return absl::Cord();
  if (n > available_) {
    LOG(ERROR).AtLocation(VANTRx_strings::kCordSourceFile, __LINE__)
        << "CordReader::ReadCord() overran input.";
    n = available_;
  }
  if (n == cord_->size()) {
    // Nothing read yet and everything wanted: share the whole cord.
    Skip(n);
    return *cord_;
  }
  absl::Cord result = absl::Cord::AdvanceAndRead(&position_, n);
  available_ -= n;
  return result;
}

size_t VANTRx_CordReader::CopyTo(VANTRx_strings::ByteSink* sink, size_t n) {
  const int32_t threshold = VANTRx_strings::CordCopySharingThreshold();
  if (threshold > 0 && n < static_cast<size_t>(threshold)) {
    return ByteSource::CopyTo(sink, n);
  }
  if (sink->GetTypeId() ==
      VANTRx_strings::TypeId::For<VANTRx_CordByteSink>()) {
    return CopyToCord(static_cast<VANTRx_CordByteSink*>(sink), n);
  }
  return CopyToWithSharing(sink, n);
}

size_t VANTRx_CordReader::CopyToCord(VANTRx_CordByteSink* sink, size_t n) {
  absl::Cord piece = ReadCord(n);
  const size_t copied = piece.size();
  sink->cord()->Append(std::move(piece));
  return copied;
}

size_t VANTRx_CordReader::CopyToWithSharing(VANTRx_strings::ByteSink* sink,
                                            size_t n) {
  const size_t min_external = sink->MinAppendExternalMemoryLength();
  size_t copied = 0;
  while (copied < n) {
    const absl::string_view chunk = Peek();
    if (chunk.empty()) {
      LOG(ERROR).AtLocation(VANTRx_strings::kCordSourceFile, __LINE__)
          << "CordReader::CopyTo() overran input.";
      break;
    }
    const size_t k = std::min(chunk.size(), n - copied);
    if (k >= min_external) {
      // The piece keeps a reference on the cord's memory until the sink lets
      // go of it.
      auto* piece = new absl::Cord(absl::Cord::AdvanceAndRead(&position_, k));
      available_ -= k;
      const absl::optional<absl::string_view> flat = piece->TryFlat();
      if (flat.has_value()) {
        sink->AppendExternalMemory(*flat, piece, VANTRx_strings::DeleteCord);
      } else {
        for (absl::string_view part : piece->Chunks()) {
          sink->Append(part.data(), part.size());
        }
        delete piece;
      }
    } else {
      sink->Append(chunk.data(), k);
      Skip(k);
    }
    copied += k;
  }
  return copied;
}
