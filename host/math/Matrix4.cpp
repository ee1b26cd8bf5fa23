/*
 * Inverts a 4x4 matrix by reducing it to the identity while applying the same row steps to an
 * identity beside it, which then holds the inverse.
 */
#include "host/math/Matrix4.h"

#include <cmath>

namespace resident::host {

Matrix4 Matrix4::inverse() const {
    // Gauss-Jordan on a row-major copy; fine for the few inversions per frame we need.
    float a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = m[c][r];
            a[r][c + 4] = r == c ? 1.0f : 0.0f;
        }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::abs(a[r][col]) > std::abs(a[pivot][col])) pivot = r;
        // A matrix with no usable pivot, such as one with a zero scale, yields the identity
        // instead of an error.
        if (std::abs(a[pivot][col]) < 1e-12f) return {};
        if (pivot != col)
            for (int c = 0; c < 8; ++c) std::swap(a[col][c], a[pivot][c]);
        float inv = 1.0f / a[col][col];
        for (int c = 0; c < 8; ++c) a[col][c] *= inv;
        for (int r = 0; r < 4; ++r) {
            if (r == col) continue;
            // Saved first, because the loop overwrites a[r][col] with zero in the course of its
            // run.
            float f = a[r][col];
            for (int c = 0; c < 8; ++c) a[r][c] -= f * a[col][c];
        }
    }
    Matrix4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out.m[c][r] = a[r][c + 4];
    return out;
}

}  // namespace resident::host
