#include "base/census_handle.h"

bool VANTRx_CensusHandle::g_census_use_reference_counting_ = true;

void VANTRx_CensusHandle::Ref(VANTRx_CensusData* data) {
  if (data != nullptr && g_census_use_reference_counting_) {
    data->refcount.fetch_add(1, std::memory_order_relaxed);
  }
}

void VANTRx_CensusHandle::Unref(VANTRx_CensusData* data) {
  if (data == nullptr || !g_census_use_reference_counting_) return;
  // The sole holder deletes without the decrement.
  if (data->refcount.load(std::memory_order_acquire) == 1 ||
      data->refcount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    delete data;
  }
}

VANTRx_CensusHandle& VANTRx_CensusHandle::operator=(
    const VANTRx_CensusHandle& other) {
  Ref(other.data_);
  Unref(data_);
  data_ = other.data_;
  return *this;
}

VANTRx_CensusHandle& VANTRx_CensusHandle::operator=(
    VANTRx_CensusHandle&& other) noexcept {
  if (this != &other) {
    Unref(data_);
    data_ = other.data_;
    other.data_ = nullptr;
  }
  return *this;
}
