#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/synchronization/blocking_counter.h"
#include "nlp/pagelight/nmt_decoder/nmt_decoder_options.pb.h"
#include "nlp/pagelight/nmt_decoder/offline_batch_decoder.h"
#include "nlp/pagelight/nmt_decoder/offline_greedy_decoder_eigen.h"
#include "thread/threadpool.h"

namespace corvin_nmt {

using translating::offline::DecodeOut;

OfflineBatchDecoderSpec::OfflineBatchDecoderSpec(
    const nlp::NMTDecoderOptions& options)
    : OfflineGreedyDecoderSpec(options),
      num_buckets(options.num_buckets()),
      min_length(options.min_length()),
      log_length_factor(options.log_length_factor()),
      max_batch_size(options.max_batch_size()) {}

OfflineBatchDecoderEigen::OfflineBatchDecoderEigen() = default;

OfflineBatchDecoderEigen::OfflineBatchDecoderEigen(
    const OfflineBatchDecoderSpec& spec) {
  CHECK_OK(Load(spec));
}

absl::StatusOr<std::unique_ptr<OfflineBatchDecoderEigen>>
OfflineBatchDecoderEigen::Create(const OfflineBatchDecoderSpec& spec) {
  std::unique_ptr<OfflineBatchDecoderEigen> decoder(
      new OfflineBatchDecoderEigen());
  const absl::Status loaded = decoder->Load(spec);
  if (!loaded.ok()) return loaded;
  return decoder;
}

OfflineBatchDecoderEigen::~OfflineBatchDecoderEigen() = default;

absl::Status OfflineBatchDecoderEigen::Load(
    const OfflineBatchDecoderSpec& spec) {
  // The batching values are checked before the network is read.
  if (!(spec.num_buckets > 0)) {
    return absl::InvalidArgumentError("spec_.num_buckets > 0");
  }
  if (!(spec.min_length > 1)) {
    return absl::InvalidArgumentError("spec_.min_length > 1");
  }
  if (!(spec.log_length_factor > 0.0)) {
    return absl::InvalidArgumentError("spec_.log_length_factor > 0.0");
  }
  num_buckets_ = spec.num_buckets;
  min_length_ = spec.min_length;
  log_length_factor_ = spec.log_length_factor;
  max_batch_size_ = spec.max_batch_size;
  absl::StatusOr<std::unique_ptr<OfflineGreedyDecoderEigen>> greedy =
      OfflineGreedyDecoderEigen::Create(spec.greedy_spec());
  if (!greedy.ok()) return greedy.status();
  decoder_ = std::move(greedy).value();
  return absl::OkStatus();
}

int32_t OfflineBatchDecoderEigen::CalculateBatchIdx(int32_t length) const {
  const float x = static_cast<float>(length) / static_cast<float>(min_length_);
  if (x < 1.0f) return 0;
  const float bucket = std::floor(std::log(x) / log_length_factor_) + 1.0f;
  // Compared in float first: a narrow bucket width must not overflow the
  // conversion.
  if (!(bucket < static_cast<float>(num_buckets_ - 1))) {
    return num_buckets_ - 1;
  }
  return static_cast<int32_t>(bucket);
}

void OfflineBatchDecoderEigen::GenerateBatches(
    const std::vector<std::string>& inputs,
    std::vector<std::vector<Batch>>* batches, int32_t* num_batches) const {
  CHECK(batches != nullptr);
  batches->clear();
  batches->resize(num_buckets_);
  CHECK(num_batches != nullptr);
  *num_batches = 0;
  for (size_t i = 0; i < inputs.size(); ++i) {
    std::vector<std::string> words =
        OfflineGreedyDecoderEigen::ToWords(inputs[i]);
    std::vector<Batch>& bucket =
        (*batches)[CalculateBatchIdx(static_cast<int32_t>(words.size()))];
    if (bucket.empty() ||
        static_cast<int64_t>(bucket.back().inputs.size()) == max_batch_size_) {
      bucket.emplace_back();
      ++*num_batches;
    }
    bucket.back().inputs.push_back(std::move(words));
    bucket.back().out_indices.push_back(static_cast<int32_t>(i));
  }
}

void OfflineBatchDecoderEigen::DoOneBatch(
    const Batch& batch_info,
    std::vector<std::unique_ptr<DecodeOut>>* outputs) const {
  std::vector<std::unique_ptr<DecodeOut>> decode_outs;
  decoder_->Search(batch_info.inputs, &decode_outs);
  CHECK(batch_info.inputs.size() == decode_outs.size());
  for (size_t k = 0; k < decode_outs.size(); ++k) {
    const size_t out_idx = batch_info.out_indices[k];
    CHECK(out_idx < outputs->size());
    (*outputs)[out_idx] = std::move(decode_outs[k]);
  }
}

void OfflineBatchDecoderEigen::Decode(
    const std::vector<std::string>& sources, ThreadPool* pool,
    std::vector<std::unique_ptr<DecodeOut>>* out) {
  CHECK(out != nullptr);
  out->clear();
  if (sources.empty()) return;
  CHECK(decoder_ != nullptr) << "a decoder without a network";
  if (sources.size() == 1) {
    VLOG(1) << "Translating single input.";
    std::vector<std::unique_ptr<DecodeOut>> decode_outs;
    decoder_->Search(sources, &decode_outs);
    CHECK(decode_outs.size() == 1);
    out->push_back(std::move(decode_outs[0]));
    return;
  }

  std::vector<std::vector<Batch>> batches;
  int32_t num_batches = 0;
  GenerateBatches(sources, &batches, &num_batches);
  out->resize(sources.size());
  // Each task writes only the slots of its own batch; the list is sized
  // before the first task starts and the caller waits for the last.
  absl::BlockingCounter done(pool != nullptr ? num_batches : 0);
  for (size_t bucket = 0; bucket < batches.size(); ++bucket) {
    for (const Batch& batch : batches[bucket]) {
      VLOG(1) << "Batch translating " << batch.inputs.size()
              << " sentences in bucket " << bucket;
      if (pool == nullptr) {
        DoOneBatch(batch, out);
        continue;
      }
      pool->Schedule([this, &batch, out, &done] {
        DoOneBatch(batch, out);
        done.DecrementCount();
      });
    }
  }
  if (pool != nullptr) done.Wait();
}

namespace {

const bool registered = [] {
  RegisterOfflineBatchDecoderFactory(&OfflineBatchDecoderEigen::Create);
  return true;
}();

}  // namespace

}  // namespace corvin_nmt
