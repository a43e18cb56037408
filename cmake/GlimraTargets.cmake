# Shared target conventions: strict warnings, one library per source folder.

function(glimra_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wold-style-cast -Wcast-align -Woverloaded-virtual -Werror
                                           -Wno-missing-field-initializers)
endfunction()

# Precompiled headers: the standard library and Qt headers most files include are compiled once
# per build by a host target and reused by every target built with the same compile options
# (clang accepts definitions the host lacks, such as a Qt module's). A file still includes what
# it uses; the layering check reads those includes.
# The list holds only what every reusing target can include: the compiler cache preprocesses
# it as text with the target's own include folders.
set(GLIMRA_PRECOMPILED_HEADERS
    <algorithm> <array> <chrono> <cmath> <cstddef> <cstdint> <exception> <functional> <limits>
    <map> <memory> <mutex> <numbers> <optional> <set> <stdexcept> <string> <string_view>
    <unordered_map> <utility> <vector>
    <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QElapsedTimer> <QFile> <QFileInfo>
    <QObject> <QPointer> <QString> <QStringList> <QTimer> <QUrl>)

# glimra_precompiled_host(<name> HEADERS <headers...> LINKS <targets...>): a target that only
# compiles `headers` with the libraries' options, for others to reuse (target_precompile_headers
# REUSE_FROM). A definition made for the header stays defined in every target reusing it, so the
# host links only what all of them link.
function(glimra_precompiled_host name)
  cmake_parse_arguments(ARG "" "" "HEADERS;LINKS" ${ARGN})
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp CONTENT "")
  add_library(${name} OBJECT ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LINKS})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
  glimra_warnings(${name})
endfunction()

# glimra_library(<name> [EXCLUDE <files...>] LINKS <targets...>): a library from every .cpp in
# the calling folder but the files excluded (which another library of the folder holds).
function(glimra_library name)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  glimra_warnings(${name})
  target_precompile_headers(${name} REUSE_FROM glimra_precompiled_app)
endfunction()

# glimra_test(<name> [WEB_PAGES] LINKS <targets...>): a GoogleTest program from every .cpp in the
# calling folder; each test case runs as its own CTest entry, so state never leaks between cases.
# The shared test main is compiled into each program: one that links Qt Widgets gets a
# QApplication. WEB_PAGES marks a program that opens web pages: the web engine frees some of
# its own objects through a pointer of another size, so AddressSanitizer's check of that is off
# for it alone.
function(glimra_test name)
  cmake_parse_arguments(ARG "WEB_PAGES" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp)
  target_link_libraries(${name} PRIVATE glimra_test_support ${ARG_LINKS})
  glimra_warnings(${name})
  target_precompile_headers(${name} REUSE_FROM glimra_precompiled_tests)
  set(sanitizer_options "")
  if(ARG_WEB_PAGES)
    set(sanitizer_options ENVIRONMENT_MODIFICATION
                          "ASAN_OPTIONS=string_append::new_delete_type_mismatch=0")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${sanitizer_options})
endfunction()
