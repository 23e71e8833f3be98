# Writes OUT, a C++ unit holding the studio page (PAGE with its style and
# script marks replaced by the CSS file and the script files, in order) and
# the core built to WebAssembly (WASM; none when it is empty), both as byte
# arrays, so that no byte of them needs escaping.
#   cmake -DPAGE=... -DCSS=... -DSCRIPTS=a.js|b.js -DWASM=... -DOUT=... -P embed_studio.cmake
file(READ "${PAGE}" page)
file(READ "${CSS}" style)
string(REPLACE "|" ";" script_list "${SCRIPTS}")
set(script "")
foreach(part IN LISTS script_list)
  file(READ "${part}" text)
  get_filename_component(name "${part}" NAME)
  string(APPEND script "// ---- ${name}\n${text}\n")
endforeach()
string(REPLACE "@@STYLE@@" "${style}" page "${page}")
string(REPLACE "@@SCRIPT@@" "${script}" page "${page}")
file(WRITE "${OUT}.page" "${page}")

function(bytes_of path variable)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" length)
  math(EXPR size "${length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," hex "${hex}")
  set(${variable} "${hex}" PARENT_SCOPE)
  set(${variable}_size ${size} PARENT_SCOPE)
endfunction()

bytes_of("${OUT}.page" page_bytes)
set(core_bytes "")
set(core_bytes_size 0)
if(WASM)
  bytes_of("${WASM}" core_bytes)
endif()
file(REMOVE "${OUT}.page")
file(WRITE "${OUT}.tmp" "// Made by cmake/embed_studio.cmake from studio/: do not edit.
#include \"studio/studio_page.h\"

namespace {
const char kPage[] = {${page_bytes} '\\0'};
const char kCore[] = {${core_bytes} '\\0'};
}  // namespace

std::string_view StudioPageTemplate() { return std::string_view(kPage, ${page_bytes_size}); }
std::string_view StudioCore() { return std::string_view(kCore, ${core_bytes_size}); }
")
file(RENAME "${OUT}.tmp" "${OUT}")
