#pragma once
// The default data set: every picture of the graphics package and the test map, the two
// packages' member lists, and the pictures for looking at them (contact sheet, map view).

#include <string>
#include <vector>

#include "tools/common/canvas.h"
#include "tools/common/package_writer.h"
#include "tools/makeassets/font_rasterizer.h"

namespace makeassets {

struct Pictures {
    tools::Canvas messages, miscellany, sights, shots, windDisc, glyphSheet, explosion;
    std::string advances;  // "fonte01.dat"
    std::vector<tools::Canvas> characters, vehicles;
    tools::Canvas terrain, background;
};

// Draws everything; the same font gives the same pictures, byte for byte.
Pictures drawPictures(const FontRasterizer& font);

// Members of "gfx.kpf", in the order the game loads them.
std::vector<tools::PackageMember> graphicsMembers(const Pictures& pictures);
// Members of a map package ("Mapa Teste.map" from the pictures' terrain and background):
// tiles, background and the mask cut from the terrain at half alpha.
std::vector<tools::PackageMember> mapPackageMembers(const tools::Canvas& terrain,
                                                    const tools::Canvas& background);

// All pictures on one sheet, labelled, small ones enlarged, plus each character riding a
// vehicle with its sight and aim pointer as the game draws them.
tools::Canvas contactSheet(const Pictures& pictures, const FontRasterizer& font);

}  // namespace makeassets
