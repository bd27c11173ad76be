/*
 * Builds, multiplies and compares 3x3 matrices for 2D points. The factories change single entries
 * of the identity, and since points are row vectors, A * B applies A first and B second.
 */
#include "foundation/Matrix3x3.h"

#include <cmath>

Matrix3x3::Matrix3x3() {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = i == j ? 1.0f : 0.0f;
}

Matrix3x3 Matrix3x3::translation(float x, float y) {
    Matrix3x3 r;
    r.m[2][0] = x;
    r.m[2][1] = y;
    return r;
}

Matrix3x3 Matrix3x3::scaling(float sx, float sy) {
    Matrix3x3 r;
    r.m[0][0] = sx;
    r.m[1][1] = sy;
    return r;
}

// The angle is in radians. At 90 degrees (1, 0) becomes (0, -1), the opposite turn to
// Matrix4x4::rotationZ(), which takes (1, 0, 0) to (0, 1, 0).
Matrix3x3 Matrix3x3::rotation(float a) {
    float c = std::cos(a), s = std::sin(a);
    Matrix3x3 r;
    r.m[0][0] = c; r.m[0][1] = -s;
    r.m[1][0] = s; r.m[1][1] = c;
    return r;
}

Matrix3x3 Matrix3x3::operator*(const Matrix3x3& o) const {
    Matrix3x3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k) sum += m[i][k] * o.m[k][j];
            r.m[i][j] = sum;
        }
    return r;
}

Matrix3x3& Matrix3x3::operator*=(const Matrix3x3& o) {
    Matrix3x3 r = *this * o;  // temporary first: o may be *this
    *this = r;
    return *this;
}

// Compares exactly, without a tolerance; a NaN makes a matrix unequal to itself.
bool Matrix3x3::operator==(const Matrix3x3& o) const {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (m[i][j] != o.m[i][j]) return false;
    return true;
}

Vector2D operator*(const Vector2D& p, const Matrix3x3& M) {
    return {p.x * M.m[0][0] + p.y * M.m[1][0] + M.m[2][0],
            p.x * M.m[0][1] + p.y * M.m[1][1] + M.m[2][1]};
}
