# `cpack -G DEB` from a build tree: shellcast_<version>_<arch>.deb (the game, its tools and data)
# and shellcast-engine-dev_<version>_<arch>.deb (the engine package for other programs). The
# run-time dependencies are read from the programs' linked libraries (dpkg-shlibdeps).
set(CPACK_PACKAGE_NAME shellcast)
set(CPACK_PACKAGE_VENDOR "The Shellcast team")
set(CPACK_PACKAGE_CONTACT "The Shellcast team <shellcast@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Artillery game over a destructible landscape")
set(CPACK_PACKAGE_DESCRIPTION
    "Drive, aim, charge and fire shells over a destructible landscape. Includes the package\n"
    "tool kpf and the map maker mapmaker.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_COMPONENTS_ALL game engine)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_GAME_PACKAGE_NAME shellcast)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_DEBIAN_ENGINE_PACKAGE_NAME shellcast-engine-dev)
set(CPACK_DEBIAN_ENGINE_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_ENGINE_DESCRIPTION
    "Shellcast's 2D engine for other programs: static libraries, headers, a CMake package\n"
    "(find_package(ShellcastEngine)) and a pkg-config file (shellcast-engine).")
set(CPACK_DEBIAN_ENGINE_PACKAGE_DEPENDS
    "libsdl2-dev, libx11-dev, libfreetype-dev, libfontconfig-dev, pkgconf | pkg-config")

include(CPack)
