// The base class of preprocessing components, the options of one
// preprocessing call, and the factory that creates the components.
//
// A component is created by name from a specification (ComponentFactory),
// gets its option string once in Initialize, and is then run by the
// extended preprocessor in the pass of its mode: Split cuts texts into
// pieces, Tokenize rebuilds the tokens of segments, Annotate changes tokens
// in place. After Initialize a component is read-only, except for its
// counters, and serves any number of threads at once.
//
//   class PreprocShout : public nlp::PreprocComponent {
//    public:
//     PreprocShout() { SetMode(nlp::PREPROC_ANNOTATE); }
//     void Annotate(const nlp::ExtendedPreprocOptions& options,
//                   const std::vector<nlp::AnnotatableSegment*>& segments)
//         const override;
//   };
//   REGISTER_NLP_COMPONENT(PreprocComponent, PreprocShout);  // in nlp
#ifndef NLP_PREPROC_INTERNAL_PREPROC_COMPONENT_H_
#define NLP_PREPROC_INTERNAL_PREPROC_COMPONENT_H_

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/container/flat_hash_map.h"
#include "absl/container/node_hash_map.h"
#include "absl/status/status.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "i18n/languages/languages.pb.h"
#include "nlp/common/internal/nlp_component_registrar.h"
#include "nlp/components/component_factory.h"
#include "nlp/components/component_spec.h"
#include "nlp/preproc/internal/preproc_segment.h"
#include "nlp/protos/segment.pb.h"

namespace nlp {

// The passes, in the order in which they run. An arbitrary component runs
// in whatever pass is current.
enum PreprocComponentProcessMode : int32_t {
  PREPROC_SPLIT = 0,
  PREPROC_TOKENIZE = 1,
  PREPROC_ANNOTATE = 2,
  PREPROC_ARBITRARY = 3,
};

// "PREPROC_SPLIT" and so on; "" (and an error log) for other values.
std::string PreprocComponentProcessModeName(PreprocComponentProcessMode mode);

// The options of one preprocessing call; the same for every component of
// the call.
struct ExtendedPreprocOptions {
  // Keys of `options`.
  static constexpr char k2gender[] = "2gender";
  static constexpr char k2xx[] = "2xx";
  static constexpr char k4yy[] = "4yy";
  static constexpr char kBudget[] = "budget";
  static constexpr char kClearMockQueue[] = "clear_mock_queue";
  static constexpr char kConcatContext[] = "concat_context";
  static constexpr char kDataSources[] = "data_sources";
  static constexpr char kMock[] = "mock";
  static constexpr char kPreprocTodo[] = "preproc_todo";
  static constexpr char kRandomSeed[] = "random_seed";
  static constexpr char kStoreModes[] = "store_modes";
  static constexpr char kTags[] = "tags";

  ExtendedPreprocOptions() = default;
  // Both taken as they are.
  ExtendedPreprocOptions(i18n::languages::Language language,
                         const std::string& language_code);
  // The code is the language's code in the language-code tables.
  explicit ExtendedPreprocOptions(i18n::languages::Language language);
  // The language is the best match of the code as given; with `normalize`
  // the code is normalised for the translation models, and a normalised
  // "pt" means Portuguese.
  ExtendedPreprocOptions(const std::string& language_code, bool normalize);

  bool HasOption(absl::string_view key) const;
  // Copies the value when the key is present; `value` is left alone
  // otherwise.
  bool GetOption(absl::string_view key, std::string* value) const;
  // Adds the key=value pairs of an option string (':'-separated); keys
  // already present keep their values. A malformed string adds nothing.
  absl::Status AddOptions(absl::string_view option_string);

  i18n::languages::Language language = i18n::languages::UNKNOWN_LANGUAGE;
  std::string language_code = "und";
  // Clean the text up before cutting it into tokens.
  bool sanitize = true;
  bool normalize_after_upp2 = true;
  // Tokens get no byte offsets and the text is not kept as user input.
  bool skip_user_input = false;
  bool keep_custom_translation_tags = false;
  // The call serves a translation at run time.
  bool inference_mode = false;
  // The former name of inference_mode, still honoured.
  bool apply_operation = false;
  // Cut the text into segments at tabs.
  bool split_text_into_segments = true;
  std::map<std::string, std::string, std::less<>> options;
};

class PreprocComponent : public RegistrableNLPComponent {
 public:
  using CounterMap = absl::flat_hash_map<std::string, uint64_t>;
  using LookupMap = absl::node_hash_map<std::string, std::vector<std::string>>;

  PreprocComponent();
  ~PreprocComponent() override;
  PreprocComponent(const PreprocComponent&) = delete;
  PreprocComponent& operator=(const PreprocComponent&) = delete;

  // Reads the option string. A configuration error (unknown key, value
  // that does not parse, undecodable model, unknown sub-component) is
  // recorded with SetConfigurationError, never fatal: specifications come
  // from downloaded packages.
  virtual void Initialize(const std::string& options);
  // The base versions stop the process: a component runs only in the pass
  // it implements.
  virtual void Split(const ExtendedPreprocOptions& options,
                     SplittableSegment* segment) const;
  virtual void Tokenize(const ExtendedPreprocOptions& options,
                        const std::vector<TokenizableSegment*>& segments) const;
  virtual void Annotate(const ExtendedPreprocOptions& options,
                        const std::vector<AnnotatableSegment*>& segments) const;
  // True for every language when the component names none.
  virtual bool IsSupportedLanguage(i18n::languages::Language language) const;
  // For clients of a preprocessing service; none exists here.
  virtual void Lookup(const ExtendedPreprocOptions& options,
                      const std::vector<Segment>& segments,
                      LookupMap* served) const;
  virtual void CacheServedPairs(const LookupMap& served) const;
  // Run by the extended preprocessor for every component of a call before
  // any of them runs: a failing status ends the call with the segments
  // untouched. OK unless the component needs something of the options.
  virtual absl::Status CheckCallOptions(
      const ExtendedPreprocOptions& options) const;

  PreprocComponentProcessMode GetMode() const { return mode_; }
  std::string GetModeName() const;
  void SetMode(PreprocComponentProcessMode mode) { mode_ = mode; }
  // Either name of a mode ("PREPROC_SPLIT" or "split"), in any case; any
  // other text is fatal.
  void SetMode(absl::string_view mode);
  // True for an arbitrary component.
  bool IsInModes(std::initializer_list<PreprocComponentProcessMode> modes) const;

  // From the specification, which components made by the factory have.
  std::string GetName() const;
  std::string GetShortName() const;
  std::string GetClientName() const;

  // OK, or the INVALID_ARGUMENT status of the first configuration error
  // that Initialize met. A component whose configuration failed changes
  // nothing when run; ExtendedPreprocessor::Create refuses to build with
  // it, and a preprocessing call whose todo names it returns this status
  // with the segments untouched.
  const absl::Status& GetConfigurationStatus() const {
    return configuration_status_;
  }

  // Counts under "<short name>-<counter>".
  void IncrementCounter(absl::string_view counter) const;
  void IncrementCounterBy(absl::string_view counter, uint64_t amount) const;
  // Adds the counters to `*counters` (when not null) and empties them.
  void ClearCounters(CounterMap* counters) const;

 protected:
  // Empty: every language.
  std::set<i18n::languages::Language> supported_languages_;
  PreprocComponentProcessMode mode_ = PREPROC_TOKENIZE;

  // For Initialize: records INVALID_ARGUMENT with `message` (the text the
  // component would once have stopped with); the first error is kept.
  void SetConfigurationError(absl::string_view message);
  // For components with a skip_in_training option: true when the call is
  // to be skipped (`skip_in_training` set and the options name neither
  // inference_mode nor its former name apply_operation). Warns when the
  // former name is used.
  static bool SkipInTraining(const ExtendedPreprocOptions& options,
                             bool skip_in_training);

 private:
  template <typename>
  friend class ComponentFactory;

  std::unique_ptr<ComponentWorkerSpec> spec_;
  // Written only by Initialize, before the component is shared.
  absl::Status configuration_status_;
  mutable absl::Mutex counters_mutex_;
  mutable absl::node_hash_map<std::string, uint64_t> counters_
      ABSL_GUARDED_BY(counters_mutex_);
};

class PreprocComponentFactory;

template <>
struct ComponentFactoryClass<PreprocComponent> {
  using type = PreprocComponentFactory;
};

class PreprocComponentFactory : public ComponentFactory<PreprocComponent> {
 public:
  // Adds every component's counters to `*counters` and empties them.
  void ExtractAndClearCounters(PreprocComponent::CounterMap* counters) const;

  static PreprocComponentFactory* GetSingletonFactory();
  static std::shared_ptr<PreprocComponentFactory> GetSharedFactory();
};

}  // namespace nlp

DEFINE_NLP_COMPONENT_REGISTRAR_GROUP(nlp::PreprocComponent,
                                     "nlp::PreprocComponent");

#endif  // NLP_PREPROC_INTERNAL_PREPROC_COMPONENT_H_
