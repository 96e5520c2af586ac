/*
 * Defines the maths helpers and the plain structs built on them, with short operations inline and
 * longer ones only declared. Mathf comes first because the vector blends clamp through it. Vectors
 * feed quaternions, and both feed Matrix4, which turns them into transforms and projections. Each
 * struct is copied by value, and its default is a usable neutral value: zero vectors, identity
 * rotation and matrix, opaque white, empty rectangle.
 */
#pragma once
// Small value types for positions, rotations and transforms. Left-handed like the
// scene: x right, y up, +z into the screen. Rotations compose as in the scene tree
// (parent * child) and angles are in degrees at the interfaces.
#include <cmath>
#include <cstdint>

namespace tt {

namespace Mathf {
constexpr float PI = 3.14159265358979f;
constexpr float Deg2Rad = PI / 180.0f;
constexpr float Rad2Deg = 180.0f / PI;
// The cut-off below which a length counts as zero; some callers compare it with a squared length
// instead.
constexpr float Epsilon = 1e-6f;

// Rounds halves to the even neighbour (banker's rounding), like the game's tools expect.
double RoundToEven(double v);
float RoundToEven(float v, int decimals);
// Needs lo <= hi. A NaN fails both comparisons and passes through unchanged, also through Clamp01.
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
// Clamps t, so Lerp(10, 20, 1.5) stops at 20, while LerpUnclamped carries on to 25.
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// The tolerance is absolute up to magnitude 1 and relative beyond it: 0 and 0.00002 differ, but
// 1000000 and 1000005 match because the allowance there is 10.
inline bool Approximately(float a, float b) { return std::fabs(a - b) < 1e-5f * std::fmax(1.0f, std::fmax(std::fabs(a), std::fabs(b))); }
// Saturating adds and products for counters that must never wrap (gold, stars,
// scores, content values multiplied together).
int32_t SaturatingAdd(int32_t a, int32_t b);
// Both arguments should have the same width; one int32_t with one int64_t matches neither overload
// better, and the call won't compile.
int64_t SaturatingAdd(int64_t a, int64_t b);
int32_t SaturatingMul(int32_t a, int32_t b);
}  // namespace Mathf

struct Vector2 {
  float x = 0, y = 0;
  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  Vector2 operator-() const { return {-x, -y}; }
  Vector2 operator*(float s) const { return {x * s, y * s}; }
  // The divisor isn't checked, so callers must rule out zero first, as Normalized does.
  Vector2 operator/(float s) const { return {x / s, y / s}; }
  Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
  Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
  // Compares components exactly; computed values that differ by rounding are unequal.
  bool operator==(const Vector2& o) const = default;
  float Magnitude() const { return std::sqrt(x * x + y * y); }
  // Skips the square root, so compare it with a squared limit: (3, 4) gives 25 where Magnitude
  // gives 5.
  float SqrMagnitude() const { return x * x + y * y; }
  Vector2 Normalized() const;
  static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }
  static Vector2 Lerp(Vector2 a, Vector2 b, float t) { t = Mathf::Clamp01(t); return a + (b - a) * t; }
  static constexpr Vector2 zero() { return {0, 0}; }
  static constexpr Vector2 one() { return {1, 1}; }
};
inline Vector2 operator*(float s, Vector2 v) { return v * s; }

struct Vector3 {
  float x = 0, y = 0, z = 0;
  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  // Implicit, so a 2D point can be passed wherever a Vector3 is expected and lands at z = 0. The
  // way back is explicit because it drops z.
  constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}
  Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vector3 operator-() const { return {-x, -y, -z}; }
  Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  bool operator==(const Vector3& o) const = default;
  // There is no range check: an index other than 0 or 1 reads or writes z.
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  explicit operator Vector2() const { return {x, y}; }
  float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  float SqrMagnitude() const { return x * x + y * y + z * z; }
  // Zero (or near-zero) vectors normalise to zero, never to NaN.
  Vector3 Normalized() const;
  static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // The order sets the sign: right x up is forward (0,0,1), and up x right is back. LookRotation
  // relies on this to build its axes.
  static Vector3 Cross(Vector3 a, Vector3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
  static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) { t = Mathf::Clamp01(t); return a + (b - a) * t; }
  static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
  static Vector3 MoveTowards(Vector3 cur, Vector3 target, float maxDelta);
  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 down() { return {0, -1, 0}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
  static constexpr Vector3 left() { return {-1, 0, 0}; }
  static constexpr Vector3 forward() { return {0, 0, 1}; }
  static constexpr Vector3 back() { return {0, 0, -1}; }
};
inline Vector3 operator*(float s, Vector3 v) { return v * s; }

struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;
  bool operator==(const Vector4& o) const = default;
};

struct Quaternion {
  // w starts at 1, so a default quaternion is the identity rotation and not an invalid all-zero
  // one.
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  // Tests components and not rotations: q and -q turn vectors alike yet compare unequal. Angle
  // treats them as the same.
  bool operator==(const Quaternion& o) const = default;
  Quaternion operator*(const Quaternion& q) const;
  Vector3 operator*(Vector3 v) const;  // rotate a vector
  // Only flips the axis part, which is the true inverse for unit quaternions alone; normalise
  // first if the length may have drifted.
  Quaternion Inverse() const { return {-x, -y, -z, w}; }
  Quaternion Normalized() const;
  // Euler angles in degrees, applied z, then x, then y (the scene tree's convention).
  static Quaternion Euler(float ex, float ey, float ez);
  static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
  Vector3 EulerAngles() const;  // each in [0, 360)
  static Quaternion AngleAxis(float degrees, Vector3 axis);
  // Forward parallel to up, or a zero forward, still gives a valid rotation.
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  static float Angle(Quaternion a, Quaternion b);
  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
};

// Column-major 4x4 matrix (m[col][row]) as GL expects.
struct Matrix4 {
  // Starts as identity, and the builders rely on it by writing only the cells that differ.
  // Translation sits in m[3][0] to m[3][2].
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  static Matrix4 Identity() { return {}; }
  static Matrix4 TRS(Vector3 t, Quaternion r, Vector3 s);
  static Matrix4 Translate(Vector3 t);
  static Matrix4 Scale(Vector3 s);
  static Matrix4 Rotate(Quaternion q);
  // Left-handed perspective: camera looks along +z, depth maps to [-1, 1].
  static Matrix4 Perspective(float fovYDeg, float aspect, float zNear, float zFar);
  static Matrix4 Orthographic(float halfHeight, float aspect, float zNear, float zFar);
  Matrix4 operator*(const Matrix4& o) const;
  Vector3 MultiplyPoint(Vector3 p) const;   // with perspective divide
  Vector3 MultiplyPoint3x4(Vector3 p) const;
  Vector3 MultiplyVector(Vector3 v) const;
  Matrix4 Inverse() const;
  // Gathers one entry from each column, since a row isn't contiguous in memory. Row(3) of a
  // perspective matrix is (0, 0, 1, 0), the part that yields w.
  Vector4 Row(int r) const { return {m[0][r], m[1][r], m[2][r], m[3][r]}; }
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  bool operator==(const Color& o) const = default;
  static Color Lerp(Color a, Color b, float t);
  static Color FromHex(uint32_t rgb, float alpha = 1.0f);
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  // Black with zero alpha, so a blend to white passes through grey: halfway is (0.5, 0.5, 0.5,
  // 0.5).
  static constexpr Color clear() { return {0, 0, 0, 0}; }
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  // All four edges count as inside, so a point on the border shared by two touching rectangles is
  // in both. A negative width or height contains nothing.
  bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  bool operator==(const Rect& o) const = default;
};

}  // namespace tt
