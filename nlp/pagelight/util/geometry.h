// Plane geometry of the camera-translation library: float and integer
// vectors, a 2x3 affine matrix, quadrilaterals, convex-polygon clipping and
// the transforms that fit one frame into another under a device
// orientation. Everything is value-typed and thread-safe; only the polygon
// functions that return vectors allocate.
#ifndef NLP_PAGELIGHT_UTIL_GEOMETRY_H_
#define NLP_PAGELIGHT_UTIL_GEOMETRY_H_

#include <cstdint>
#include <vector>

namespace pagelight {

struct float2 {
  float x = 0;
  float y = 0;

  constexpr float2() = default;
  constexpr float2(float x_in, float y_in) : x(x_in), y(y_in) {}

  float2 operator+(const float2& o) const { return {x + o.x, y + o.y}; }
  float2 operator-(const float2& o) const { return {x - o.x, y - o.y}; }
  float2 operator-() const { return {-x, -y}; }
  float2 operator*(float s) const { return {x * s, y * s}; }
  float2 operator/(float s) const { return {x / s, y / s}; }
  bool operator==(const float2& o) const { return x == o.x && y == o.y; }
  bool operator!=(const float2& o) const { return !(*this == o); }

  float Length() const;
  float LengthSquared() const { return x * x + y * y; }
  float Distance(const float2& o) const { return (*this - o).Length(); }
  float DistanceSquared(const float2& o) const {
    return (*this - o).LengthSquared();
  }
  // Both coordinate differences at most eps.
  bool Similar(const float2& o, float eps) const;
  // No zero test.
  float2 Normalize() const { return *this / Length(); }
  // (0, 0) for the zero vector.
  float2 NormalizeSafe() const;
  // Counter-clockwise.
  float2 Rotate(float degrees) const;
  // 0 to 2 pi; 0 for the zero vector.
  float AngleInRadians() const;
  float AngleInDegrees() const;
  // 0 to 180; 0 when either vector is zero.
  float RelativeAngleInDegrees(const float2& o) const;
};

inline float2 operator*(float s, const float2& v) { return {s * v.x, s * v.y}; }

struct int2 {
  int32_t x = 0;
  int32_t y = 0;

  constexpr int2() = default;
  constexpr int2(int32_t x_in, int32_t y_in) : x(x_in), y(y_in) {}

  int2 operator+(const int2& o) const { return {x + o.x, y + o.y}; }
  int2 operator-(const int2& o) const { return {x - o.x, y - o.y}; }
  bool operator==(const int2& o) const { return x == o.x && y == o.y; }
  bool operator!=(const int2& o) const { return !(*this == o); }

  // The square root of the integer square, truncated.
  int32_t Length() const;
  // Computed in 64 bits, so large coordinates do not overflow.
  int64_t LengthSquared() const;
  int32_t Distance(const int2& o) const { return (*this - o).Length(); }
  int64_t DistanceSquared(const int2& o) const {
    return (*this - o).LengthSquared();
  }
};

inline int2 operator*(int32_t s, const int2& v) { return {s * v.x, s * v.y}; }

struct line2 {
  float2 a;
  float2 b;
};

// Corners in order.
struct quad2 {
  float2 p[4];

  bool IsConvex() const;
  // Signed, as AreaOfPoly.
  float Area() const;
  // The area of this quadrilateral clipped by the other (both convex).
  float AreaOfIntersection(const quad2& other) const;
};

// Columns (m0, m1), (m2, m3) and the translation (m4, m5).
struct mat3x2 {
  float m[6] = {1, 0, 0, 1, 0, 0};

  // Byte-wise.
  bool operator==(const mat3x2& o) const;
  bool operator!=(const mat3x2& o) const { return !(*this == o); }
};

struct TranslateScaleRotate2D {
  float2 translation;
  float scale = 1;
  float angle = 0;  // radians
};

enum eFrameFit {
  kFrameFitNone = 0,
  kFrameFitStretch = 1,
  kFrameFitAspectFit = 2,
  kFrameFitAspectFill = 3,
};

// A rectangle: origin and size.
struct rect2 {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
};

// Vector functions.
float Length(const float2& v);
float LengthSquared(const float2& v);
int32_t Length(const int2& v);
int64_t LengthSquared(const int2& v);
float Distance(const float2& a, const float2& b);
float DistanceSquared(const float2& a, const float2& b);
int32_t Distance(const int2& a, const int2& b);
int64_t DistanceSquared(const int2& a, const int2& b);
float Dot(const float2& a, const float2& b);
// The longer / shorter vector; equal lengths give a.
float2 MaxLen(const float2& a, const float2& b);
float2 MinLen(const float2& a, const float2& b);
int2 MaxLen(const int2& a, const int2& b);
int2 MinLen(const int2& a, const int2& b);
bool Similar(const float2& a, const float2& b, float eps);
float2 Normalize(const float2& v);
float2 NormalizeSafe(const float2& v);
float2 Rotate(const float2& v, float degrees);
float AngleInRadians(const float2& v);
float AngleInDegrees(const float2& v);
float RelativeAngleInDegrees(const float2& a, const float2& b);
float Lerp(float a, float b, float t);
float2 Lerp(const float2& a, const float2& b, float t);
float2 LerpChecked(const float2& a, const float2& b, float t);
// b t + a (1 - t).
float2 LerpStable(const float2& a, const float2& b, float t);
float2 LerpClamped(const float2& a, const float2& b, float t);
// Where the line through p along dp meets the line through q along dq;
// non-finite for parallel lines.
float2 IntersectVectorWithVector(const float2& p, const float2& dp,
                                 const float2& q, const float2& dq);
// Signed; 0 when a and b are closer than 0.1.
float DistanceFromPointToLine(const float2& p, const float2& a,
                              const float2& b);
// Swapped for 90 and 270, kept for 0 and 180, (0, 0) otherwise.
int2 RotateSize(const int2& size, int degrees);
// The meeting point of the lines a1-a2 and b1-b2 (with `segments`, of the
// segments); coinciding lines give the midpoint of a1 and a2.
bool LineIntersect(const float2& a1, const float2& a2, const float2& b1,
                   const float2& b2, bool segments, float2* out);

// Matrix functions.
mat3x2 mat3x2_mul(const mat3x2& a, const mat3x2& b);  // b applied first
float2 mat3x2_mulPoint(const mat3x2& m, const float2& p);
float2 mat3x2_mulVector(const mat3x2& m, const float2& v);
mat3x2 mat3x2_makeIdentity();
mat3x2 mat3x2_makeTranslation(const float2& t);
mat3x2 mat3x2_makeScale(const float2& s);
mat3x2 mat3x2_makeRotation(float radians);
// Applied after m.
mat3x2 mat3x2_scale(const mat3x2& m, const float2& s);
mat3x2 mat3x2_scale(const mat3x2& m, float s);
mat3x2 mat3x2_rotate(const mat3x2& m, float radians);
mat3x2 mat3x2_translate(const mat3x2& m, const float2& t);
// No test for a singular matrix.
mat3x2 mat3x2_invert(const mat3x2& m);
void mat3x2_ToMat3ColMajor(const mat3x2& m, float out[9]);
mat3x2 mat3x2_Lerp(const mat3x2& a, const mat3x2& b, float t);
// False unless the matrix is a uniform scale and rotation with translation.
bool mat3x2_extractTSR(const mat3x2& m, TranslateScaleRotate2D* out);
mat3x2 mat3x2_fromTSR(const TranslateScaleRotate2D& tsr);

// Integer functions.
int Log2i(uint32_t u);  // 0 for 0 and 1
int32_t NextMulOfPow2(int32_t a, int shift);
// In [0, |b|); b = 0 gives a.
int32_t Mod(int32_t a, int32_t b);
uint32_t NextPow2i(uint32_t v);
uint64_t NextPow2l(uint64_t v);
bool IsNormalCardinalOrientationDegrees(int degrees);
// alpha << 24 | blue << 16 | green << 8 | red.
uint32_t PackedABGRFromFloatRGBA(const float rgba[4]);

// Quadrilaterals and polygons.
quad2 QuadMakeLH(const float2& p0, const float2& p1, const float2& p2,
                 const float2& p3);
float2 QuadInterp(const quad2& q, const float2& uv);
float2 QuadCenter(const quad2& q);
// (width, height).
float2 QuadApproxDims(const quad2& q);
// Moves every edge outward by `amount`; false (out = q) when two moved
// edges are parallel.
bool QuadExpand(const quad2& q, float amount, quad2* out);
bool QuadExpandByFactor(const quad2& q, const float factors[4], quad2* out);
float QuadPenetrationDepth(const quad2& q, const float2& p);
void QuadTransform(const mat3x2& m, const quad2& q, quad2* out);
void QuadPseudoPerspectiveDivisors(const quad2& q, float out[4]);
// Points on an edge are outside; n <= 0 gives true.
bool ConvexPolyContainsPoint(const float2* points, int n, const float2& p);
// The mean of the points; `line` is not used.
float2 ConvexPolyCenter(const float2* points, int n, const line2* line);
float ConvexPolyRadius(const float2* points, int n, const float2& center);
bool ConvexPolyIntersectsSegment(const float2* points, int n,
                                 const float2& center, float radius,
                                 const line2& segment);
// The part of the polygon left of the line from a to b (inclusive).
std::vector<float2> ClipPolyByLineKeepLeftSide(
    const float2& a, const float2& b, const std::vector<float2>& polygon);
std::vector<float2> IntersectConvexPolys(const std::vector<float2>& a,
                                         const std::vector<float2>& b);
bool IsPolyConvex(const float2* points, int n);
// Signed.
float AreaOfPoly(const std::vector<float2>& polygon);

// Frames (sizes are width and height).
// "none", "stretch", "aspect-fit", "aspect-fill" or "(unknown)".
const char* GetFrameFitDescription(int fit);
rect2 FitFrameInFrame(const float2& src, const float2& dst, int fit);
mat3x2 CalcFrameFitTransform(const float2& src, const float2& dst, int fit);
mat3x2 CalcOrientedFrameTransform(int degrees, const float2& size);
mat3x2 CalcOrientedFrameFitTransform(int degrees, const float2& src,
                                     const float2& dst, int fit);
float2 CalcRotatedSize(int degrees, const float2& size);
int2 CalcRotatedSize(int degrees, const int2& size);
mat3x2 CalcViewFrameLH(const float2& size);
mat3x2 CalcViewFrameRH(const float2& size);
// Axis 0 flips only y, axis 1 only x.
mat3x2 CalcViewFrameFlip(int axis, const float2& size);

}  // namespace pagelight

#endif  // NLP_PAGELIGHT_UTIL_GEOMETRY_H_
