# Shared compile settings and small helpers for the project's targets.

add_library(zk_options INTERFACE)
target_compile_options(zk_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
  -Woverloaded-virtual -Wnull-dereference -Wformat=2 -Wimplicit-fallthrough)
# GCC 12 at -O3 reports std::string concatenations ("+" + std::to_string(n)) as overlapping
# copies (-Wrestrict); the report is a known false positive of that release.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(zk_options INTERFACE -Wno-restrict)
endif()
if(ZK_WARNINGS_AS_ERRORS)
  target_compile_options(zk_options INTERFACE -Werror)
endif()
if(ZK_SANITIZE)
  target_compile_options(zk_options INTERFACE
    -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(zk_options INTERFACE -fsanitize=address,undefined,float-cast-overflow)
endif()
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # Debian's rapidjson declares its iterator comparisons in a way C++20 finds ambiguous; clang
  # warns at every comparison of member iterators in our code, g++ does not.
  target_compile_options(zk_options INTERFACE -Wno-ambiguous-reversed-operator)
endif()
if(ZK_FUZZ)
  # Coverage for libFuzzer in every library; the harnesses link the fuzzer's main themselves
  # (fuzz/CMakeLists.txt).
  target_compile_options(zk_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
    # Debian's rapidjson breaks the undefined-behaviour rules in ways that do no harm
    # (fuzz/sanitizer-ignorelist.txt); its code is left out of that check alone.
    -fsanitize-ignorelist=${PROJECT_SOURCE_DIR}/fuzz/sanitizer-ignorelist.txt)
  target_link_options(zk_options INTERFACE -fsanitize=address,undefined)
endif()
target_compile_definitions(zk_options INTERFACE
  ZK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  ZK_ASSET_DIR="${PROJECT_SOURCE_DIR}/assets")

# zk_library(<name> [INTERFACE] [DEPS <targets...>] [PKG <pkg-config modules...>])
# Builds every .cpp under the calling folder into one library; headers are included
# relative to the project root ("rules/CGameLogic.h").
function(zk_library name)
  cmake_parse_arguments(ARG "INTERFACE" "" "DEPS;PKG" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(ARG_INTERFACE OR NOT sources)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE zk_options ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC zk_options ${ARG_DEPS})
  foreach(pkg ${ARG_PKG})
    string(MAKE_C_IDENTIFIER ${pkg} pkg_id)
    if(NOT TARGET PkgConfig::${pkg_id})
      pkg_check_modules(${pkg_id} REQUIRED IMPORTED_TARGET GLOBAL ${pkg})
    endif()
    target_link_libraries(${name} PUBLIC PkgConfig::${pkg_id})
  endforeach()
endfunction()

find_package(PkgConfig REQUIRED)
