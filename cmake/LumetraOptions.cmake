# Compiler settings shared by every target of the project.

add_compile_options(-Wall -Wextra -Wpedantic)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 reports false -Wrestrict and -Wstringop-overflow warnings inside the standard library at -O3.
  add_compile_options(-Wno-restrict -Wno-stringop-overflow)
endif()
if(LUMETRA_WERROR)
  add_compile_options(-Werror)
endif()

if(LUMETRA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(LUMETRA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "LUMETRA_FUZZ needs clang (configure with CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Qt-free libraries register themselves here, so the sanitizer and fuzz builds can link them all.
set_property(GLOBAL PROPERTY LUMETRA_CORE_LIBRARIES "")
function(lumetra_core_library name)
  set_property(GLOBAL APPEND PROPERTY LUMETRA_CORE_LIBRARIES ${name})
endfunction()

# Adds every subfolder of the current folder that has a CMakeLists.txt.
function(lumetra_add_subfolders)
  file(GLOB subdirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(sub IN LISTS subdirs)
    if(IS_DIRECTORY ${sub} AND EXISTS ${sub}/CMakeLists.txt)
      add_subdirectory(${sub})
    endif()
  endforeach()
endfunction()

# lumetra_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2 [QT [SCREEN config.json]])
# One GoogleTest executable; its cases are registered with CTest one by one.
# QT marks a test that drives Qt code: it runs on the offscreen platform and is left out without Qt.
# SCREEN gives the offscreen platform a configuration file naming its screens (their sizes).
function(lumetra_add_test)
  cmake_parse_arguments(T "QT" "NAME;SCREEN" "SOURCES;LIBS" ${ARGN})
  if(T_QT AND NOT LUMETRA_WITH_QT)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  set(props "")
  if(T_QT AND T_SCREEN)
    set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${T_SCREEN}")
  elseif(T_QT)
    set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()
