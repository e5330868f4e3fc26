// Keyed archives read from another process's bytes: decoding with a fixed
// list of accepted classes never makes an object of another class, and an
// archive that reads writes bytes that read back to an equal archive.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "absl/log/check.h"
#include "platform/keyed_archive/keyed_archive.h"

namespace {

using platform::ClassDescriptor;
using platform::KeyedUnarchiver;
using platform::TypedObject;

extern const ClassDescriptor kFuzzNode;

// A node with a name, a weight and child nodes (of its own class only).
class FuzzNode : public TypedObject {
 public:
  const ClassDescriptor& objectClass() const override { return kFuzzNode; }
};

std::shared_ptr<TypedObject> DecodeFuzzNode(KeyedUnarchiver& coder) {
  const ClassDescriptor* const classes[] = {&kFuzzNode};
  coder.decodeString("name");
  coder.decodeInteger("weight");
  coder.decodeReal("ratio");
  auto children = coder.decodeArrayOfObjectsOfClasses("children", classes);
  if (children) {
    for (const auto& child : *children) {
      CHECK(child != nullptr && &child->objectClass() == &kFuzzNode);
    }
  }
  return std::make_shared<FuzzNode>();
}

const ClassDescriptor kFuzzNode{"FuzzNode", nullptr, nullptr, &DecodeFuzzNode};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const absl::string_view bytes(reinterpret_cast<const char*>(data), size);
  absl::StatusOr<platform::ArchiveFields> archive =
      platform::ArchiveFromBytes(bytes);
  if (!archive.ok()) return 0;

  const ClassDescriptor* const accepted[] = {&kFuzzNode};
  KeyedUnarchiver unarchiver(*archive);
  for (const auto& field : *archive) {
    std::shared_ptr<TypedObject> object =
        unarchiver.decodeObjectOfClasses(field.first, accepted);
    CHECK(object == nullptr || &object->objectClass() == &kFuzzNode);
    auto objects =
        unarchiver.decodeArrayOfObjectsOfClasses(field.first, accepted);
    if (objects) {
      for (const auto& element : *objects) {
        CHECK(element != nullptr && &element->objectClass() == &kFuzzNode);
      }
    }
  }

  absl::StatusOr<std::string> written = platform::ArchiveToBytes(*archive);
  CHECK(written.ok()) << written.status();
  absl::StatusOr<platform::ArchiveFields> reread =
      platform::ArchiveFromBytes(*written);
  CHECK(reread.ok()) << reread.status();
  CHECK(*reread == *archive);
  return 0;
}
