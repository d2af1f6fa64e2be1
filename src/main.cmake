# The windowed game `sobremesa`. Included by src/CMakeLists.txt after every
# library folder, so the optional parts below are known by then: the OpenGL
# renderer and the showcase scene are used when their targets exist.
if(NOT SOBREMESA_BUILD_WINDOW OR NOT TARGET engine_platform_sdl)
  return()
endif()

set(_sobremesa_game_deps engine_core engine_platform_sdl)
set(_sobremesa_has_renderer 0)
set(_sobremesa_has_showcase 0)
if(TARGET engine_render_gl)
  list(APPEND _sobremesa_game_deps engine_render_gl)
  set(_sobremesa_has_renderer 1)
endif()
set(_sobremesa_has_audio 0)
if(TARGET engine_audio)
  list(APPEND _sobremesa_game_deps engine_audio)
  set(_sobremesa_has_audio 1)
endif()
if(TARGET scenes AND EXISTS "${CMAKE_CURRENT_LIST_DIR}/scenes/showcase.hpp")
  list(APPEND _sobremesa_game_deps scenes)
  set(_sobremesa_has_showcase 1)
endif()

sobremesa_executable(sobremesa SOURCES "${CMAKE_CURRENT_LIST_DIR}/main.cpp" DEPS ${_sobremesa_game_deps})
target_compile_definitions(sobremesa PRIVATE
  SOBREMESA_SOURCE_ASSETS="${PROJECT_SOURCE_DIR}/assets"
  SOBREMESA_HAS_GL_RENDERER=${_sobremesa_has_renderer}
  SOBREMESA_HAS_SHOWCASE=${_sobremesa_has_showcase}
  SOBREMESA_HAS_AUDIO=${_sobremesa_has_audio})
