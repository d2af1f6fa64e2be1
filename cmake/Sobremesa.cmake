# Build conventions shared by every folder of the project.
#
#   sobremesa_library(<target> [SOURCES ...] [DEPS ...] [SYSTEM_DEPS ...])
#       One static library per folder of src/. Headers are included from src/
#       ("engine/core/scene_object.hpp"), so every target exports src/ as its
#       include root.
#   sobremesa_test(<target> SOURCES ... [DEPS ...] [LABELS ...])
#       A GoogleTest executable registered with CTest, one per folder of tests/.
#   sobremesa_bench(<target> SOURCES ... [DEPS ...])
#       A Google Benchmark executable in bench/.

set(SOBREMESA_SRC_ROOT "${PROJECT_SOURCE_DIR}/src")

# Warnings are errors when CI is set in the environment, or when asked for.
if(DEFINED ENV{CI} AND NOT "$ENV{CI}" STREQUAL "" AND NOT "$ENV{CI}" STREQUAL "false")
  set(_sobremesa_werror_default ON)
else()
  set(_sobremesa_werror_default OFF)
endif()
option(SOBREMESA_WERROR "Treat compiler warnings as errors" ${_sobremesa_werror_default})

set(SOBREMESA_SANITIZE "" CACHE STRING "Sanitizers: empty, 'address' (ASan+UBSan) or 'thread' (TSan)")
set_property(CACHE SOBREMESA_SANITIZE PROPERTY STRINGS "" address thread)

add_library(sobremesa_options INTERFACE)
target_compile_options(sobremesa_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Wunused
  -Woverloaded-virtual -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 reports false positives of these two inside the standard library at -O2/-O3.
  target_compile_options(sobremesa_options INTERFACE -Wno-dangling-reference -Wno-array-bounds -Wno-stringop-overflow)
endif()
if(SOBREMESA_WERROR)
  target_compile_options(sobremesa_options INTERFACE -Werror)
endif()
if(SOBREMESA_SANITIZE STREQUAL "address")
  target_compile_options(sobremesa_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(sobremesa_options INTERFACE -fsanitize=address,undefined)
elseif(SOBREMESA_SANITIZE STREQUAL "thread")
  target_compile_options(sobremesa_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(sobremesa_options INTERFACE -fsanitize=thread)
endif()

function(sobremesa_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;SYSTEM_DEPS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC "${SOBREMESA_SRC_ROOT}")
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} ${ARG_SYSTEM_DEPS} PRIVATE sobremesa_options)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

function(sobremesa_executable target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} sobremesa_options)
endfunction()

function(sobremesa_test target)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main sobremesa_options)
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set(_properties TIMEOUT ${ARG_TIMEOUT})
  if(ARG_LABELS)
    list(APPEND _properties LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ${_properties}
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}")
endfunction()

function(sobremesa_bench target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} benchmark::benchmark sobremesa_options)
endfunction()

# Adds every listed folder that has a CMakeLists.txt, so that folders can land
# one at a time without touching this list.
macro(sobremesa_add_folders)
  foreach(_dir ${ARGN})
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${_dir}/CMakeLists.txt")
      add_subdirectory(${_dir})
    endif()
  endforeach()
endmacro()
