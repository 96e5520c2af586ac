/*
 * Does the longer calculations behind the vector, quaternion, matrix and colour types, plus
 * rounding and saturating integer maths. Rotations start as axis-angle or basis-vector input and
 * become quaternions. Matrix4::Rotate turns a quaternion into columns, and TRS chains that with
 * translation and scale through the matrix product. The functions work on values and share no
 * mutable state, so calls need no set order. Degenerate input mostly ends in a fixed result such
 * as zero or identity instead of NaN.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <limits>

namespace tt {

double Mathf::RoundToEven(double v) { return std::nearbyint(v); }  // default FE_TONEAREST

// Works in double so the scaled float keeps its exact value: 0.125 with 2 decimals becomes 12.5,
// rounds to the even 12 and returns 0.12.
float Mathf::RoundToEven(float v, int decimals) {
  double scale = std::pow(10.0, decimals);
  return static_cast<float>(std::nearbyint(static_cast<double>(v) * scale) / scale);
}

int32_t Mathf::SaturatingAdd(int32_t a, int32_t b) {
  // Widening before the addition matters, because overflow in 32 bits would be undefined;
  // 2147483647 + 1 is formed exactly and then clamped back to 2147483647.
  int64_t s = static_cast<int64_t>(a) + b;
  return static_cast<int32_t>(std::clamp<int64_t>(s, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int32_t Mathf::SaturatingMul(int32_t a, int32_t b) {
  int64_t p = static_cast<int64_t>(a) * b;
  return static_cast<int32_t>(std::clamp<int64_t>(p, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int64_t Mathf::SaturatingAdd(int64_t a, int64_t b) {
  int64_t r;
  // Overflow needs both operands to have the same sign, so the sign of b alone tells which limit
  // was crossed.
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  return r;
}

Vector2 Vector2::Normalized() const {
  float m = Magnitude();
  return m > Mathf::Epsilon ? *this / m : Vector2{};
}

Vector3 Vector3::Normalized() const {
  float m = Magnitude();
  return m > Mathf::Epsilon ? *this / m : Vector3{};
}

Vector3 Vector3::MoveTowards(Vector3 cur, Vector3 target, float maxDelta) {
  Vector3 d = target - cur;
  float dist = d.Magnitude();
  // Returning the target itself prevents overshoot, and the Epsilon test avoids dividing by a
  // near-zero distance when maxDelta is 0. From 0 towards 10 with maxDelta 3 the result is 3; from
  // 9 it is exactly 10.
  if (dist <= maxDelta || dist < Mathf::Epsilon) return target;
  return cur + d / dist * maxDelta;
}

// Hamilton product: in a * b, b turns the vector first and then a, so the operands can't be
// swapped.
Quaternion Quaternion::operator*(const Quaternion& q) const {
  return {w * q.x + x * q.w + y * q.z - z * q.y,
          w * q.y + y * q.w + z * q.x - x * q.z,
          w * q.z + z * q.w + x * q.y - y * q.x,
          w * q.w - x * q.x - y * q.y - z * q.z};
}

// Expands q * v * inverse(q) into two cross products, which holds only for a unit quaternion. For
// 90 degrees about up, forward (0,0,1) gains t * w = (1,0,0) and Cross(u, t) = (0,0,-1), giving
// right (1,0,0).
Vector3 Quaternion::operator*(Vector3 v) const {
  Vector3 u{x, y, z};
  Vector3 t = Vector3::Cross(u, v) * 2.0f;
  return v + t * w + Vector3::Cross(u, t);
}

Quaternion Quaternion::Normalized() const {
  float n = std::sqrt(x * x + y * y + z * z + w * w);
  if (n < Mathf::Epsilon) return identity();
  return {x / n, y / n, z / n, w / n};
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  Vector3 a = axis.Normalized();
  // After Normalized the squared length is about 1 or exactly 0, so this catches an axis too short
  // to give a direction.
  if (a.SqrMagnitude() < Mathf::Epsilon) return identity();
  float h = degrees * Mathf::Deg2Rad * 0.5f;
  float s = std::sin(h);
  return {a.x * s, a.y * s, a.z * s, std::cos(h)};
}

Quaternion Quaternion::Euler(float ex, float ey, float ez) {
  // Rotation order z, x, y: q = qy * qx * qz.
  return AngleAxis(ey, Vector3::up()) * AngleAxis(ex, Vector3::right()) * AngleAxis(ez, Vector3::forward());
}

static float Wrap360(float a) {
  // fmod keeps the sign of its input, so -90 stays -90 here and becomes 270 below.
  float r = std::fmod(a, 360.0f);
  if (r < 0) r += 360.0f;
  // A tiny negative remainder plus 360 can round to exactly 360.0f, which would fall outside [0,
  // 360).
  if (r >= 360.0f) r -= 360.0f;
  return r;
}

Vector3 Quaternion::EulerAngles() const {
  Quaternion q = Normalized();
  // Inverse of Euler(): R = Ry * Rx * Rz.
  float sinX = 2.0f * (q.w * q.x - q.y * q.z);
  // Rounding can push the sine slightly past 1, where asin would return NaN.
  sinX = Mathf::Clamp(sinX, -1.0f, 1.0f);
  float ex, ey, ez;
  // Near a pitch of 90 degrees, y and z turn about the same axis and only their combination can be
  // recovered. All of it goes into ey: Euler(90, 30, 10) reads back as about (90, 20, 0), the same
  // rotation.
  if (std::fabs(sinX) > 0.99999f) {
    ex = std::copysign(90.0f, sinX);
    ey = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z)) * Mathf::Rad2Deg;
    ez = 0;
  } else {
    ex = std::asin(sinX) * Mathf::Rad2Deg;
    ey = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)) * Mathf::Rad2Deg;
    ez = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z)) * Mathf::Rad2Deg;
  }
  return {Wrap360(ex), Wrap360(ey), Wrap360(ez)};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.Normalized();
  if (f.SqrMagnitude() < Mathf::Epsilon) return identity();
  Vector3 r = Vector3::Cross(up, f);
  // The length of r also shrinks with the length of up, so a zero or very short up takes this
  // branch too.
  if (r.SqrMagnitude() < 1e-8f) {
    // Forward parallel to up: pick any perpendicular right axis.
    r = Vector3::Cross(std::fabs(f.x) < 0.9f ? Vector3::right() : Vector3::forward(), f);
    r = Vector3::Cross(f, r);
  }
  r = r.Normalized();
  // The caller's up is only a hint; this one is perpendicular to both f and r, and already unit
  // length because they are.
  Vector3 u = Vector3::Cross(f, r);
  // Rotation matrix with columns r, u, f.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float tr = m00 + m11 + m22;
  Quaternion q;
  // Each branch solves for a component that can't be near zero, then divides by s, four times that
  // component. The trace is positive when w is large enough; otherwise the largest diagonal entry
  // picks x, y or z. Identity has trace 3, so s = 4 and w = 1.
  if (tr > 0) {
    float s = std::sqrt(tr + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  t = Mathf::Clamp01(t);
  float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // q and -q are the same rotation; flipping b makes the blend take the shorter arc.
  if (d < 0) { b = {-b.x, -b.y, -b.z, -b.w}; d = -d; }
  // For nearly equal rotations sin(th) approaches 0, so a normalised linear blend replaces the
  // division. It also keeps a dot product rounded above 1 away from acos.
  if (d > 0.9995f) {
    Quaternion r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    return r.Normalized();
  }
  float th = std::acos(d);
  float s = std::sin(th);
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.Normalized();
}

// The absolute value treats q and -q as equal, so the result lies in 0 to 180 degrees; a dot
// product of 0.7071 gives 90.
float Quaternion::Angle(Quaternion a, Quaternion b) {
  float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  return 2.0f * std::acos(std::fmin(d, 1.0f)) * Mathf::Rad2Deg;
}

Matrix4 Matrix4::Translate(Vector3 t) {
  Matrix4 r;
  r.m[3][0] = t.x; r.m[3][1] = t.y; r.m[3][2] = t.z;
  return r;
}

Matrix4 Matrix4::Scale(Vector3 s) {
  Matrix4 r;
  r.m[0][0] = s.x; r.m[1][1] = s.y; r.m[2][2] = s.z;
  return r;
}

Matrix4 Matrix4::Rotate(Quaternion q) {
  Matrix4 r;
  // The columns of a rotation matrix are the rotated basis axes, so q must be unit length.
  Vector3 c0 = q * Vector3::right(), c1 = q * Vector3::up(), c2 = q * Vector3::forward();
  r.m[0][0] = c0.x; r.m[0][1] = c0.y; r.m[0][2] = c0.z;
  r.m[1][0] = c1.x; r.m[1][1] = c1.y; r.m[1][2] = c1.z;
  r.m[2][0] = c2.x; r.m[2][1] = c2.y; r.m[2][2] = c2.z;
  return r;
}

// The rightmost factor acts first: with scale 2, no rotation and a move of 5, x = 1 becomes 7.
Matrix4 Matrix4::TRS(Vector3 t, Quaternion q, Vector3 s) { return Translate(t) * Rotate(q) * Scale(s); }

Matrix4 Matrix4::Perspective(float fovYDeg, float aspect, float n, float f) {
  Matrix4 r;
  float ty = 1.0f / std::tan(fovYDeg * Mathf::Deg2Rad * 0.5f);
  r.m[0][0] = ty / aspect;
  r.m[1][1] = ty;
  // Together with m[3][2] this maps n to -1 and f to 1 after the divide by z. With n = 1 and f = 3
  // the terms are 2 and -3: z = 1 gives -1, and z = 3 gives 3 / 3 = 1. n and f must differ.
  r.m[2][2] = (f + n) / (f - n);
  r.m[2][3] = 1.0f;  // left-handed: w = +z
  r.m[3][2] = -2.0f * f * n / (f - n);
  // The matrix starts as identity, so this 1 must be cleared for w to equal z alone.
  r.m[3][3] = 0.0f;
  return r;
}

Matrix4 Matrix4::Orthographic(float halfHeight, float aspect, float n, float f) {
  Matrix4 r;
  r.m[0][0] = 1.0f / (halfHeight * aspect);
  r.m[1][1] = 1.0f / halfHeight;
  r.m[2][2] = 2.0f / (f - n);
  r.m[3][2] = -(f + n) / (f - n);
  return r;
}

Matrix4 Matrix4::operator*(const Matrix4& o) const {
  Matrix4 r;
  for (int c = 0; c < 4; ++c)
    for (int rr = 0; rr < 4; ++rr) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += m[k][rr] * o.m[c][k];
      r.m[c][rr] = s;
    }
  return r;
}

// Ignores the bottom row, so it suits affine matrices; a projection needs MultiplyPoint.
Vector3 Matrix4::MultiplyPoint3x4(Vector3 p) const {
  return {m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0],
          m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1],
          m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2]};
}

Vector3 Matrix4::MultiplyPoint(Vector3 p) const {
  Vector3 r = MultiplyPoint3x4(p);
  float w = m[0][3] * p.x + m[1][3] * p.y + m[2][3] * p.z + m[3][3];
  // A point with w near zero has no finite projection, so it comes back undivided.
  if (std::fabs(w) < 1e-12f) return r;
  return r / w;
}

Vector3 Matrix4::MultiplyVector(Vector3 v) const {
  return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z,
          m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
          m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}

Matrix4 Matrix4::Inverse() const {
  // Gauss-Jordan on a copy; a singular matrix returns identity.
  float a[4][8];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      // The work array is indexed by row first and m by column first, hence the swapped indices
      // here and when copying out.
      a[r][c] = m[c][r];
      a[r][c + 4] = r == c ? 1.0f : 0.0f;
    }
  for (int c = 0; c < 4; ++c) {
    // Taking the largest remaining entry as pivot limits rounding error and gets past a zero on
    // the diagonal.
    int piv = c;
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[piv][c])) piv = r;
    if (std::fabs(a[piv][c]) < 1e-12f) return Identity();
    if (piv != c)
      for (int k = 0; k < 8; ++k) std::swap(a[c][k], a[piv][k]);
    float inv = 1.0f / a[c][c];
    for (int k = 0; k < 8; ++k) a[c][k] *= inv;
    for (int r = 0; r < 4; ++r)
      if (r != c) {
        // Copied first because the loop overwrites a[r][c] when k reaches c.
        float f = a[r][c];
        for (int k = 0; k < 8; ++k) a[r][k] -= f * a[c][k];
      }
  }
  Matrix4 out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out.m[c][r] = a[r][c + 4];
  return out;
}

Color Color::Lerp(Color a, Color b, float t) {
  t = Mathf::Clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Reads red from the highest of the low 24 bits and ignores the bits above: 0xFF8000 gives about
// (1, 0.502, 0).
Color Color::FromHex(uint32_t rgb, float alpha) {
  return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, alpha};
}

}  // namespace tt
