#pragma once

#include <cmath>
#include <numbers>

#include "host/math/Vector.h"

namespace host {

// Unit quaternion for rotations; Euler angles in degrees applied Z, then X,
// then Y, as the scene editor shows them.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quaternion identity() { return {}; }

    constexpr Quaternion operator*(Quaternion q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
                w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    constexpr Vec3 operator*(Vec3 v) const {
        Vec3 u{x, y, z};
        Vec3 t = Vec3::Cross(u, v) * 2.0f;
        return v + t * w + Vec3::Cross(u, t);
    }
    constexpr bool operator==(const Quaternion&) const = default;

    constexpr Quaternion inverse() const {
        float n = x * x + y * y + z * z + w * w;
        if (n <= 0) return {};
        return {-x / n, -y / n, -z / n, w / n};
    }

    static Quaternion AngleAxis(float degrees, Vec3 axis) {
        Vec3 a = axis.normalized();
        float half = degrees * (std::numbers::pi_v<float> / 180.0f) * 0.5f;
        float s = std::sin(half);
        return {a.x * s, a.y * s, a.z * s, std::cos(half)};
    }

    static Quaternion Euler(float xDeg, float yDeg, float zDeg) {
        return AngleAxis(yDeg, Vec3::up()) * AngleAxis(xDeg, Vec3::right()) *
               AngleAxis(zDeg, Vec3::forward());
    }
    static Quaternion Euler(Vec3 e) { return Euler(e.x, e.y, e.z); }

    Vec3 eulerAngles() const {
        // Inverse of Euler(): YXZ decomposition.
        constexpr float toDeg = 180.0f / std::numbers::pi_v<float>;
        float sinX = 2.0f * (w * x - y * z);
        float ex = std::abs(sinX) >= 1 ? std::copysign(90.0f, sinX) : std::asin(sinX) * toDeg;
        float ey = std::atan2(2.0f * (w * y + x * z), 1 - 2.0f * (x * x + y * y)) * toDeg;
        float ez = std::atan2(2.0f * (w * z + x * y), 1 - 2.0f * (x * x + z * z)) * toDeg;
        auto wrap = [](float a) { return a < 0 ? a + 360.0f : a; };
        return {wrap(ex), wrap(ey), wrap(ez)};
    }
};

}  // namespace host
