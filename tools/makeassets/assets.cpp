/*
 * Draws the whole default picture set from one font and turns it into the members of the two
 * packages. drawPictures fills a Pictures with every canvas and the font's advance table.
 * graphicsMembers then encodes those canvases as TGA members in a fixed order, naming the numbered
 * ones from their index. mapPackageMembers builds a map package's members from a terrain and a
 * background canvas alone, so it can be fed any pair, not only the pictures' own.
 */
#include "tools/makeassets/assets.h"

#include <cstdio>

#include "tools/common/image_io.h"
#include "tools/common/map_package.h"
#include "tools/makeassets/landscape.h"
#include "tools/makeassets/sprites.h"
#include "tools/makeassets/text.h"

namespace makeassets {

// Each picture comes from its own maker; the font is used only for the messages and the glyph
// sheet.
Pictures drawPictures(const FontRasterizer& font) {
    Pictures p;
    p.messages = makeMessages(font);
    p.miscellany = makeMiscellany();
    p.sights = makeSights();
    p.shots = makeShots();
    p.windDisc = makeWindDisc();
    // Sheet and advances come back together and are moved out rather than copied.
    GlyphSheet glyphs = makeGlyphSheet(font);
    p.glyphSheet = std::move(glyphs.sheet);
    p.advances = std::move(glyphs.advances);
    p.explosion = makeExplosion();
    // Index order matters: graphicsMembers names entry i "p<i+1>.tga".
    for (int i = 0; i < kCharacterCount; ++i) p.characters.push_back(makeCharacter(i));
    for (int i = 0; i < kVehicleCount; ++i) p.vehicles.push_back(makeVehicle(i));
    p.terrain = makeTerrain();
    p.background = makeBackground();
    return p;
}

std::vector<tools::PackageMember> graphicsMembers(const Pictures& p) {
    using tools::encodeTga;
    std::vector<tools::PackageMember> members = {
        {"mensagens01.tga", encodeTga(p.messages)},
        {"diversos.tga", encodeTga(p.miscellany)},
        {"novamira.tga", encodeTga(p.sights)},
        {"tiros.tga", encodeTga(p.shots)},
        {"vento.tga", encodeTga(p.windDisc)},
        {"fonte01.tga", encodeTga(p.glyphSheet)},
        {"fonte01.dat", p.advances},
    };
    // 32 bytes hold any name built below; snprintf cuts off rather than overrunning if an index
    // grows long.
    char name[32];
    for (size_t i = 0; i < p.characters.size(); ++i) {
        // Numbered from 1: character 0 becomes "p1.tga".
        std::snprintf(name, sizeof name, "p%zu.tga", i + 1);
        members.push_back({name, encodeTga(p.characters[i])});
    }
    for (size_t i = 0; i < p.vehicles.size(); ++i) {
        // Zero-padded to two digits: vehicle 0 becomes "mobile01.tga", vehicle 11 "mobile12.tga".
        std::snprintf(name, sizeof name, "mobile%02zu.tga", i + 1);
        members.push_back({name, encodeTga(p.vehicles[i])});
    }
    members.push_back({"explosao.tga", encodeTga(p.explosion)});
    return members;
}

std::vector<tools::PackageMember> mapPackageMembers(const tools::Canvas& terrain,
                                                    const tools::Canvas& background) {
    // The cut terrain and the prepared background are handed to mapMembers, which assembles the
    // member list.
    return tools::mapMembers(tools::cutTerrain(terrain, 128), tools::prepareBackground(background));
}

}  // namespace makeassets
