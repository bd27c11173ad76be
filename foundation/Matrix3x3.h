#pragma once
// 3x3 float matrix for 2D transforms, row vectors: the image of (u, v) is
// (u, v, 1) times M; the translation stands in the third row.
#include "foundation/Vector2D.h"

class Matrix3x3 {
public:
    float m[3][3];

    // Identity.
    Matrix3x3();

    static Matrix3x3 identity() { return Matrix3x3(); }
    static Matrix3x3 translation(float x, float y);
    static Matrix3x3 scaling(float sx, float sy);
    static Matrix3x3 rotation(float angle);

    Matrix3x3 operator*(const Matrix3x3& other) const;
    // Safe when other is *this.
    Matrix3x3& operator*=(const Matrix3x3& other);
    bool operator==(const Matrix3x3& other) const;
    bool operator!=(const Matrix3x3& other) const { return !(*this == other); }
};

// (u, v, 1) times M, first two components.
Vector2D operator*(const Vector2D& p, const Matrix3x3& M);
