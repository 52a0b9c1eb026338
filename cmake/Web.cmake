# The browser build (emscripten, WebAssembly + WebGL2): the third-party
# libraries come from the cache that tools/web fills (KB_WEB_DEPS), the
# header-only ones from Debian's headers, each behind the target name the
# desktop build uses, so the module CMake files stay as they are.

set(KB_WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web-deps" CACHE PATH "prefix of the browser build's third-party libraries")
set(KB_WEB_PREFIX ${KB_WEB_DEPS}/prefix)
if(NOT EXISTS ${KB_WEB_PREFIX}/lib/libSDL2.a)
  message(FATAL_ERROR "no browser libraries in ${KB_WEB_PREFIX}: tools/web build makes them")
endif()

set(BUILD_SHARED_LIBS OFF)
# No shared libraries to keep loaded: wasm-ld knows no --no-as-needed.
get_directory_property(kb_link_opts LINK_OPTIONS)
list(REMOVE_ITEM kb_link_opts -Wl,--no-as-needed)
set_directory_properties(PROPERTIES LINK_OPTIONS "${kb_link_opts}")
list(APPEND CMAKE_FIND_ROOT_PATH ${KB_WEB_PREFIX})
# The renderer's ES 3.0 path.
add_compile_definitions(KB_GLES=1)

# Exceptions: the routines and the tests throw; wasm exceptions need no
# ASYNCIFY (frames are driven by the browser's main loop instead).
set(KB_WEB_EH -fwasm-exceptions)
add_compile_options(${KB_WEB_EH})
add_link_options(${KB_WEB_EH})
# The few library gaps of this toolchain's libc++ and libc, filled in one
# header given to every file (and a <coroutine> of our own).
add_compile_options("SHELL:-include ${CMAKE_SOURCE_DIR}/cmake/web/include/WebCompat.h")
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/cmake/web/include)
# That <coroutine> names the experimental types, which clang 14 warns about.
add_compile_options(-Wno-deprecated-experimental-coroutine)

function(kb_web_import name)
  cmake_parse_arguments(I "" "" "INCLUDES;LIBS;DEFS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  if(I_INCLUDES)
    set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${I_INCLUDES}")
  endif()
  if(I_LIBS)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${I_LIBS}")
  endif()
  if(I_DEFS)
    set_target_properties(${name} PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${I_DEFS}")
  endif()
endfunction()

# Debian's header-only libraries, each through a folder of its own (never
# all of /usr/include, whose C library is not the browser's).
set(KB_WEB_HEADERS ${KB_WEB_PREFIX}/headers)
file(MAKE_DIRECTORY ${KB_WEB_HEADERS})
foreach(h glm nlohmann fmt stb)
  if(NOT EXISTS ${KB_WEB_HEADERS}/${h})
    file(CREATE_LINK /usr/include/${h} ${KB_WEB_HEADERS}/${h} SYMBOLIC)
  endif()
endforeach()
kb_web_import(glm::glm INCLUDES ${KB_WEB_HEADERS})
kb_web_import(nlohmann_json::nlohmann_json INCLUDES ${KB_WEB_HEADERS})
kb_web_import(fmt::fmt INCLUDES ${KB_WEB_HEADERS} DEFS FMT_HEADER_ONLY=1)
set(STB_INCLUDE_DIR ${KB_WEB_HEADERS}/stb)

kb_web_import(PkgConfig::BULLET INCLUDES ${KB_WEB_PREFIX}/include/bullet
              LIBS "${KB_WEB_PREFIX}/lib/libBulletDynamics.a;${KB_WEB_PREFIX}/lib/libBulletCollision.a;${KB_WEB_PREFIX}/lib/libLinearMath.a")
set(BULLET_INCLUDE_DIRS ${KB_WEB_PREFIX}/include/bullet)
kb_web_import(PkgConfig::SDL2 INCLUDES "${KB_WEB_PREFIX}/include/SDL2;${KB_WEB_PREFIX}/include" LIBS ${KB_WEB_PREFIX}/lib/libSDL2.a)
# WebGL2 through GLES3's headers; the renderer's GL include picks them.
kb_web_import(PkgConfig::EPOXY LIBS "-sMAX_WEBGL_VERSION=2;-sMIN_WEBGL_VERSION=2")

# clang 14 crashes splitting this file's routine at -O2; -Os passes.
set_source_files_properties(${CMAKE_SOURCE_DIR}/ads/AdmobInitlizationManager.cpp PROPERTIES COMPILE_OPTIONS -Os)

set(GTest_DIR ${KB_WEB_PREFIX}/lib/cmake/GTest)
set(KB_BUILD_BENCH OFF CACHE BOOL "" FORCE)

# Every module of ours, for the programs defined here.
set(KB_WEB_MODULES engine_core engine_content engine_platform engine_input engine_physics engine_animation engine_render
    engine_ui engine_audio engine_app kb_sdk kb_shell kb_ads kb_telemetry kb_game)

set(KB_WEB_LINK
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sTOTAL_STACK=1MB
    # SDL's JS side calls two runtime functions that nothing else pulls in
    # (read from a file: their names start with $, which no shell keeps).
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/cmake/web/library-funcs.json)

# kb_web_program(TARGET [PAGE] [NODE]): the link of one program. PAGE: the
# game's page (browser only, a module our loader starts, IDBFS for saves);
# NODE: a test program for node that reads the source tree directly.
function(kb_web_program target)
  cmake_parse_arguments(P "PAGE;NODE" "" "" ${ARGN})
  target_link_options(${target} PRIVATE ${KB_WEB_LINK})
  if(P_PAGE)
    target_link_options(${target} PRIVATE -sENVIRONMENT=web -sMODULARIZE=1 -sEXPORT_NAME=KnockaboutEngine
                        -sEXIT_RUNTIME=0 -lidbfs.js "-sEXPORTED_RUNTIME_METHODS=[\"FS\",\"IDBFS\",\"callMain\"]"
                        -sINVOKE_RUN=0 -sFORCE_FILESYSTEM=1)
  endif()
  if(P_NODE)
    target_link_options(${target} PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1)
  endif()
endfunction()

# Every program of the tree gets its link once all are defined.
function(kb_web_finish)
  if(TARGET knockabout)
    kb_web_program(knockabout PAGE)
  endif()
  # The game bench under node: the wasm side of its wasm/native figure
  # (tools/web bench; its memory part needs processes and is not run there).
  file(GLOB kb_bench_game CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/game/*.cpp)
  if(kb_bench_game)
    add_executable(bench_game ${kb_bench_game})
    target_link_libraries(bench_game PRIVATE ${KB_WEB_MODULES} PkgConfig::BULLET PkgConfig::SDL2)
    kb_module_defs(bench_game ${KB_WEB_MODULES})
    target_include_directories(bench_game SYSTEM PRIVATE ${BULLET_INCLUDE_DIRS} ${STB_INCLUDE_DIR})
    # The bench names environ, which glibc's headers declare along the way;
    # musl's only in <unistd.h> under _GNU_SOURCE (which g++ always defines).
    target_compile_definitions(bench_game PRIVATE _GNU_SOURCE)
    target_compile_options(bench_game PRIVATE "SHELL:-include unistd.h")
    kb_warnings(bench_game)
    set_target_properties(bench_game PROPERTIES EXCLUDE_FROM_ALL ON)
    kb_web_program(bench_game NODE)
  endif()
  if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/tests AND KB_BUILD_TESTS)
    get_property(tests DIRECTORY ${CMAKE_SOURCE_DIR}/tests PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t ${tests})
      get_target_property(type ${t} TYPE)
      if(type STREQUAL "EXECUTABLE")
        kb_web_program(${t} NODE)
      endif()
    endforeach()
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL kb_web_finish)
