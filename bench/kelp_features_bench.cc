// The neural toolkit's feature path: the string hash of hashed features
// against farmhash's Fingerprint32 (the reference: like ours, its values
// are the same in every build, so stored models may rely on them) and,
// as figures only, absl::Hash and std::hash, whose values may change
// between builds; and extraction through "offset" locators (the
// segmenter's shape: seven positions around each token) against a plain
// loop that reads the same workspace.
//
// Our hash is MurmurHash2, which trained models use: each 4-byte step
// multiplies the running value and so waits for the step before it, where
// Fingerprint32 keeps several independent lanes. The values must not
// change, so the chain stays.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "absl/hash/hash.h"
#include "absl/strings/string_view.h"
#include "benchmark/benchmark.h"
#include "farmhash.h"
#include "nlp/kelp/components/common/mobile/feature_extractor.h"
#include "nlp/kelp/components/common/mobile/hash.h"
#include "nlp/kelp/components/common/mobile/sentence_features.h"
#include "nlp/kelp/components/common/mobile/task_context.h"
#include "nlp/kelp/mobile/sentence.pb.h"

namespace nlp_kelp::mobile {

// "bench-length": the byte length of the word at the focus, from a shared
// workspace; nothing outside the sentence.
class BenchLengthFeature : public SentenceFeature {
 public:
  static void RegisterClass();
  bool Init(TaskContext* context) override {
    set_feature_type(new NumericFeatureType(name(), 64));
    return true;
  }
  void RequestWorkspaces(WorkspaceRegistry* registry) override {
    index_ = registry->Request<VectorIntWorkspace>("bench-length");
  }
  void Preprocess(WorkspaceSet* workspaces,
                  const Sentence* sentence) const override {
    if (workspaces->Has<VectorIntWorkspace>(index_)) return;
    auto* lengths = new VectorIntWorkspace(sentence->token_size());
    for (int i = 0; i < sentence->token_size(); ++i) {
      lengths->set_element(i, sentence->token(i).word().size());
    }
    workspaces->Set(index_, lengths);
  }
  FeatureValue Compute(const WorkspaceSet& workspaces, const Sentence& sentence,
                       int focus) const override {
    if (focus < 0 || focus >= sentence.token_size()) return -1;
    return workspaces.Get<VectorIntWorkspace>(index_).element(focus);
  }

 private:
  int index_ = -1;
};
KELPM_REGISTER_CLASS(SentenceFeature, "bench-length", BenchLengthFeature);

}  // namespace nlp_kelp::mobile

namespace {

using nlp_kelp::mobile::FeatureVector;
using nlp_kelp::mobile::Sentence;
using nlp_kelp::mobile::SentenceExtractor;
using nlp_kelp::mobile::SentenceFeature;
using nlp_kelp::mobile::TaskContext;
using nlp_kelp::mobile::VectorIntWorkspace;
using nlp_kelp::mobile::WorkspaceRegistry;
using nlp_kelp::mobile::WorkspaceSet;

std::string Data(size_t n) {
  std::string data(n, '\0');
  uint32_t x = 12345;
  for (char& c : data) {
    x = x * 1103515245 + 12345;
    c = static_cast<char>('a' + (x >> 24) % 26);
  }
  return data;
}

void BM_Hash32(benchmark::State& state) {
  const std::string data = Data(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        nlp_kelp::mobile::utils::Hash32(data.data(), data.size(), 0xBEEF));
  }
  state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_Hash32)->Arg(4)->Arg(16)->Arg(1024);

void BM_FarmhashFingerprint32(benchmark::State& state) {
  const std::string data = Data(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(util::Fingerprint32(data.data(), data.size()));
  }
  state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_FarmhashFingerprint32)->Arg(4)->Arg(16)->Arg(1024);

void BM_AbslHash(benchmark::State& state) {
  const std::string data = Data(state.range(0));
  const absl::Hash<absl::string_view> hash;
  for (auto _ : state) {
    benchmark::DoNotOptimize(hash(absl::string_view(data)));
  }
  state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_AbslHash)->Arg(4)->Arg(16)->Arg(1024);

void BM_StdHash(benchmark::State& state) {
  const std::string data = Data(state.range(0));
  const std::hash<std::string> hash;
  for (auto _ : state) benchmark::DoNotOptimize(hash(data));
  state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_StdHash)->Arg(4)->Arg(16)->Arg(1024);

constexpr int kTokens = 40;
constexpr int kOffsets[] = {-3, -2, -1, 0, 1, 2, 3};

Sentence BenchSentence() {
  Sentence sentence;
  for (int i = 0; i < kTokens; ++i) {
    sentence.add_token()->set_word(std::string(1 + i % 7, 'x'));
  }
  return sentence;
}

// Every token of a sentence, the seven features of each.
void BM_ExtractThroughOffsets(benchmark::State& state) {
  SentenceExtractor extractor;
  TaskContext context;
  std::string fel;
  for (const int offset : kOffsets) {
    fel += "offset(" + std::to_string(offset) + ").bench-length ";
  }
  bool ok = extractor.Parse(fel);
  for (SentenceFeature* function : extractor.functions()) {
    ok = ok && function->Setup(&context);
  }
  ok = ok && extractor.Init(&context);
  if (!ok) {
    state.SkipWithError("extractor refused its expression");
    return;
  }
  WorkspaceRegistry registry;
  for (SentenceFeature* function : extractor.functions()) {
    function->RequestWorkspaces(&registry);
  }
  const Sentence sentence = BenchSentence();
  WorkspaceSet workspaces;
  FeatureVector features;
  for (auto _ : state) {
    workspaces.Reset(registry);
    for (const SentenceFeature* function : extractor.functions()) {
      function->Preprocess(&workspaces, &sentence);
    }
    for (int focus = 0; focus < kTokens; ++focus) {
      features.clear();
      extractor.ExtractFeatures(workspaces, sentence, focus, &features);
      benchmark::DoNotOptimize(features.value(0));
    }
  }
  state.SetItemsProcessed(state.iterations() * kTokens);
}
BENCHMARK(BM_ExtractThroughOffsets);

// The same values from a plain loop over one precomputed vector.
void BM_PlainLoop(benchmark::State& state) {
  const Sentence sentence = BenchSentence();
  std::vector<int64_t> features;
  features.reserve(std::size(kOffsets));
  for (auto _ : state) {
    VectorIntWorkspace lengths(sentence.token_size());
    for (int i = 0; i < sentence.token_size(); ++i) {
      lengths.set_element(i, sentence.token(i).word().size());
    }
    for (int focus = 0; focus < kTokens; ++focus) {
      features.clear();
      for (const int offset : kOffsets) {
        const int position = focus + offset;
        if (position >= 0 && position < kTokens) {
          features.push_back(lengths.element(position));
        }
      }
      benchmark::DoNotOptimize(features.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kTokens);
}
BENCHMARK(BM_PlainLoop);

}  // namespace
