/*
 * Sets lights on a graphics device and keeps a record of each one that was set and switched on, so
 * it can later be moved, toggled, or set again after a reset. CreateLight is the only path onto
 * the device: MoveLight and RestoreLights both feed it the stored values. A record is written only
 * after setLight and lightEnable have both succeeded, and SwitchLight changes only the enabled
 * flag that RestoreLights checks.
 */
#include "engine/light_set.h"

#include "engine/debug_log.h"
#include "platform/gfx/math3d.h"

namespace kzt {

namespace {

constexpr LogWriter log;

}  // namespace

bool LightSet::CreateLight(uint32_t index, uint32_t type, float positionX, float positionY,
                           float positionZ, float directionX, float directionY, float directionZ,
                           float diffuseR, float diffuseG, float diffuseB, float ambientR,
                           float ambientG, float ambientB, float specularR, float specularG,
                           float specularB, float range, bool replace) {
    if (!device) {
        log.Warning("Tentativa de setar light sem setar direct3d device.");
        return false;
    }
    gfx::Light light{};
    light.type = static_cast<gfx::LightType>(type);
    light.position = {positionX, positionY, positionZ};
    light.range = range;
    light.diffuse = {diffuseR, diffuseG, diffuseB, 1.0f};
    light.ambient = {ambientR, ambientG, ambientB, 1.0f};
    light.specular = {specularR, specularG, specularB, 1.0f};
    light.direction = gfx::vec3Normalize({directionX, directionY, directionZ});
    light.falloff = 1.0f;

    // On a failed setLight or lightEnable the stored records stay as they were.
    if (!gfx::succeeded(device->setLight(index, &light))) {
        log.Warning("Não foi possivel criar luz, index %d", static_cast<int32_t>(index));
        return false;
    }
    if (!gfx::succeeded(device->lightEnable(index, true))) {
        log.Warning("Não foi possivel ligar luz, index %d", static_cast<int32_t>(index));
        return false;
    }

    // A stored record at `index` gives way, with or without the replace flag. Beyond the end
    // the light is appended, a replace request for a missing position included: the device
    // has the light by now, so the set keeps it too.
    static_cast<void>(replace);
    const LightRecord record{light, true};
    // Example: with 2 records, a light created at index 5 is set on device index 5 but stored at
    // position 2, the position the log line reports.
    if (index < records.size()) {
        records[index] = record;
    } else {
        log.Write("Criada luz em index %d com sucesso.", static_cast<int32_t>(records.size()));
        records.push_back(record);
    }
    return true;
}

bool LightSet::MoveLight(uint32_t index, float positionX, float positionY, float positionZ,
                         float directionX, float directionY, float directionZ) {
    // Only stored lights can move; an unknown index fails before the device is touched.
    if (index >= records.size()) return false;
    gfx::Light& light = records[index].light;
    light.position = {positionX, positionY, positionZ};
    // The record takes the new position and direction before CreateLight runs, so they stay even
    // if setting it on the device fails; CreateLight then stores the normalised direction over
    // this raw one.
    light.direction = {directionX, directionY, directionZ};
    const gfx::Light l = light;
    return CreateLight(index, static_cast<uint32_t>(l.type), l.position.x, l.position.y,
                       l.position.z, l.direction.x, l.direction.y, l.direction.z, l.diffuse.r,
                       l.diffuse.g, l.diffuse.b, l.ambient.r, l.ambient.g, l.ambient.b,
                       l.specular.r, l.specular.g, l.specular.b, l.range, false);
}

bool LightSet::SwitchLight(uint32_t index, bool on) {
    if (!device) {
        log.Warning("Tentativa de ligar light sem setar direct3d device.");
        return false;
    }
    if (index >= records.size()) return false;
    // The stored light is left alone; only the enabled flag below decides whether RestoreLights
    // sets it again.
    if (!gfx::succeeded(device->lightEnable(index, on))) {
        log.Warning("Não foi possivel ligar luz, index %d", static_cast<int32_t>(index));
        return false;
    }
    records[index].enabled = on;
    return true;
}

void LightSet::RestoreLights() {
    for (size_t i = 0; i < records.size(); ++i) {
        // Switched-off lights are skipped, so after a reset they stay unset on the device until
        // switched on.
        if (!records[i].enabled) continue;
        const gfx::Light l = records[i].light;
        // The result is not checked: a light that fails is logged and the loop goes on with the
        // next.
        CreateLight(static_cast<uint32_t>(i), static_cast<uint32_t>(l.type), l.position.x,
                    l.position.y, l.position.z, l.direction.x, l.direction.y, l.direction.z,
                    l.diffuse.r, l.diffuse.g, l.diffuse.b, l.ambient.r, l.ambient.g, l.ambient.b,
                    l.specular.r, l.specular.g, l.specular.b, l.range, true);
    }
}

}  // namespace kzt
