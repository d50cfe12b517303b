// Camera and projections, and the light set, on a headless device.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/graphics_device.h"
#include "engine/light_set.h"
#include "platform/gfx/math3d.h"
#include "platform/window/window.h"
#include "tests/support/test_support.h"

namespace {

using kzt::Camera;
using kzt::LightSet;
using testing_support::LogCapture;

struct Rig {
    // A headless window lets the graphics device start without a visible screen, and each Rig owns
    // a separate device.
    std::unique_ptr<platform::Window> window =
        platform::Window::createHeadless(platform::WindowOptions{});
    kzt::GraphicsDevice graphics;
    // Init must succeed here, because every check reads state back from this device.
    Rig() { EXPECT_TRUE(graphics.Init(window.get(), false, 640, 480, 0, 10.0f, false)); }
    gfx::Device* device() { return graphics.GetDevice(); }
    // Reads a transform back from the device and fails the test if the read is refused.
    gfx::Matrix transform(gfx::TransformState state) {
        gfx::Matrix m{};
        EXPECT_EQ(device()->getTransform(state, &m), gfx::kOk);
        return m;
    }
    uint32_t zEnable() {
        // Starts at 99, so an unanswered query shows as 99 and does not pass as 0 or 1.
        uint32_t v = 99;
        device()->getRenderState(gfx::rs::kZEnable, &v);
        return v;
    }
};

void expectNear(const gfx::Vector3& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-4f);
    EXPECT_NEAR(v.y, y, 1e-4f);
    EXPECT_NEAR(v.z, z, 1e-4f);
}

void expectMatrixNear(const gfx::Matrix& a, const gfx::Matrix& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-5f) << r << "," << c;
}

// A camera whose screen was never set projects for 640 x 480 up to a far plane of 200.
TEST(CameraProjection, PerspectiveBeforeSetScreenUses640By480AndFar200) {
    Rig rig;
    Camera camera;
    camera.SetDevice(rig.device());
    ASSERT_TRUE(camera.SetPerspective());
    // The near plane is 0.1 in every perspective here; only the aspect and the far plane depend on
    // the screen.
    expectMatrixNear(rig.transform(gfx::TransformState::Projection),
                     gfx::matrixPerspectiveFovLH(0.785398f, 640.0f / 480.0f, 0.1f, 200.0f));
    // A perspective projection switches depth testing on.
    EXPECT_EQ(rig.zEnable(), 1u);
}

TEST(CameraProjection, OrthoSpansTheScreenFromMinusOne) {
    Rig rig;
    Camera camera;
    camera.SetDevice(rig.device());
    camera.SetScreen(640, 480, 500.0f);
    // Follows a target first so the view is not identity; SetOrtho must then reset it.
    ASSERT_TRUE(camera.CamFollowY(10, 10, 0, 0, -50, 0, 0));
    ASSERT_TRUE(camera.SetOrtho(1.0f));
    const gfx::Matrix p = rig.transform(gfx::TransformState::Projection);
    // x spans -1..640 and y spans 0..480 onto -1..1, so the centre lies at (640 - 1) / 2 = 319.5
    // and 240.
    expectNear(gfx::vec3TransformCoord({640, 480, 0}, p), 1, 1, 0);     // top right
    expectNear(gfx::vec3TransformCoord({-1, 0, 0}, p), -1, -1, 0);      // bottom left
    expectNear(gfx::vec3TransformCoord({319.5f, 240, 1}, p), 0, 0, 1);  // centre, far plane
    // The orthographic projection also sets world and view to identity, and depth testing is off.
    expectMatrixNear(rig.transform(gfx::TransformState::World), gfx::matrixIdentity());
    expectMatrixNear(rig.transform(gfx::TransformState::View), gfx::matrixIdentity());
    EXPECT_EQ(rig.zEnable(), 0u);

    // Switching back takes the far plane of 500 from SetScreen and turns depth testing on again.
    ASSERT_TRUE(camera.SetPerspective());
    expectMatrixNear(rig.transform(gfx::TransformState::Projection),
                     gfx::matrixPerspectiveFovLH(0.785398f, 640.0f / 480.0f, 0.1f, 500.0f));
    EXPECT_EQ(rig.zEnable(), 1u);
    // The view stays as the orthographic projection left it.
    expectMatrixNear(rig.transform(gfx::TransformState::View), gfx::matrixIdentity());
}

TEST(CameraProjection, EachCameraSetsItsOwnDeviceForItsOwnScreen) {
    // Two rigs give two separate devices; detached is never given one.
    Rig wide, square;
    Camera wideCamera, squareCamera, detached;
    wideCamera.SetDevice(wide.device());
    wideCamera.SetScreen(640, 480, 500.0f);
    squareCamera.SetDevice(square.device());
    squareCamera.SetScreen(320, 320, 100.0f);

    ASSERT_TRUE(squareCamera.SetPerspective());
    const gfx::Matrix squarePerspective =
        gfx::matrixPerspectiveFovLH(0.785398f, 1.0f, 0.1f, 100.0f);
    expectMatrixNear(square.transform(gfx::TransformState::Projection), squarePerspective);
    ASSERT_TRUE(wideCamera.SetOrtho(1.0f));
    expectNear(
        gfx::vec3TransformCoord({640, 480, 0}, wide.transform(gfx::TransformState::Projection)), 1,
        1, 0);
    EXPECT_EQ(wide.zEnable(), 0u);
    // The other device keeps what its own camera set.
    expectMatrixNear(square.transform(gfx::TransformState::Projection), squarePerspective);
    EXPECT_EQ(square.zEnable(), 1u);

    // A camera given no device is refused and changes neither device.
    LogCapture log;
    // The refusal logs exactly one warning.
    EXPECT_FALSE(detached.SetPerspective());
    EXPECT_EQ(log.lines(), std::vector<std::string>{
                               ">WARNING: Tentativa de setar camera sem setar direct3d device."});
    EXPECT_EQ(wide.zEnable(), 0u);
    expectMatrixNear(square.transform(gfx::TransformState::Projection), squarePerspective);
}

TEST(CameraFollow, TheGamesArgumentsLookAlongPositiveZ) {
    Rig rig;
    Camera camera;
    camera.SetDevice(rig.device());
    // The target is (10, 10, 0); the fourth and fifth arguments give the offset's y and z, and the
    // eye is the target plus that offset.
    ASSERT_TRUE(camera.CamFollowY(10, 10, 0, 0, -50, 0, 0));
    expectNear(camera.GetEye(), 10, 10, -50);
    expectNear(camera.GetLookAt(), 10, 10, 0);
    // The direction is the look-at point minus the eye, not normalised: (0, 0, 50).
    expectNear(camera.GetDirection(), 0, 0, 50);
    // The view puts the target straight ahead, 50 units away.
    const gfx::Matrix view = rig.transform(gfx::TransformState::View);
    // The device holds exactly the view matrix the camera reports.
    expectMatrixNear(view, camera.GetViewMatrix());
    expectNear(gfx::vec3TransformCoord({10, 10, 0}, view), 0, 0, 50);
    expectNear(gfx::vec3TransformCoord({11, 10, 0}, view), 1, 0, 50);  // x to the right
    expectNear(gfx::vec3TransformCoord({10, 11, 0}, view), 0, 1, 50);  // y upwards
}

TEST(CameraFollow, AnglesTurnTheOffsetAboutXThenY) {
    Rig rig;
    Camera camera;
    camera.SetDevice(rig.device());
    const float halfPi = 1.5707964f;
    // The sixth argument turns the offset about y: a quarter turn takes (0, 0, -50) to (-50, 0,
    // 0), which is then added to the target (1, 2, 3).
    ASSERT_TRUE(camera.CamFollowY(1, 2, 3, 0, -50, halfPi, 0));
    expectNear(camera.GetEye(), 1 - 50, 2, 3);  // 50 units along negative x from the target
    // A quarter turn about x carries the offset (0, 0, -50) to (0, -50, 0).
    ASSERT_TRUE(camera.CamFollowY(0, 0, 0, 0, -50, 0, -halfPi));
    expectNear(camera.GetEye(), 0, -50, 0);
    // Both turns: x first (to (0, -50, 0)), then y, which leaves that offset alone; the other
    // order would give (-50, 0, 0).
    ASSERT_TRUE(camera.CamFollowY(0, 0, 0, 0, -50, halfPi, -halfPi));
    expectNear(camera.GetEye(), 0, -50, 0);
    // With no angles, a fourth argument of 10 puts the eye straight above the target, at offset
    // (0, 10, 0).
    ASSERT_TRUE(camera.CamFollowY(0, 0, 0, 10, 0, 0, 0));
    expectNear(camera.GetEye(), 0, 10, 0);
}

TEST(CameraLookAt, SetCameraAndDirection) {
    Rig rig;
    Camera camera;
    camera.SetDevice(rig.device());
    // Eye at (0, 0, -5), target at the origin, up along +y.
    ASSERT_TRUE(camera.SetCamera(0, 0, -5, 0, 0, 0, 0, 1, 0));
    // The direction is the target minus the eye, unnormalised, so its length is 5.
    expectNear(camera.GetDirection(), 0, 0, 5);
    expectMatrixNear(rig.transform(gfx::TransformState::View),
                     gfx::matrixLookAtLH({0, 0, -5}, {0, 0, 0}, {0, 1, 0}));
    // Reset puts the eye at the origin and leaves the point looked at.
    camera.Reset();
    expectNear(camera.GetEye(), 0, 0, 0);
    expectNear(camera.GetLookAt(), 0, 0, 0);
    expectMatrixNear(camera.GetViewMatrix(), gfx::matrixIdentity());
}

TEST(CameraLookAt, EveryDeviceOperationRefusesWithoutADevice) {
    Camera camera;
    // Reset works without a device and puts the eye at the origin, the baseline the last check
    // compares against.
    camera.Reset();
    LogCapture log;
    // Refused calls store nothing: SetCamera's eye of (0, 0, -5) is not kept.
    EXPECT_FALSE(camera.SetCamera(0, 0, -5, 0, 0, 0, 0, 1, 0));
    EXPECT_FALSE(camera.CamFollowY(10, 10, 0, 0, -50, 0, 0));
    EXPECT_FALSE(camera.SetOrtho(1.0f));
    EXPECT_FALSE(camera.SetPerspective());
    const std::string warning = ">WARNING: Tentativa de setar camera sem setar direct3d device.";
    // One warning per refused call, four in all, each with the same text.
    EXPECT_EQ(log.lines(), std::vector<std::string>(4, warning));
    expectNear(camera.GetEye(), 0, 0, 0);  // nothing was touched
}

// Passes the index, the type, position (1, 2, 3), an unnormalised direction (0, -2, 0), three
// triples, range 100 and the replace flag.
bool createLight(LightSet& lights, uint32_t index, uint32_t type = 3, bool replace = false) {
    return lights.CreateLight(index, type, 1, 2, 3, 0, -2, 0, 0.5f, 0.5f, 0.5f, 0.1f, 0.1f, 0.1f, 1,
                              1, 1, 100, replace);
}

struct LightRig : Rig {
    LightSet lights;
    // Each LightRig's set works on that rig's own device.
    LightRig() { lights.SetDevice(device()); }
    bool create(uint32_t index, uint32_t type = 3, bool replace = false) {
        return createLight(lights, index, type, replace);
    }
    bool enabledOnDevice(uint32_t index) {
        bool on = false;
        // True only when the device answers and reports the light enabled.
        return device()->getLightEnable(index, &on) == gfx::kOk && on;
    }
    bool onDevice(uint32_t index) {
        gfx::Light l{};
        // True when the device holds a light at that index, enabled or not.
        return device()->getLight(index, &l) == gfx::kOk;
    }
};

TEST(Lights, CreatedLightsAreSetSwitchedOnAndLogged) {
    LightRig rig;
    LogCapture log;
    // Each creation logs one success line naming the record position.
    for (uint32_t i = 0; i < 3; ++i) ASSERT_TRUE(rig.create(i));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"> Criada luz em index 0 com sucesso.",
                                                     "> Criada luz em index 1 com sucesso.",
                                                     "> Criada luz em index 2 com sucesso."}));
    gfx::Light l{};
    ASSERT_EQ(rig.device()->getLight(1, &l), gfx::kOk);
    // Type 3 is set as a directional light.
    EXPECT_EQ(l.type, gfx::LightType::Directional);
    expectNear(l.direction, 0, -1, 0);  // normalised
    expectNear(l.position, 1, 2, 3);
    // All three colours get alpha 1, falloff is 1 and attenuation0 is 0; none of these comes from
    // the arguments.
    EXPECT_EQ(l.diffuse.a, 1.0f);
    EXPECT_EQ(l.ambient.a, 1.0f);
    EXPECT_EQ(l.specular.a, 1.0f);
    EXPECT_EQ(l.falloff, 1.0f);
    EXPECT_EQ(l.range, 100.0f);
    EXPECT_EQ(l.attenuation0, 0.0f);
    EXPECT_TRUE(rig.enabledOnDevice(2));

    // Creating again at a stored position replaces the record without a log line.
    LogCapture again;
    // replace is false, yet the stored record at 1 is overwritten with type 1, a point light.
    ASSERT_TRUE(rig.create(1, 1));
    EXPECT_TRUE(again.lines().empty());
    EXPECT_EQ(rig.lights.Records().size(), 3u);
    EXPECT_EQ(rig.lights.Records()[1].light.type, gfx::LightType::Point);
}

TEST(Lights, AnIndexBeyondTheEndIsStoredAtTheNextPosition) {
    LightRig rig;
    LogCapture log;
    // Index 5 on an empty set: the device light is number 5, but the record and its log line take
    // position 0.
    ASSERT_TRUE(rig.create(5));
    EXPECT_TRUE(rig.enabledOnDevice(5));
    EXPECT_EQ(rig.lights.Records().size(), 1u);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"> Criada luz em index 0 com sucesso."});
    // A replace request for a position without a record appends as well.
    ASSERT_TRUE(rig.create(7, 3, true));
    EXPECT_EQ(rig.lights.Records().size(), 2u);
}

TEST(Lights, SwitchedOffStaysOffAcrossAResetAndMovingSwitchesOn) {
    LightRig rig;
    for (uint32_t i = 0; i < 3; ++i) ASSERT_TRUE(rig.create(i));
    // Switching off clears both the device's enable and the record's flag.
    ASSERT_TRUE(rig.lights.SwitchLight(1, false));
    EXPECT_FALSE(rig.enabledOnDevice(1));
    EXPECT_FALSE(rig.lights.Records()[1].enabled);

    // A reset forgets every light; the restore sets the switched-on ones again.
    rig.device()->simulateDeviceLoss(0);
    EXPECT_FALSE(rig.graphics.BeginFrame());
    EXPECT_FALSE(rig.onDevice(0));
    LogCapture log;
    // Only records still switched on are set again, so light 1 is not put on the device at all,
    // not even disabled.
    rig.lights.RestoreLights();
    EXPECT_TRUE(log.lines().empty());  // replacing stored records logs nothing
    EXPECT_TRUE(rig.enabledOnDevice(0));
    EXPECT_FALSE(rig.onDevice(1));
    EXPECT_TRUE(rig.enabledOnDevice(2));

    // Moving the switched-off light sets it again, switched on, direction normalised.
    ASSERT_TRUE(rig.lights.MoveLight(1, 9, 8, 7, 3, 0, 4));
    EXPECT_TRUE(rig.enabledOnDevice(1));
    EXPECT_TRUE(rig.lights.Records()[1].enabled);
    gfx::Light l{};
    ASSERT_EQ(rig.device()->getLight(1, &l), gfx::kOk);
    expectNear(l.position, 9, 8, 7);
    expectNear(l.direction, 0.6f, 0, 0.8f);

    // Index 3 is past the three records, so both calls are refused.
    EXPECT_FALSE(rig.lights.MoveLight(3, 0, 0, 0, 0, 0, 1));
    EXPECT_FALSE(rig.lights.SwitchLight(3, true));
}

TEST(Lights, RestoreOnAnEmptySetDoesNothing) {
    LightRig rig;
    LogCapture log;
    // With no records, nothing is set or logged.
    rig.lights.RestoreLights();
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(rig.onDevice(0));
}

TEST(Lights, EachSetLightsItsOwnDevice) {
    LightRig first, second;
    ASSERT_TRUE(first.create(0));
    EXPECT_TRUE(first.enabledOnDevice(0));
    EXPECT_FALSE(second.onDevice(0));
    // The second set puts a point light at the same index on its own device and then switches it
    // off.
    ASSERT_TRUE(second.create(0, 1));
    ASSERT_TRUE(second.lights.SwitchLight(0, false));
    EXPECT_TRUE(first.enabledOnDevice(0));  // switching on the other device leaves it on
    gfx::Light l{};
    ASSERT_EQ(first.device()->getLight(0, &l), gfx::kOk);
    // The first device's light 0 is still the directional light its own set created.
    EXPECT_EQ(l.type, gfx::LightType::Directional);

    // A set given no device is refused and lights neither device.
    LightSet detached;
    LogCapture log;
    // The set warns without touching either device.
    EXPECT_FALSE(createLight(detached, 1));
    EXPECT_EQ(log.lines(), std::vector<std::string>{
                               ">WARNING: Tentativa de setar light sem setar direct3d device."});
    EXPECT_FALSE(first.onDevice(1));
    EXPECT_FALSE(second.onDevice(1));
}

TEST(Lights, RefusalsAreWarned) {
    LightRig rig;
    LogCapture log;
    // The device refuses type 0; the set warns with the index and keeps no record.
    EXPECT_FALSE(rig.create(4, 0));  // no such light type: the device refuses it
    EXPECT_TRUE(rig.lights.Records().empty());
    // With the device detached, creation and switching are both refused, each with its own warning
    // wording.
    rig.lights.SetDevice(nullptr);
    EXPECT_FALSE(rig.create(0));
    EXPECT_FALSE(rig.lights.SwitchLight(0, true));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               ">WARNING: Não foi possivel criar luz, index 4",
                               ">WARNING: Tentativa de setar light sem setar direct3d device.",
                               ">WARNING: Tentativa de ligar light sem setar direct3d device.",
                           }));
}

}  // namespace
