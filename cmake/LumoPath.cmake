# Helpers shared by the folders. Sources are globbed per folder so that adding a file
# needs no build edit; CONFIGURE_DEPENDS re-runs the glob when files come and go.

# lp_glob(VAR dir...) collects the .cpp files of the given folders (not recursive).
function(lp_glob out)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# lp_test(NAME SOURCES... LIBS ...) adds one GoogleTest program and registers its cases.
function(lp_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT T_SOURCES)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE LP_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                             LP_ASSETS_DIR="${CMAKE_BINARY_DIR}/assets")
  include(GoogleTest)
  # Each case is labelled with its program, so a run can pick programs (ctest -L). One
  # variable only: the discovered tests' properties split a list into separate arguments.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "ALSOFT_DRIVERS=null" LABELS ${name})
endfunction()

# lp_folder_library(FOLDER DEPS...): the static library lp_FOLDER of src/FOLDER, linking the
# libraries of the folders it may use (a name without a folder of its own is linked as given).
function(lp_folder_library folder)
  lp_glob(sources src/${folder})
  add_library(lp_${folder} STATIC ${sources})
  foreach(dep IN LISTS ARGN)
    if(TARGET lp_${dep})
      target_link_libraries(lp_${folder} PUBLIC lp_${dep})
    else()
      target_link_libraries(lp_${folder} PUBLIC ${dep})
    endif()
  endforeach()
endfunction()

# lp_find_font(VAR package file): the path of a font file as its Debian package installed it.
function(lp_find_font out package file)
  execute_process(COMMAND dpkg-query -L ${package} OUTPUT_VARIABLE listed
                  RESULT_VARIABLE status ERROR_QUIET)
  set(found "")
  if(status EQUAL 0)
    string(REPLACE "\n" ";" listed "${listed}")
    foreach(path IN LISTS listed)
      if(path MATCHES "/${file}$" AND EXISTS "${path}")
        set(found "${path}")
        break()
      endif()
    endforeach()
  endif()
  if(NOT found)
    message(FATAL_ERROR "The font ${file} was not found: install the Debian package ${package}")
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()
