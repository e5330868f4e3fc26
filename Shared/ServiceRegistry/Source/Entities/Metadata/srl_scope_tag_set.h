// Scope tags and tag sets: which scope a service instance belongs to. A
// service API declares the scope kinds it lives in (a bit mask); a look-up
// passes one tag per kind, e.g. the signed-in account for the account
// scope, in a value of at most four tags.
#ifndef SHARED_SERVICEREGISTRY_SOURCE_ENTITIES_METADATA_SRL_SCOPE_TAG_SET_H_
#define SHARED_SERVICEREGISTRY_SOURCE_ENTITIES_METADATA_SRL_SCOPE_TAG_SET_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/components/component_protocol.h"
#include "platform/keyed_archive/keyed_archive.h"

// Interfaces of the run-time.
extern const platform::ComponentProtocol kSRLScopeTagProtocol;
extern const platform::ComponentProtocol kSRLAccountIDProtocol;

// A scope tag: an immutable value compared by its own equality and hash
// (equal tags must hash equally to key the same scope). Its class conforms
// to kSRLScopeTagProtocol and decodes from an archive.
class SRLScopeTag : public platform::CodableObject,
                    public std::enable_shared_from_this<SRLScopeTag> {
 public:
  virtual bool isEqual(const SRLScopeTag& other) const = 0;
  virtual uint64_t hash() const = 0;
  // Immutable: the copy is the object itself (null for an object that no
  // shared pointer owns).
  std::shared_ptr<const SRLScopeTag> copy() const { return weak_from_this().lock(); }
};

// The tag of the account scope; the account identifiers derive from it.
class SRLAccountID : public SRLScopeTag {
 public:
  virtual std::string identifier() const = 0;
};

using SRLScopeTagPtr = std::shared_ptr<const SRLScopeTag>;
using SRLScopeTags = std::vector<SRLScopeTagPtr>;

// Scope kinds, a bit each; bit 0 is the account scope.
using SRLScopeType = uint16_t;
inline constexpr SRLScopeType kSRLScopeTypeAccount = 1;
inline constexpr size_t kSRLScopeTagSetMaxTags = 4;

// The tags fill the first slots in order; the rest are empty. Holding the
// tags keeps them alive as long as the set.
struct SRLScopeTagSet {
  SRLScopeTagPtr tags[kSRLScopeTagSetMaxTags];
};

SRLScopeTagSet VANTRx_SRLScopeTagSetCreateWithZeroTags();
// A missing tag is reported and gives the empty set.
SRLScopeTagSet VANTRx_SRLScopeTagSetCreateWithOneTag(SRLScopeTagPtr tag0);
SRLScopeTagSet VANTRx_SRLScopeTagSetCreateWithTwoTags(SRLScopeTagPtr tag0,
                                                      SRLScopeTagPtr tag1);
SRLScopeTagSet VANTRx_SRLScopeTagSetCreateWithThreeTags(SRLScopeTagPtr tag0,
                                                        SRLScopeTagPtr tag1,
                                                        SRLScopeTagPtr tag2);
SRLScopeTagSet VANTRx_SRLScopeTagSetCreateWithFourTags(SRLScopeTagPtr tag0,
                                                       SRLScopeTagPtr tag1,
                                                       SRLScopeTagPtr tag2,
                                                       SRLScopeTagPtr tag3);
// More than four tags, or a missing one, is reported and gives the empty
// set.
SRLScopeTagSet VANTRx_SRLScopeTagSetCreateWithTags(const SRLScopeTags& tags);

// The number of leading tags (0 to 4).
size_t VANTRx_SRLScopeTagSetGetCount(const SRLScopeTagSet& set);
// The tag at `index`; an index above 3 or an empty slot is reported and
// gives nothing.
const SRLScopeTag* VANTRx_SRLScopeTagSetCFRefTypeForIndex(
    const SRLScopeTagSet& set, size_t index);
SRLScopeTagPtr VANTRx_SRLScopeTagSetTagForIndex(const SRLScopeTagSet& set,
                                                size_t index);
bool VANTRx_SRLScopeTagSetContainsTag(const SRLScopeTagSet& set,
                                      const SRLScopeTag& tag);
bool VANTRx_SRLScopeTagSetIsEqual(const SRLScopeTagSet& a,
                                  const SRLScopeTagSet& b);
uint64_t VANTRx_SRLScopeTagSetHash(const SRLScopeTagSet& set);
// The tags of `implScope`'s kinds among those of `apiScope` (the tags
// belong, in order, to apiScope's set bits from bit 0 up). A tag count that
// differs from apiScope's bit count, or an implScope outside apiScope, is
// reported and gives the empty set.
SRLScopeTagSet VANTRx_SRLScopeTagSetMaskingWithScopes(const SRLScopeTagSet& set,
                                                      SRLScopeType apiScope,
                                                      SRLScopeType implScope);
SRLScopeTags VANTRx_SRLScopeTagSetMakeArray(const SRLScopeTagSet& set);
// The set holds its tags itself: these are the callers' bookkeeping only.
void VANTRx_SRLScopeTagSetRetainRefs(const SRLScopeTagSet& set);
void VANTRx_SRLScopeTagSetReleaseRefs(const SRLScopeTagSet& set);

// Hash and equality of sets as map keys.
struct SRLScopeTagSetHasher {
  size_t operator()(const SRLScopeTagSet& set) const {
    return static_cast<size_t>(VANTRx_SRLScopeTagSetHash(set));
  }
};
struct SRLScopeTagSetEqual {
  bool operator()(const SRLScopeTagSet& a, const SRLScopeTagSet& b) const {
    return VANTRx_SRLScopeTagSetIsEqual(a, b);
  }
};

// Carries a tag set's tags across a process boundary (archived under
// "kTagsID").
class VANTRx_SRLScopeTagSetCodableWrapper
    : public platform::CodableObject,
      public std::enable_shared_from_this<VANTRx_SRLScopeTagSetCodableWrapper> {
 public:
  using Ptr = std::shared_ptr<const VANTRx_SRLScopeTagSetCodableWrapper>;
  static const platform::ClassDescriptor kClass;

  // No array (null) is reported and gives no wrapper.
  static Ptr initWithTags(const SRLScopeTags* tags);
  static Ptr initWithTagSet(const SRLScopeTagSet& set);
  // Accepts an array of tags of the registered tag classes; without one,
  // reported as initWithTags.
  static Ptr initWithCoder(platform::KeyedUnarchiver& coder);
  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  static bool supportsSecureCoding() { return true; }
  // A remote-object bridge sends the wrapper by value.
  static bool isPassedByValueOverRemoteBridge() { return true; }

  const SRLScopeTags& tags() const { return tags_; }
  // "VANTRx_SRLScopeTagSetCodableWrapper<tags: (...)>".
  std::string description() const override;
  // Equals VANTRx_SRLScopeTagSetHash of the same tags.
  uint64_t hash() const;
  bool isEqual(const VANTRx_SRLScopeTagSetCodableWrapper* other) const;
  Ptr copy() const { return weak_from_this().lock(); }
  const platform::ClassDescriptor& objectClass() const override {
    return kClass;
  }

  explicit VANTRx_SRLScopeTagSetCodableWrapper(SRLScopeTags tags)
      : tags_(std::move(tags)) {}

 private:
  const SRLScopeTags tags_;
};

#endif  // SHARED_SERVICEREGISTRY_SOURCE_ENTITIES_METADATA_SRL_SCOPE_TAG_SET_H_
