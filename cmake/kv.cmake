# kv_test(<name> [SANITIZE] LABEL <label> SOURCES <files…> LIBS <libs…>)
# One GoogleTest executable, registered with ctest under its label.
include(GoogleTest)

function(kv_test name)
  cmake_parse_arguments(T "SANITIZE" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  # Test files keep their fixtures and helpers in anonymous namespaces under common names: each
  # compiles on its own, also in a unity build.
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  # Tests find their fixtures and the build tree through these definitions.
  target_compile_definitions(${name} PRIVATE KV_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fixtures"
                                             KV_BUILD_DIR="${CMAKE_BINARY_DIR}")
  # Under the sanitizers it is the program's libraries that are checked; the test code itself
  # compiles plain, which halves its build time there.
  if(KV_SANITIZE)
    target_compile_options(${name} PRIVATE -fno-sanitize=all)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/lsan_suppressions.cpp)
  endif()
  # SANITIZE: also built and run in the AddressSanitizer/UBSan build.
  if(T_SANITIZE)
    set_property(GLOBAL APPEND PROPERTY KV_SANITIZE_TESTS ${name})
    # CI runs these in its sanitizer build only, not twice.
    if(KV_SANITIZED_TESTS_ELSEWHERE AND NOT KV_SANITIZE)
      set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
      return()
    endif()
    # One label word (gtest_discover_tests cannot pass a list); ctest -L matches by regex,
    # so both "-L <area>" and "-L sanitize" find it.
    set(T_LABEL "${T_LABEL}-sanitize")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  gtest_discover_tests(${name}
    PROPERTIES LABELS "${T_LABEL}" TIMEOUT ${T_TIMEOUT}
               ENVIRONMENT "KV7400_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/fixtures"
    DISCOVERY_TIMEOUT 60)
endfunction()

# kv_bench(<name> SOURCES <files…> LIBS <libs…>)
function(kv_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# Adds every immediate sub-folder that has a CMakeLists.txt.
macro(kv_add_subfolders)
  file(GLOB _kv_children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _kv_children)
  foreach(_kv_child ${_kv_children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_kv_child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_kv_child}/CMakeLists.txt)
      add_subdirectory(${_kv_child})
    endif()
  endforeach()
endmacro()
