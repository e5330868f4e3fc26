#include "nlp/pagelight/util/geometry.h"

#include <cmath>
#include <limits>
#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace pagelight {
namespace {

using ::testing::ElementsAre;

MATCHER_P2(Near2, x, y, "") {
  return std::fabs(arg.x - x) < 1e-4f && std::fabs(arg.y - y) < 1e-4f;
}

MATCHER_P(NearMat, expected, "") {
  for (int i = 0; i < 6; ++i) {
    if (std::fabs(arg.m[i] - expected[i]) > 1e-4f) return false;
  }
  return true;
}

TEST(GeometryIntegerTest, ModPowersAndLogs) {
  EXPECT_EQ(Mod(-1, 4), 3);
  EXPECT_EQ(Mod(5, -3), 2);
  EXPECT_EQ(Mod(7, 0), 7);
  EXPECT_EQ(Mod(7, -1), 0);
  EXPECT_EQ(Mod(std::numeric_limits<int32_t>::min(), -1), 0);
  EXPECT_EQ(Mod(-450, 360), 270);
  EXPECT_EQ(NextPow2i(17), 32u);
  EXPECT_EQ(NextPow2i(16), 16u);
  EXPECT_EQ(NextPow2i(0), 0u);
  EXPECT_EQ(NextPow2l((uint64_t{1} << 40) + 1), uint64_t{1} << 41);
  EXPECT_EQ(Log2i(0), 0);
  EXPECT_EQ(Log2i(1), 0);
  EXPECT_EQ(Log2i(1024), 10);
  EXPECT_EQ(Log2i(1023), 9);
  EXPECT_EQ(NextMulOfPow2(17, 4), 32);
  EXPECT_EQ(NextMulOfPow2(32, 4), 32);
  EXPECT_TRUE(IsNormalCardinalOrientationDegrees(270));
  EXPECT_FALSE(IsNormalCardinalOrientationDegrees(360));
  EXPECT_FALSE(IsNormalCardinalOrientationDegrees(-90));
}

TEST(GeometryIntegerTest, PackedColourClampsAndTruncates) {
  const float rgba[4] = {1.5f, 0.5f, -1, std::nanf("")};
  EXPECT_EQ(PackedABGRFromFloatRGBA(rgba), 0x00007FFFu);
  const float opaque_blue[4] = {0, 0, 1, 1};
  EXPECT_EQ(PackedABGRFromFloatRGBA(opaque_blue), 0xFFFF0000u);
}

TEST(GeometryVectorTest, Vectors) {
  EXPECT_FLOAT_EQ(float2(3, 4).Length(), 5);
  EXPECT_EQ(int2(3, 5).Length(), 5);  // sqrt(34) truncated
  EXPECT_EQ(LengthSquared(int2(100000, 100000)), int64_t{20000000000});
  EXPECT_EQ(2 * int2(1, -2), int2(2, -4));
  EXPECT_EQ(MaxLen(float2(1, 0), float2(0, 1)), float2(1, 0));
  EXPECT_EQ(MinLen(int2(3, 0), int2(0, 2)), int2(0, 2));
  EXPECT_EQ(NormalizeSafe(float2()), float2());
  EXPECT_THAT(Rotate(float2(1, 0), 90), Near2(0, 1));
  EXPECT_NEAR(AngleInDegrees(float2(0, -1)), 270, 1e-4);
  EXPECT_FLOAT_EQ(AngleInRadians(float2()), 0);
  EXPECT_NEAR(RelativeAngleInDegrees(float2(1, 0), float2(-1, 1)), 135, 1e-4);
  // Parallel vectors: no NaN from a cosine rounded past 1.
  EXPECT_FLOAT_EQ(RelativeAngleInDegrees(float2(0.1f, 0.3f), float2(0.2f, 0.6f)),
                  0);
  EXPECT_TRUE(Similar(float2(1, 1), float2(1.05f, 0.95f), 0.1f));
  EXPECT_FALSE(Similar(float2(1, 1), float2(1.2f, 1), 0.1f));
  EXPECT_EQ(LerpClamped(float2(0, 0), float2(2, 2), 7), float2(2, 2));
  EXPECT_THAT(LerpStable(float2(0, 0), float2(2, 4), 0.25f), Near2(0.5f, 1));
  EXPECT_THAT(IntersectVectorWithVector(float2(0, 0), float2(1, 1),
                                        float2(2, 0), float2(0, 1)),
              Near2(2, 2));
  EXPECT_FLOAT_EQ(DistanceFromPointToLine(float2(0, 3), float2(0, 0),
                                          float2(5, 0)),
                  -3);
  EXPECT_FLOAT_EQ(DistanceFromPointToLine(float2(0, 3), float2(0, 0),
                                          float2(0.05f, 0)),
                  0);
  EXPECT_EQ(RotateSize(int2(4, 3), 270), int2(3, 4));
  EXPECT_EQ(RotateSize(int2(4, 3), 45), int2(0, 0));
}

TEST(GeometryVectorTest, LineIntersect) {
  float2 out;
  // Overlapping collinear segments meet at the first one's midpoint.
  ASSERT_TRUE(LineIntersect(float2(0, 0), float2(4, 0), float2(2, 0),
                            float2(6, 0), true, &out));
  EXPECT_EQ(out, float2(2, 0));
  EXPECT_FALSE(LineIntersect(float2(0, 0), float2(4, 0), float2(0, 1),
                             float2(4, 1), false, &out));
  ASSERT_TRUE(LineIntersect(float2(0, 0), float2(2, 2), float2(0, 2),
                            float2(2, 0), true, &out));
  EXPECT_THAT(out, Near2(1, 1));
  // The segments stop short; the lines do not.
  EXPECT_FALSE(LineIntersect(float2(0, 0), float2(1, 1), float2(4, 0),
                             float2(3, 1), true, &out));
  ASSERT_TRUE(LineIntersect(float2(0, 0), float2(1, 1), float2(4, 0),
                            float2(3, 1), false, &out));
  EXPECT_THAT(out, Near2(2, 2));
}

TEST(GeometryMatrixTest, ProductsInverseAndTsr) {
  const mat3x2 t = mat3x2_makeTranslation(float2(10, 0));
  const mat3x2 s = mat3x2_makeScale(float2(2, 3));
  // B applied first.
  EXPECT_THAT(mat3x2_mulPoint(mat3x2_mul(t, s), float2(1, 1)), Near2(12, 3));
  EXPECT_THAT(mat3x2_mulPoint(mat3x2_scale(t, 2), float2(1, 1)), Near2(22, 2));
  EXPECT_THAT(mat3x2_mulVector(t, float2(1, 1)), Near2(1, 1));
  EXPECT_THAT(mat3x2_mulPoint(mat3x2_rotate(mat3x2_makeIdentity(), M_PI / 2),
                              float2(1, 0)),
              Near2(0, 1));
  EXPECT_EQ(mat3x2_translate(s, float2(1, 2)).m[5], 2);

  TranslateScaleRotate2D tsr;
  tsr.translation = float2(5, -3);
  tsr.scale = 2;
  tsr.angle = 0.5f;
  const mat3x2 m = mat3x2_fromTSR(tsr);
  const float identity[6] = {1, 0, 0, 1, 0, 0};
  EXPECT_THAT(mat3x2_mul(m, mat3x2_invert(m)), NearMat(identity));
  TranslateScaleRotate2D back;
  ASSERT_TRUE(mat3x2_extractTSR(m, &back));
  EXPECT_NEAR(back.scale, 2, 1e-5);
  EXPECT_NEAR(back.angle, 0.5, 1e-5);
  EXPECT_THAT(back.translation, Near2(5, -3));
  EXPECT_FALSE(mat3x2_extractTSR(s, nullptr));  // not uniform
  mat3x2 skew;
  skew.m[2] = 0.5f;
  skew.m[3] = std::sqrt(0.75f);
  EXPECT_FALSE(mat3x2_extractTSR(skew, nullptr));

  float col_major[9];
  mat3x2_ToMat3ColMajor(t, col_major);
  EXPECT_THAT(col_major, ElementsAre(1, 0, 0, 0, 1, 0, 10, 0, 1));
  EXPECT_THAT(mat3x2_Lerp(t, s, 0.5f).m, ElementsAre(1.5f, 0, 0, 2, 5, 0));
  EXPECT_EQ(mat3x2_makeIdentity(), mat3x2());
  EXPECT_NE(t, mat3x2());
}

TEST(GeometryFrameTest, FitFrames) {
  const float2 src(200, 100), dst(100, 100);
  rect2 r = FitFrameInFrame(src, dst, kFrameFitAspectFit);
  EXPECT_THAT((std::vector<float>{r.x, r.y, r.width, r.height}),
              ElementsAre(0, 25, 100, 50));
  r = FitFrameInFrame(src, dst, kFrameFitAspectFill);
  EXPECT_THAT((std::vector<float>{r.x, r.y, r.width, r.height}),
              ElementsAre(-50, 0, 200, 100));
  r = FitFrameInFrame(src, dst, kFrameFitStretch);
  EXPECT_THAT((std::vector<float>{r.x, r.y, r.width, r.height}),
              ElementsAre(0, 0, 100, 100));
  r = FitFrameInFrame(float2(0, 0), dst, kFrameFitAspectFit);
  EXPECT_EQ(r.width, 100);

  EXPECT_EQ(CalcOrientedFrameFitTransform(90, float2(0, 0), dst,
                                          kFrameFitAspectFit),
            mat3x2_makeIdentity());
  const mat3x2 fit = CalcFrameFitTransform(src, dst, kFrameFitAspectFit);
  EXPECT_THAT(mat3x2_mulPoint(fit, float2(200, 100)), Near2(100, 75));
  // A landscape 200 x 100 image shown on a 100 x 200 portrait screen turned
  // by 90 degrees fills it exactly.
  const mat3x2 oriented = CalcOrientedFrameFitTransform(
      90, float2(200, 100), float2(100, 200), kFrameFitAspectFit);
  EXPECT_THAT(mat3x2_mulPoint(oriented, float2(0, 0)), Near2(100, 0));
  EXPECT_THAT(mat3x2_mulPoint(oriented, float2(200, 100)), Near2(0, 200));
  EXPECT_EQ(CalcRotatedSize(-90, float2(4, 3)), float2(3, 4));
  EXPECT_EQ(CalcRotatedSize(180, int2(4, 3)), int2(4, 3));

  EXPECT_THAT(mat3x2_mulPoint(CalcViewFrameLH(float2(200, 100)), float2(0, 0)),
              Near2(-1, 1));
  EXPECT_THAT(mat3x2_mulPoint(CalcViewFrameRH(float2(200, 100)), float2(0, 0)),
              Near2(-1, -1));
  EXPECT_EQ(CalcViewFrameLH(float2(0, 0)), mat3x2_makeIdentity());
  EXPECT_THAT(mat3x2_mulPoint(CalcViewFrameFlip(0, float2(10, 20)),
                              float2(1, 1)),
              Near2(1, 19));
  EXPECT_THAT(mat3x2_mulPoint(CalcViewFrameFlip(1, float2(10, 20)),
                              float2(1, 1)),
              Near2(9, 1));
  EXPECT_STREQ(GetFrameFitDescription(3), "aspect-fill");
  EXPECT_STREQ(GetFrameFitDescription(4), "(unknown)");
}

class GeometryPolygonTest : public ::testing::Test {
 protected:
  const std::vector<float2> square_ = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const quad2 quad_ =
      QuadMakeLH(float2(0, 0), float2(2, 0), float2(2, 2), float2(0, 2));
};

TEST_F(GeometryPolygonTest, ClipKeepsOneHalfWithCrossings) {
  EXPECT_THAT(ClipPolyByLineKeepLeftSide(float2(0.5f, 0), float2(0.5f, 1),
                                         square_),
              ElementsAre(Near2(0.5f, 0), Near2(1, 0), Near2(1, 1),
                          Near2(0.5f, 1)));
  EXPECT_TRUE(ClipPolyByLineKeepLeftSide(float2(5, 0), float2(5, 1), square_)
                  .empty());
  EXPECT_FLOAT_EQ(AreaOfPoly(square_), 1);
  const std::vector<float2> shifted = {
      {0.5f, 0.5f}, {1.5f, 0.5f}, {1.5f, 1.5f}, {0.5f, 1.5f}};
  EXPECT_FLOAT_EQ(std::fabs(AreaOfPoly(IntersectConvexPolys(square_, shifted))),
                  0.25f);
  EXPECT_TRUE(IsPolyConvex(square_.data(), 4));
  const float2 dart[4] = {{0, 0}, {2, 0}, {0.5f, 0.5f}, {0, 2}};
  EXPECT_FALSE(IsPolyConvex(dart, 4));
  EXPECT_TRUE(quad_.IsConvex());
  EXPECT_FLOAT_EQ(quad_.Area(), 4);
  const quad2 other =
      QuadMakeLH(float2(1, 1), float2(3, 1), float2(3, 3), float2(1, 3));
  EXPECT_FLOAT_EQ(std::fabs(quad_.AreaOfIntersection(other)), 1);
}

TEST_F(GeometryPolygonTest, ContainmentAndSegments) {
  // Clockwise in a y-down frame: edge values are negative inside.
  const float2 poly[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  EXPECT_TRUE(ConvexPolyContainsPoint(poly, 4, float2(0.5f, 0.5f)));
  EXPECT_FALSE(ConvexPolyContainsPoint(poly, 4, float2(0, 0.5f)));  // edge
  EXPECT_FALSE(ConvexPolyContainsPoint(poly, 4, float2(2, 0.5f)));
  EXPECT_TRUE(ConvexPolyContainsPoint(poly, 0, float2(9, 9)));
  const float2 center = ConvexPolyCenter(poly, 4, nullptr);
  EXPECT_EQ(center, float2(0.5f, 0.5f));
  const float radius = ConvexPolyRadius(poly, 4, center);
  EXPECT_NEAR(radius, std::sqrt(0.5f), 1e-6);
  EXPECT_TRUE(ConvexPolyIntersectsSegment(poly, 4, center, radius,
                                          {{-1, 0.5f}, {2, 0.5f}}));
  EXPECT_TRUE(ConvexPolyIntersectsSegment(poly, 4, center, radius,
                                          {{0.2f, 0.5f}, {0.8f, 0.5f}}));
  EXPECT_FALSE(ConvexPolyIntersectsSegment(poly, 4, center, radius,
                                           {{5, 5}, {6, 6}}));
  EXPECT_FALSE(ConvexPolyIntersectsSegment(poly, 4, center, radius,
                                           {{1.2f, -1}, {1.2f, 2}}));
}

TEST_F(GeometryPolygonTest, Quads) {
  EXPECT_EQ(QuadCenter(quad_), float2(1, 1));
  EXPECT_EQ(QuadInterp(quad_, float2(0.5f, 0.25f)), float2(1, 0.5f));
  EXPECT_EQ(QuadApproxDims(quad_), float2(2, 2));
  quad2 grown;
  // Corners in y-down clockwise order: normals point outward.
  ASSERT_TRUE(QuadExpand(quad_, 1, &grown));
  EXPECT_THAT(grown.p, ElementsAre(Near2(-1, -1), Near2(3, -1), Near2(3, 3),
                                   Near2(-1, 3)));
  const float factors[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  ASSERT_TRUE(QuadExpandByFactor(quad_, factors, &grown));
  EXPECT_THAT(grown.p[0], Near2(-1, -1));
  const quad2 flat =
      QuadMakeLH(float2(0, 0), float2(1, 0), float2(2, 0), float2(3, 0));
  EXPECT_FALSE(QuadExpand(flat, 1, &grown));
  EXPECT_EQ(grown.p[3], float2(3, 0));

  EXPECT_FLOAT_EQ(QuadPenetrationDepth(quad_, float2(1, 0.5f)), 0.5f);
  EXPECT_FLOAT_EQ(QuadPenetrationDepth(quad_, float2(-3, -4)), -5);

  float divisors[4];
  QuadPseudoPerspectiveDivisors(quad_, divisors);
  EXPECT_THAT(divisors, ElementsAre(1, 1, 1, 1));
  const quad2 trapezoid =
      QuadMakeLH(float2(0, 0), float2(4, 0), float2(3, 1), float2(1, 1));
  QuadPseudoPerspectiveDivisors(trapezoid, divisors);
  EXPECT_GT(divisors[0], 1);
  EXPECT_LT(divisors[2], 1);

  quad2 moved;
  QuadTransform(mat3x2_makeTranslation(float2(1, 1)), quad_, &moved);
  EXPECT_EQ(moved.p[2], float2(3, 3));
}

}  // namespace
}  // namespace pagelight
