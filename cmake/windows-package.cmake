# The Windows program's resources and packages, for a cross build with
# cmake/mingw-w64-x86_64.cmake (the windows preset):
# - quillmere.exe gets its icon (made here from desktop/icons), its version information and its
#   manifest (desktop/windows/quillmere.rc);
# - QUILLMERE_WINDOWS_OUTPUT_DIR receives quillmere.exe, the portable zip
#   quillmere-<version>-windows-x64.zip and the installer quillmere-<version>-setup.exe
#   (QUILLMERE_WINDOWS_SETUP, which the tests under Wine install; tests/CMakeLists.txt).
# Included from the top folder (QUILLMERE_SYSTEM windows) once the quillmere target exists.

set(QUILLMERE_WINDOWS_OUTPUT_DIR "${CMAKE_BINARY_DIR}"
    CACHE PATH "Where quillmere.exe, the zip and the installer of the Windows build are placed")
set(_win_source ${CMAKE_SOURCE_DIR}/desktop/windows)
set(_win_work ${CMAKE_BINARY_DIR}/windows-package)
set(_win_out ${QUILLMERE_WINDOWS_OUTPUT_DIR})
set(_win_version ${PROJECT_VERSION})
file(MAKE_DIRECTORY ${_win_work} ${_win_out})

find_program(QUILLMERE_CONVERT convert REQUIRED)
find_program(QUILLMERE_MAKENSIS makensis REQUIRED)
find_program(QUILLMERE_ZIP zip REQUIRED)
if(NOT CMAKE_RC_COMPILER)
  find_program(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres REQUIRED)
endif()

# --- the icon: the desktop icons, with 16 and 32 pixels scaled down from 64 -------------------
set(_win_icons ${CMAKE_SOURCE_DIR}/desktop/icons)
set(_win_ico ${_win_work}/quillmere.ico)
add_custom_command(
  OUTPUT ${_win_ico}
  COMMAND ${QUILLMERE_CONVERT}
          ( ${_win_icons}/64x64/quillmere.png -filter Box -resize 16x16 )
          ( ${_win_icons}/64x64/quillmere.png -filter Box -resize 32x32 )
          ${_win_icons}/48x48/quillmere.png ${_win_icons}/64x64/quillmere.png
          ${_win_icons}/128x128/quillmere.png ${_win_icons}/256x256/quillmere.png
          ${_win_ico}
  DEPENDS ${_win_icons}/48x48/quillmere.png ${_win_icons}/64x64/quillmere.png
          ${_win_icons}/128x128/quillmere.png ${_win_icons}/256x256/quillmere.png
  COMMENT "Making the Windows icon"
  VERBATIM)

# --- the resources, compiled apart from the program's C++ flags --------------------------------
set(_win_resources ${_win_work}/quillmere-resources.o)
add_custom_command(
  OUTPUT ${_win_resources}
  COMMAND ${CMAKE_RC_COMPILER} -DQUILLMERE_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
          -DQUILLMERE_VERSION_MINOR=${PROJECT_VERSION_MINOR}
          -DQUILLMERE_VERSION_PATCH=${PROJECT_VERSION_PATCH}
          -I ${_win_work} -I ${_win_source} -O coff -i ${_win_source}/quillmere.rc
          -o ${_win_resources}
  DEPENDS ${_win_source}/quillmere.rc ${_win_source}/quillmere.manifest ${_win_ico}
  COMMENT "Compiling the Windows resources"
  VERBATIM)
# A custom command's output can be a source only of targets in its own folder, and the program
# is defined in app/: the object is linked by its path, and made before the program is linked.
add_custom_target(quillmere-resources DEPENDS ${_win_resources})
add_dependencies(quillmere quillmere-resources)
target_link_libraries(quillmere PRIVATE ${_win_resources})

# --- what is shipped ---------------------------------------------------------------------------
set(_win_exe ${_win_out}/quillmere.exe)
set(_win_readme ${_win_work}/README.txt)
set(_win_zip ${_win_out}/quillmere-${_win_version}-windows-x64.zip)
set(_win_setup ${_win_out}/quillmere-${_win_version}-setup.exe)
set(QUILLMERE_WINDOWS_SETUP ${_win_setup})
# Windows line ends, so that every editor shows the lines.
configure_file(${_win_source}/README.txt.in ${_win_readme} @ONLY NEWLINE_STYLE CRLF)

add_custom_command(
  OUTPUT ${_win_exe}
  COMMAND ${CMAKE_STRIP} --strip-all -o ${_win_exe} $<TARGET_FILE:quillmere>
  DEPENDS quillmere $<TARGET_FILE:quillmere>
  COMMENT "Placing quillmere.exe in ${_win_out}"
  VERBATIM)
# The program and its README side by side at the top of the archive.
add_custom_command(
  OUTPUT ${_win_zip}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${_win_zip}
  COMMAND ${QUILLMERE_ZIP} -q -X -j ${_win_zip} ${_win_exe} ${_win_readme}
  DEPENDS ${_win_exe} ${_win_readme}
  COMMENT "Packing quillmere-${_win_version}-windows-x64.zip"
  VERBATIM)
add_custom_command(
  OUTPUT ${_win_setup}
  COMMAND ${QUILLMERE_MAKENSIS} -V2 -DVERSION=${_win_version} -DEXE=${_win_exe}
          -DREADME=${_win_readme} -DICON=${_win_ico} -DOUTFILE=${_win_setup}
          ${_win_source}/quillmere.nsi
  DEPENDS ${_win_source}/quillmere.nsi ${_win_exe} ${_win_readme} ${_win_ico}
  COMMENT "Building quillmere-${_win_version}-setup.exe"
  VERBATIM)
add_custom_target(windows-package ALL DEPENDS ${_win_exe} ${_win_zip} ${_win_setup})
