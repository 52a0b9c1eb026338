# Shared build rules for the project's own targets.

set(KB_WARNINGS -Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers
    -Wshadow -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # -Wrestrict: GCC 12 reports false positives inside std::string at -O3 (fixed in GCC 13).
  list(APPEND KB_WARNINGS -Wno-restrict)
endif()
set(KB_SOURCE_DIR ${CMAKE_SOURCE_DIR})

if(KB_SANITIZE)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 with ASan instrumentation reports false maybe-uninitialized
    # warnings inside std::variant and std::string.
    list(APPEND KB_WARNINGS -Wno-maybe-uninitialized)
  endif()
  # float-cast-overflow is not part of GCC's "undefined" group: an
  # out-of-range float-to-int conversion is undefined all the same.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()
if(KB_FUZZ)
  # Every library is instrumented for coverage; only the fuzz programs link
  # libFuzzer's main (see fuzz/).
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

function(kb_warnings target)
  target_compile_options(${target} PRIVATE ${KB_WARNINGS})
endfunction()

# Every .cpp under the given folders (of the source tree), into OUT.
function(kb_glob_sources out)
  set(srcs)
  foreach(d ${ARGN})
    file(GLOB_RECURSE s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${s})
  endforeach()
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# kb_module(NAME DIRS dir... DEPS target...)
# One library built from every .cpp under the given folders.
function(kb_module name)
  cmake_parse_arguments(M "" "" "DIRS;DEPS;PRIVATE_DEPS" ${ARGN})
  kb_glob_sources(srcs ${M_DIRS})
  if(NOT srcs)
    set(stub ${CMAKE_BINARY_DIR}/stubs/${name}_stub.cpp)
    file(WRITE ${stub} "// empty module\n")
    set(srcs ${stub})
  endif()
  add_library(${name} ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
  kb_warnings(${name})
  set_property(GLOBAL APPEND PROPERTY KB_MODULES ${name})
  set_property(GLOBAL PROPERTY KB_MODULE_DEPS_${name} ${M_DEPS})
endfunction()

# Our modules that `target` links, directly or through other modules, into OUT.
function(kb_linked_modules out)
  get_property(modules GLOBAL PROPERTY KB_MODULES)
  set(seen)
  set(todo ${ARGN})
  while(todo)
    list(POP_FRONT todo m)
    if(m IN_LIST modules AND NOT m IN_LIST seen)
      list(APPEND seen ${m})
      get_property(deps GLOBAL PROPERTY KB_MODULE_DEPS_${m})
      list(APPEND todo ${deps})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Tests, benchmarks and fuzz programs register the modules they link
# (tests/support/Modules.h): KB_LINKS_<module> for each.
function(kb_module_defs target)
  kb_linked_modules(linked ${ARGN})
  foreach(m ${linked})
    target_compile_definitions(${target} PRIVATE KB_LINKS_${m}=1)
  endforeach()
endfunction()

# kb_tests(NAME [GL] DIRS dir... DEPS target... [ENV VAR=value])
# One GoogleTest executable from every .cpp under the given test folders;
# ctest lists each of its tests (discovered when ctest runs, so building
# stays fast). GL: its tests take the "gl" lock, one at a time (llvmpipe
# already draws on every core), while other tests run beside them.
# ENV: one variable the tests need.
include(GoogleTest)
function(kb_tests name)
  cmake_parse_arguments(T "GL" "ENV" "DIRS;DEPS" ${ARGN})
  kb_glob_sources(srcs ${T_DIRS})
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs} ${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp)
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  kb_module_defs(${name} ${T_DEPS})
  target_compile_definitions(${name} PRIVATE KB_TEST_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
                                             KB_CONTENT_DIR="${CMAKE_SOURCE_DIR}/content")
  kb_warnings(${name})
  # TestMain sets the audio driver and content folder; a list value cannot
  # pass through the discovery script, so ENV takes one variable.
  set(props TIMEOUT 600)
  if(T_ENV)
    list(APPEND props ENVIRONMENT "${T_ENV}")
  endif()
  if(T_GL)
    list(APPEND props RESOURCE_LOCK gl)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES ${props})
endfunction()
