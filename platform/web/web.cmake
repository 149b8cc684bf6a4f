# The game in a web page, built with Emscripten (scripts/web): the rules and the platform layer
# compiled to WebAssembly with the web backend, the page's shell and script, the bundled
# scenarios and land files and the console fonts packed beside it. Included from the top
# CMakeLists.txt when the compiler is Emscripten's; nothing else is built then.
#
#   KV_WEB_SCENARIOS  the bundled scenarios (.KV), settings (.KVS) and land files (.LND), as the native build
#                     makes them in its scenarios/ folder
#   KV_WEB_FONTS      the console fonts (default /usr/share/consolefonts)
#   KV_WEB_OUT        where the page goes (index.html, korvalis.js, .wasm and .data)

set(KV_WEB_SCENARIOS "" CACHE PATH "The compiled bundled scenarios and land files")
set(KV_WEB_FONTS "/usr/share/consolefonts" CACHE PATH "The folder of the console fonts")
set(KV_WEB_OUT "${CMAKE_BINARY_DIR}/page" CACHE PATH "Where the page is written")
if(NOT KV_WEB_SCENARIOS OR NOT IS_DIRECTORY "${KV_WEB_SCENARIOS}")
  message(FATAL_ERROR "KV_WEB_SCENARIOS must name the folder of the compiled scenarios")
endif()

# Exceptions are the game's own way out of waits (the player leaving, errors): JavaScript-based
# ones, as the waits that give the page back to the browser (Asyncify) need.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

file(GLOB KV_PLATFORM_SRC CONFIGURE_DEPENDS platform/*.cpp platform/headless/*.cpp)
add_library(kv_platform STATIC ${KV_PLATFORM_SRC} ${CMAKE_SOURCE_DIR}/platform/web/web_backend.cpp)
target_include_directories(kv_platform PUBLIC ${CMAKE_SOURCE_DIR})
# No zlib in the page: the fonts are packed uncompressed.
target_compile_definitions(kv_platform PUBLIC KV_NO_ZLIB)

# The rules, without the tools' parts (scenario text, batch battles on threads).
file(GLOB KV_GAME_SRC CONFIGURE_DEPENDS
  core/*.cpp screen/*.cpp sim/*.cpp combat/*.cpp ui/*.cpp flow/*.cpp)
list(REMOVE_ITEM KV_GAME_SRC
  ${CMAKE_SOURCE_DIR}/core/scenario_text.cpp ${CMAKE_SOURCE_DIR}/flow/batch.cpp)
add_library(kv_game STATIC ${KV_GAME_SRC})
target_link_libraries(kv_game PUBLIC kv_platform)
target_compile_definitions(kv_game PUBLIC KV_VERSION="${PROJECT_VERSION}")
include(scenarios/bundled.cmake)
# The actions' settings files are TOML: the parser's headers alone (header-only), compiled into
# the rules, from a folder that holds nothing else of the system's headers.
set(KV_WEB_TOML ${CMAKE_BINARY_DIR}/toml)
file(MAKE_DIRECTORY ${KV_WEB_TOML})
file(CREATE_LINK /usr/include/toml++ ${KV_WEB_TOML}/toml++ SYMBOLIC)
target_include_directories(kv_game SYSTEM PRIVATE ${KV_WEB_TOML})

# The fonts, uncompressed, in a folder of their own.
set(KV_WEB_FONT_DIR ${CMAKE_BINARY_DIR}/fonts)
set(KV_WEB_FONT_FILES)
foreach(f Uni2-Terminus16 Uni2-Terminus14 Uni2-Terminus12x6)
  set(out ${KV_WEB_FONT_DIR}/${f}.psf)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KV_WEB_FONT_DIR}
    COMMAND sh -c "gzip -dc '${KV_WEB_FONTS}/${f}.psf.gz' > '${out}'"
    DEPENDS ${KV_WEB_FONTS}/${f}.psf.gz VERBATIM)
  list(APPEND KV_WEB_FONT_FILES ${out})
endforeach()
add_custom_target(web_fonts DEPENDS ${KV_WEB_FONT_FILES})

set(KV_WEB_DIR ${CMAKE_SOURCE_DIR}/platform/web)
add_executable(korvalis app/korvalis_web.cpp)
add_dependencies(korvalis web_fonts)
target_link_libraries(korvalis PRIVATE kv_game)
# Linked in the build's own folder; the page's folder receives the four files it serves.
set(KV_WEB_LINK ${CMAKE_BINARY_DIR}/link)
set_target_properties(korvalis PROPERTIES SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY ${KV_WEB_LINK}
  LINK_DEPENDS "${KV_WEB_DIR}/page.js;${KV_WEB_DIR}/index.html")
file(GLOB KV_WEB_SCENARIO_FILES ${KV_WEB_SCENARIOS}/*)
target_link_options(korvalis PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web -sMINIFY_HTML=0 -sFORCE_FILESYSTEM=1 -lidbfs.js
  "SHELL:--pre-js ${KV_WEB_DIR}/page.js" "SHELL:--shell-file ${KV_WEB_DIR}/index.html"
  "SHELL:--preload-file ${KV_WEB_SCENARIOS}@/bundled"
  "SHELL:--preload-file ${KV_WEB_FONT_DIR}@/fonts")
# The page's address is the folder: the page is index.html, and nothing else stands beside its
# script, program and data (a korvalis.html of an earlier build is removed).
add_custom_command(TARGET korvalis POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KV_WEB_OUT}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${KV_WEB_LINK}/korvalis.html ${KV_WEB_OUT}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${KV_WEB_LINK}/korvalis.js ${KV_WEB_LINK}/korvalis.wasm
          ${KV_WEB_LINK}/korvalis.data ${KV_WEB_OUT}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${KV_WEB_OUT}/korvalis.html
  VERBATIM)
