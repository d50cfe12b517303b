/*
 * Sets the device's view and projection transforms. Every method that touches the device first
 * checks that one was given, and warns and returns false otherwise. SetScreen's size and far plane
 * are read only when SetOrtho or SetPerspective builds a projection, so one of those must be
 * called again after SetScreen. Translate, Rotate and Scale only build up the orbit matrix, which
 * CamFollowY resets and rebuilds on each call.
 */
#include "engine/camera.h"

#include "engine/debug_log.h"
#include "platform/gfx/math3d.h"

namespace kzt {

namespace {

constexpr LogWriter log;

}  // namespace

bool Camera::DeviceSet() const {
    if (device) return true;
    log.Warning("Tentativa de setar camera sem setar direct3d device.");
    return false;
}

void Camera::SetScreen(int32_t width, int32_t height, float farPlane) {
    screenWidth = width;
    screenHeight = height;
    screenFarPlane = farPlane;
}

void Camera::Reset() {
    viewMatrix = gfx::matrixIdentity();
    orbitMatrix = gfx::matrixIdentity();
    // The eye is read from the identity's translation row, so it becomes the origin; lookAt is
    // left as it was.
    eye = {viewMatrix.m[3][0], viewMatrix.m[3][1], viewMatrix.m[3][2]};
}

bool Camera::SetCamera(float eyeX, float eyeY, float eyeZ, float lookAtX, float lookAtY,
                       float lookAtZ, float upX, float upY, float upZ) {
    if (!DeviceSet()) return false;
    const gfx::Vector3 newEye{eyeX, eyeY, eyeZ};
    const gfx::Vector3 newLookAt{lookAtX, lookAtY, lookAtZ};
    viewMatrix = gfx::matrixLookAtLH(newEye, newLookAt, {upX, upY, upZ});
    // viewMatrix is replaced before the device is asked; eye and lookAt change only when the
    // device accepts.
    if (!gfx::succeeded(device->setTransform(gfx::TransformState::View, &viewMatrix))) {
        log.Warning("Não foi possivel setar camera.");
        return false;
    }
    eye = newEye;
    lookAt = newLookAt;
    return true;
}

void Camera::Translate(float x, float y, float z) {
    orbitMatrix = gfx::matrixMultiply(orbitMatrix, gfx::matrixTranslation(x, y, z));
}

void Camera::Rotate(float angleX, float angleY, float angleZ) {
    orbitMatrix = gfx::matrixMultiply(orbitMatrix, gfx::matrixRotationX(angleX));
    orbitMatrix = gfx::matrixMultiply(orbitMatrix, gfx::matrixRotationY(angleY));
    orbitMatrix = gfx::matrixMultiply(orbitMatrix, gfx::matrixRotationZ(angleZ));
}

void Camera::Scale(float x, float y, float z) {
    orbitMatrix = gfx::matrixMultiply(orbitMatrix, gfx::matrixScaling(x, y, z));
}

bool Camera::CamFollowY(float targetX, float targetY, float targetZ, float offsetY, float offsetZ,
                        float angleY, float angleX) {
    if (!DeviceSet()) return false;
    Reset();
    Translate(0, offsetY, offsetZ);
    Rotate(angleX, angleY, 0);
    const gfx::Vector3 target{targetX, targetY, targetZ};
    // After the reset, the orbit matrix's translation row holds the turned offset, and the eye is
    // the target plus that row. For example, offsets 0 and -10 with no angles put the eye 10 units
    // behind the target on z.
    const gfx::Vector3 newEye{targetX + orbitMatrix.m[3][0], targetY + orbitMatrix.m[3][1],
                              targetZ + orbitMatrix.m[3][2]};
    viewMatrix = gfx::matrixLookAtLH(newEye, target, {0.0f, 0.1f, 0.0f});
    if (!gfx::succeeded(device->setTransform(gfx::TransformState::View, &viewMatrix))) {
        log.Warning("Não foi possivel setar camera em CamFollowY.");
        return false;
    }
    eye = newEye;
    lookAt = target;
    return true;
}

gfx::Vector3 Camera::GetDirection() const {
    // The result is not normalised: eye (0, 0, -10) looking at the origin gives (0, 0, 10).
    return {lookAt.x - eye.x, lookAt.y - eye.y, lookAt.z - eye.z};
}

bool Camera::SetOrtho(float farPlane) {
    if (!DeviceSet()) return false;
    // Uses the farPlane argument, not the stored far plane.
    const gfx::Matrix projection =
        gfx::matrixOrthoOffCenterLH(-1.0f, static_cast<float>(screenWidth), 0.0f,
                                    static_cast<float>(screenHeight), 0.0f, farPlane);
    if (!gfx::succeeded(device->setTransform(gfx::TransformState::Projection, &projection))) {
        log.Warning("Erro ao setar projeção orthogonal.");
        return false;
    }
    const gfx::Matrix identity = gfx::matrixIdentity();
    // World and view are reset without checking the results; only the projection and depth-buffer
    // steps can fail the call.
    device->setTransform(gfx::TransformState::World, &identity);
    device->setTransform(gfx::TransformState::View, &identity);
    if (!gfx::succeeded(device->setRenderState(gfx::rs::kZEnable, 0))) {
        log.Warning("Erro ao desligar Z-Buffer.");
        return false;
    }
    return true;
}

bool Camera::SetPerspective() {
    if (!DeviceSet()) return false;
    // The aspect is width over height: the defaults give 640 / 480, about 1.33.
    const gfx::Matrix projection = gfx::matrixPerspectiveFovLH(
        kFieldOfView, static_cast<float>(screenWidth) / static_cast<float>(screenHeight), 0.1f,
        screenFarPlane);
    if (!gfx::succeeded(device->setTransform(gfx::TransformState::Projection, &projection))) {
        log.Warning("Não foi possivel setar projeção FovLH.");
        return false;
    }
    if (!gfx::succeeded(device->setRenderState(gfx::rs::kZEnable, 1))) {
        log.Warning("Não foi possivel ativar Z-Buffer.");
        return false;
    }
    return true;
}

}  // namespace kzt
