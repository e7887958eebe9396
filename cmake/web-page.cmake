# The page in QUILLMERE_WEB_OUTPUT_DIR, ready for any static web host: index.html with its
# scripts and icon, quillmere.js and quillmere.wasm, the font, the manifest and icons that install it, the
# service worker that keeps it for offline use, and the licences; quillmere.html, the same page in
# one file that opens from disk; and quillmere-<version>-web.zip of all of them beside that folder
# (target quillmere-web-zip).
set(_out ${QUILLMERE_WEB_OUTPUT_DIR})
set(_web ${CMAKE_SOURCE_DIR}/platform/web)
find_program(QUILLMERE_NODE NAMES node nodejs REQUIRED)

set_target_properties(quillmere PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${_out})

# The page's own scripts: every .js of platform/web but the service worker's template.
file(GLOB _scripts RELATIVE ${_web} CONFIGURE_DEPENDS ${_web}/*.js)
list(REMOVE_ITEM _scripts sw.js)
file(GLOB _icons RELATIVE ${_web} CONFIGURE_DEPENDS ${_web}/icons/*.png)

# What the page's files are made of besides our own code, with their licences: the font, and the
# code that is linked in (Highway, FreeType, Emscripten's C and C++ libraries and runtime), as
# Debian states them for its packages of the same code.
set(_licenses
    ${QUILLMERE_WEB_FONT_DIR}/quillmere-font-copyright.txt=AR-PL-UMing.txt
    /usr/share/doc/libhwy-dev/copyright=Highway.txt
    /usr/share/common-licenses/Apache-2.0=Apache-2.0.txt
    /usr/share/doc/libfreetype6/copyright=FreeType.txt
    /usr/share/doc/emscripten/copyright=Emscripten.txt)

# Each file of the page once, relative to the folder. The files the page loads to run, which the
# service worker keeps: the program's come from its link, the others from a rule each below.
set(_running index.html ${_scripts} quillmere.js quillmere.wasm ${QUILLMERE_WEB_FONT}
             quillmere.png manifest.webmanifest ${_icons})
# And the rest of what the folder and the zip hold.
set(_shipped ${_running} sw.js quillmere.html)

configure_file(${_web}/index.html ${_out}/index.html @ONLY)
foreach(_file IN LISTS _scripts _icons ITEMS manifest.webmanifest)
  configure_file(${_web}/${_file} ${_out}/${_file} COPYONLY)
endforeach()
# The tab's icon: the desktop icon.
configure_file(desktop/icons/64x64/quillmere.png ${_out}/quillmere.png COPYONLY)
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
  list(APPEND _shipped licenses/${_to})
endforeach()

# The service worker, with the hash of every file it keeps: a new build of any of them is a new
# set, whatever the version says. quillmere.wasm is not named to Ninja anywhere: the link writes
# it beside quillmere.js, but Ninja knows no rule for it, and a build from a fresh clone would
# stop at once ("missing and no known rule to make it"); the dependency on quillmere brings it.
set(_made ${_running})
list(REMOVE_ITEM _made quillmere.js quillmere.wasm)
list(TRANSFORM _made PREPEND ${_out}/)
add_custom_command(
  OUTPUT ${_out}/sw.js
  COMMAND ${QUILLMERE_NODE} ${CMAKE_SOURCE_DIR}/tools/web/pack-page.js service-worker ${_out}
          ${_web}/sw.js quillmere-${PROJECT_VERSION} ${_running}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/web/pack-page.js ${_web}/sw.js ${_made} quillmere
  VERBATIM)

# The single file: the program linked once more, with its WebAssembly inside its script
# (-sSINGLE_FILE) and the font inside its file system, since a page opened from disk may fetch
# nothing beside it; then put inside the page with its scripts.
add_executable(quillmere-single ${CMAKE_SOURCE_DIR}/app/main.cpp)
target_link_libraries(quillmere-single PRIVATE quillmere_app)
quillmere_use_backend(quillmere-single ${QUILLMERE_WINDOW_BACKEND})
set_target_properties(quillmere-single PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/single
                      LINK_DEPENDS ${QUILLMERE_WEB_FONT_DIR}/${QUILLMERE_WEB_FONT})
target_link_options(quillmere-single PRIVATE ${QUILLMERE_WEB_PROGRAM_LINK_OPTIONS}
                    ${QUILLMERE_WEB_SINGLE_FILE_LINK_OPTIONS})
add_custom_command(
  OUTPUT ${_out}/quillmere.html
  COMMAND ${QUILLMERE_NODE} ${CMAKE_SOURCE_DIR}/tools/web/pack-page.js single-file ${_out}
          ${CMAKE_BINARY_DIR}/single/quillmere-single.js ${_out}/quillmere.html
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/web/pack-page.js ${_made} quillmere-single
  VERBATIM)

set(_page_files ${_shipped})
list(TRANSFORM _page_files PREPEND ${_out}/)
list(REMOVE_ITEM _page_files ${_out}/quillmere.js ${_out}/quillmere.wasm)
add_custom_target(quillmere-web-page ALL DEPENDS ${_page_files})
add_dependencies(quillmere-web-page quillmere)

# The zip unpacks into a folder of its own, quillmere-<version>-web/.
set(_name quillmere-${PROJECT_VERSION}-web)
set(QUILLMERE_WEB_ZIP ${_out}/../${_name}.zip)
get_filename_component(QUILLMERE_WEB_ZIP ${QUILLMERE_WEB_ZIP} ABSOLUTE)
set(_stage ${CMAKE_BINARY_DIR}/zip/${_name})
set(_copies)
foreach(_file IN LISTS _shipped)
  get_filename_component(_folder ${_stage}/${_file} DIRECTORY)
  list(APPEND _copies COMMAND ${CMAKE_COMMAND} -E make_directory ${_folder}
       COMMAND ${CMAKE_COMMAND} -E copy ${_out}/${_file} ${_stage}/${_file})
endforeach()
add_custom_target(
  quillmere-web-zip
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/zip
  ${_copies}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${QUILLMERE_WEB_ZIP}
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/zip
          ${CMAKE_COMMAND} -E tar cf ${QUILLMERE_WEB_ZIP} --format=zip ${_name}
  COMMENT "The page for any static web host: ${QUILLMERE_WEB_ZIP}"
  VERBATIM)
add_dependencies(quillmere-web-zip quillmere-web-page)
