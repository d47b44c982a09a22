include(GoogleTest)

# lumetra_add_gtest(<name> LABEL <label> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable whose cases are registered one by one with CTest,
# all under the label of the folder they test (ctest -L base).
function(lumetra_add_gtest name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS" ${ARGN})
  # A listed source that does not exist is a mistake, not a test to skip.
  set(sources "")
  foreach(src ${ARG_SOURCES})
    if(IS_ABSOLUTE "${src}")
      set(path "${src}")
    else()
      set(path "${CMAKE_CURRENT_SOURCE_DIR}/${src}")
    endif()
    if(EXISTS "${path}")
      list(APPEND sources "${src}")
    else()
      message(FATAL_ERROR "${name}: ${src} does not exist")
    endif()
  endforeach()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  # One printer for Qt's values in every test's failures.
  target_compile_options(${name} PRIVATE -include "${PROJECT_SOURCE_DIR}/tests/support/QtPrinters.h")
  target_compile_definitions(${name} PRIVATE
    LUMETRA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    LUMETRA_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
    LUMETRA_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  gtest_discover_tests(${name}
    PROPERTIES LABELS ${ARG_LABEL} ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()

# lumetra_add_library(<name> GLOBS <patterns...> LIBS <targets...>)
# A static library of every source matching the globs (relative to the current
# folder). A library with no sources yet is left out, so folders can be filled
# one at a time; depend on a possibly missing one through
# $<TARGET_NAME_IF_EXISTS:...>.
function(lumetra_add_library name)
  cmake_parse_arguments(ARG "QT" "" "GLOBS;LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_GLOBS})
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    # The moc step reruns only when a file it already knows changes, so a
    # header the glob finds later would go unseen in an incremental build
    # (and its class would not link). When the list of sources changes,
    # drop the step's time stamp so that it runs again.
    set(source_list "${CMAKE_CURRENT_BINARY_DIR}/${name}_sources.txt")
    string(REPLACE ";" "\n" source_lines "${sources}")
    set(previous_lines "")
    if(EXISTS "${source_list}")
      file(READ "${source_list}" previous_lines)
    endif()
    if(NOT previous_lines STREQUAL source_lines)
      file(WRITE "${source_list}" "${source_lines}")
      file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/timestamp")
    endif()
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()
