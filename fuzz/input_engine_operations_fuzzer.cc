// The input engine's operations in sequence, as a host calls them, on the
// engine tests' model package: typing, bulk input, separators, deletion,
// candidates (fill, highlight, select, delete), range and text selection,
// unconversion, token selection, predictions, batch editing, resets and a
// user switch. Input: a model byte (fuzz/input_engine_operations.h), then
// operations with their arguments.
//
// After every operation the engine's readers must agree with each other,
// else the target stops: candidate and segment ranges lie inside the input
// and a candidate's segments cover its range in order; the composition's
// segments cover the input from vertex 0 in order, and only segments inside
// the converted range are converted; a candidate the engine reports selected
// is converted and its text is where the composition continues at its start.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/strings/str_replace.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/input_engine_operations.h"
#include "fuzz/quiet_logs.h"
#include "fuzz/scratch_dir.h"
#include "i18n/input/engine/hmm/internal/decoder/engine_model_testing.h"
#include "i18n/input/engine/hmm/internal/decoder/hmm_engine_factory.h"
#include "i18n/input/engine/hmm/internal/decoder/hmm_engine_interface.h"
#include "i18n/input/engine/hmm/internal/decoder/scheme_utils.h"
#include "i18n/input/engine/hmm/internal/decoder/segment.h"
#include "i18n/input/engine/hmm/internal/decoder/token.h"

namespace {

namespace hmm = ::i18n_input::engine::hmm;
namespace model = ::i18n_input::engine::hmm::engine_model_testing;
using Range = hmm::HmmEngineInterface::Range;

constexpr int kMaxOperations = 64;
constexpr int kCheckedCandidates = 32;
constexpr uint8_t kLetterCount =
    sizeof(lw_fuzz::kEngineLetters) / sizeof(lw_fuzz::kEngineLetters[0]);

model::EngineModelOptions OptionsOf(int variant) {
  model::EngineModelOptions options;
  options.predicts_from_system_dictionary = true;
  // Two readings of "abc" besides "AB C": "A BC" and "A B C".
  options.extra_words = {{{"a"}, "A", 10}, {{"b"}, "B", 10},
                         {{"b", "c"}, "BC", 5}};
  switch (variant) {
    case lw_fuzz::kWordTagModel:
      options.word_boundary_tags = true;
      options.extra_words.push_back({{"{", "a", "b", "}"}, "{AB}"});
      options.extra_words.push_back({{"{", "c", "}"}, "{C}"});
      options.extra_words.push_back({{"{", "a", "}"}, "{A}", 10});
      break;
    case lw_fuzz::kNoViterbiModel:
      options.viterbi_nodes_per_vertex = 0;
      break;
    default:
      break;
  }
  return options;
}

// One factory per model, the model written once; user "v" has the
// settings of the next model, user "w" none at all.
hmm::HmmEngineFactory* FactoryOf(int variant) {
  static hmm::HmmEngineFactory* const* const factories = [] {
    auto** made = new hmm::HmmEngineFactory*[lw_fuzz::kEngineModelVariantCount];
    for (int i = 0; i < lw_fuzz::kEngineModelVariantCount; ++i) {
      const std::string directory =
          (lw_fuzz::ScratchDir("input_engine_operations_fuzzer") /
           std::to_string(i))
              .string();
      std::filesystem::create_directories(directory);
      CHECK(model::WriteEngineModel(directory, OptionsOf(i)));
      made[i] = new hmm::HmmEngineFactory;
      CHECK(hmm::EnrollDataSchemeFromFile(
          directory + "/" + model::kDataSchemeFile, hmm::AUTOMATIC_SCHEME_FILE,
          directory, made[i]));
      CHECK(hmm::EnrollSettingSchemeFromFile(
          directory + "/" + model::kSettingSchemeFile,
          hmm::AUTOMATIC_SCHEME_FILE, "", "u", made[i]));
      const int other = (i + 1) % lw_fuzz::kEngineModelVariantCount;
      CHECK(hmm::EnrollSettingSchemeFromBuffer(
          model::kSettingSchemeFile,
          model::EngineModelSettingScheme(OptionsOf(other))
              .SerializeAsString(),
          hmm::AUTOMATIC_SCHEME_FILE, "", "v", made[i]));
    }
    return made;
  }();
  return factories[variant];
}

class OperationRunner {
 public:
  OperationRunner(hmm::HmmEngineInterface* engine, lw_fuzz::FuzzInput* input)
      : engine_(engine), input_(input) {}

  void Run(uint8_t operation);
  void CheckReaders();

 private:
  int LastInputVertex() { return engine_->GetDecodingRange().end; }
  int Position() {
    const uint8_t byte = input_->Byte();
    if (byte == 0xff) return 0x7fff;
    return static_cast<int>(byte % (LastInputVertex() + 3)) - 1;
  }
  Range RangeArgument() {
    const int start = Position();
    return {start, Position()};
  }
  int Index(int count) {
    return static_cast<int>(input_->Byte() % (count + 2)) - 1;
  }
  std::string Letter() {
    return lw_fuzz::kEngineLetters[input_->Byte() % kLetterCount];
  }
  std::string Text() {
    std::string text;
    for (uint8_t n = input_->Byte() % 9; n > 0; --n) text += Letter();
    return text;
  }
  hmm::InputType StepType() {
    static constexpr hmm::InputType kTypes[] = {0, 2, 3};
    return kTypes[input_->Byte() % 3];
  }
  std::vector<hmm::ScoredTokenSequence> Sequences();
  Range BulkRange();
  void CheckSelected(const std::string& text, const Range& range);
  void CheckSegmentTokens(const hmm::Token* token, const Range& within);

  hmm::HmmEngineInterface* const engine_;
  lw_fuzz::FuzzInput* const input_;
  Range last_bulk_range_ = {0, 0};
};

std::vector<hmm::ScoredTokenSequence> OperationRunner::Sequences() {
  std::vector<hmm::ScoredTokenSequence> sequences(1 + input_->Byte() % 3);
  for (hmm::ScoredTokenSequence& sequence : sequences) {
    for (uint8_t n = input_->Byte() % 4; n > 0; --n) {
      hmm::InputToken token;
      token.text = Letter();
      sequence.tokens.push_back(token);
    }
    sequence.score = -static_cast<float>(input_->Byte() % 8);
  }
  return sequences;
}

Range OperationRunner::BulkRange() {
  switch (input_->Byte() % 3) {
    case 0:
      return {LastInputVertex(), LastInputVertex()};
    case 1:
      return last_bulk_range_;
    default:
      return RangeArgument();
  }
}

void OperationRunner::Run(uint8_t operation) {
  switch (operation % lw_fuzz::kEngineOperationCount) {
    case lw_fuzz::kAppendStep: {
      std::vector<hmm::ScoredInput> inputs(1 + input_->Byte() % 3);
      for (hmm::ScoredInput& alternative : inputs) {
        alternative.text = Letter();
        alternative.score = -static_cast<float>(input_->Byte() % 8);
      }
      const int reached = engine_->Append(inputs, StepType());
      CHECK(reached == -1 || reached == LastInputVertex())
          << "Append reached " << reached;
      break;
    }
    case lw_fuzz::kAppendText: {
      hmm::ScoredInput text;
      text.text = Text();
      CHECK_GE(engine_->Append({text}, 4), -1);
      break;
    }
    case lw_fuzz::kAddInputEdge: {
      const Range range = RangeArgument();
      hmm::ScoredInput input;
      input.text = Letter();
      engine_->AddInputEdge(range.start, range.end, input, StepType());
      break;
    }
    case lw_fuzz::kBulkInput:
    case lw_fuzz::kBulkInputTargetTokens: {
      const std::vector<hmm::ScoredTokenSequence> sequences = Sequences();
      const Range range = BulkRange();
      const Range done =
          operation % lw_fuzz::kEngineOperationCount == lw_fuzz::kBulkInput
              ? engine_->BulkInput(sequences, range)
              : engine_->BulkInputTargetTokens(sequences, range);
      if (done.start >= 0) {
        CHECK_EQ(done.end, LastInputVertex()) << "bulk input range";
        last_bulk_range_ = done;
      }
      break;
    }
    case lw_fuzz::kSetSeparator: {
      const int position = Position();
      engine_->SetSeparator(position, input_->Byte() % 4);
      break;
    }
    case lw_fuzz::kSetTokenSeparator: {
      const int position = Position();
      if (input_->Byte() & 1) {
        engine_->SetTokenSeparator(position);
      } else {
        engine_->RemoveTokenSeparator(position);
      }
      engine_->HasTokenSeparator(position);
      engine_->GetSeparator(position);
      break;
    }
    case lw_fuzz::kDelete: {
      const int before = LastInputVertex();
      const Range range = RangeArgument();
      if (engine_->Delete(range)) {
        CHECK_LE(LastInputVertex(), before) << "Delete grew the input";
      }
      break;
    }
    case lw_fuzz::kFillCandidateList: {
      const Range range = RangeArgument();
      const bool filled = engine_->FillCandidateList(range);
      CHECK(!filled || engine_->GetCandidateCount() > 0)
          << "a filled list without candidates";
      break;
    }
    case lw_fuzz::kHighlightCandidate: {
      const int index = Index(engine_->GetCandidateCount());
      if (engine_->HighlightCandidate(index)) {
        CHECK_EQ(engine_->GetHighlightedCandidate(), index);
      }
      break;
    }
    case lw_fuzz::kSelectCandidate: {
      const int index = Index(engine_->GetCandidateCount());
      const std::string text = engine_->GetCandidateString(index);
      const Range range = engine_->GetCandidateRange(index);
      if (engine_->SelectCandidate(index)) CheckSelected(text, range);
      break;
    }
    case lw_fuzz::kDeleteCandidate: {
      const int index = Index(engine_->GetCandidateCount());
      if (engine_->DeleteCandidate(index)) {
        CHECK_EQ(engine_->GetCandidateCount(), 0) << "list kept after delete";
      }
      break;
    }
    case lw_fuzz::kSelectRange:
      engine_->SelectRange(RangeArgument());
      break;
    case lw_fuzz::kSelectRangeText: {
      const Range range = RangeArgument();
      const std::string text =
          input_->Byte() & 1
              ? engine_->GetCandidateString(
                    Index(engine_->GetCandidateCount()))
              : Text();
      engine_->SelectRangeText(range, text);
      break;
    }
    case lw_fuzz::kUnconvertSegments: {
      const int start = Position();
      const int end = input_->Byte() & 1
                          ? engine_->GetConvertedSegmentsRange().end
                          : Position();
      engine_->UnconvertSegments({start, end});
      break;
    }
    case lw_fuzz::kSelectTokens: {
      const int segment = Index(engine_->GetSegmentCount());
      std::vector<hmm::Token> tokens;
      if (input_->Byte() & 1) {
        hmm::Token bogus;
        bogus.range = RangeArgument();
        tokens.push_back(bogus);
      }
      const int count = input_->Byte() % 4;
      for (int i = 0; i < count; ++i) {
        const hmm::Token* token = engine_->GetSegmentToken(segment, i);
        if (token != nullptr) tokens.push_back(*token);
      }
      const int handled = engine_->SelectTokens(tokens);
      CHECK(handled >= 0 && handled <= static_cast<int>(tokens.size()));
      break;
    }
    case lw_fuzz::kUnselectTokens:
      engine_->UnselectTokens(RangeArgument());
      break;
    case lw_fuzz::kFillTokenCandidates: {
      const Range range = RangeArgument();
      engine_->FillTokenCandidateList(range);
      const int index = Index(engine_->GetTokenCandidateCount());
      engine_->GetTokenCandidateString(index);
      engine_->GetTokenCandidateRange(index);
      engine_->SelectTokenCandidate(index);
      break;
    }
    case lw_fuzz::kFillPredictions: {
      engine_->FillPredictionCandidateList();
      for (int i = 0; i < engine_->GetPredictionCandidateCount(); ++i) {
        CHECK(!engine_->GetPredictionCandidateString(i).empty())
            << "an empty prediction";
        engine_->GetPredictionCandidateContextLength(i);
      }
      break;
    }
    case lw_fuzz::kBeginBatchEditing:
      engine_->BeginBatchEditing();
      break;
    case lw_fuzz::kEndBatchEditing:
      engine_->EndBatchEditing();
      break;
    case lw_fuzz::kReset:
      engine_->Reset();
      CHECK_EQ(LastInputVertex(), 0) << "Reset kept input";
      break;
    case lw_fuzz::kResetUserId: {
      static const char* const kUsers[] = {"u", "v", "w"};
      engine_->ResetUserId(kUsers[input_->Byte() % 3]);
      break;
    }
    case lw_fuzz::kRefreshData:
      engine_->RefreshData();
      break;
  }
}

// The selected candidate is converted and the composition continues at its
// start with its text (word separators aside).
void OperationRunner::CheckSelected(const std::string& text,
                                    const Range& range) {
  CHECK_GE(engine_->GetConvertedSegmentsRange().end, range.end)
      << "a selected candidate beyond the converted range";
  const int segments = engine_->GetSegmentCount();
  if (segments == 0) return;  // decoding pending in a batch edit
  std::string composed;
  bool started = false;
  for (int i = 0; i < segments; ++i) {
    const Range segment = engine_->GetSegmentRange(i);
    if (segment.start == range.start) started = true;
    if (started) composed += engine_->GetSegmentConvertedString(i);
  }
  CHECK(started) << "no segment starts where the selected candidate does";
  const std::string words = absl::StrReplaceAll(text, {{" ", ""}});
  CHECK_EQ(composed.compare(0, words.size(), words), 0)
      << "selected \"" << text << "\", composed \"" << composed << "\"";
}

void OperationRunner::CheckSegmentTokens(const hmm::Token* token,
                                         const Range& within) {
  CHECK(token != nullptr);
  const Range range = engine_->GetTokenRange(token);
  CHECK(range.start >= within.start && range.end <= within.end)
      << "token (" << range.start << ", " << range.end << ") outside ("
      << within.start << ", " << within.end << ")";
  engine_->GetTokenString(token);
  engine_->GetTokenConfidentString(token);
  engine_->GetTokenNormalizedString(token);
  engine_->GetTokenCategory(token);
  for (int i = 0; i < engine_->GetTokenInputUnitCount(token); ++i) {
    const hmm::InputUnit* unit = engine_->GetTokenInputUnit(token, i);
    CHECK(unit != nullptr);
    const Range unit_range = engine_->GetInputUnitRange(unit);
    CHECK(unit_range.start >= range.start && unit_range.end <= range.end)
        << "input unit outside its token";
    engine_->GetInputUnitString(unit);
    engine_->GetInputUnitConfidentString(unit);
    engine_->IsInputUnitConfident(unit);
    engine_->IsInputUnitEmpty(unit);
  }
}

void OperationRunner::CheckReaders() {
  const int last = LastInputVertex();
  CHECK_EQ(engine_->GetDecodingRange().start, 0);
  const Range converted = engine_->GetConvertedSegmentsRange();
  CHECK(converted.start == 0 && converted.end >= 0 && converted.end <= last)
      << "converted range (" << converted.start << ", " << converted.end
      << ") of input to " << last;

  const int candidates =
      std::min(engine_->GetCandidateCount(), kCheckedCandidates);
  for (int i = 0; i < candidates; ++i) {
    engine_->GetCandidateString(i);
    engine_->GetCandidateAnnotation(i);
    engine_->IsCandidateDuplicated(i);
    engine_->IsCandidateFromSingleDataSource(i);
    engine_->GetCandidateRankingScore(i);
    engine_->GetCandidateTokenFeatureCount(i, 1 + i % 7);
    const Range range = engine_->GetCandidateRange(i);
    CHECK(range.start >= 0 && range.start < range.end && range.end <= last)
        << "candidate " << i << " (" << range.start << ", " << range.end
        << ") of input to " << last;
    int reached = range.start;
    for (int j = 0; j < engine_->GetCandidateSegmentCount(i); ++j) {
      const hmm::Segment* segment = engine_->GetCandidateSegment(i, j);
      CHECK(segment != nullptr);
      CHECK(segment->range().start >= reached &&
            segment->range().end <= range.end)
          << "candidate segment out of order";
      reached = segment->range().end;
    }
    reached = range.start;
    for (int j = 0; j < engine_->GetCandidateTokenCount(i); ++j) {
      const hmm::Token* token = engine_->GetCandidateToken(i, j);
      CHECK(token != nullptr);
      const Range token_range = engine_->GetTokenRange(token);
      CHECK(token_range.start >= reached && token_range.end <= range.end)
          << "candidate token out of order";
      reached = token_range.end;
    }
  }

  const int segments = engine_->GetSegmentCount();
  int reached = 0;
  for (int i = 0; i < segments; ++i) {
    const Range range = engine_->GetSegmentRange(i);
    CHECK(range.start == reached && range.end > range.start)
        << "segment " << i << " (" << range.start << ", " << range.end
        << ") after vertex " << reached;
    reached = range.end;
    engine_->GetSegmentConvertedString(i);
    if (engine_->IsSegmentConverted(i)) {
      CHECK_LE(range.end, converted.end)
          << "a converted segment beyond the converted range";
    }
    for (int j = 0; j < engine_->GetSegmentTokenCount(i); ++j) {
      CheckSegmentTokens(engine_->GetSegmentToken(i, j), range);
    }
  }
  if (segments > 0) {
    CHECK_EQ(reached, last) << "the segments end before the input";
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lw_fuzz::QuietLogs();
  lw_fuzz::FuzzInput input(data, size);
  hmm::HmmEngineFactory* const factory =
      FactoryOf(input.Byte() % lw_fuzz::kEngineModelVariantCount);
  const std::unique_ptr<hmm::HmmEngineInterface> engine =
      factory->CreateEngine(model::kEngineId, "u");
  CHECK(engine != nullptr);
  OperationRunner runner(engine.get(), &input);
  for (int i = 0; i < kMaxOperations && !input.empty(); ++i) {
    runner.Run(input.Byte());
    runner.CheckReaders();
  }
  return 0;
}
