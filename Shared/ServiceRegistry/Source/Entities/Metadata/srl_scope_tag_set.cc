#include "Shared/ServiceRegistry/Source/Entities/Metadata/srl_scope_tag_set.h"

#include <algorithm>
#include <bitset>
#include <utility>

#include "Shared/ServiceRegistry/Source/Private/srl_report.h"
#include "absl/strings/str_cat.h"

const platform::ComponentProtocol kSRLScopeTagProtocol{"SRLScopeTag"};
namespace {
const platform::ComponentProtocol* const kSRLAccountIDInherits[] = {
    &kSRLScopeTagProtocol, nullptr};
}  // namespace
const platform::ComponentProtocol kSRLAccountIDProtocol{"SRLAccountID",
                                                        kSRLAccountIDInherits};

namespace {

const platform::ProtocolRegistration kScopeTagRegistration(kSRLScopeTagProtocol);
const platform::ProtocolRegistration kAccountIDRegistration(
    kSRLAccountIDProtocol);

constexpr char kTagsKey[] = "kTagsID";
constexpr uint64_t kHashSeed = 2147483647;

uint64_t CombineHash(uint64_t hash, uint64_t tag_hash) {
  return hash * 41 + tag_hash;
}

SRLScopeTagSet SetOfTags(std::initializer_list<SRLScopeTagPtr> tags) {
  SRLScopeTagSet set;
  size_t slot = 0;
  for (const SRLScopeTagPtr& tag : tags) {
    if (tag == nullptr) {
      SRL_REPORT("Scope tag must not be nil!");
      return SRLScopeTagSet();
    }
    set.tags[slot++] = tag;
  }
  return set;
}

std::shared_ptr<platform::TypedObject> DecodeWrapper(
    platform::KeyedUnarchiver& coder) {
  return std::const_pointer_cast<VANTRx_SRLScopeTagSetCodableWrapper>(
      VANTRx_SRLScopeTagSetCodableWrapper::initWithCoder(coder));
}

}  // namespace

const platform::ClassDescriptor VANTRx_SRLScopeTagSetCodableWrapper::kClass{
    "VANTRx_SRLScopeTagSetCodableWrapper", nullptr, nullptr, &DecodeWrapper};

namespace {
const platform::ClassRegistration kWrapperRegistration(
    VANTRx_SRLScopeTagSetCodableWrapper::kClass);
}  // namespace

SRLScopeTagSet VANTRx_SRLScopeTagSetCreateWithZeroTags() {
  return SRLScopeTagSet();
}

SRLScopeTagSet VANTRx_SRLScopeTagSetCreateWithOneTag(SRLScopeTagPtr tag0) {
  return SetOfTags({std::move(tag0)});
}

SRLScopeTagSet VANTRx_SRLScopeTagSetCreateWithTwoTags(SRLScopeTagPtr tag0,
                                                      SRLScopeTagPtr tag1) {
  return SetOfTags({std::move(tag0), std::move(tag1)});
}

SRLScopeTagSet VANTRx_SRLScopeTagSetCreateWithThreeTags(SRLScopeTagPtr tag0,
                                                        SRLScopeTagPtr tag1,
                                                        SRLScopeTagPtr tag2) {
  return SetOfTags({std::move(tag0), std::move(tag1), std::move(tag2)});
}

SRLScopeTagSet VANTRx_SRLScopeTagSetCreateWithFourTags(SRLScopeTagPtr tag0,
                                                       SRLScopeTagPtr tag1,
                                                       SRLScopeTagPtr tag2,
                                                       SRLScopeTagPtr tag3) {
  return SetOfTags(
      {std::move(tag0), std::move(tag1), std::move(tag2), std::move(tag3)});
}

SRLScopeTagSet VANTRx_SRLScopeTagSetCreateWithTags(const SRLScopeTags& tags) {
  if (tags.size() > kSRLScopeTagSetMaxTags) {
    SRL_REPORT("SRLScopeTagSet only supports up to %lu tags, but received %lu.",
               kSRLScopeTagSetMaxTags, tags.size());
    return SRLScopeTagSet();
  }
  SRLScopeTagSet set;
  for (size_t i = 0; i < tags.size(); ++i) {
    // An array cannot hold a missing tag on the original platform; here it
    // would cut the set short silently.
    if (tags[i] == nullptr) {
      SRL_REPORT("Scope tag must not be nil!");
      return SRLScopeTagSet();
    }
    set.tags[i] = tags[i];
  }
  return set;
}

size_t VANTRx_SRLScopeTagSetGetCount(const SRLScopeTagSet& set) {
  size_t count = 0;
  while (count < kSRLScopeTagSetMaxTags && set.tags[count] != nullptr) ++count;
  return count;
}

const SRLScopeTag* VANTRx_SRLScopeTagSetCFRefTypeForIndex(
    const SRLScopeTagSet& set, size_t index) {
  if (index >= kSRLScopeTagSetMaxTags || set.tags[index] == nullptr) {
    SRL_REPORT("Tags' index out of bounds.");
    return nullptr;
  }
  return set.tags[index].get();
}

SRLScopeTagPtr VANTRx_SRLScopeTagSetTagForIndex(const SRLScopeTagSet& set,
                                                size_t index) {
  if (VANTRx_SRLScopeTagSetCFRefTypeForIndex(set, index) == nullptr) {
    return nullptr;
  }
  return set.tags[index];
}

bool VANTRx_SRLScopeTagSetContainsTag(const SRLScopeTagSet& set,
                                      const SRLScopeTag& tag) {
  for (size_t i = 0; i < kSRLScopeTagSetMaxTags && set.tags[i] != nullptr; ++i) {
    if (set.tags[i]->isEqual(tag)) return true;
  }
  return false;
}

bool VANTRx_SRLScopeTagSetIsEqual(const SRLScopeTagSet& a,
                                  const SRLScopeTagSet& b) {
  for (size_t i = 0; i < kSRLScopeTagSetMaxTags; ++i) {
    const SRLScopeTag* x = a.tags[i].get();
    const SRLScopeTag* y = b.tags[i].get();
    if (x == nullptr && y == nullptr) return true;
    if (x == nullptr || y == nullptr) return false;
    if (x != y && !x->isEqual(*y)) return false;
  }
  return true;
}

uint64_t VANTRx_SRLScopeTagSetHash(const SRLScopeTagSet& set) {
  uint64_t hash = kHashSeed;
  for (size_t i = 0; i < kSRLScopeTagSetMaxTags && set.tags[i] != nullptr; ++i) {
    hash = CombineHash(hash, set.tags[i]->hash());
  }
  return hash;
}

SRLScopeTagSet VANTRx_SRLScopeTagSetMaskingWithScopes(const SRLScopeTagSet& set,
                                                      SRLScopeType apiScope,
                                                      SRLScopeType implScope) {
  const size_t api_kinds = std::bitset<16>(apiScope).count();
  if (api_kinds != VANTRx_SRLScopeTagSetGetCount(set)) {
    SRL_REPORT("The tag set must contain all API scope tags.");
    return SRLScopeTagSet();
  }
  if (implScope == apiScope) return set;
  if ((implScope & ~apiScope) != 0) {
    SRL_REPORT("The API scope must be a superset of the implementation's scope");
    return SRLScopeTagSet();
  }
  SRLScopeTagSet masked;
  size_t slot = 0;
  for (int bit = 0; bit < 16; ++bit) {
    if ((implScope & (1u << bit)) == 0) continue;
    // The tag of this kind: as many tags precede it as apiScope has bits
    // below it.
    const uint32_t below = apiScope & ((1u << bit) - 1);
    masked.tags[slot++] = set.tags[std::bitset<16>(below).count()];
  }
  return masked;
}

SRLScopeTags VANTRx_SRLScopeTagSetMakeArray(const SRLScopeTagSet& set) {
  SRLScopeTags tags;
  tags.reserve(kSRLScopeTagSetMaxTags);
  for (size_t i = 0; i < kSRLScopeTagSetMaxTags && set.tags[i] != nullptr; ++i) {
    tags.push_back(set.tags[i]);
  }
  return tags;
}

void VANTRx_SRLScopeTagSetRetainRefs(const SRLScopeTagSet&) {}
void VANTRx_SRLScopeTagSetReleaseRefs(const SRLScopeTagSet&) {}

VANTRx_SRLScopeTagSetCodableWrapper::Ptr
VANTRx_SRLScopeTagSetCodableWrapper::initWithTags(const SRLScopeTags* tags) {
  if (tags == nullptr ||
      std::find(tags->begin(), tags->end(), nullptr) != tags->end()) {
    SRL_REPORT("SRLScopeTagSetCodableWrapper requires non-nil tags.");
    return nullptr;
  }
  return std::make_shared<const VANTRx_SRLScopeTagSetCodableWrapper>(*tags);
}

VANTRx_SRLScopeTagSetCodableWrapper::Ptr
VANTRx_SRLScopeTagSetCodableWrapper::initWithTagSet(const SRLScopeTagSet& set) {
  const SRLScopeTags tags = VANTRx_SRLScopeTagSetMakeArray(set);
  return initWithTags(&tags);
}

VANTRx_SRLScopeTagSetCodableWrapper::Ptr
VANTRx_SRLScopeTagSetCodableWrapper::initWithCoder(
    platform::KeyedUnarchiver& coder) {
  std::vector<const platform::ClassDescriptor*> tag_classes =
      platform::ClassesConformingToProtocol(kSRLScopeTagProtocol);
  absl::optional<SRLScopeTags> tags;
  auto objects = coder.decodeArrayOfObjectsOfClasses(kTagsKey, tag_classes);
  if (objects) {
    tags.emplace();
    for (const auto& object : *objects) {
      auto tag = std::dynamic_pointer_cast<const SRLScopeTag>(object);
      if (tag == nullptr) {
        coder.failWithError(absl::InvalidArgumentError(absl::StrCat(
            "class \"", object->objectClass().name, "\" is not a scope tag")));
        tags.reset();
        break;
      }
      tags->push_back(std::move(tag));
    }
  }
  return initWithTags(tags ? &*tags : nullptr);
}

void VANTRx_SRLScopeTagSetCodableWrapper::encodeWithCoder(
    platform::KeyedArchiver& coder) const {
  std::vector<platform::ArchiveValue> tags;
  tags.reserve(tags_.size());
  for (const SRLScopeTagPtr& tag : tags_) {
    tags.push_back(platform::KeyedArchiver::EncodedObject(*tag));
  }
  coder.encodeValue(kTagsKey, platform::ArchiveValue::Array(std::move(tags)));
}

std::string VANTRx_SRLScopeTagSetCodableWrapper::description() const {
  // The tags as the platform prints an array.
  std::string tags = "(";
  for (size_t i = 0; i < tags_.size(); ++i) {
    absl::StrAppend(&tags, i == 0 ? "\n    " : ",\n    ",
                    tags_[i]->description());
  }
  absl::StrAppend(&tags, "\n)");
  return absl::StrCat(kClass.name, "<tags: ", tags, ">");
}

uint64_t VANTRx_SRLScopeTagSetCodableWrapper::hash() const {
  uint64_t hash = kHashSeed;
  for (const SRLScopeTagPtr& tag : tags_) hash = CombineHash(hash, tag->hash());
  return hash;
}

bool VANTRx_SRLScopeTagSetCodableWrapper::isEqual(
    const VANTRx_SRLScopeTagSetCodableWrapper* other) const {
  if (other == this) return true;
  if (other == nullptr || other->tags_.size() != tags_.size()) return false;
  for (size_t i = 0; i < tags_.size(); ++i) {
    if (tags_[i] != other->tags_[i] && !tags_[i]->isEqual(*other->tags_[i])) {
      return false;
    }
  }
  return true;
}
