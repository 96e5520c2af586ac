# tt_module(NAME <name> [DEPS <targets>...] [TEST_DEPS <targets>...])
# Builds the .cpp files of the calling folder (not tests/) into the static library
# tt_<name>, and the .cpp files of its tests/ folder, when it has any, into
# test_<name>, run by ctest.
option(TT_WERROR "Treat warnings as errors (the test command turns it on)" OFF)
set(TT_WARNINGS -Wall -Wextra -Wshadow -Woverloaded-virtual -Wno-unused-parameter)
if(TT_WERROR)
  list(APPEND TT_WARNINGS -Werror)
endif()

function(tt_common_flags target)
  target_compile_options(${target} PRIVATE ${TT_WARNINGS})
  if(TT_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# tt_tests(NAME <name> DEPS <targets>...)
# The .cpp files of the calling folder's tests/ become test_<name>, linked with the
# test kit and GoogleTest; ctest runs it with the asset and source folders named.
function(tt_tests)
  cmake_parse_arguments(T "" "NAME" "DEPS" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  add_executable(test_${T_NAME} ${_tests})
  target_link_libraries(test_${T_NAME} PRIVATE ${T_DEPS} tt_testkit GTest::gtest_main GTest::gmock)
  tt_common_flags(test_${T_NAME})
  add_test(NAME ${T_NAME} COMMAND test_${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES
    ENVIRONMENT "TT_ASSET_ROOT=${CMAKE_SOURCE_DIR}/assets;TT_SOURCE_ROOT=${CMAKE_SOURCE_DIR}"
    TIMEOUT 600)
endfunction()

function(tt_module)
  cmake_parse_arguments(M "" "NAME" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*/*.cpp)
  list(FILTER _src EXCLUDE REGEX "/tests/")
  set(_lib tt_${M_NAME})
  add_library(${_lib} STATIC ${_src})
  target_include_directories(${_lib} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${_lib} PUBLIC ${M_DEPS})
  tt_common_flags(${_lib})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(_tests)
    tt_tests(NAME ${M_NAME} DEPS ${_lib} ${M_TEST_DEPS})
  endif()
endfunction()
