# The page in QUILLMERE_WEB_OUTPUT_DIR, ready for any static web host: index.html with its scripts
# (shell.js, layout.js, mirror.js) and icon, quillmere.js and quillmere.wasm, the font and the
# licences; and quillmere-<version>-web.zip of the same files beside that folder (target quillmere-web-zip).
set(_out ${QUILLMERE_WEB_OUTPUT_DIR})

set_target_properties(quillmere PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${_out})
configure_file(platform/web/index.html ${_out}/index.html @ONLY)
configure_file(platform/web/shell.js ${_out}/shell.js COPYONLY)
configure_file(platform/web/layout.js ${_out}/layout.js COPYONLY)
configure_file(platform/web/mirror.js ${_out}/mirror.js COPYONLY)
# The tab's icon: the desktop icon.
configure_file(desktop/icons/64x64/quillmere.png ${_out}/quillmere.png COPYONLY)

# What the page's files are made of besides our own code, with their licences: the font, and the
# code that is linked in (Highway, FreeType, Emscripten's C and C++ libraries and runtime), as
# Debian states them for its packages of the same code.
set(_licenses
    ${QUILLMERE_WEB_FONT_DIR}/quillmere-font-copyright.txt=AR-PL-UMing.txt
    /usr/share/doc/libhwy-dev/copyright=Highway.txt
    /usr/share/common-licenses/Apache-2.0=Apache-2.0.txt
    /usr/share/doc/libfreetype6/copyright=FreeType.txt
    /usr/share/doc/emscripten/copyright=Emscripten.txt)
# quillmere.wasm is not among them: the link writes it beside quillmere.js, but Ninja knows no
# rule for it, and a build from a fresh clone would stop at once ("missing and no known rule to
# make it"); the dependency on quillmere below brings it.
set(_page_files ${_out}/index.html ${_out}/shell.js ${_out}/layout.js ${_out}/mirror.js
    ${_out}/quillmere.png ${_out}/quillmere.js ${_out}/${QUILLMERE_WEB_FONT})
set(_copies)
add_custom_command(OUTPUT ${_out}/${QUILLMERE_WEB_FONT}
                   COMMAND ${CMAKE_COMMAND} -E copy ${QUILLMERE_WEB_FONT_DIR}/${QUILLMERE_WEB_FONT}
                           ${_out}/${QUILLMERE_WEB_FONT}
                   DEPENDS ${QUILLMERE_WEB_FONT_DIR}/${QUILLMERE_WEB_FONT})
foreach(_entry IN LISTS _licenses)
  string(REPLACE "=" ";" _pair ${_entry})
  list(GET _pair 0 _from)
  list(GET _pair 1 _to)
  add_custom_command(OUTPUT ${_out}/licenses/${_to}
                     COMMAND ${CMAKE_COMMAND} -E copy ${_from} ${_out}/licenses/${_to}
                     DEPENDS ${_from})
  list(APPEND _page_files ${_out}/licenses/${_to})
endforeach()
add_custom_target(quillmere-web-page ALL DEPENDS ${_page_files})
add_dependencies(quillmere-web-page quillmere)

# The zip unpacks into a folder of its own, quillmere-<version>-web/.
set(_name quillmere-${PROJECT_VERSION}-web)
set(QUILLMERE_WEB_ZIP ${_out}/../${_name}.zip)
get_filename_component(QUILLMERE_WEB_ZIP ${QUILLMERE_WEB_ZIP} ABSOLUTE)
set(_stage ${CMAKE_BINARY_DIR}/zip/${_name})
add_custom_target(
  quillmere-web-zip
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/zip
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_stage}/licenses
  COMMAND ${CMAKE_COMMAND} -E copy ${_out}/index.html ${_out}/shell.js ${_out}/layout.js
          ${_out}/mirror.js ${_out}/quillmere.png ${_out}/quillmere.js
          ${_out}/quillmere.wasm
          ${_out}/${QUILLMERE_WEB_FONT} ${_stage}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${_out}/licenses ${_stage}/licenses
  COMMAND ${CMAKE_COMMAND} -E rm -f ${QUILLMERE_WEB_ZIP}
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/zip
          ${CMAKE_COMMAND} -E tar cf ${QUILLMERE_WEB_ZIP} --format=zip ${_name}
  COMMENT "The page for any static web host: ${QUILLMERE_WEB_ZIP}"
  VERBATIM)
add_dependencies(quillmere-web-zip quillmere-web-page)
