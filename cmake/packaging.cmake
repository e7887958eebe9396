# Installing and packaging the Linux program: `make install` puts the program, its desktop entry
# and its icons under the prefix; `make package` builds a Debian package of the same files.
# (Windows: cmake/windows-package.cmake.) Included from the top folder once the quillmere target
# exists, so that CPack writes its configuration at the top of the build folder.

include(GNUInstallDirs)
install(TARGETS quillmere RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/desktop/quillmere.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/desktop/icons/${size}x${size}/quillmere.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmere)
set(CPACK_PACKAGE_CONTACT "Quillmere developers <quillmere@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "2-D gravity sandbox with Chinese texts")
set(CPACK_PACKAGE_DESCRIPTION "A Sun, up to fifty planets and asteroids and up to a hundred \
black holes under Newtonian gravity in an 800 x 600 window. Steer time, zoom and pan, launch \
asteroids, edit a planet's speed and mass, place black holes. All texts are Chinese.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The Ming face is looked up by name at start-up; nothing links against it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-arphic-uming")
# A cross build names its target's architecture (CPack would ask the build machine's dpkg), and
# lists the libraries itself: dpkg-shlibdeps reads the machine's dpkg, not the private sysroot.
if(CMAKE_CROSSCOMPILING)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
  else()
    message(FATAL_ERROR "No Debian architecture known for ${CMAKE_SYSTEM_PROCESSOR}")
  endif()
  set(DPKG_SHLIBDEPS "")
else()
  find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
endif()
if(DPKG_SHLIBDEPS)
  # The libraries' packages and versions as this system names them (libhwy1 or libhwy1t64 ...).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS
         ", libc6 (>= 2.34), libstdc++6 (>= 11), libgcc-s1"
         ", libsdl2-2.0-0 (>= 2.0.12), libfreetype6 (>= 2.3.9)"
         ", libfontconfig1 (>= 2.12.6), libx11-6")
  if(NOT CMAKE_CROSSCOMPILING)  # the cross build links its own Highway statically
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libhwy1 (>= 0.16.0) | libhwy1t64")
  endif()
endif()
include(CPack)
