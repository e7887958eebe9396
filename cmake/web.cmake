# The browser build with Emscripten (the web preset, `make web`): how the program and its tests are
# compiled and linked for WebAssembly, and the page put together in QUILLMERE_WEB_OUTPUT_DIR.
# docs/web.md says why each flag is there.

# Highway's WASM target: 128-bit vectors of two doubles. Browsers without them are told so by
# the page before the program is fetched.
add_compile_options(-msimd128)
# WebAssembly's bulk memory instructions: clearing and copying the 800 x 600 surface become one
# memory.fill or memory.copy each instead of a loop; a frame with long trails took 15 % less
# time (docs/performance.md). Every browser with SIMD has them.
add_compile_options(-mbulk-memory)
add_link_options(-mbulk-memory)
# std::bit_cast, which Emscripten 3.1.6's libc++ lacks; the shim defers to the library's own
# where there is one.
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/platform/web/compat)

# Highway (1.2.0: double lanes on WASM), FreeType and GoogleTest built for WebAssembly by
# tools/web/deps.sh. As imported targets their headers are system headers, so our warnings stay
# errors.
find_package(HWY REQUIRED)
set(QUILLMERE_HWY hwy::hwy)
find_package(Freetype REQUIRED)

# The font the texts are drawn in, made by tools/web/deps.sh: the page fetches it from beside
# itself and puts it in the program's file system at /fonts/<name> (platform/web/fonts.cpp).
set(QUILLMERE_WEB_FONT quillmere-font.ttf)
set(QUILLMERE_WEB_FONT_DIR ${CMAKE_PREFIX_PATH}/share/quillmere
    CACHE PATH "Where tools/web/deps.sh put the font subset and its licence")

set(QUILLMERE_WEB_OUTPUT_DIR ${CMAKE_SOURCE_DIR}/build/web
    CACHE PATH "Where the page and its files are put together")

# Linked into every program and test: the trails may fill memory, up to the 4 GiB a 32-bit
# WebAssembly memory can hold.
add_link_options(-sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=4GB)

# The program in the page. Its frame loop never returns to the browser on its own: Asyncify lets
# every sleep (each turn ends with one) and the wait for an answer unwind to the browser's event
# loop and resume where they were.
#
# ASYNCIFY_IGNORE_INDIRECT=1 instruments only the functions that reach a sleep through direct
# calls, which keeps the .wasm about 3 % bigger than without Asyncify instead of 28 %. It is
# right only while every path from main to emscripten_sleep and to the answer field's wait is
# made of direct calls: main -> runTurn -> handleGlobalKeys / handleMenuControls /
# restartSimulation -> Sleep -> backendSleep, runTurn -> drawScene -> drawMenu (the menu's
# buttons) -> Sleep, and main -> askStartupQuestions -> readWord.
# A sleep reached through a function pointer (a table of key actions, a callback) would fail at
# run time with "unreachable": keep those paths direct, or drop this flag.
set(QUILLMERE_WEB_PROGRAM_LINK_OPTIONS
    -sASYNCIFY -sASYNCIFY_IGNORE_INDIRECT=1
    # Only in a page; the page writes the font into the file system before main runs.
    -sENVIRONMENT=web -sFORCE_FILESYSTEM=1
    "-sEXPORTED_RUNTIME_METHODS=[FS,addRunDependency,removeRunDependency]"
    "-sEXPORTED_FUNCTIONS=[_main,_malloc]")

# The program of the single file, quillmere.html (cmake/web-page.cmake): its WebAssembly inside
# its script as base64, instantiated from those bytes, and the font built into its file system
# where the page would have put it, since a page opened from disk may fetch nothing beside it.
set(QUILLMERE_WEB_SINGLE_FILE_LINK_OPTIONS
    -sSINGLE_FILE=1
    "SHELL:--embed-file ${QUILLMERE_WEB_FONT_DIR}/${QUILLMERE_WEB_FONT}@/fonts/${QUILLMERE_WEB_FONT}")

# The tests run under node (ctest runs them through CMAKE_CROSSCOMPILING_EMULATOR); the runtime
# exits when main returns, so a failed test gives node a failing status. The font is built into
# them where the page would have put it.
set(QUILLMERE_WEB_TEST_LINK_OPTIONS
    -sENVIRONMENT=node -sEXIT_RUNTIME=1
    "SHELL:--embed-file ${QUILLMERE_WEB_FONT_DIR}/${QUILLMERE_WEB_FONT}@/fonts/${QUILLMERE_WEB_FONT}")
