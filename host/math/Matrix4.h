/*
 * Builds, combines and applies 4x4 transforms to column vectors. In a product the right-hand
 * matrix acts first, so a parent's matrix goes to the left of its child's.
 */
#pragma once

#include <array>

#include "host/math/Quaternion.h"
#include "host/math/Vector.h"

namespace resident::host {

// Column-major 4x4 matrix (m[column][row]), the layout GLSL expects.
struct Matrix4 {
    // The default is the identity, so a default-constructed result is a valid transform.
    std::array<std::array<float, 4>, 4> m{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

    static constexpr Matrix4 identity() { return {}; }

    // The first three columns are the scaled, then rotated axes, and the last is the translation.
    // With no rotation, scale 2 and translation (5, 0, 0), the point (1, 0, 0) lands on (7, 0, 0).
    static Matrix4 TRS(Vec3 t, Quaternion r, Vec3 s) {
        Vec3 cx = r * Vec3{s.x, 0, 0};
        Vec3 cy = r * Vec3{0, s.y, 0};
        Vec3 cz = r * Vec3{0, 0, s.z};
        Matrix4 out;
        out.m = {{{cx.x, cx.y, cx.z, 0}, {cy.x, cy.y, cy.z, 0}, {cz.x, cz.y, cz.z, 0}, {t.x, t.y, t.z, 1}}};
        return out;
    }

    constexpr Matrix4 operator*(const Matrix4& o) const {
        Matrix4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                float v = 0;
                for (int k = 0; k < 4; ++k) v += m[k][row] * o.m[c][k];
                r.m[c][row] = v;
            }
        return r;
    }
    constexpr Vec4 operator*(Vec4 v) const {
        return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z + m[3][0] * v.w,
                m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z + m[3][1] * v.w,
                m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z + m[3][2] * v.w,
                m[0][3] * v.x + m[1][3] * v.y + m[2][3] * v.z + m[3][3] * v.w};
    }
    constexpr Vec3 MultiplyPoint(Vec3 p) const {
        Vec4 r = *this * Vec4{p, 1};
        // Divides by w for projections. A w of 1 needs no division, and a w of 0 has none, so both
        // return xyz unchanged.
        return r.w != 0 && r.w != 1 ? Vec3{r.x / r.w, r.y / r.w, r.z / r.w} : r.xyz();
    }
    // With w = 0 the translation column drops out, leaving rotation and scale.
    constexpr Vec3 MultiplyVector(Vec3 v) const { return (*this * Vec4{v, 0}).xyz(); }

    Matrix4 inverse() const;
    const float* data() const { return &m[0][0]; }
};

}  // namespace resident::host
