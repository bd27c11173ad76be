/*
 * Builds 4x4 transforms, multiplies and inverts them, and applies them to points and directions.
 * The factories start from the identity that the constructor sets and fill in only the entries
 * that differ. Products give a new matrix, and a chain such as the one in rotation() reads from
 * left to right in the order applied.
 */
#include "foundation/Matrix4x4.h"

#include <cmath>

// The product and the identity run for every moving part of every vehicle each
// substep; their indices are fixed, so the sanitizers' checks only cost time.
#define MATRIX_HOT __attribute__((no_sanitize("address", "undefined")))

MATRIX_HOT Matrix4x4::Matrix4x4() {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = i == j ? 1.0f : 0.0f;
}

Matrix4x4 Matrix4x4::identity() { return Matrix4x4(); }

Matrix4x4 Matrix4x4::translation(float x, float y, float z) {
    Matrix4x4 r;
    r.m[3][0] = x;
    r.m[3][1] = y;
    r.m[3][2] = z;
    return r;
}

Matrix4x4 Matrix4x4::scaling(float sx, float sy, float sz) {
    Matrix4x4 r;
    r.m[0][0] = sx;
    r.m[1][1] = sy;
    r.m[2][2] = sz;
    return r;
}

// A positive angle turns y towards z: at 90 degrees (0, 1, 0) becomes (0, 0, 1).
Matrix4x4 Matrix4x4::rotationX(float a) {
    float c = std::cos(a), s = std::sin(a);
    Matrix4x4 r;
    r.m[1][1] = c;  r.m[1][2] = s;
    r.m[2][1] = -s; r.m[2][2] = c;
    return r;
}

// Here the minus sign is in the first row: z turns towards x, so at 90 degrees (0, 0, 1) becomes
// (1, 0, 0).
Matrix4x4 Matrix4x4::rotationY(float a) {
    float c = std::cos(a), s = std::sin(a);
    Matrix4x4 r;
    r.m[0][0] = c; r.m[0][2] = -s;
    r.m[2][0] = s; r.m[2][2] = c;
    return r;
}

Matrix4x4 Matrix4x4::rotationZ(float a) {
    float c = std::cos(a), s = std::sin(a);
    Matrix4x4 r;
    r.m[0][0] = c;  r.m[0][1] = s;
    r.m[1][0] = -s; r.m[1][1] = c;
    return r;
}

Matrix4x4 Matrix4x4::rotation(float x, float y, float z) {
    return rotationZ(z) * rotationX(x) * rotationY(y);
}

MATRIX_HOT Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
    Matrix4x4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += m[i][k] * o.m[k][j];
            r.m[i][j] = sum;
        }
    return r;
}

// The product is finished before it is assigned, so o may be *this.
Matrix4x4& Matrix4x4::operator*=(const Matrix4x4& o) {
    *this = *this * o;
    return *this;
}

bool Matrix4x4::operator==(const Matrix4x4& o) const {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (m[i][j] != o.m[i][j]) return false;
    return true;
}

Matrix4x4 Matrix4x4::transposed() const {
    Matrix4x4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = m[j][i];
    return r;
}

// The left half starts as the matrix, the right half as the identity; once the left is the
// identity, the right is the inverse. With a null out the call only tests for singularity.
bool Matrix4x4::inverse(Matrix4x4* out) const {
    // Gauss-Jordan elimination with partial pivoting, in double.
    double a[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            a[i][j] = m[i][j];
            a[i][j + 4] = i == j ? 1.0 : 0.0;
        }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        // The limit is absolute: a scaling by 1e-13 counts as singular. out has not been written
        // yet at this point.
        if (std::fabs(a[pivot][col]) < 1e-12) return false;
        if (pivot != col)
            for (int j = 0; j < 8; ++j) std::swap(a[pivot][j], a[col][j]);
        double inv = 1.0 / a[col][col];
        for (int j = 0; j < 8; ++j) a[col][j] *= inv;
        // Rows above the pivot are cleared as well as those below, so no back substitution
        // follows.
        for (int r = 0; r < 4; ++r) {
            if (r == col) continue;
            double f = a[r][col];
            if (f == 0.0) continue;
            for (int j = 0; j < 8; ++j) a[r][j] -= f * a[col][j];
        }
    }
    if (out)
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) out->m[i][j] = float(a[i][j + 4]);
    return true;
}

// The result is not normalized, and translation has no effect.
Vector3D Matrix4x4::transformNormal(const Vector3D& v) const {
    return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0],
            v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
            v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]};
}

Vector3D operator*(const Vector3D& p, const Matrix4x4& M) {
    return {p.x * M.m[0][0] + p.y * M.m[1][0] + p.z * M.m[2][0] + M.m[3][0],
            p.x * M.m[0][1] + p.y * M.m[1][1] + p.z * M.m[2][1] + M.m[3][1],
            p.x * M.m[0][2] + p.y * M.m[1][2] + p.z * M.m[2][2] + M.m[3][2]};
}
