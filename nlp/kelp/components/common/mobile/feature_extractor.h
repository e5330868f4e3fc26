// The feature framework: feature functions created by name from a feature
// expression, nested functions and locators that move the focus, and the
// extractor that owns the top-level functions and numbers their types.
//
// Life of an extractor: Parse (creates the top-level functions) -> Setup of
// every top-level function (creates and sets up nested ones) -> Init (every
// function, then the feature types) -> RequestWorkspaces -> per object:
// WorkspaceSet::Reset, Preprocess of every function, then ExtractFeatures
// once per focus. Any false stops the chain; configuration errors are
// logged and answered with false, so that the owning model refuses itself.
#ifndef NLP_KELP_COMPONENTS_COMMON_MOBILE_FEATURE_EXTRACTOR_H_
#define NLP_KELP_COMPONENTS_COMMON_MOBILE_FEATURE_EXTRACTOR_H_

#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "nlp/kelp/components/common/mobile/feature_descriptors.h"
#include "nlp/kelp/components/common/mobile/feature_types.h"
#include "nlp/kelp/components/common/mobile/lite_logging.h"
#include "nlp/kelp/components/common/mobile/registry.h"
#include "nlp/kelp/components/common/mobile/workspace.h"

namespace nlp_kelp {
namespace mobile {

class GenericFeatureExtractor;
class TaskContext;

// Feature values in order, each with its type (not owned).
class FeatureVector {
 public:
  struct Element {
    Element(FeatureType* type, FeatureValue value)
        : type(type), value(value) {}
    FeatureType* type;
    FeatureValue value;
  };

  // Built in place: a temporary pair copied in stalls on this hot path.
  void add(FeatureType* type, FeatureValue value) {
    elements_.emplace_back(type, value);
  }
  int size() const { return elements_.size(); }
  FeatureType* type(int i) const { return elements_[i].type; }
  FeatureValue value(int i) const { return elements_[i].value; }
  void reserve(int n) { elements_.reserve(n); }
  void clear() { elements_.clear(); }

 private:
  std::vector<Element> elements_;
};

// The base of every feature function.
class GenericFeatureFunction {
 public:
  GenericFeatureFunction();
  virtual ~GenericFeatureFunction();
  GenericFeatureFunction(const GenericFeatureFunction&) = delete;
  GenericFeatureFunction& operator=(const GenericFeatureFunction&) = delete;

  virtual bool Setup(TaskContext* context) { return true; }
  virtual bool Init(TaskContext* context) { return true; }
  virtual void RequestWorkspaces(WorkspaceRegistry* registry) {}
  // Appends the function's feature types; by default its own, if any.
  virtual void GetFeatureTypes(std::vector<FeatureType*>* types) const;
  // Its own type, else the single type GetFeatureTypes gives, else null.
  virtual FeatureType* GetFeatureType() const;
  // False, after an error, when the function is nested in a way that can
  // give no feature types (see NestedFeatureFunction).
  virtual bool CheckFeatureTypes() const { return true; }

  // The first parameter `name` of the descriptor, else the default.
  std::string GetParameter(const std::string& name,
                           const std::string& default_value) const;
  // Empty -> the default; unparsable -> logged, the default.
  int GetIntParameter(const std::string& name, int default_value) const;
  // Empty -> the default; "true"/"false"; anything else -> logged, the
  // default.
  bool GetBoolParameter(const std::string& name, bool default_value) const;

  // The explicit name, else "<prefix>." (when there is a prefix) followed
  // by the full expression of the descriptor.
  std::string name() const;
  // The descriptor's type and parameter list.
  std::string FunctionName() const;
  // The prefix nested functions get: FunctionName(), after "<prefix>."
  // when this function has a prefix.
  std::string SubPrefix() const;

  const GenericFeatureExtractor* extractor() const { return extractor_; }
  void set_extractor(const GenericFeatureExtractor* extractor) {
    extractor_ = extractor;
  }
  const FeatureFunctionDescriptor* descriptor() const { return descriptor_; }
  void set_descriptor(const FeatureFunctionDescriptor* descriptor) {
    descriptor_ = descriptor;
  }
  const std::string& prefix() const { return prefix_; }
  void set_prefix(const std::string& prefix) { prefix_ = prefix; }

  FeatureType* feature_type() const { return feature_type_.get(); }
  // Takes ownership. A function's type is set once; a second call is a
  // failed check.
  void set_feature_type(FeatureType* type);

 private:
  const GenericFeatureExtractor* extractor_ = nullptr;
  const FeatureFunctionDescriptor* descriptor_ = nullptr;
  std::unique_ptr<FeatureType> feature_type_;
  std::string prefix_;
};

// A feature function over objects of type OBJ with extra arguments ARGS
// (the focus, a token position).
template <class OBJ, class... ARGS>
class FeatureFunction
    : public GenericFeatureFunction,
      public RegisterableClass<FeatureFunction<OBJ, ARGS...>> {
 public:
  using Self = FeatureFunction<OBJ, ARGS...>;

  // Puts per-object precomputations into `workspaces`.
  virtual void Preprocess(WorkspaceSet* workspaces, const OBJ* object) const {}

  // Adds (feature type, Compute(...)) unless Compute gives -1.
  virtual void Evaluate(const WorkspaceSet& workspaces, const OBJ& object,
                        ARGS... args, FeatureVector* result) const {
    const FeatureValue value = Compute(workspaces, object, args...);
    if (value != -1) result->add(this->feature_type(), value);
  }

  virtual FeatureValue Compute(const WorkspaceSet& workspaces,
                               const OBJ& object, ARGS... args) const {
    return -1;
  }

  // For a locator whose Evaluate does nothing but evaluate these functions
  // at the focus plus `*shift` (wrapping): the functions; else null. The
  // extractor then calls them directly.
  virtual const std::vector<Self*>* GetShiftedFunctions(unsigned* shift) const {
    return nullptr;
  }

  // The function registered under the descriptor's type, with its
  // extractor, descriptor and prefix set; null (logged by the registry)
  // when the name is unknown.
  static Self* Instantiate(const GenericFeatureExtractor* extractor,
                           const FeatureFunctionDescriptor* descriptor,
                           const std::string& prefix) {
    Self* function = Self::Create(descriptor->type());
    if (function != nullptr) {
      function->set_extractor(extractor);
      function->set_descriptor(descriptor);
      function->set_prefix(prefix);
    }
    return function;
  }
};

// A function that owns nested functions of type NES, one per nested
// descriptor, and forwards set-up, initialisation and workspace requests
// to them.
template <class NES, class OBJ, class... ARGS>
class NestedFeatureFunction : public FeatureFunction<OBJ, ARGS...> {
 public:
  using NestedFeature = NES;

  ~NestedFeatureFunction() override {
    for (NES* function : nested_) delete function;
  }

  // Instantiates one function per nested descriptor of `descriptor`, in
  // order, into `functions`; stops at the first unknown name with false
  // (those created stay in `functions`).
  static bool CreateNested(const GenericFeatureExtractor* extractor,
                           const FeatureFunctionDescriptor* descriptor,
                           std::vector<NES*>* functions,
                           const std::string& prefix) {
    for (int i = 0; i < descriptor->feature_size(); ++i) {
      NES* function =
          NES::Instantiate(extractor, &descriptor->feature(i), prefix);
      if (function == nullptr) return false;
      functions->push_back(function);
    }
    return true;
  }

  bool Setup(TaskContext* context) override {
    if (!CreateNested(this->extractor(), this->descriptor(), &nested_,
                      this->SubPrefix())) {
      return false;
    }
    for (NES* function : nested_) {
      if (!function->Setup(context)) return false;
    }
    return SetupNested(context);
  }

  bool Init(TaskContext* context) override {
    for (NES* function : nested_) {
      if (!function->Init(context)) return false;
    }
    return InitNested(context);
  }

  void RequestWorkspaces(WorkspaceRegistry* registry) override {
    for (NES* function : nested_) function->RequestWorkspaces(registry);
  }

  // A nesting function needs nested functions to have types; without them
  // it reports the error and adds nothing.
  void GetFeatureTypes(std::vector<FeatureType*>* types) const override {
    if (!CheckNestingDefined()) return;
    for (const NES* function : nested_) function->GetFeatureTypes(types);
  }

  bool CheckFeatureTypes() const override {
    if (!CheckNestingDefined()) return false;
    for (const NES* function : nested_) {
      if (!function->CheckFeatureTypes()) return false;
    }
    return true;
  }

  // Hooks for derived classes, run after the nested functions'.
  virtual bool SetupNested(TaskContext* context) { return true; }
  virtual bool InitNested(TaskContext* context) { return true; }

  const std::vector<NES*>& nested() const { return nested_; }

 protected:
  virtual bool CheckNestingDefined() const {
    if (nested_.empty()) {
      KELPM_LOG(ERROR) << "Nested features require nested features to be "
                          "defined.";
      return false;
    }
    return true;
  }

 private:
  std::vector<NES*> nested_;
};

// A nesting function whose nested functions have its own signature.
template <class OBJ, class... ARGS>
class MetaFeatureFunction
    : public NestedFeatureFunction<FeatureFunction<OBJ, ARGS...>, OBJ,
                                   ARGS...> {
 public:
  void Preprocess(WorkspaceSet* workspaces, const OBJ* object) const override {
    for (const auto* function : this->nested()) {
      function->Preprocess(workspaces, object);
    }
  }
};

// Evaluates its nested functions at a new focus, which the derived class
// DER computes with
//   int GetFocus(const WorkspaceSet&, const OBJ&, int focus) const;
template <class DER, class OBJ, class... ARGS>
class FeatureLocator : public MetaFeatureFunction<OBJ, ARGS...> {
  static_assert(std::is_same<std::tuple<ARGS...>, std::tuple<int>>::value,
                "a locator moves an int focus");

 public:
  void Evaluate(const WorkspaceSet& workspaces, const OBJ& object,
                ARGS... focus, FeatureVector* result) const override {
    const int new_focus =
        static_cast<const DER*>(this)->GetFocus(workspaces, object, focus...);
    for (const auto* function : this->nested()) {
      function->Evaluate(workspaces, object, new_focus, result);
    }
  }

  // The first nested function's value at the new focus; -1 without nested
  // functions.
  FeatureValue Compute(const WorkspaceSet& workspaces, const OBJ& object,
                       ARGS... focus) const override {
    if (this->nested().empty()) return -1;
    const int new_focus =
        static_cast<const DER*>(this)->GetFocus(workspaces, object, focus...);
    return this->nested()[0]->Compute(workspaces, object, new_focus);
  }

 protected:
  // A locator only moves the focus; a type of its own would be counted as
  // an embedding slot that no value fills.
  bool CheckNestingDefined() const override {
    if (this->feature_type() != nullptr) {
      KELPM_LOG(ERROR) << "FeatureLocators should not have an intrinsic type.";
      return false;
    }
    return MetaFeatureFunction<OBJ, ARGS...>::CheckNestingDefined();
  }
};

// A function without focus whose nested functions take a focus of type
// IDX, which the derived class DER computes from the object with
//   IDX GetFocus(const WorkspaceSet&, const OBJ&) const;
template <class DER, class OBJ, class IDX>
class FeatureAddFocusLocator
    : public NestedFeatureFunction<FeatureFunction<OBJ, IDX>, OBJ> {
 public:
  void Preprocess(WorkspaceSet* workspaces, const OBJ* object) const override {
    for (const auto* function : this->nested()) {
      function->Preprocess(workspaces, object);
    }
  }

  void Evaluate(const WorkspaceSet& workspaces, const OBJ& object,
                FeatureVector* result) const override {
    const IDX focus =
        static_cast<const DER*>(this)->GetFocus(workspaces, object);
    for (const auto* function : this->nested()) {
      function->Evaluate(workspaces, object, focus, result);
    }
  }

  // The first nested function's value at the focus; -1 without nested
  // functions.
  FeatureValue Compute(const WorkspaceSet& workspaces,
                       const OBJ& object) const override {
    if (this->nested().empty()) return -1;
    const IDX focus =
        static_cast<const DER*>(this)->GetFocus(workspaces, object);
    return this->nested()[0]->Compute(workspaces, object, focus);
  }
};

// Parses a feature expression and numbers the feature types of the
// functions made from it.
class GenericFeatureExtractor {
 public:
  GenericFeatureExtractor();
  virtual ~GenericFeatureExtractor();
  GenericFeatureExtractor(const GenericFeatureExtractor&) = delete;
  GenericFeatureExtractor& operator=(const GenericFeatureExtractor&) = delete;

  // Parses `fel` into the descriptor and creates the top-level functions;
  // false after "Error parsing the FEL spec <fel>" or an unknown name.
  bool Parse(const std::string& fel);

  // Creates one top-level function per top-level descriptor.
  virtual bool InitializeFeatureFunctions() = 0;
  // Appends the feature types of the top-level functions, in order.
  virtual void GetFeatureTypes(std::vector<FeatureType*>* types) const = 0;
  // Whether every top-level function can give its feature types.
  virtual bool CheckFeatureTypes() const = 0;

  // Collects the feature types and gives the i-th one base i; false after
  // an error for a nesting without types or a negative domain size.
  bool InitializeFeatureTypes();

  const FeatureExtractorDescriptor& descriptor() const { return descriptor_; }
  FeatureExtractorDescriptor* mutable_descriptor() { return &descriptor_; }

  // The numbered feature types, valid after a successful Init.
  int feature_types() const { return feature_types_.size(); }
  const FeatureType* feature_type(int index) const {
    return feature_types_[index];
  }

 private:
  FeatureExtractorDescriptor descriptor_;
  std::vector<FeatureType*> feature_types_;
};

template <class OBJ, class... ARGS>
class FeatureExtractor : public GenericFeatureExtractor {
 public:
  using Function = FeatureFunction<OBJ, ARGS...>;

  ~FeatureExtractor() override {
    for (Function* function : functions_) delete function;
  }

  // Init of every top-level function, then the feature types.
  bool Init(TaskContext* context) {
    for (Function* function : functions_) {
      if (!function->Init(context)) return false;
    }
    if (!this->InitializeFeatureTypes()) return false;
    if constexpr (kIntFocus) {
      shifted_.clear();
      for (const Function* function : functions_) AddShifted(function, 0);
      use_shifted_ = true;
    }
    return true;
  }

  // Appends the values of every top-level function at `args`.
  void ExtractFeatures(const WorkspaceSet& workspaces, const OBJ& object,
                       ARGS... args, FeatureVector* result) const {
    result->reserve(this->feature_types());
    if constexpr (kIntFocus) {
      if (use_shifted_) {
        // The same calls in the same order as through the locators, each
        // a virtual call or two fewer.
        const unsigned focus = FocusBits(args...);
        for (const Shifted& step : shifted_) {
          step.function->Evaluate(workspaces, object,
                                  static_cast<int>(focus + step.shift), result);
        }
        return;
      }
    }
    for (const Function* function : functions_) {
      function->Evaluate(workspaces, object, args..., result);
    }
  }

  const std::vector<Function*>& functions() const { return functions_; }

  void GetFeatureTypes(std::vector<FeatureType*>* types) const override {
    for (const Function* function : functions_) {
      function->GetFeatureTypes(types);
    }
  }

  // One function per top-level descriptor, with an empty prefix; false at
  // the first unknown name (those created stay owned).
  bool InitializeFeatureFunctions() override {
    for (int i = 0; i < this->descriptor().feature_size(); ++i) {
      Function* function =
          Function::Instantiate(this, &this->descriptor().feature(i), "");
      if (function == nullptr) return false;
      functions_.push_back(function);
    }
    return true;
  }

  bool CheckFeatureTypes() const override {
    for (const Function* function : functions_) {
      if (!function->CheckFeatureTypes()) return false;
    }
    return true;
  }

 private:
  static constexpr bool kIntFocus =
      std::is_same<std::tuple<ARGS...>, std::tuple<int>>::value;
  static unsigned FocusBits(int focus) { return static_cast<unsigned>(focus); }

  // A function that is no shifting locator, and the sum of the shifts of
  // the locators above it.
  struct Shifted {
    const Function* function;
    unsigned shift;
  };

  // Depth first, in order: the order in which the locators evaluate.
  void AddShifted(const Function* function, unsigned shift) {
    unsigned own = 0;
    if (const auto* nested = function->GetShiftedFunctions(&own)) {
      for (const Function* inner : *nested) AddShifted(inner, shift + own);
    } else {
      shifted_.push_back({function, shift});
    }
  }

  std::vector<Function*> functions_;
  // The leaves of the locator chains, valid after a successful Init;
  // until then ExtractFeatures walks the chains.
  std::vector<Shifted> shifted_;
  bool use_shifted_ = false;
};

}  // namespace mobile
}  // namespace nlp_kelp

#endif  // NLP_KELP_COMPONENTS_COMMON_MOBILE_FEATURE_EXTRACTOR_H_
