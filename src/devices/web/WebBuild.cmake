# The browser build, included by the top-level CMakeLists.txt under emscripten. The header-only
# libraries come from Debian's packages (glm, nlohmann-json, fmt in header-only mode, stb); each is
# linked into a folder of its own so that no other host header is seen by the browser compiler.
set(RINGBOARD_HOST_INCLUDE "${CMAKE_BINARY_DIR}/host-include")
file(MAKE_DIRECTORY "${RINGBOARD_HOST_INCLUDE}")
foreach(dir glm nlohmann fmt stb)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/deps.sh")
  endif()
  if(NOT EXISTS "${RINGBOARD_HOST_INCLUDE}/${dir}")
    file(CREATE_LINK "/usr/include/${dir}" "${RINGBOARD_HOST_INCLUDE}/${dir}" SYMBOLIC)
  endif()
endforeach()

add_library(ringboard_web_headers INTERFACE)
target_include_directories(ringboard_web_headers SYSTEM INTERFACE "${RINGBOARD_HOST_INCLUDE}"
                           "${CMAKE_CURRENT_SOURCE_DIR}/src/devices/web/compat")
# clang-16 (the compiler the web preset gives emscripten) warns that the std::experimental
# coroutine names it finds through compat/coroutine will go away in a later clang.
target_compile_options(ringboard_web_headers INTERFACE -Wno-deprecated-experimental-coroutine)
target_compile_definitions(ringboard_web_headers INTERFACE FMT_HEADER_ONLY=1)

add_library(ringboard_warnings INTERFACE)
target_compile_options(ringboard_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Werror -Wno-unused-parameter -Wno-gnu-zero-variadic-macro-arguments)

# Content is bundled into the page's file system at /content.
set(RINGBOARD_CONTENT_DIR "/content")
set(RINGBOARD_SOURCE_CONTENT_DIR "${CMAKE_CURRENT_SOURCE_DIR}/content")

add_subdirectory(src/engine)
target_compile_definitions(ringboard_engine PRIVATE RINGBOARD_INSTALLED_CONTENT_DIR="/content")
add_subdirectory(src/game)
add_subdirectory(src/devices/web)
add_subdirectory(apps/ringboard-web)
