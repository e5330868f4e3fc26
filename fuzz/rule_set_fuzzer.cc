// The three rule-set files (NMT rapid response, fallback to the
// phrase-based decoder, STT rapid response) from bytes, each input tried as
// all three. Create succeeds exactly when the bytes parse, and the
// constructor form then behaves the same; a rule's own source gives the
// STT rule's target; NMT rules keep the alignment one row per source token
// and one entry per target token.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "translating/offline/rapid_response/fallback_to_pb.h"
#include "translating/offline/rapid_response/fallback_to_pb.pb.h"
#include "translating/offline/rapid_response/nmt_rapid_response.h"
#include "translating/offline/rapid_response/nmt_rapid_response.pb.h"
#include "translating/offline/rapid_response/stt_rapid_response.h"
#include "translating/offline/rapid_response/stt_rapid_response.pb.h"

namespace {

namespace to = ::translating::offline;

void CheckStt(const std::string& bytes) {
  to::STTRapidResponseRules rules;
  const bool parses = rules.ParseFromString(bytes);
  auto created = to::STTRapidResponse::Create(bytes);
  CHECK_EQ(created.ok(), parses);
  to::STTRapidResponse constructed(bytes);
  if (!parses) {
    std::string target = "kept";
    CHECK(!constructed.ApplyRules("", &target));
    CHECK_EQ(target, "kept");
    return;
  }
  for (int i = 0; i < rules.rules_size() && i < 16; ++i) {
    const auto& rule = rules.rules(i);
    std::string a, b;
    CHECK_EQ((*created)->ApplyRules(rule.source(), &a),
             constructed.ApplyRules(rule.source(), &b));
    CHECK_EQ(a, b);
    // The first rule with this source decides.
    int first = 0;
    while (rules.rules(first).source() != rule.source()) ++first;
    std::string target;
    if ((*created)->ApplyRules(rule.source(), &target)) {
      CHECK_EQ(target, rules.rules(first).target());
    }
  }
}

void CheckFallback(const std::string& bytes) {
  to::FallbackToPBRules rules;
  const bool parses = rules.ParseFromString(bytes);
  auto created = to::FallbackToPB::Create(bytes);
  CHECK_EQ(created.ok(), parses);
  to::FallbackToPB constructed(bytes);
  std::vector<std::string> sentences = {"", "word", "two words",
                                        "A longer sentence, with marks."};
  for (int i = 0; i < rules.rules_size() && i < 8; ++i) {
    if (rules.rules(i).has_sub_str_match()) {
      sentences.push_back(rules.rules(i).sub_str_match().source_pattern());
    }
  }
  for (const std::string& sentence : sentences) {
    const bool matches = constructed.Match(sentence);
    if (parses) CHECK_EQ((*created)->Match(sentence), matches) << sentence;
    if (!parses) CHECK(!matches);
  }
}

void CheckNmt(const std::string& bytes, bool ignore_spaces) {
  to::NMTRapidResponseRules rules;
  const bool parses = rules.ParseFromString(bytes);
  auto created = to::NMTRapidResponse::Create(bytes, ignore_spaces);
  CHECK_EQ(created.ok(), parses);
  if (!parses) return;
  for (int i = 0; i < rules.rules_size() && i < 8; ++i) {
    const auto& rule = rules.rules(i);
    const std::vector<std::string> source = {"a", rule.source(), "b"};
    std::vector<std::string> target = {"x", rule.bad_target(), "y",
                                       rule.bad_target()};
    std::vector<std::vector<float>> align(
        source.size(), std::vector<float>(target.size(), 1.0f));
    (*created)->ApplyRules(source, &target, &align);
    CHECK_EQ(align.size(), source.size());
    for (const auto& row : align) CHECK_EQ(row.size(), target.size());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  CheckStt(bytes);
  CheckFallback(bytes);
  CheckNmt(bytes, size % 2 == 0);
  return 0;
}
