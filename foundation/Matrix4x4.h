#pragma once
// 4x4 float matrix in the Direct3D layout: row vectors multiplied from the
// left, translation in the fourth row, A * B applies A first and B second.
#include "foundation/Vector3D.h"

class Matrix4x4 {
public:
    float m[4][4];

    // Identity.
    Matrix4x4();

    static Matrix4x4 identity();
    static Matrix4x4 translation(float x, float y, float z);
    static Matrix4x4 translation(const Vector3D& t) { return translation(t.x, t.y, t.z); }
    static Matrix4x4 scaling(float sx, float sy, float sz);
    static Matrix4x4 scaling(const Vector3D& s) { return scaling(s.x, s.y, s.z); }
    static Matrix4x4 rotationX(float angle);
    static Matrix4x4 rotationY(float angle);
    static Matrix4x4 rotationZ(float angle);
    // Rz(z) * Rx(x) * Ry(y): roll first, then pitch, then heading.
    static Matrix4x4 rotation(float x, float y, float z);
    static Matrix4x4 rotation(const Vector3D& angles) { return rotation(angles.x, angles.y, angles.z); }

    Matrix4x4 operator*(const Matrix4x4& other) const;
    Matrix4x4& operator*=(const Matrix4x4& other);
    bool operator==(const Matrix4x4& other) const;
    bool operator!=(const Matrix4x4& other) const { return !(*this == other); }

    Matrix4x4 transposed() const;
    // General inverse; returns false (and leaves out untouched) when singular.
    bool inverse(Matrix4x4* out) const;

    // Transforms a direction: (x, y, z, 0) times the matrix.
    Vector3D transformNormal(const Vector3D& v) const;
};

// (x, y, z, 1) times M, first three components, no division by the fourth.
Vector3D operator*(const Vector3D& p, const Matrix4x4& M);
