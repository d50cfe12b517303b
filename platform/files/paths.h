#pragma once
// Paths as the game writes them ("Data\\gfx.kpf", ".\\debug.log") opened on Linux.

#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

// Turns a Windows-style relative path into a native one: backslashes become slashes and a
// leading ".\" is dropped. "Data\\Mapas\\Mapa Teste.map" -> "Data/Mapas/Mapa Teste.map".
std::string nativePath(std::string_view windowsPath);

// Resolves a Windows-style path on this file system. Windows paths ignore case, so when the
// exact native path does not exist each component is looked up without regard to A-Z case.
// Returns the exact native path when nothing matches (so the caller's open fails normally).
std::string resolvePath(std::string_view windowsPath);

// fopen() of a Windows-style path, resolved as above.
std::FILE* openFile(std::string_view windowsPath, const char* mode);

}  // namespace platform
