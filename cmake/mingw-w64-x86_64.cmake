# Cross-building the 64-bit Windows program on Linux with mingw-w64 (Debian: the package
# g++-mingw-w64-x86-64-posix). Programs built here run through tools/windows/wine-run.sh, in the
# private Wine prefix under build/windows/wine unless QUILLMERE_WINE_PREFIX names another.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(_quillmere_triplet x86_64-w64-mingw32)
# The posix-threads flavour: the win32-threads one has no std::thread or std::mutex.
set(CMAKE_C_COMPILER ${_quillmere_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_quillmere_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${_quillmere_triplet}-windres)

# Headers and libraries only from the mingw-w64 tree and the prefixes named in CMAKE_PREFIX_PATH
# (the cross-built dependencies); programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${_quillmere_triplet} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must not hand the build machine's Linux libraries to the cross build.
set(_quillmere_pc_dirs "")
foreach(_prefix IN LISTS CMAKE_PREFIX_PATH)
  list(APPEND _quillmere_pc_dirs ${_prefix}/lib/pkgconfig ${_prefix}/share/pkgconfig)
endforeach()
string(REPLACE ";" ":" _quillmere_pc_dirs "${_quillmere_pc_dirs}")
set(ENV{PKG_CONFIG_LIBDIR} "${_quillmere_pc_dirs}")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# One quillmere.exe that needs no DLL beside it: libgcc, libstdc++ and winpthread linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

# try_run, gtest_discover_tests, ctest and Highway's build (it runs a program it built) run
# programs through this.
get_filename_component(_quillmere_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(QUILLMERE_WINE_PREFIX "${_quillmere_root}/build/windows/wine"
    CACHE PATH "The Wine prefix the cross-built programs run in")
get_filename_component(_quillmere_wine_prefix "${QUILLMERE_WINE_PREFIX}" ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR
    "${_quillmere_root}/tools/windows/wine-run.sh;--prefix;${_quillmere_wine_prefix}")
