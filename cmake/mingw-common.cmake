# Shared part of the mingw-w64 toolchain files: compilers, resource compiler, search roots and the
# emulator that runs the built programs (tests, test discovery) under Wine.
set(CMAKE_C_COMPILER ${OVS_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${OVS_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${OVS_MINGW_TRIPLE}-windres)
set(OVS_WIDL ${OVS_MINGW_TRIPLE}-widl)
set(CMAKE_FIND_ROOT_PATH /usr/${OVS_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Wine picks the 32- or 64-bit loader from the executable itself.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
# Line tables are debug information enough for a backtrace under Wine; full debug information makes
# the statically linked test programs of the two Windows builds gigabytes.
# (Set in the cache before CMake's defaults, which would otherwise append their -g to these.)
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG" CACHE STRING "Flags of RelWithDebInfo builds")
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG" CACHE STRING "Flags of RelWithDebInfo builds")
