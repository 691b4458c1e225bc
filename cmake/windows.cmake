# The Windows build (mingw-w64 cross compilers, see the toolchain files beside this one): no Qt and no
# benchmark library exist for it, GoogleTest is built from its Debian sources, and every program runs
# under Wine in a prefix of its own inside the build tree (tools/wine-prefix.sh creates it).
set(OVS_GUI OFF CACHE BOOL "" FORCE)
enable_language(RC)
set(OVS_BENCH OFF CACHE BOOL "" FORCE)

# Windows headers see wide APIs only; min/max stay the standard library's.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
# One self-contained file per program: no libstdc++/libgcc/winpthread DLLs to ship or to find.
add_link_options(-static -static-libgcc -static-libstdc++)

set(OVS_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH "Wine prefix the tests run in")
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${OVS_WINEPREFIX} WINEDEBUG=-all
    "WINEDLLOVERRIDES=mscoree,mshtml=" wine)

set(OVS_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources (Debian's googletest package)")
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${OVS_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
# It defines GTest::gtest, GTest::gmock and GTest::gtest_main itself.
# Resources (manifests, type libraries) are compiled by the toolchain's windres.
enable_language(RC)
