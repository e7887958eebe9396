# Cross-building the Linux program for ARM64 (aarch64) with Debian's g++-aarch64-linux-gnu. The
# C and C++ libraries are the cross compiler's own; the rest (SDL2, FreeType, fontconfig, X11,
# Highway, GoogleTest) come from a sysroot that tools/arm64/deps.sh makes, read by pkg-config
# through PKG_CONFIG_SYSROOT_DIR. Programs built here run under qemu-aarch64 with the sysroot as
# the root of their libraries.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(_quillmere_triplet aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${_quillmere_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${_quillmere_triplet}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${_quillmere_triplet})

get_filename_component(_quillmere_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(QUILLMERE_ARM64_SYSROOT "${_quillmere_root}/build/arm64/sysroot"
    CACHE PATH "The arm64 libraries the cross build links (tools/arm64/deps.sh)")
get_filename_component(_quillmere_sysroot "${QUILLMERE_ARM64_SYSROOT}" ABSOLUTE)
# Passed on to the checks CMake compiles while configuring.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUILLMERE_ARM64_SYSROOT)

# Headers and libraries only from the cross compiler's tree and the sysroot; programs from the
# build machine.
set(CMAKE_FIND_ROOT_PATH ${_quillmere_sysroot} /usr/${_quillmere_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees the sysroot's files alone and puts the sysroot before the paths they name.
set(_quillmere_pc_dirs "")
foreach(_dir usr/local/lib/pkgconfig usr/lib/${_quillmere_triplet}/pkgconfig usr/lib/pkgconfig
             usr/share/pkgconfig)
  list(APPEND _quillmere_pc_dirs ${_quillmere_sysroot}/${_dir})
endforeach()
string(REPLACE ";" ":" _quillmere_pc_dirs "${_quillmere_pc_dirs}")
set(ENV{PKG_CONFIG_LIBDIR} "${_quillmere_pc_dirs}")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${_quillmere_sysroot}")

# The libraries the sysroot's libraries need in turn are found there when linking (PulseAudio's
# client keeps its own in a folder its library's run path names).
set(_quillmere_rpath_link "")
foreach(_dir lib/${_quillmere_triplet} usr/lib/${_quillmere_triplet}
             usr/lib/${_quillmere_triplet}/pulseaudio)
  string(APPEND _quillmere_rpath_link " -Wl,-rpath-link,${_quillmere_sysroot}/${_dir}")
endforeach()
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_quillmere_rpath_link}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_quillmere_rpath_link}")

# try_run, ctest and the libraries' builds run programs through qemu-user.
set(CMAKE_CROSSCOMPILING_EMULATOR "qemu-aarch64;-L;${_quillmere_sysroot}")
