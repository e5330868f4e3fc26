#include "nlp/pagelight/util/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pagelight {
namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr double kPi = 3.14159265358979323846;
constexpr float kLargestFloat = 3.4028235e38f;

// acos of a cosine that rounding may have pushed past +-1.
float SafeAcos(float c) { return std::acos(std::max(-1.0f, std::min(1.0f, c))); }

bool IsZeroSize(const float2& size) { return size.x == 0 || size.y == 0; }

const float2& At(const quad2& q, int i) { return q.p[((i % 4) + 4) % 4]; }

// Moves every edge i of q to the line from q_i + d[2i] n_i to
// q_(i+1) + d[2i+1] n_i and intersects neighbours.
bool ExpandEdges(const quad2& q, const float d[8], quad2* out) {
  float2 start[4];
  float2 end[4];
  for (int i = 0; i < 4; ++i) {
    const float2& a = At(q, i);
    const float2& b = At(q, i + 1);
    const float2 n = NormalizeSafe(float2(b.y - a.y, -(b.x - a.x)));
    start[i] = a + n * d[2 * i];
    end[i] = b + n * d[2 * i + 1];
  }
  quad2 result;
  for (int i = 0; i < 4; ++i) {
    const int previous = (i + 3) % 4;
    if (!LineIntersect(start[previous], end[previous], start[i], end[i],
                       /*segments=*/false, &result.p[i])) {
      *out = q;
      return false;
    }
  }
  *out = result;
  return true;
}

}  // namespace

float float2::Length() const { return std::sqrt(LengthSquared()); }

bool float2::Similar(const float2& o, float eps) const {
  return std::fabs(x - o.x) <= eps && std::fabs(y - o.y) <= eps;
}

float2 float2::NormalizeSafe() const {
  const float length = Length();
  if (length == 0) return float2();
  return *this / length;
}

float2 float2::Rotate(float degrees) const {
  const float r = degrees * kDegreesToRadians;
  const float c = std::cos(r);
  const float s = std::sin(r);
  return {x * c - y * s, x * s + y * c};
}

float float2::AngleInRadians() const {
  const float length = Length();
  if (length == 0) return 0;
  float angle = SafeAcos(x / length);
  if (y < 0) angle = static_cast<float>(2 * kPi) - angle;
  return angle;
}

float float2::AngleInDegrees() const {
  return static_cast<float>(AngleInRadians() * 180 / kPi);
}

float float2::RelativeAngleInDegrees(const float2& o) const {
  const float la = Length();
  const float lb = o.Length();
  if (la == 0 || lb == 0) return 0;
  return static_cast<float>(SafeAcos(Dot(*this, o) / (la * lb)) * 180 / kPi);
}

int64_t int2::LengthSquared() const {
  return int64_t{x} * x + int64_t{y} * y;
}

int32_t int2::Length() const {
  return static_cast<int32_t>(std::sqrt(static_cast<float>(LengthSquared())));
}

bool quad2::IsConvex() const { return IsPolyConvex(p, 4); }

float quad2::Area() const { return AreaOfPoly({p[0], p[1], p[2], p[3]}); }

float quad2::AreaOfIntersection(const quad2& other) const {
  return AreaOfPoly(IntersectConvexPolys({p[0], p[1], p[2], p[3]},
                                         {other.p[0], other.p[1], other.p[2],
                                          other.p[3]}));
}

bool mat3x2::operator==(const mat3x2& o) const {
  return std::memcmp(m, o.m, sizeof(m)) == 0;
}

float Length(const float2& v) { return v.Length(); }
float LengthSquared(const float2& v) { return v.LengthSquared(); }
int32_t Length(const int2& v) { return v.Length(); }
int64_t LengthSquared(const int2& v) { return v.LengthSquared(); }
float Distance(const float2& a, const float2& b) { return a.Distance(b); }
float DistanceSquared(const float2& a, const float2& b) {
  return a.DistanceSquared(b);
}
int32_t Distance(const int2& a, const int2& b) { return a.Distance(b); }
int64_t DistanceSquared(const int2& a, const int2& b) {
  return a.DistanceSquared(b);
}
float Dot(const float2& a, const float2& b) { return a.x * b.x + a.y * b.y; }

float2 MaxLen(const float2& a, const float2& b) {
  return b.LengthSquared() > a.LengthSquared() ? b : a;
}
float2 MinLen(const float2& a, const float2& b) {
  return b.LengthSquared() < a.LengthSquared() ? b : a;
}
int2 MaxLen(const int2& a, const int2& b) {
  return b.LengthSquared() > a.LengthSquared() ? b : a;
}
int2 MinLen(const int2& a, const int2& b) {
  return b.LengthSquared() < a.LengthSquared() ? b : a;
}

bool Similar(const float2& a, const float2& b, float eps) {
  return a.Similar(b, eps);
}
float2 Normalize(const float2& v) { return v.Normalize(); }
float2 NormalizeSafe(const float2& v) { return v.NormalizeSafe(); }
float2 Rotate(const float2& v, float degrees) { return v.Rotate(degrees); }
float AngleInRadians(const float2& v) { return v.AngleInRadians(); }
float AngleInDegrees(const float2& v) { return v.AngleInDegrees(); }
float RelativeAngleInDegrees(const float2& a, const float2& b) {
  return a.RelativeAngleInDegrees(b);
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }
float2 Lerp(const float2& a, const float2& b, float t) {
  return a + (b - a) * t;
}
float2 LerpChecked(const float2& a, const float2& b, float t) {
  return Lerp(a, b, t);
}
float2 LerpStable(const float2& a, const float2& b, float t) {
  return b * t + a * (1 - t);
}
float2 LerpClamped(const float2& a, const float2& b, float t) {
  if (t <= 0) return a;
  if (t >= 1) return b;
  return Lerp(a, b, t);
}

float2 IntersectVectorWithVector(const float2& p, const float2& dp,
                                 const float2& q, const float2& dq) {
  const float a = dq.x * (p.y - q.y) - dq.y * (p.x - q.x);
  const float a2 = dq.x * (p.y + dp.y - q.y) - dq.y * (p.x + dp.x - q.x);
  return p + dp * (a / (a - a2));
}

float DistanceFromPointToLine(const float2& p, const float2& a,
                              const float2& b) {
  const float2 d = a - b;
  const float length = d.Length();
  if (length < 0.1f) return 0;
  return (p.y - a.y) * d.x / length - (p.x - a.x) * d.y / length;
}

int2 RotateSize(const int2& size, int degrees) {
  switch (degrees) {
    case 0:
    case 180:
      return size;
    case 90:
    case 270:
      return {size.y, size.x};
    default:
      return {0, 0};
  }
}

bool LineIntersect(const float2& a1, const float2& a2, const float2& b1,
                   const float2& b2, bool segments, float2* out) {
  const float d = (b2.y - b1.y) * (a2.x - a1.x) - (b2.x - b1.x) * (a2.y - a1.y);
  const float na = (b2.x - b1.x) * (a1.y - b1.y) - (b2.y - b1.y) * (a1.x - b1.x);
  const float nb = (a2.x - a1.x) * (a1.y - b1.y) - (a2.y - a1.y) * (a1.x - b1.x);
  if (std::fabs(d) < 1e-6f) {
    if (std::fabs(na) < 1e-6f && std::fabs(nb) < 1e-6f) {
      *out = (a1 + a2) * 0.5f;
      return true;
    }
    return false;
  }
  const float ua = na / d;
  if (segments) {
    const float ub = nb / d;
    if (ua < 0 || ua > 1 || ub < 0 || ub > 1) return false;
  }
  *out = a1 + (a2 - a1) * ua;
  return true;
}

mat3x2 mat3x2_mul(const mat3x2& a, const mat3x2& b) {
  const float* x = a.m;
  const float* y = b.m;
  mat3x2 r;
  r.m[0] = x[0] * y[0] + x[2] * y[1];
  r.m[1] = x[1] * y[0] + x[3] * y[1];
  r.m[2] = x[0] * y[2] + x[2] * y[3];
  r.m[3] = x[1] * y[2] + x[3] * y[3];
  r.m[4] = x[0] * y[4] + x[2] * y[5] + x[4];
  r.m[5] = x[1] * y[4] + x[3] * y[5] + x[5];
  return r;
}

float2 mat3x2_mulPoint(const mat3x2& m, const float2& p) {
  return {m.m[0] * p.x + m.m[2] * p.y + m.m[4],
          m.m[1] * p.x + m.m[3] * p.y + m.m[5]};
}

float2 mat3x2_mulVector(const mat3x2& m, const float2& v) {
  return {m.m[0] * v.x + m.m[2] * v.y, m.m[1] * v.x + m.m[3] * v.y};
}

mat3x2 mat3x2_makeIdentity() { return mat3x2(); }

mat3x2 mat3x2_makeTranslation(const float2& t) {
  mat3x2 r;
  r.m[4] = t.x;
  r.m[5] = t.y;
  return r;
}

mat3x2 mat3x2_makeScale(const float2& s) {
  mat3x2 r;
  r.m[0] = s.x;
  r.m[3] = s.y;
  return r;
}

mat3x2 mat3x2_makeRotation(float radians) {
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  mat3x2 r;
  r.m[0] = c;
  r.m[1] = s;
  r.m[2] = -s;
  r.m[3] = c;
  return r;
}

mat3x2 mat3x2_scale(const mat3x2& m, const float2& s) {
  return mat3x2_mul(mat3x2_makeScale(s), m);
}

mat3x2 mat3x2_scale(const mat3x2& m, float s) {
  return mat3x2_scale(m, float2(s, s));
}

mat3x2 mat3x2_rotate(const mat3x2& m, float radians) {
  return mat3x2_mul(mat3x2_makeRotation(radians), m);
}

mat3x2 mat3x2_translate(const mat3x2& m, const float2& t) {
  mat3x2 r = m;
  r.m[4] += t.x;
  r.m[5] += t.y;
  return r;
}

mat3x2 mat3x2_invert(const mat3x2& m) {
  const float* a = m.m;
  const float d = a[0] * a[3] - a[2] * a[1];
  mat3x2 r;
  r.m[0] = a[3] / d;
  r.m[1] = -a[1] / d;
  r.m[2] = -a[2] / d;
  r.m[3] = a[0] / d;
  r.m[4] = (a[5] * a[2] - a[3] * a[4]) / d;
  r.m[5] = (a[4] * a[1] - a[0] * a[5]) / d;
  return r;
}

void mat3x2_ToMat3ColMajor(const mat3x2& m, float out[9]) {
  const float values[9] = {m.m[0], m.m[1], 0, m.m[2], m.m[3], 0,
                           m.m[4], m.m[5], 1};
  std::memcpy(out, values, sizeof(values));
}

mat3x2 mat3x2_Lerp(const mat3x2& a, const mat3x2& b, float t) {
  mat3x2 r;
  for (int i = 0; i < 6; ++i) r.m[i] = (1 - t) * a.m[i] + t * b.m[i];
  return r;
}

bool mat3x2_extractTSR(const mat3x2& m, TranslateScaleRotate2D* out) {
  const float2 c1(m.m[0], m.m[1]);
  const float2 c2(m.m[2], m.m[3]);
  if (c1.LengthSquared() < 1e-6f || c2.LengthSquared() < 1e-6f) return false;
  const float s1 = c1.Length();
  const float s2 = c2.Length();
  if (std::fabs(s1 - s2) > 0.001f) return false;
  if (std::fabs(Dot(c1 / s1, c2 / s2)) > 0.001f) return false;
  if (out != nullptr) {
    out->translation = float2(m.m[4], m.m[5]);
    out->scale = (s1 + s2) / 2;
    out->angle = std::atan2(m.m[1] / s1, m.m[0] / s1);
  }
  return true;
}

mat3x2 mat3x2_fromTSR(const TranslateScaleRotate2D& tsr) {
  return mat3x2_mul(mat3x2_mul(mat3x2_makeTranslation(tsr.translation),
                               mat3x2_makeScale(float2(tsr.scale, tsr.scale))),
                    mat3x2_makeRotation(tsr.angle));
}

int Log2i(uint32_t u) {
  int log = 0;
  while (u > 1) {
    u >>= 1;
    ++log;
  }
  return log;
}

int32_t NextMulOfPow2(int32_t a, int shift) {
  const int64_t step = int64_t{1} << shift;
  return static_cast<int32_t>((int64_t{a} + step - 1) & ~(step - 1));
}

int32_t Mod(int32_t a, int32_t b) {
  if (b == 0) return a;
  // In 64 bits: INT_MIN % -1 and |INT_MIN| do not fit 32.
  const int64_t m = b < 0 ? -int64_t{b} : int64_t{b};
  int64_t r = int64_t{a} % m;
  if (r < 0) r += m;
  return static_cast<int32_t>(r);
}

uint32_t NextPow2i(uint32_t v) {
  if (v == 0) return 0;
  --v;
  v |= v >> 1;
  v |= v >> 2;
  v |= v >> 4;
  v |= v >> 8;
  v |= v >> 16;
  return v + 1;
}

uint64_t NextPow2l(uint64_t v) {
  if (v == 0) return 0;
  --v;
  v |= v >> 1;
  v |= v >> 2;
  v |= v >> 4;
  v |= v >> 8;
  v |= v >> 16;
  v |= v >> 32;
  return v + 1;
}

bool IsNormalCardinalOrientationDegrees(int degrees) {
  return degrees == 0 || degrees == 90 || degrees == 180 || degrees == 270;
}

uint32_t PackedABGRFromFloatRGBA(const float rgba[4]) {
  uint32_t channel[4];
  for (int i = 0; i < 4; ++i) {
    float v = rgba[i] * 255;
    if (!(v > 0)) v = 0;  // also NaN
    if (v > 255) v = 255;
    channel[i] = static_cast<uint32_t>(v);
  }
  return channel[3] << 24 | channel[2] << 16 | channel[1] << 8 | channel[0];
}

quad2 QuadMakeLH(const float2& p0, const float2& p1, const float2& p2,
                 const float2& p3) {
  quad2 q;
  q.p[0] = p0;
  q.p[1] = p1;
  q.p[2] = p2;
  q.p[3] = p3;
  return q;
}

float2 QuadInterp(const quad2& q, const float2& uv) {
  const float2 top = Lerp(q.p[0], q.p[1], uv.x);
  const float2 bottom = Lerp(q.p[3], q.p[2], uv.x);
  return Lerp(top, bottom, uv.y);
}

float2 QuadCenter(const quad2& q) {
  return (q.p[0] + q.p[1] + q.p[2] + q.p[3]) * 0.25f;
}

float2 QuadApproxDims(const quad2& q) {
  return {(Distance(q.p[0], q.p[1]) + Distance(q.p[2], q.p[3])) / 2,
          (Distance(q.p[0], q.p[3]) + Distance(q.p[1], q.p[2])) / 2};
}

bool QuadExpand(const quad2& q, float amount, quad2* out) {
  float d[8];
  std::fill(d, d + 8, amount);
  return ExpandEdges(q, d, out);
}

bool QuadExpandByFactor(const quad2& q, const float factors[4], quad2* out) {
  float d[8];
  for (int i = 0; i < 4; ++i) {
    d[2 * i] = factors[i] * Distance(At(q, i - 1), At(q, i));
    d[2 * i + 1] = factors[i] * Distance(At(q, i + 1), At(q, i + 2));
  }
  return ExpandEdges(q, d, out);
}

float QuadPenetrationDepth(const quad2& q, const float2& p) {
  float2 e[4];
  for (int i = 0; i < 4; ++i) e[i] = NormalizeSafe(At(q, i + 1) - At(q, i));
  float depth = kLargestFloat;
  for (int i = 0; i < 4; ++i) {
    const float2 c = p - q.p[i];
    if (Dot(e[i], c) < 0 && Dot(c, e[(i + 3) % 4]) > 0) return -c.Length();
    depth = std::min(depth, c.y * e[i].x - c.x * e[i].y);
  }
  return depth;
}

void QuadTransform(const mat3x2& m, const quad2& q, quad2* out) {
  for (int i = 0; i < 4; ++i) out->p[i] = mat3x2_mulPoint(m, q.p[i]);
}

void QuadPseudoPerspectiveDivisors(const quad2& q, float out[4]) {
  float2 x;
  if (!LineIntersect(q.p[0], q.p[2], q.p[1], q.p[3], /*segments=*/true, &x)) {
    std::fill(out, out + 4, 1.0f);
    return;
  }
  float d[4];
  for (int i = 0; i < 4; ++i) d[i] = Distance(q.p[i], x);
  for (int i = 0; i < 4; ++i) {
    const float opposite = d[(i + 2) % 4];
    out[i] = (opposite + d[i]) / 2 / opposite;
  }
}

bool ConvexPolyContainsPoint(const float2* points, int n, const float2& p) {
  for (int i = 0; i < n; ++i) {
    const float2& v = points[i];
    const float2& w = points[(i + 1) % n];
    if (!((p.x - v.x) * (w.y - v.y) - (p.y - v.y) * (w.x - v.x) < 0)) {
      return false;
    }
  }
  return true;
}

float2 ConvexPolyCenter(const float2* points, int n, const line2* line) {
  float2 sum;
  for (int i = 0; i < n; ++i) sum = sum + points[i];
  return n > 0 ? sum / static_cast<float>(n) : sum;
}

float ConvexPolyRadius(const float2* points, int n, const float2& center) {
  float radius = 0;
  for (int i = 0; i < n; ++i) {
    radius = std::max(radius, Distance(center, points[i]));
  }
  return radius;
}

bool ConvexPolyIntersectsSegment(const float2* points, int n,
                                 const float2& center, float radius,
                                 const line2& segment) {
  const float2 middle = (segment.a + segment.b) * 0.5f;
  const float reach = Distance(segment.a, segment.b) + radius;
  if (DistanceSquared(center, middle) >= reach * reach) return false;
  for (int i = 0; i < n; ++i) {
    const float2& from = points[(i + n - 1) % n];
    float2 crossing;
    if (LineIntersect(from, points[i], segment.a, segment.b,
                      /*segments=*/true, &crossing)) {
      return true;
    }
  }
  return ConvexPolyContainsPoint(points, n, segment.a) &&
         ConvexPolyContainsPoint(points, n, segment.b);
}

std::vector<float2> ClipPolyByLineKeepLeftSide(
    const float2& a, const float2& b, const std::vector<float2>& polygon) {
  auto side = [&](const float2& p) {
    return (b.y - a.y) * (p.x - a.x) - (b.x - a.x) * (p.y - a.y);
  };
  std::vector<float2> out;
  out.reserve(polygon.size() + 1);
  const size_t n = polygon.size();
  for (size_t i = 0; i < n; ++i) {
    const float2& g = polygon[i];
    const float2& h = polygon[(i + 1) % n];
    const float sg = side(g);
    const float sh = side(h);
    if (sg >= 0) {
      out.push_back(g);
      if (sh < 0) out.push_back(LerpStable(g, h, sg / (sg - sh)));
    } else if (sh >= 0) {
      out.push_back(LerpStable(g, h, sg / (sg - sh)));
    }
  }
  return out;
}

std::vector<float2> IntersectConvexPolys(const std::vector<float2>& a,
                                         const std::vector<float2>& b) {
  std::vector<float2> result = b;
  const size_t n = a.size();
  for (size_t i = 0; i < n; ++i) {
    result = ClipPolyByLineKeepLeftSide(a[(i + 1) % n], a[i], result);
  }
  return result;
}

bool IsPolyConvex(const float2* points, int n) {
  for (int i = 0; i < n; ++i) {
    const float2& v0 = points[i];
    const float2& v1 = points[(i + 1) % n];
    const float2& v2 = points[(i + 2) % n];
    if ((v1.x - v0.x) * (v2.y - v0.y) - (v1.y - v0.y) * (v2.x - v0.x) < 0) {
      return false;
    }
  }
  return true;
}

float AreaOfPoly(const std::vector<float2>& polygon) {
  const size_t n = polygon.size();
  float sum = 0;
  for (size_t i = 0; i < n; ++i) {
    sum += polygon[(i + 1) % n].x *
           (polygon[(i + 2) % n].y - polygon[i].y);
  }
  return sum / 2;
}

const char* GetFrameFitDescription(int fit) {
  switch (fit) {
    case kFrameFitNone:
      return "none";
    case kFrameFitStretch:
      return "stretch";
    case kFrameFitAspectFit:
      return "aspect-fit";
    case kFrameFitAspectFill:
      return "aspect-fill";
    default:
      return "(unknown)";
  }
}

rect2 FitFrameInFrame(const float2& src, const float2& dst, int fit) {
  if ((fit != kFrameFitAspectFit && fit != kFrameFitAspectFill) ||
      IsZeroSize(src) || IsZeroSize(dst)) {
    return {0, 0, dst.x, dst.y};
  }
  const float aspect = src.x / src.y;
  const bool wider = aspect > dst.x / dst.y;
  const bool narrower = aspect < dst.x / dst.y;
  const bool full_width = fit == kFrameFitAspectFit ? wider : narrower;
  if (full_width) {
    return {0, (dst.y - dst.x / aspect) / 2, dst.x, dst.x / aspect};
  }
  return {(dst.x - dst.y * aspect) / 2, 0, dst.y * aspect, dst.y};
}

mat3x2 CalcFrameFitTransform(const float2& src, const float2& dst, int fit) {
  if (IsZeroSize(src) || IsZeroSize(dst)) return mat3x2_makeIdentity();
  const rect2 r = FitFrameInFrame(src, dst, fit);
  mat3x2 m = mat3x2_makeScale(float2(r.width / src.x, r.height / src.y));
  m.m[4] = r.x;
  m.m[5] = r.y;
  return m;
}

mat3x2 CalcOrientedFrameTransform(int degrees, const float2& size) {
  mat3x2 m = mat3x2_makeRotation(static_cast<float>(degrees * kPi / 180));
  switch (degrees) {
    case 90:
      m.m[4] = size.x;
      break;
    case 180:
      m.m[4] = size.x;
      m.m[5] = size.y;
      break;
    case 270:
      m.m[5] = size.y;
      break;
    default:
      break;
  }
  return m;
}

mat3x2 CalcOrientedFrameFitTransform(int degrees, const float2& src,
                                     const float2& dst, int fit) {
  if (IsZeroSize(src) || IsZeroSize(dst)) return mat3x2_makeIdentity();
  const int turn = Mod(degrees, 360);
  const float2 fitted = turn == 90 || turn == 270 ? float2(dst.y, dst.x) : dst;
  return mat3x2_mul(CalcOrientedFrameTransform(degrees, dst),
                    CalcFrameFitTransform(src, fitted, fit));
}

float2 CalcRotatedSize(int degrees, const float2& size) {
  const int turn = Mod(degrees, 360);
  return turn == 90 || turn == 270 ? float2(size.y, size.x) : size;
}

int2 CalcRotatedSize(int degrees, const int2& size) {
  const int turn = Mod(degrees, 360);
  return turn == 90 || turn == 270 ? int2(size.y, size.x) : size;
}

namespace {

mat3x2 ViewFrame(const float2& size, float y_sign) {
  if (IsZeroSize(size)) return mat3x2_makeIdentity();
  return mat3x2_scale(mat3x2_makeTranslation(-size * 0.5f),
                      float2(2 / size.x, y_sign * 2 / size.y));
}

}  // namespace

mat3x2 CalcViewFrameLH(const float2& size) { return ViewFrame(size, -1); }

mat3x2 CalcViewFrameRH(const float2& size) { return ViewFrame(size, 1); }

mat3x2 CalcViewFrameFlip(int axis, const float2& size) {
  mat3x2 m;
  m.m[0] = -1;
  m.m[3] = -1;
  m.m[4] = size.x;
  m.m[5] = size.y;
  if (axis == 0) {
    m.m[0] = 1;
    m.m[4] = 0;
  } else if (axis == 1) {
    m.m[3] = 1;
    m.m[5] = 0;
  }
  return m;
}

}  // namespace pagelight
