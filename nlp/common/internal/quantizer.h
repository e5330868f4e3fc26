// Quantisers map a non-negative float onto an unsigned code of a fixed
// number of bits and back. The compact language model stores its scores as
// codes of an EqualSizeBinQuantizer per n-gram order; the other kinds share
// the interface. Violated preconditions are fatal checks.
#ifndef NLP_COMMON_INTERNAL_QUANTIZER_H_
#define NLP_COMMON_INTERNAL_QUANTIZER_H_

#include <cstdint>
#include <memory>

#include "absl/flags/declare.h"

// The equal-bin kinds decode `code & quantizer_decode_mask`; the log-count
// kind refuses to start unless its low nbits mask bits are set.
ABSL_DECLARE_FLAG(int32_t, quantizer_decode_mask);

class Quantizer {
 public:
  Quantizer() = default;
  Quantizer(const Quantizer&) = delete;
  Quantizer& operator=(const Quantizer&) = delete;
  virtual ~Quantizer() = default;

  // Fatal unless max >= 0 and 1 <= nbits <= 32.
  virtual void init(float max, int nbits);
  virtual bool is_initialized() const { return nbits_ != 0; }
  virtual float max() const { return max_; }
  virtual int nbits() const { return nbits_; }
  virtual uint32_t Encode(float value) const = 0;
  virtual float Decode(uint32_t code) const = 0;

 protected:
  float max_ = 0;
  int32_t nbits_ = 0;  // 0: not initialised
};

// 2^nbits equal bins over [0, max]; what the language model uses.
class EqualSizeBinQuantizer : public Quantizer {
 public:
  EqualSizeBinQuantizer() = default;
  EqualSizeBinQuantizer(float max, int nbits) { init(max, nbits); }

  void init(float max, int nbits) override;
  // Halves round up; not-a-number gives 0.
  uint32_t Encode(float value) const override;
  // Fatal for a code above max_encoded().
  float Decode(uint32_t code) const override;

  uint32_t max_encoded() const { return max_encoded_; }
  float bin_size() const { return bin_size_; }

 private:
  uint32_t max_encoded_ = 0;
  float bin_size_ = 0;
};

// Equal bins of at most 8 bits, decoded through a table.
class UpTo8BitEqualSizeBinQuantizer : public Quantizer {
 public:
  UpTo8BitEqualSizeBinQuantizer() = default;
  UpTo8BitEqualSizeBinQuantizer(float max, int nbits) { init(max, nbits); }

  // Fatal above 8 bits; rebuilds the table.
  void init(float max, int nbits) override;
  bool is_initialized() const override;
  // The nearest table value, ties to the lower code.
  uint32_t Encode(float value) const override;
  float Decode(uint32_t code) const override;

  int num() const { return num_; }
  const float* table() const { return table_.get(); }

 private:
  int32_t num_ = 0;
  std::unique_ptr<float[]> table_;
};

// A codebook: decoded values and bin lower edges, each given once.
class TableQuantizer : public Quantizer {
 public:
  static constexpr int kMaxNumCodes = 65536;

  TableQuantizer() = default;
  // Fatal above 16 bits.
  TableQuantizer(float max, int nbits);

  // Fixes the codebook size (and, on a fresh quantiser, the width); false
  // with a log line when num_codes does not fit.
  bool CheckOrSetCodebookSize(int num_codes);
  // Strictly increasing decoded values.
  void InitDecodingTable(const float* codes, int num_codes);
  // Strictly increasing lower bin edges.
  void InitEncodingTable(const float* edges, int num_codes);
  // Fatal below the first edge or without an encoding table.
  uint32_t Encode(float value) const override;
  float Decode(uint32_t code) const override;

  int num() const { return num_; }

 private:
  int32_t num_ = 0;
  std::unique_ptr<float[]> table_;
  std::unique_ptr<float[]> encoding_table_;
};

// Counts on a logarithmic scale: the first codes decode to small integers,
// the rest to powers of base() up to about max.
class LogCountQuantizer : public Quantizer {
 public:
  static constexpr int kMinNBits = 2;
  static constexpr int kMaxNBits = 16;

  LogCountQuantizer() = default;
  LogCountQuantizer(float max, int nbits) { init(max, nbits); }

  // Once only; 2 to 16 bits.
  void init(float max, int nbits) override;
  // The nearest table value, ties to the higher code; fatal below 0.
  uint32_t Encode(float value) const override;
  float Decode(uint32_t code) const override;

  float RelativeErrorBound() const;
  // The fewest bits (at least 2) whose codes reach max_count with steps of
  // at most 1 + error_rate.
  static int GetNBitsForErrorRateAndMaxCount(float error_rate, float max_count);

  double base() const { return base_; }
  int num() const { return num_; }
  const float* table() const { return table_.get(); }

 private:
  double base_ = 0;
  int32_t num_ = 0;
  std::unique_ptr<float[]> table_;
};

#endif  // NLP_COMMON_INTERNAL_QUANTIZER_H_
