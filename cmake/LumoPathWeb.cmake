# The WebAssembly build (emcmake / the "web" preset): the engine and the game as on the
# desktop, the SDL backend on SDL2, SDL2_ttf and SDL2_image built for wasm
# (scripts/web_deps.sh, found through CMAKE_PREFIX_PATH), the browser's OpenAL, and the
# site around it in ${CMAKE_BINARY_DIR}/site. Tests, tools and benchmarks stay desktop-only.

# The header-only libraries come from the same Debian packages as on the desktop. Only their
# own folders are put on the include path, never /usr/include, whose C library is not ours.
set(lp_host_include ${CMAKE_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${lp_host_include})
foreach(dir glm nlohmann spdlog fmt tweeny CLI utf8cpp stb)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "missing /usr/include/${dir}: install the packages in scripts/packages.txt")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${lp_host_include}/${dir} SYMBOLIC)
endforeach()
foreach(target glm::glm nlohmann_json::nlohmann_json spdlog::spdlog CLI11::CLI11)
  add_library(${target} INTERFACE IMPORTED)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${lp_host_include})
endforeach()
add_library(utf8cpp INTERFACE IMPORTED)  # its headers sit one folder down: <utf8.h>
set_target_properties(utf8cpp PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${lp_host_include}/utf8cpp)
set_target_properties(spdlog::spdlog PROPERTIES INTERFACE_COMPILE_DEFINITIONS
                      "SPDLOG_HEADER_ONLY;SPDLOG_FMT_EXTERNAL;FMT_HEADER_ONLY;SPDLOG_NO_TLS")

find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
# SDL2_image reads PNG with its built-in loader here, yet its package file asks for libpng
# whenever PNG is on; nothing links it.
add_library(PNG::PNG INTERFACE IMPORTED)
find_package(SDL2_image CONFIG REQUIRED)

include(cmake/LumoPath.cmake)
set(LP_SDL_LIBRARIES SDL2_ttf::SDL2_ttf-static SDL2_image::SDL2_image-static SDL2::SDL2-static)
add_subdirectory(src)

# The browser's additions to the targets src/ defines: the OpenAL extension header the
# browser's OpenAL lacks, and the program in a folder of its own for the site.
target_include_directories(lp_sdl PUBLIC ${CMAKE_SOURCE_DIR}/src/platform/sdl/web_include)
set_target_properties(lumopath PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/program)

# The assets as on the desktop (src/ copies them), packed into one preloaded data file.
set(lp_assets_dir ${CMAKE_BINARY_DIR}/assets)

# The chapters go in one level pack (core/level_pack.h), made from the level files with the
# game's own loader and checks, run under node: the browser reads it at start in place of
# some 40 JSON files, which are left out of the package.
add_executable(lp_level_pack ${CMAKE_SOURCE_DIR}/tools/levels/level_pack_main.cpp)
target_link_libraries(lp_level_pack PRIVATE lp_core)
# One file: this emcc would fetch a separate .wasm with the fetch of newer nodes, which takes
# no file paths.
target_link_options(lp_level_pack PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1
                    -sSINGLE_FILE=1)
set_target_properties(lp_level_pack PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
find_program(LP_NODE NAMES node nodejs REQUIRED)
file(GLOB lp_level_files ${CMAKE_SOURCE_DIR}/assets/levels/*.json)
set(lp_level_pack_file ${lp_assets_dir}/levels/levels.pack)
add_custom_command(OUTPUT ${lp_level_pack_file}
  COMMAND ${LP_NODE} $<TARGET_FILE:lp_level_pack> ${CMAKE_SOURCE_DIR}/assets/levels ${lp_level_pack_file}
  DEPENDS lp_level_pack ${lp_level_files} lp_assets
  COMMENT "Packing the levels")
add_custom_target(lp_levels_pack DEPENDS ${lp_level_pack_file})
add_dependencies(lumopath lp_levels_pack)

set(lp_web ${CMAKE_SOURCE_DIR}/web)
target_link_options(lumopath PRIVATE
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=64MB
  -sENVIRONMENT=web
  -sEXIT_RUNTIME=0
  -sEXPORTED_FUNCTIONS=_main,_lp_web_dump_tree,_lp_web_frame_count,_lp_web_wake,_lp_web_graphics_restored,_lp_web_back,_lp_web_open_audio,_lp_web_start,_lp_web_start_step
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString,FS
  -sMAX_WEBGL_VERSION=2
  # SDL's renderer uses no WebGL extension: enabling every one the browser has (the default)
  # costs the start a round trip to the GPU each.
  -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
  -lidbfs.js
  -lopenal
  --pre-js ${lp_web}/pre.js
  --js-library ${lp_web}/library_lumopath.js
  --preload-file ${lp_assets_dir}@/assets
  # SHELL: keeps each flag with its value: CMake drops a repeated bare "--exclude-file".
  "SHELL:--exclude-file *.md"
  # The word meanings stay out of the first download: the game fetches them for its first
  # card (src/platform/sdl/web_assets.cpp), from the copy put beside the page below.
  "SHELL:--exclude-file */meanings/*"
  # The chapters are in levels.pack (above).
  "SHELL:--exclude-file */levels/index.json"
  "SHELL:--exclude-file */levels/chapter-*.json")
set_property(TARGET lumopath APPEND PROPERTY LINK_DEPENDS
             ${lp_web}/pre.js ${lp_web}/library_lumopath.js ${lp_level_pack_file})

# The site: the program under hashed names, our page, manifest, service worker and icons.
set(lp_site ${CMAKE_BINARY_DIR}/site)
add_custom_target(lp_site ALL
  COMMAND ${CMAKE_COMMAND} -DWEB=${lp_web} -DSITE=${lp_site} -DPROGRAM=${CMAKE_BINARY_DIR}/program
          -DICON=${CMAKE_SOURCE_DIR}/assets/images/icon.svg -DMEANINGS=${lp_assets_dir}/meanings
          -P ${CMAKE_SOURCE_DIR}/cmake/LumoPathSite.cmake
  DEPENDS lumopath
  COMMENT "Assembling the site")

# The floor bench/web.py measures the site against: SDL2 and SDL2_ttf from the same build
# drawing one line of text, served the same way (precompressed copies beside its files).
set(lp_floor ${CMAKE_BINARY_DIR}/floor)
add_executable(lumopath_floor ${CMAKE_SOURCE_DIR}/bench/web_floor/floor.cpp)
target_link_libraries(lumopath_floor PRIVATE SDL2_ttf::SDL2_ttf-static SDL2::SDL2-static)
set_target_properties(lumopath_floor PROPERTIES OUTPUT_NAME floor RUNTIME_OUTPUT_DIRECTORY ${lp_floor})
add_dependencies(lumopath_floor lp_assets)
target_link_options(lumopath_floor PRIVATE
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  -sEXIT_RUNTIME=0
  -sMAX_WEBGL_VERSION=2
  --preload-file ${lp_assets_dir}/fonts/OpenSans-Regular.ttf@/font.ttf)
add_custom_command(TARGET lumopath_floor POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/bench/web_floor/index.html ${lp_floor}/index.html
  COMMAND brotli -f -q 11 floor.js floor.wasm floor.data index.html
  COMMAND gzip -9 -n -k -f floor.js floor.wasm floor.data index.html
  WORKING_DIRECTORY ${lp_floor}
  COMMENT "Assembling the floor page")
