#pragma once
// The camera: view and projection transforms of the device. A look-at camera, an orbiting
// camera that follows a target, and the two projections a frame switches between (the
// orthographic one over the logical screen for 2-D drawing, depth buffer off; and the
// perspective one, depth buffer on).

#include <cstdint>

#include "platform/gfx/device.h"
#include "platform/gfx/types.h"

namespace kzt {

// The vertical field of view of the perspective projections: pi/4 rounded to six places.
inline constexpr float kFieldOfView = 0.785398f;

class Camera {
  public:
    // The device whose transforms this camera sets (borrowed: it must outlive the camera;
    // none until set: every call that sets a transform is refused with a warning).
    void SetDevice(gfx::Device* target) { device = target; }
    // The screen size and far plane of this camera's projections (640, 480 and 200.0 until
    // set).
    void SetScreen(int32_t width, int32_t height, float farPlane);

    // View and orbit matrices to identity, eye at the origin.
    void Reset();
    bool SetCamera(float eyeX, float eyeY, float eyeZ, float lookAtX, float lookAtY, float lookAtZ,
                   float upX, float upY, float upZ);
    // Looks at the target from the offset (0, offsetY, offsetZ) turned about x by angleX,
    // then about y by angleY (radians).
    bool CamFollowY(float targetX, float targetY, float targetZ, float offsetY, float offsetZ,
                    float angleY, float angleX);
    // Multiply onto the right of the orbit matrix.
    void Translate(float x, float y, float z);
    void Rotate(float angleX, float angleY, float angleZ);
    void Scale(float x, float y, float z);
    // lookAt minus eye.
    gfx::Vector3 GetDirection() const;
    // Orthographic projection from (-1, 0) to (screen width, screen height), depth buffer off,
    // world and view identity.
    bool SetOrtho(float farPlane);
    // Perspective projection (pi/4, screen aspect, 0.1 to the far plane of SetScreen), depth
    // buffer on.
    bool SetPerspective();

    const gfx::Matrix& GetViewMatrix() const { return viewMatrix; }
    const gfx::Vector3& GetEye() const { return eye; }
    const gfx::Vector3& GetLookAt() const { return lookAt; }

  private:
    // Whether a device is set; warns when not.
    bool DeviceSet() const;

    gfx::Device* device = nullptr;
    int32_t screenWidth = 640;
    int32_t screenHeight = 480;
    float screenFarPlane = 200.0f;
    gfx::Matrix viewMatrix{};
    gfx::Matrix orbitMatrix{};
    gfx::Vector3 eye{};
    gfx::Vector3 lookAt{};
};

}  // namespace kzt
