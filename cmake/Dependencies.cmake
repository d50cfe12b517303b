# Third-party libraries, all from Debian packages (see scripts/setup.sh).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(LIBJPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
if(SHELLCAST_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(SHELLCAST_BENCH)
  find_package(benchmark REQUIRED)
  pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
endif()

# shellcast_test(NAME SOURCES... LIBS...): one GoogleTest executable whose cases are registered
# with CTest one by one, so that `ctest -j` spreads them. Each case runs in a working directory
# of its own (run_<NAME>/<Suite.Case>), because the engine writes "debug.log" into the working
# directory and cases run in parallel.
function(shellcast_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} test_support GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES
    CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/cmake/run_test_case.sh)
  set(workdir ${CMAKE_CURRENT_BINARY_DIR}/run_${name})
  file(MAKE_DIRECTORY ${workdir})
  # Programs that play sound use SDL's dummy driver: test machines have no sound card.
  gtest_discover_tests(${name} TEST_PREFIX ${name}. EXTRA_ARGS --gtest_brief=1
    WORKING_DIRECTORY ${workdir}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy")
endfunction()
