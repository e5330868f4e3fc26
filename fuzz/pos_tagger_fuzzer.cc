// Part-of-speech tagger models and compound-splitter messages as packages
// carry them. Byte 0 is a flag: even, byte 1 gives the length n of a
// sentence (the next n bytes, words split at spaces) and the rest is a
// tagger's memory image, copied into a heap block of exactly its size;
// odd, the rest is parsed as each decompounding message. Properties: nothing
// stops the process or reads outside the input; the tagger is invalid (and
// writes nothing) or Analyze returns, writing only tags of its tag map; a
// decompounding message that parses serialises to bytes that parse to an
// equal message.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/log/globals.h"
#include "absl/strings/str_split.h"
#include "absl/strings/string_view.h"
#include "fuzz/fuzz_input.h"
#include "nlp/kelp/components/common/mobile/in_memory_model.h"
#include "nlp/kelp/components/common/mobile/term_frequency_map.h"
#include "nlp/kelp/components/postags/mobile/pos_tagger.h"
#include "nlp/kelp/decompounder/compound_vocabularies.pb.h"
#include "nlp/kelp/mobile/sentence.pb.h"

namespace {

using ::nlp_kelp::mobile::DataBlobView;
using ::nlp_kelp::mobile::ScopedInMemoryModel;
using ::nlp_kelp::mobile::Sentence;
using ::nlp_kelp::mobile::SimplePOSTagger;

void FuzzTagger(absl::string_view words, absl::string_view image) {
  ScopedInMemoryModel context("fuzz-pos", image);
  const SimplePOSTagger tagger(&context);
  Sentence sentence;
  for (absl::string_view word : absl::StrSplit(words, ' ')) {
    auto* token = sentence.add_token();
    token->set_word(std::string(word));
    token->set_start(0);
    token->set_end(0);
  }
  const bool analyzed = tagger.Analyze(&sentence);
  if (!tagger.IsValid()) CHECK(!analyzed);
  std::set<std::string> tags;
  if (tagger.IsValid()) {
    const DataBlobView map = GetBytesForInput(&context, "tag-map");
    std::vector<std::string> terms;
    CHECK(nlp_kelp::mobile::ReadTermsFromTermFrequencyMap(
        absl::string_view(static_cast<const char*>(map.data()), map.size()),
        &terms));
    tags.insert(terms.begin(), terms.end());
  }
  for (const auto& token : sentence.token()) {
    if (token.has_tag()) CHECK(tags.count(token.tag()) > 0);
  }
}

template <typename Message>
void CheckRoundTrip(absl::string_view bytes) {
  Message message;
  if (!message.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
    return;
  }
  const std::string written = message.SerializeAsString();
  Message reread;
  CHECK(reread.ParseFromString(written));
  CHECK_EQ(reread.SerializeAsString(), written);
}

void FuzzCompoundMessages(absl::string_view bytes) {
  CheckRoundTrip<nlp::CompoundWeights>(bytes);
  CheckRoundTrip<nlp::CompoundMorphemes>(bytes);
  CheckRoundTrip<nlp::CompoundVocabulary>(bytes);
  CheckRoundTrip<nlp::CompoundVocabularies>(bytes);
  CheckRoundTrip<nlp::CompoundPhaseSpec>(bytes);
  CheckRoundTrip<nlp::CompoundParameterSpec>(bytes);
  CheckRoundTrip<nlp::CompoundFinalizeParameterSpec>(bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    absl::SetMinLogLevel(absl::LogSeverityAtLeast::kFatal);
    return true;
  }();
  (void)quiet;
  if (size == 0) return 0;
  const bool compound = data[0] & 1;
  size_t at = 1;
  absl::string_view words;
  if (!compound) {
    const size_t n = size > 1 ? std::min<size_t>(data[1], size - 2) : 0;
    at = size > 1 ? 2 : 1;
    words = absl::string_view(reinterpret_cast<const char*>(data) + at, n);
    at += n;
  }
  const lw_fuzz::ExactCopy block(
      absl::string_view(reinterpret_cast<const char*>(data) + at, size - at));
  const absl::string_view rest = block.view();
  if (compound) {
    FuzzCompoundMessages(rest);
  } else {
    FuzzTagger(words, rest);
  }
  return 0;
}
