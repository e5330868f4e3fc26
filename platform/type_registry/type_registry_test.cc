#include "platform/type_registry/type_registry.h"

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace platform {
namespace {

// Shape <- Polygon; Polygon declares Drawing, which inherits Paintable.
constexpr ComponentProtocol kTrPaintable{"TRPaintable"};
constexpr const ComponentProtocol* kTrDrawingInherits[] = {&kTrPaintable,
                                                           nullptr};
constexpr ComponentProtocol kTrDrawing{"TRDrawing", kTrDrawingInherits};
constexpr ComponentProtocol kTrUnrelated{"TRUnrelated"};
constexpr const ComponentProtocol* kTrPolygonInterfaces[] = {&kTrDrawing,
                                                             nullptr};
constexpr ClassDescriptor kTrShape{"TRShape"};
constexpr ClassDescriptor kTrPolygon{"TRPolygon", &kTrShape,
                                     kTrPolygonInterfaces};
constexpr ClassDescriptor kTrSquare{"TRSquare", &kTrPolygon};
constexpr ClassDescriptor kTrShapeImpostor{"TRShape"};

const ClassRegistration kTrShapeRegistration(kTrShape);
const ClassRegistration kTrPolygonRegistration(kTrPolygon);
const ClassRegistration kTrSquareRegistration(kTrSquare);
const ClassRegistration kTrImpostorRegistration(kTrShapeImpostor);
const ProtocolRegistration kTrPaintableRegistration(kTrPaintable);
const ProtocolRegistration kTrDrawingRegistration(kTrDrawing);

TEST(TypeRegistryTest, LooksUpByNameAndKeepsTheFirstRecord) {
  EXPECT_EQ(ClassNamed("TRPolygon"), &kTrPolygon);
  EXPECT_EQ(ClassNamed("TRShape"), &kTrShape);
  EXPECT_EQ(ClassNamed("TRCircle"), nullptr);
  EXPECT_EQ(ProtocolNamed("TRDrawing"), &kTrDrawing);
  EXPECT_EQ(ProtocolNamed("TRUnrelated"), nullptr);
  EXPECT_THAT(RegisteredClassNames(),
              testing::IsSupersetOf({"TRPolygon", "TRShape", "TRSquare"}));
  EXPECT_THAT(RegisteredProtocolNames(),
              testing::IsSupersetOf({"TRDrawing", "TRPaintable"}));
}

TEST(TypeRegistryTest, SubclassingAndConformanceFollowTheChains) {
  EXPECT_TRUE(IsSubclassOfClass(kTrSquare, kTrShape));
  EXPECT_TRUE(IsSubclassOfClass(kTrShape, kTrShape));
  EXPECT_FALSE(IsSubclassOfClass(kTrShape, kTrSquare));
  // Identity, not the name.
  EXPECT_FALSE(IsSubclassOfClass(kTrSquare, kTrShapeImpostor));

  EXPECT_TRUE(ProtocolConformsToProtocol(kTrDrawing, kTrPaintable));
  EXPECT_FALSE(ProtocolConformsToProtocol(kTrPaintable, kTrDrawing));
  EXPECT_TRUE(ClassConformsToProtocol(kTrSquare, kTrPaintable));
  EXPECT_FALSE(ClassConformsToProtocol(kTrShape, kTrDrawing));
  EXPECT_FALSE(ClassConformsToProtocol(kTrSquare, kTrUnrelated));

  std::vector<std::string> conforming;
  for (const ClassDescriptor* cls : ClassesConformingToProtocol(kTrPaintable)) {
    conforming.push_back(cls->name);
  }
  EXPECT_THAT(conforming, testing::ElementsAre("TRPolygon", "TRSquare"));
}

class TrSquareObject : public TypedObject {
 public:
  const ClassDescriptor& objectClass() const override { return kTrSquare; }
};

TEST(TypeRegistryTest, DescriptionNamesTheClass) {
  TrSquareObject square;
  EXPECT_THAT(square.description(), testing::MatchesRegex("<TRSquare: 0x[0-9a-f]+>"));
}

}  // namespace
}  // namespace platform
