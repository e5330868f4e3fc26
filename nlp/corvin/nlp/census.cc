#include "nlp/corvin/nlp/census.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "absl/strings/str_cat.h"
#include "strings/numbers.h"
#include "strings/util.h"

namespace corvin_nlp {
namespace {

template <typename T>
std::string Text(T value) {
  if constexpr (std::is_same_v<T, float>) {
    return VANTRx_strings::RoundTripFtoa(value);
  } else if constexpr (std::is_same_v<T, double>) {
    return VANTRx_strings::RoundTripDtoa(value);
  } else {
    return absl::StrCat(value);
  }
}

template <typename T>
void PrintItem(const std::string& name, const Tracker<T>& tracker,
               std::string* out) {
  const double n = std::max(static_cast<double>(tracker.num_cnt), 1.0);
  const double mean = static_cast<double>(tracker.sum_obs) / n;
  const double std_dev = std::sqrt(
      std::fabs(static_cast<double>(tracker.sum_squ) / n - mean * mean));
  absl::StrAppend(out, name, "/num=", Text(tracker.num_cnt), "\t", name,
                  "/sum=", Text(tracker.sum_obs), "\t", name,
                  "/mean=", Text(mean), "\t", name, "/std=", Text(std_dev),
                  "\t", name, "/min=", Text(tracker.min_val), "\t", name,
                  "/max=", Text(tracker.max_val));
}

template <typename T>
void MergeTracker(const Tracker<T>& other, Tracker<T>* tracker) {
  using internal_census::Sum;
  tracker->num_cnt = Sum(tracker->num_cnt, other.num_cnt);
  tracker->sum_obs = Sum(tracker->sum_obs, other.sum_obs);
  tracker->sum_squ = Sum(tracker->sum_squ, other.sum_squ);
  if (other.min_val < tracker->min_val) tracker->min_val = other.min_val;
  if (other.max_val > tracker->max_val) tracker->max_val = other.max_val;
}

template <typename T>
const Tracker<T>& TrackerOf(const Census::Item& item) {
  return static_cast<const Census::ObjT<Tracker<T>>*>(item.obj.get())->value;
}

// Calls visit(Tracker<T>) with the item's tracker in its own type.
template <typename Visit>
void VisitTracker(const Census::Item& item, Visit visit) {
  switch (item.type) {
    case CensusPB::INT32:
      return visit(TrackerOf<int>(item));
    case CensusPB::INT64:
      return visit(TrackerOf<long long>(item));
    case CensusPB::UINT32:
      return visit(TrackerOf<unsigned int>(item));
    case CensusPB::UINT64:
      return visit(TrackerOf<unsigned long long>(item));
    case CensusPB::FLOAT:
      return visit(TrackerOf<float>(item));
    case CensusPB::DOUBLE:
      return visit(TrackerOf<double>(item));
    default:
      LOG(FATAL) << "unsupported type";
  }
}

struct CycleSeconds {
  double cpu;
  double wall;
  double idle;
};

CycleSeconds SecondsOf(const corvin_base::Timer::Cycle& cycle) {
  // Wraps rather than overflows on nonsense cycles.
  const int64_t idle = std::max<int64_t>(
      internal_census::Sum(cycle.wall_nsec, internal_census::Product(
                                                cycle.cpu_nsec, int64_t{-1})),
      0);
  return {cycle.cpu_nsec * 1e-9, cycle.wall_nsec * 1e-9, idle * 1e-9};
}

void SetOne(double value, Tracker<double>* tracker) {
  tracker->num_cnt = 1;
  tracker->sum_obs = value;
  tracker->sum_squ = value * value;
  tracker->min_val = value;
  tracker->max_val = value;
}

}  // namespace

std::string Census::Print() const {
  std::string out;
  for (const auto& [name, item] : items_) {
    if (!out.empty()) out += '\t';
    VisitTracker(item, [&name = name, &out](const auto& tracker) {
      PrintItem(name, tracker, &out);
    });
  }
  return out;
}

void Census::Merge(const Census& other) {
  for (const auto& [name, item] : other.items_) {
    VisitTracker(item, [this, &name = name](const auto& tracker) {
      using T = std::decay_t<decltype(tracker.num_cnt)>;
      MergeTracker(tracker, &Get<T>(name));
    });
  }
}

void Census::Serialize(CensusPB* out) const {
  out->Clear();
  for (const auto& [name, item] : items_) {
    CensusPB_Item* item_pb = out->add_item();
    item_pb->set_name(name);
    VisitTracker(item,
                 [item_pb](const auto& tracker) { SetItem(tracker, item_pb); });
  }
}

void Census::Deserialize(const CensusPB& in) {
  Clear();
  LOG(FATAL) << "NOT IMPLEMENTED FOR MOBILE PLATFORMS";
}

std::string Censuses::Print() const {
  std::string out;
  for (const auto& [name, census] : censuses_) {
    absl::StrAppend(&out, name, census.Print(), "\n");
  }
  VANTRx_strings::StripTrailingNewline(&out);
  return out;
}

void Censuses::Merge(const Censuses& other) {
  for (const auto& [name, census] : other.censuses_) {
    censuses_[name].Merge(census);
  }
}

void Censuses::Serialize(CensusesPB* out) const {
  out->Clear();
  for (const auto& [name, census] : censuses_) {
    CensusesPB_Survey* survey = out->add_survey();
    survey->set_name(name);
    census.Serialize(survey->mutable_census());
  }
}

void Censuses::Deserialize(const CensusesPB& in) {
  censuses_.clear();
  for (const CensusesPB_Survey& survey : in.survey()) {
    censuses_[survey.name()].Deserialize(survey.census());
  }
}

void Add(const std::string& name, const corvin_base::Timer::Cycle& cycle,
         Census* census) {
  const CycleSeconds seconds = SecondsOf(cycle);
  census->Get<double>(name + "/CPU").Add(seconds.cpu);
  census->Get<double>(name + "/Wall").Add(seconds.wall);
  census->Get<double>(name + "/Idle").Add(seconds.idle);
}

void Set(const std::string& name, const corvin_base::Timer::Cycle& cycle,
         Census* census) {
  const CycleSeconds seconds = SecondsOf(cycle);
  SetOne(seconds.cpu, &census->Get<double>(name + "/CPU"));
  SetOne(seconds.wall, &census->Get<double>(name + "/Wall"));
  SetOne(seconds.idle, &census->Get<double>(name + "/Idle"));
}

}  // namespace corvin_nlp
