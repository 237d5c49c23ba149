# Cross-compiles for 64-bit ARM Linux (aarch64) with Debian's aarch64-linux-gnu gcc,
# against an arm64 sysroot unpacked from Debian packages. scripts/cross-test-aarch64.sh
# prepares the folder this file reads and configures the builds with it:
#   TORVA_AARCH64_DIR (environment or cache variable): the folder holding sysroot/ and,
#   in bin/, aarch64-pkg-config and qemu-arm64-run.
# The C and C++ runtime (glibc, libstdc++) come from the cross toolchain itself, in
# /usr/aarch64-linux-gnu; every other library and header from the sysroot.

if(NOT TORVA_AARCH64_DIR)
    set(TORVA_AARCH64_DIR "$ENV{TORVA_AARCH64_DIR}")
endif()
if(NOT TORVA_AARCH64_DIR OR NOT EXISTS "${TORVA_AARCH64_DIR}/sysroot")
    message(FATAL_ERROR "aarch64 toolchain: TORVA_AARCH64_DIR must name the folder with the arm64 sysroot "
                        "(scripts/cross-test-aarch64.sh sets it up)")
endif()
set(TORVA_AARCH64_DIR "${TORVA_AARCH64_DIR}" CACHE PATH "Folder with the arm64 sysroot and its wrapper scripts")
# try_compile projects read this file again; they get the folder from here.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TORVA_AARCH64_DIR)

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(torva_sysroot "${TORVA_AARCH64_DIR}/sysroot")
set(CMAKE_FIND_ROOT_PATH "${torva_sysroot}" /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(PKG_CONFIG_EXECUTABLE "${TORVA_AARCH64_DIR}/bin/aarch64-pkg-config" CACHE FILEPATH "pkg-config for the arm64 sysroot")

# The sysroot's headers are searched after the cross toolchain's own libc and libstdc++
# headers, which they would otherwise shadow.
set(torva_sysroot_cflags "-idirafter ${torva_sysroot}/usr/include -idirafter ${torva_sysroot}/usr/include/aarch64-linux-gnu")
set(CMAKE_C_FLAGS_INIT "${torva_sysroot_cflags}")
set(CMAKE_CXX_FLAGS_INIT "${torva_sysroot_cflags}")
set(torva_sysroot_ldflags
    "-L${torva_sysroot}/usr/lib/aarch64-linux-gnu -L${torva_sysroot}/lib/aarch64-linux-gnu -Wl,-rpath-link,${torva_sysroot}/usr/lib/aarch64-linux-gnu -Wl,-rpath-link,${torva_sysroot}/lib/aarch64-linux-gnu")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${torva_sysroot_ldflags}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${torva_sysroot_ldflags}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${torva_sysroot_ldflags}")

# aarch64 programs run under qemu-user: the framework's VST3 manifest helper after the
# plug-in is linked, and the test programs when ctest lists and runs them.
set(CMAKE_CROSSCOMPILING_EMULATOR "${TORVA_AARCH64_DIR}/bin/qemu-arm64-run")
