// Matrix and vector arithmetic: left-handed, row vectors, translation in the fourth row.

#include "platform/gfx/math3d.h"

#include <cmath>

namespace gfx {

namespace {

// Used by matrixLookAtLH, where cross(up, zAxis) yields the camera's right axis and cross(zAxis,
// xAxis) its up axis.
Vector3 cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Matrix{} value-initialises every element to 0; the identity, scaling and perspective matrices
// are built on it.
Matrix zero() {
    return Matrix{};
}

// A turn by `angle` about the axis that is neither `first` nor `second`, carrying axis
// `first` towards axis `second`.
Matrix planeRotation(int first, int second, float angle) {
    // With row vectors, row `first` is where axis `first` lands: matrixRotationZ(pi/2) gives c = 0
    // and s = 1, so (1, 0, 0) times the matrix is (0, 1, 0).
    const float c = std::cos(angle), s = std::sin(angle);
    Matrix r = matrixIdentity();
    r.m[first][first] = c;
    r.m[first][second] = s;
    r.m[second][first] = -s;
    r.m[second][second] = c;
    return r;
}

}  // namespace

Matrix matrixIdentity() {
    Matrix r = zero();
    r.m[0][0] = r.m[1][1] = r.m[2][2] = r.m[3][3] = 1.0f;
    return r;
}

Matrix matrixTranslation(float x, float y, float z) {
    Matrix r = matrixIdentity();
    r.m[3][0] = x;
    r.m[3][1] = y;
    r.m[3][2] = z;
    return r;
}

Matrix matrixRotationX(float angle) {
    return planeRotation(1, 2, angle);
}

// The pair (2, 0) turns z towards x: at pi/2, (0, 0, 1) becomes (1, 0, 0).
Matrix matrixRotationY(float angle) {
    return planeRotation(2, 0, angle);
}

Matrix matrixRotationZ(float angle) {
    return planeRotation(0, 1, angle);
}

Matrix matrixScaling(float x, float y, float z) {
    Matrix r = zero();
    r.m[0][0] = x;
    r.m[1][1] = y;
    r.m[2][2] = z;
    r.m[3][3] = 1.0f;
    return r;
}

Matrix matrixMultiply(const Matrix& a, const Matrix& b) {
    // r is a separate local that is fully written before return, so the caller may pass the same
    // matrix as `a`, `b` and the destination.
    Matrix r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                        a.m[i][3] * b.m[3][j];
        }
    }
    return r;
}

Matrix matrixLookAtLH(const Vector3& eye, const Vector3& at, const Vector3& up) {
    // Example: eye (0, 0, -5), at the origin, up (0, 1, 0) gives z (0, 0, 1), x (1, 0, 0), y (0,
    // 1, 0), and the fourth row (0, 0, 5), so the origin lands at view depth 5. If up is parallel
    // to the view direction, the cross product is zero, vec3Normalize keeps it zero, and the x and
    // y columns are both zero.
    const Vector3 zAxis = vec3Normalize({at.x - eye.x, at.y - eye.y, at.z - eye.z});
    const Vector3 xAxis = vec3Normalize(cross(up, zAxis));
    // z and x are unit and perpendicular, so their cross product is already unit and is not
    // normalised.
    const Vector3 yAxis = cross(zAxis, xAxis);
    Matrix r = matrixIdentity();
    r.m[0][0] = xAxis.x;
    r.m[1][0] = xAxis.y;
    r.m[2][0] = xAxis.z;
    r.m[0][1] = yAxis.x;
    r.m[1][1] = yAxis.y;
    r.m[2][1] = yAxis.z;
    r.m[0][2] = zAxis.x;
    r.m[1][2] = zAxis.y;
    r.m[2][2] = zAxis.z;
    r.m[3][0] = -dot(xAxis, eye);
    r.m[3][1] = -dot(yAxis, eye);
    r.m[3][2] = -dot(zAxis, eye);
    return r;
}

Matrix matrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar) {
    const float yScale = 1.0f / std::tan(fovY * 0.5f);
    const float xScale = yScale / aspect;
    // m[2][3] = 1 copies view z into w. After the divide, depth zNear maps to 0 and zFar to 1: at
    // z = zFar, z' = zFar, and zFar / zFar = 1.
    Matrix r = zero();
    r.m[0][0] = xScale;
    r.m[1][1] = yScale;
    r.m[2][2] = zFar / (zFar - zNear);
    r.m[2][3] = 1.0f;
    r.m[3][2] = -zNear * zFar / (zFar - zNear);
    return r;
}

Matrix matrixOrthoOffCenterLH(float left, float right, float bottom, float top, float zNear,
                              float zFar) {
    // Maps left..right and bottom..top to -1..1, and zNear..zFar to 0..1; at x = left, 2 * left /
    // (right - left) + (left + right) / (left - right) = -1.
    Matrix r = matrixIdentity();
    r.m[0][0] = 2.0f / (right - left);
    r.m[1][1] = 2.0f / (top - bottom);
    r.m[2][2] = 1.0f / (zFar - zNear);
    r.m[3][0] = (left + right) / (left - right);
    r.m[3][1] = (top + bottom) / (bottom - top);
    r.m[3][2] = zNear / (zNear - zFar);
    return r;
}

Vector3 vec3Normalize(const Vector3& v) {
    const float len = std::sqrt(dot(v, v));
    // A zero vector has no direction: it stays zero instead of becoming NaN.
    if (!(len > 0.0f)) return {0.0f, 0.0f, 0.0f};
    return {v.x / len, v.y / len, v.z / len};
}

Vector3 vec3TransformCoord(const Vector3& p, const Matrix& m) {
    const float x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
    const float y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
    const float z = p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2];
    const float w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
    // A point with w = 0, such as one on the eye plane under a perspective matrix, comes back
    // undivided instead of infinite.
    if (w == 0.0f) return {x, y, z};
    return {x / w, y / w, z / w};
}

}  // namespace gfx
