#pragma once
// Matrix and vector arithmetic in the platform's conventions: left-handed, row vectors,
// row-major 4x4 matrices with the translation in the fourth row.

#include "platform/gfx/types.h"

namespace gfx {

Matrix matrixIdentity();
Matrix matrixTranslation(float x, float y, float z);
Matrix matrixRotationX(float angle);
Matrix matrixRotationY(float angle);
Matrix matrixRotationZ(float angle);
Matrix matrixScaling(float x, float y, float z);
// a * b: with row vectors, `a` acts first.
Matrix matrixMultiply(const Matrix& a, const Matrix& b);
Matrix matrixLookAtLH(const Vector3& eye, const Vector3& at, const Vector3& up);
Matrix matrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar);
Matrix matrixOrthoOffCenterLH(float left, float right, float bottom, float top, float zNear,
                              float zFar);
Vector3 vec3Normalize(const Vector3& v);
// p * m with w = 1, divided by the resulting w.
Vector3 vec3TransformCoord(const Vector3& p, const Matrix& m);

}  // namespace gfx
