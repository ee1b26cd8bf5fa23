/*
 * Builds, combines and applies rotations, and converts them to and from Euler angles. Products act
 * right to left, which is how Euler gets its order, and eulerAngles undoes that same order.
 */
#pragma once

#include <cmath>
#include <numbers>

#include "host/math/Vector.h"

namespace resident::host {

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
    // Rotates without building a matrix; the shortcut holds only for unit length. A quarter turn
    // about (0, 1, 0) takes (0, 0, 1) to (1, 0, 0).
    constexpr Vec3 operator*(Vec3 v) const {
        Vec3 u{x, y, z};
        Vec3 t = Vec3::Cross(u, v) * 2.0f;
        return v + t * w + Vec3::Cross(u, t);
    }
    constexpr bool operator==(const Quaternion&) const = default;

    // Dividing by the squared length keeps this right for a quaternion that is not of unit length;
    // an all-zero one gives the identity.
    constexpr Quaternion inverse() const {
        float n = x * x + y * y + z * z + w * w;
        if (n <= 0) return {};
        return {-x / n, -y / n, -z / n, w / n};
    }

    static Quaternion AngleAxis(float degrees, Vec3 axis) {
        Vec3 a = axis.normalized();
        if (a == Vec3::zero()) return identity();
        // A quaternion holds half the angle, because it acts on a vector from both sides.
        float half = degrees * (std::numbers::pi_v<float> / 180.0f) * 0.5f;
        float s = std::sin(half);
        return {a.x * s, a.y * s, a.z * s, std::cos(half)};
    }

    static Quaternion Euler(float xDeg, float yDeg, float zDeg) {
        return AngleAxis(yDeg, Vec3::up()) * AngleAxis(xDeg, Vec3::right()) * AngleAxis(zDeg, Vec3::forward());
    }
    static Quaternion Euler(Vec3 e) { return Euler(e.x, e.y, e.z); }

    Vec3 eulerAngles() const {
        // Inverse of Euler(): YXZ decomposition.
        constexpr float toDeg = 180.0f / std::numbers::pi_v<float>;
        float sinX = 2.0f * (w * x - y * z);
        float sinYcosX = 2.0f * (w * y + x * z);
        float cosYcosX = 1 - 2.0f * (x * x + y * y);
        // Taken as non-negative, so X comes out between -90 and 90 before wrapping. Angles may
        // therefore differ from those given to Euler while meaning the same rotation: (100, 0, 0)
        // returns as about (80, 180, 180).
        float cosX = std::sqrt(sinYcosX * sinYcosX + cosYcosX * cosYcosX);
        float ex = std::atan2(sinX, cosX) * toDeg;
        float ey, ez;
        if (cosX < 1e-3f) {
            // At the poles Y and Z turn about the same axis; put it all in Y.
            float sign = sinX < 0 ? -1.0f : 1.0f;
            // Here both inputs of the usual atan2 for Y are near zero and would give noise, so
            // other terms are used. Euler(90, 30, 10) comes back as about (90, 20, 0).
            ey = std::atan2(sign * 2.0f * (x * y - w * z), 1 - 2.0f * (y * y + z * z)) * toDeg;
            ez = 0;
        } else {
            ey = std::atan2(sinYcosX, cosYcosX) * toDeg;
            ez = std::atan2(2.0f * (w * z + x * y), 1 - 2.0f * (x * x + z * z)) * toDeg;
        }
        auto wrap = [](float a) {
            float r = a < 0 ? a + 360.0f : a;
            // A tiny negative angle plus 360 can round to exactly 360, which is turned into 0 to
            // keep results below 360.
            return r >= 360.0f ? 0.0f : r;
        };
        return {wrap(ex), wrap(ey), wrap(ez)};
    }
};

}  // namespace resident::host
