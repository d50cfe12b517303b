# What `cmake --install` puts under the prefix for players: the game and its tools, the
# generated data, a desktop entry with its icon, and manual pages made from each program's
# --help.
include(GNUInstallDirs)

install(TARGETS shellcast kpf mapmaker RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
install(DIRECTORY ${PROJECT_BINARY_DIR}/Data
        DESTINATION ${CMAKE_INSTALL_DATADIR}/shellcast COMPONENT game)
install(DIRECTORY ${PROJECT_BINARY_DIR}/icons/hicolor
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons COMPONENT game)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/shellcast.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)

# Manual pages: the game in section 6 (games), the tools in section 1. The programs run in a
# directory of their own because they write debug.log where they run.
find_program(HELP2MAN_EXECUTABLE help2man)
if(HELP2MAN_EXECUTABLE)
  set(man_dir ${PROJECT_BINARY_DIR}/man)
  file(MAKE_DIRECTORY ${man_dir})
  set(man_pages)
  foreach(entry "shellcast;6;an artillery game over a destructible landscape"
                "kpf;1;list, extract, pack and verify package files"
                "mapmaker;1;make a map package from terrain and background pictures")
    list(GET entry 0 program)
    list(GET entry 1 section)
    list(GET entry 2 summary)
    set(page ${man_dir}/${program}.${section}.gz)
    add_custom_command(
      OUTPUT ${page}
      COMMAND ${HELP2MAN_EXECUTABLE} --no-info --section=${section} --name=${summary}
              --version-string=${PROJECT_VERSION} --output=${man_dir}/${program}.${section}
              $<TARGET_FILE:${program}>
      COMMAND gzip -9nf ${man_dir}/${program}.${section}
      DEPENDS ${program}
      WORKING_DIRECTORY ${man_dir}
      COMMENT "Writing the manual page of ${program}"
      VERBATIM)
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT game)
    list(APPEND man_pages ${page})
  endforeach()
  add_custom_target(man_pages ALL DEPENDS ${man_pages})
else()
  message(WARNING "help2man not found: the manual pages are not made (scripts/setup.sh installs it)")
endif()
