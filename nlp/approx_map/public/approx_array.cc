#include "nlp/approx_map/public/approx_array.h"

#include <sys/mman.h>

#include <bitset>

#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "nlp/approx_map/public/approx_map_flags.h"
#include "nlp/approx_map/public/input_reader.h"

namespace nlp {

using approx_map::InputReader;
using approx_map::ReadLittleEndian;

namespace {

// Elements at or beyond the data would be read past the image, so only the
// one storage layout the format knows is accepted.
bool GeometryFits(uint64_t addresses, int32_t width, uint64_t cells,
                  int32_t cell_width, int32_t log_cell_width) {
  if (cell_width != 64 || log_cell_width != 6 || width < 1 || width > 64) {
    return false;
  }
  return static_cast<unsigned __int128>(cells) * 64 >=
         static_cast<unsigned __int128>(addresses) *
             static_cast<unsigned>(width);
}

}  // namespace

template <typename T>
VarWidthArray<T>::~VarWidthArray() {
  ReleaseData();
}

template <typename T>
bool VarWidthArray<T>::Load(InputReader* reader, int padding_factor) {
  if (!ReadLittleEndian(reader, &addresses_)) {
    LOG(WARNING) << "reader->Read(&addresses_, sizeof(addresses_))";
    return false;
  }
  if (!ReadLittleEndian(reader, &width_)) {
    LOG(WARNING) << "reader->Read(&width_, sizeof(width_))";
    return false;
  }
  if (!ReadLittleEndian(reader, &cells_)) {
    LOG(WARNING) << "reader->Read(&cells_, sizeof(cells_))";
    return false;
  }
  if (!ReadLittleEndian(reader, &cell_width_)) {
    LOG(WARNING) << "reader->Read(&cell_width_, sizeof(cell_width_))";
    return false;
  }
  cell_mask_ = int64_t{cell_width_} - 1;
  if (!ReadLittleEndian(reader, &log_cell_width_)) {
    LOG(WARNING) << "reader->Read(&log_cell_width_, sizeof(log_cell_width_))";
    return false;
  }
  if (!approx_map::SkipPadding(reader, 28, padding_factor)) return false;
  if (!GeometryFits(addresses_, width_, cells_, cell_width_,
                    log_cell_width_)) {
    LOG(WARNING) << "ApproxArray geometry does not fit its data: addresses_ "
                 << addresses_ << ", width_ " << width_ << ", cells_ "
                 << cells_ << ", cell_width_ " << cell_width_
                 << ", log_cell_width_ " << log_cell_width_;
    return false;
  }
  if (!approx_map::CountFits(*reader, cells_, sizeof(uint64_t))) {
    LOG(WARNING) << "reader->Read(data_, data_size)";
    return false;
  }
  const uint64_t data_size = cells_ * sizeof(uint64_t);
  if (reader->SupportUseDataInPlace()) {
    ReleaseData();
    if (padding_factor == 1) {
      const uintptr_t misalignment =
          reinterpret_cast<uintptr_t>(reader->GetCurrent()) % 8;
      if (misalignment != 0 && !reader->Advance(8 - misalignment)) {
        return false;
      }
    }
    T* const start =
        reinterpret_cast<T*>(const_cast<char*>(reader->GetCurrent()));
    if (!reader->Advance(data_size)) return false;
    data_ = start;
    in_place_ = true;
  } else {
    if (!InitData(false)) {
      LOG(WARNING) << "InitData(false)";
      return false;
    }
    if (!reader->Read(data_, data_size)) {
      LOG(WARNING) << "reader->Read(data_, data_size)";
      return false;
    }
  }
  if (absl::GetFlag(FLAGS_approx_map_mlock_varwidtharray)) {
    const int result = mlock(data_, data_size);
    if (result != 0) {
      LOG(ERROR) << "Unable to mlock filter data: " << result;
    } else {
      LOG(INFO) << "mlock'ed varwidtharray data successfully.";
    }
  }
  if (!ReadLittleEndian(reader, &padding_)) {
    LOG(WARNING) << "reader->Read(&padding_, sizeof(padding_))";
    return false;
  }
  if (!ReadLittleEndian(reader, &mask_)) {
    LOG(WARNING) << "reader->Read(&mask_, sizeof(mask_))";
    return false;
  }
  if (!ReadLittleEndian(reader, &ones_)) {
    LOG(WARNING) << "reader->Read(&ones_, sizeof(ones_))";
    return false;
  }
  return approx_map::SkipPadding(reader, data_size + 20, padding_factor);
}

template <typename T>
bool VarWidthArray<T>::InitData(bool zero) {
  ReleaseData();
  if (cells_ >= (uint64_t{1} << 60)) return false;
  // Zeroing the extra word keeps reads past the last element defined; the
  // copy that follows a load overwrites the rest anyway.
  owned_data_.reset(zero ? new T[cells_ + 1]() : new T[cells_ + 1]);
  owned_data_[cells_] = 0;
  data_ = owned_data_.get();
  in_place_ = false;
  return true;
}

template <typename T>
void VarWidthArray<T>::ReleaseData() {
  if (data_ != nullptr && cells_ > 0) {
    munlock(data_, cells_ * sizeof(uint64_t));
  }
  owned_data_.reset();
  data_ = nullptr;
  in_place_ = false;
}

template class VarWidthArray<unsigned long long>;

std::unique_ptr<ApproxArray> ApproxArray::GetApproxArray(int type) {
  switch (type) {
    case kApproxVarWidthArrayCode:
      return std::make_unique<ApproxVarWidthArray>();
    case kFastApproxVarWidthArrayCode:
      return std::make_unique<FastApproxVarWidthArray>();
    case kApproxBitArrayCode:
      return std::make_unique<ApproxBitArray>();
  }
  LOG(FATAL) << "Unrecognized array type: " << type;
  return nullptr;
}

std::unique_ptr<ApproxArray> ApproxArray::LoadApproxArray(
    InputReader* reader, int padding_factor) {
  int32_t type = 0;
  if (!ReadLittleEndian(reader, &type)) {
    LOG(WARNING) << "reader->Read(&type, sizeof(type))";
    return nullptr;
  }
  if (!approx_map::SkipPadding(reader, sizeof(type), padding_factor)) {
    LOG(WARNING) << "reader->Advance(padding_factor - modulo_bytes)";
    return nullptr;
  }
  if (type != kApproxVarWidthArrayCode &&
      type != kFastApproxVarWidthArrayCode && type != kApproxBitArrayCode) {
    LOG(WARNING) << "Unrecognized array type.";
    return nullptr;
  }
  std::unique_ptr<ApproxArray> array = GetApproxArray(type);
  if (!array->Load(reader, padding_factor)) {
    LOG(WARNING) << "array->Load(reader, padding_factor)";
    return nullptr;
  }
  return array;
}

bool FastApproxVarWidthArray::Load(InputReader* reader, int padding_factor) {
  if (!ApproxArray::Load(reader, padding_factor)) {
    LOG(WARNING) << "Failed to load ApproxArray.";
    return false;
  }
  if (static_cast<uint32_t>(width_) > 56) {
    LOG(WARNING) << "Addresses are too large to read via ReadFast.";
    return false;
  }
  bytes_ = reinterpret_cast<const uint8_t*>(data_);
  if (bytes_ == nullptr) {
    LOG(WARNING) << "Failed to cast data_ to uint8*.";
    return false;
  }
  exact_fast_read_ = (mask_ >> width_) == 0;
  return true;
}

bool ApproxBitArray::Init(uint64_t n) {
  addresses_ = n;
  width_ = 1;
  cells_ = (n + 63) / 64;
  cell_width_ = 64;
  cell_mask_ = 63;
  log_cell_width_ = 6;
  mask_ = 1;
  return InitData(true);
}

float ApproxBitArray::Rho() {
  CHECK(data_);
  if (addresses_ == 0) return 0.0f;
  uint64_t set = 0;
  for (uint64_t w = 0; w < cells_; ++w) {
    uint64_t word = Word(w);
    const uint64_t first_bit = w * 64;
    if (first_bit >= addresses_) break;
    if (addresses_ - first_bit < 64) {
      word &= (uint64_t{1} << (addresses_ - first_bit)) - 1;
    }
    set += std::bitset<64>(word).count();
  }
  return static_cast<float>(static_cast<double>(set) /
                            static_cast<double>(addresses_));
}

}  // namespace nlp
