# Cross-compiles for 64-bit ARM Linux (Debian's arm64) with Debian's cross compilers, against the
# arm64 libraries installed beside the machine's own (multiarch), used by scripts/build-arm64.sh:
# cmake -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(arm64_triplet aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${arm64_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${arm64_triplet}-g++)
# The folder Debian keeps arm64's libraries in, which CMake's searches then look in.
set(CMAKE_LIBRARY_ARCHITECTURE ${arm64_triplet})

# Libraries and headers are arm64's, never this machine's own; programs the build runs are this
# machine's. The headers that do not differ between the two are shared, in /usr/include.
set(CMAKE_FIND_ROOT_PATH /usr/${arm64_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${arm64_triplet}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# Programs built for arm64 (the tests, which GoogleTest lists by running them) run under qemu's
# user-mode emulation; their loader and libraries are the arm64 ones beside this machine's.
find_program(QEMU_AARCH64 qemu-aarch64)
if(QEMU_AARCH64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_AARCH64})
endif()
