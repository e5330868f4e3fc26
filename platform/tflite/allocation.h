// Read-only bytes a model or a tensor lives in.
#ifndef PLATFORM_TFLITE_ALLOCATION_H_
#define PLATFORM_TFLITE_ALLOCATION_H_

#include <cstddef>
#include <memory>

namespace tflite {

class ErrorReporter;

class Allocation {
 public:
  virtual ~Allocation() = default;
  virtual const void* base() const = 0;
  virtual size_t bytes() const = 0;
  // False when the bytes could not be made available.
  virtual bool valid() const { return true; }
};

// Bytes owned by the caller, used in place.
class MemoryAllocation : public Allocation {
 public:
  MemoryAllocation(const void* ptr, size_t num_bytes)
      : ptr_(ptr), bytes_(num_bytes) {}
  const void* base() const override { return ptr_; }
  size_t bytes() const override { return bytes_; }

 private:
  const void* ptr_;
  size_t bytes_;
};

// A copy of bytes in memory aligned for every element type: model bytes at
// an address the flatbuffer reader cannot read in place.
class CopiedAllocation : public Allocation {
 public:
  // Reports and leaves the allocation invalid when memory runs out.
  CopiedAllocation(const void* ptr, size_t num_bytes,
                   ErrorReporter* error_reporter);
  ~CopiedAllocation() override;
  CopiedAllocation(const CopiedAllocation&) = delete;
  CopiedAllocation& operator=(const CopiedAllocation&) = delete;

  const void* base() const override { return copy_; }
  size_t bytes() const override { return bytes_; }
  bool valid() const override { return copy_ != nullptr; }

 private:
  void* copy_ = nullptr;
  size_t bytes_ = 0;
};

// A file mapped read-only for the allocation's lifetime.
class MMAPAllocation : public Allocation {
 public:
  // Reports and leaves the allocation invalid when the file cannot be opened
  // or mapped.
  MMAPAllocation(const char* filename, ErrorReporter* error_reporter);
  ~MMAPAllocation() override;
  MMAPAllocation(const MMAPAllocation&) = delete;
  MMAPAllocation& operator=(const MMAPAllocation&) = delete;

  const void* base() const override { return mapped_; }
  size_t bytes() const override { return bytes_; }
  bool valid() const override { return mapped_ != nullptr; }

 private:
  void* mapped_ = nullptr;
  size_t bytes_ = 0;
};

}  // namespace tflite

#endif  // PLATFORM_TFLITE_ALLOCATION_H_
