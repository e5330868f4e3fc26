// A one-pointer handle to a shared census record, counted while the
// process-wide switch says so.
#ifndef BASE_CENSUS_HANDLE_H_
#define BASE_CENSUS_HANDLE_H_

#include <atomic>
#include <cstdint>

// The shared record a handle points to; the census library derives from it.
class VANTRx_CensusData {
 public:
  VANTRx_CensusData() = default;
  VANTRx_CensusData(const VANTRx_CensusData&) = delete;
  VANTRx_CensusData& operator=(const VANTRx_CensusData&) = delete;
  virtual ~VANTRx_CensusData() = default;

  std::atomic<int64_t> refcount{1};
};

class VANTRx_CensusHandle {
 public:
  // When false, handles copy and drop the raw pointer and never delete.
  static bool g_census_use_reference_counting_;

  VANTRx_CensusHandle() = default;
  // Takes over the caller's reference on `data`.
  explicit VANTRx_CensusHandle(VANTRx_CensusData* data) : data_(data) {}
  VANTRx_CensusHandle(const VANTRx_CensusHandle& other) : data_(other.data_) {
    Ref(data_);
  }
  VANTRx_CensusHandle(VANTRx_CensusHandle&& other) noexcept
      : data_(other.data_) {
    other.data_ = nullptr;
  }
  VANTRx_CensusHandle& operator=(const VANTRx_CensusHandle& other);
  VANTRx_CensusHandle& operator=(VANTRx_CensusHandle&& other) noexcept;
  ~VANTRx_CensusHandle() { Unref(data_); }

  VANTRx_CensusData* data() const { return data_; }
  bool empty() const { return data_ == nullptr; }

  // Exchanges the records; no count changes.
  void Swap(VANTRx_CensusHandle* other) {
    VANTRx_CensusData* d = data_;
    data_ = other->data_;
    other->data_ = d;
  }

 private:
  static void Ref(VANTRx_CensusData* data);
  static void Unref(VANTRx_CensusData* data);

  VANTRx_CensusData* data_ = nullptr;
};

#endif  // BASE_CENSUS_HANDLE_H_
