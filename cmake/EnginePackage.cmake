# The platform and engine layers for other programs: one target, Shellcast::Engine, found with
# find_package(ShellcastEngine CONFIG) or pkg-config (shellcast-engine), static libraries under
# lib/shellcast and headers under include/shellcast (included as "engine/..." and
# "platform/...").
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

add_library(shellcast_engine INTERFACE)
target_link_libraries(shellcast_engine INTERFACE engine_core engine_2d engine_base)
target_compile_features(shellcast_engine INTERFACE cxx_std_20)
set_target_properties(shellcast_engine PROPERTIES EXPORT_NAME Engine)
add_library(Shellcast::Engine ALIAS shellcast_engine)

set(engine_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/ShellcastEngine)
set(engine_library_dir ${CMAKE_INSTALL_LIBDIR}/shellcast)
set(engine_include_dir ${CMAKE_INSTALL_INCLUDEDIR}/shellcast)

install(TARGETS shellcast_engine engine_core engine_2d engine_base
                platform_system platform_gfx platform_files
        EXPORT ShellcastEngineTargets
        ARCHIVE DESTINATION ${engine_library_dir} COMPONENT engine
        INCLUDES DESTINATION ${engine_include_dir})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/engine ${PROJECT_SOURCE_DIR}/platform
        DESTINATION ${engine_include_dir} COMPONENT engine
        FILES_MATCHING PATTERN "*.h")
install(EXPORT ShellcastEngineTargets NAMESPACE Shellcast::
        DESTINATION ${engine_package_dir} COMPONENT engine)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/ShellcastEngineConfig.cmake.in
  ${PROJECT_BINARY_DIR}/ShellcastEngineConfig.cmake INSTALL_DESTINATION ${engine_package_dir}
  PATH_VARS CMAKE_INSTALL_BINDIR CMAKE_INSTALL_DATADIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/ShellcastEngineConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/ShellcastEngineConfig.cmake
              ${PROJECT_BINARY_DIR}/ShellcastEngineConfigVersion.cmake
        DESTINATION ${engine_package_dir} COMPONENT engine)

# The prefix is found from the file's own place, so packages may move the tree. The libraries
# are listed in link order: each before those it uses.
file(RELATIVE_PATH pc_prefix_from_pcfiledir
  /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(${PROJECT_SOURCE_DIR}/cmake/shellcast-engine.pc.in
  ${PROJECT_BINARY_DIR}/shellcast-engine.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/shellcast-engine.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT engine)
