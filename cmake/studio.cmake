# The studio page (--format html): studio/ holds its HTML, CSS and scripts;
# the karaoke core is built to WebAssembly with clang and wasm-ld for the
# WASI target (Debian: clang, lld, wasi-libc, libc++-dev-wasm32), and both
# are built into the program. Without those tools the program is built
# without the page, and says so when it is asked for one.
set(studio_dir ${CMAKE_SOURCE_DIR}/studio)
set(studio_scripts i18n core model media draw storage export keys main)
set(studio_script_files "")
foreach(name IN LISTS studio_scripts)
  list(APPEND studio_script_files ${studio_dir}/js/${name}.js)
endforeach()

find_program(VORNA_WASM_CXX NAMES clang++-14 clang++ DOC "clang++ that targets wasm32-wasi")
set(VORNA_STUDIO_CORE OFF)
if(VORNA_WASM_CXX)
  set(probe_dir ${CMAKE_BINARY_DIR}/wasm-probe)
  file(MAKE_DIRECTORY ${probe_dir})
  file(WRITE ${probe_dir}/probe.cc "#include <string>\nextern \"C\" __attribute__((export_name(\"f\"))) int f(int n) { return (int)std::to_string(n).size(); }\n")
  execute_process(COMMAND ${VORNA_WASM_CXX} --target=wasm32-wasi -std=c++20 -fno-exceptions
                          -mexec-model=reactor -o ${probe_dir}/probe.wasm ${probe_dir}/probe.cc
                  RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
  if(probe_result EQUAL 0)
    set(VORNA_STUDIO_CORE ON)
  endif()
endif()
if(VORNA_STUDIO_CORE)
  message(STATUS "Studio page: the karaoke core is built to WebAssembly with ${VORNA_WASM_CXX}")
else()
  message(STATUS "Studio page: no clang for wasm32-wasi (clang, lld, wasi-libc, libc++-dev-wasm32); "
                 "the program is built without the page")
endif()

set(studio_wasm "")
if(VORNA_STUDIO_CORE)
  set(studio_wasm ${CMAKE_BINARY_DIR}/studio_core.wasm)
  # The karaoke core (vorna_core's sources), the text formats' row and
  # intro readers it is shown through, and the adapter the page calls.
  set(wasm_sources ${vorna_core_sources}
                   ${CMAKE_SOURCE_DIR}/src/studio/core_exports.cc
                   ${CMAKE_SOURCE_DIR}/src/studio/song_image.cc
                   ${CMAKE_SOURCE_DIR}/src/formats/row_text.cc
                   ${CMAKE_SOURCE_DIR}/src/formats/intro_screens.cc
                   ${CMAKE_SOURCE_DIR}/src/textio/text_bytes.cc)
  file(GLOB wasm_headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/studio/*.h
       ${CMAKE_SOURCE_DIR}/src/karaoke/*.h ${CMAKE_SOURCE_DIR}/src/formats/*.h
       ${CMAKE_SOURCE_DIR}/src/textio/*.h)
  set(wasm_werror "")
  if(VORNA_WERROR)
    set(wasm_werror -Werror)
  endif()
  add_custom_command(
    OUTPUT ${studio_wasm}
    COMMAND ${VORNA_WASM_CXX} --target=wasm32-wasi -std=c++20 -Os -fno-exceptions -fno-rtti
            -Wall -Wextra -Wpedantic ${wasm_werror} -I${CMAKE_SOURCE_DIR}/src
            -mexec-model=reactor -Wl,--strip-all -Wl,--gc-sections
            -o ${studio_wasm} ${wasm_sources}
    DEPENDS ${wasm_sources} ${wasm_headers}
    COMMENT "Building the karaoke core to WebAssembly"
    VERBATIM)
endif()

set(studio_assets ${CMAKE_BINARY_DIR}/studio_assets.cc)
string(REPLACE ";" "|" studio_scripts_arg "${studio_script_files}")
add_custom_command(
  OUTPUT ${studio_assets}
  COMMAND ${CMAKE_COMMAND} -DPAGE=${studio_dir}/page.html -DCSS=${studio_dir}/studio.css
          -DSCRIPTS=${studio_scripts_arg} -DWASM=${studio_wasm} -DOUT=${studio_assets}
          -P ${CMAKE_SOURCE_DIR}/cmake/embed_studio.cmake
  DEPENDS ${studio_dir}/page.html ${studio_dir}/studio.css ${studio_script_files} ${studio_wasm}
          ${CMAKE_SOURCE_DIR}/cmake/embed_studio.cmake
  COMMENT "Embedding the studio page"
  VERBATIM)

add_library(vorna_studio STATIC ${CMAKE_SOURCE_DIR}/src/studio/studio_page.cc
                                ${CMAKE_SOURCE_DIR}/src/studio/studio_song.cc
                                ${CMAKE_SOURCE_DIR}/src/studio/song_image.cc ${studio_assets})
target_include_directories(vorna_studio PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(vorna_studio PUBLIC vorna_core vorna_caption vorna_colour vorna_timing vorna_textio)
