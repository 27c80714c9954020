# Project-wide build settings shared by every folder.

add_compile_options(-Wall -Wextra -Wpedantic)

if(QUAVELLE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(QUAVELLE_FUZZ)
  # Coverage instrumentation everywhere, so the fuzzers see into the runtime library.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(QUAVELLE_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

find_package(PkgConfig REQUIRED)

# Programs that draw text add this source (LeakSanitizer hooks for the font caches).
set(QUAVELLE_FONT_CACHE_LEAKS "${PROJECT_SOURCE_DIR}/platform/support/FontCacheLeaks.cpp")

# Where the build puts the plug-in bundles: a folder per format, as a system keeps them, so that
# a format's search path (LV2_PATH) can name the build's folder and find nothing else in it.
# The host tool, the tests and the install find them here.
set(QUAVELLE_PLUGIN_DIR "${CMAKE_BINARY_DIR}/plugins")
set(QUAVELLE_BUNDLE_DIR "${QUAVELLE_PLUGIN_DIR}/components/Quavelle.component")
set(QUAVELLE_LV2_BUNDLE_DIR "${QUAVELLE_PLUGIN_DIR}/lv2/Quavelle.lv2")
set(QUAVELLE_CLAP_PLUGIN "${QUAVELLE_PLUGIN_DIR}/clap/Quavelle.clap")
# Where an install puts the Audio Unit and the runtime library, under the prefix.
set(QUAVELLE_HOST_LIBRARY_DIR "lib/quavelle")

# quavelle_test(NAME SOURCES... [LIBS ...] [LABELS ...]) adds one GoogleTest program.
function(quavelle_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock ${T_LIBS})
  # Discovered tests take their properties through a command line that splits lists, so a
  # program carries one label (thread-crossing programs: "threads").
  list(LENGTH T_LABELS label_count)
  if(label_count GREATER 1)
    message(FATAL_ERROR "quavelle_test(${name}): give one label, not ${T_LABELS}")
  endif()
  # Case tables are named by their index (or their own name generator), not by a byte dump.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES LABELS "${T_LABELS}")
endfunction()

# quavelle_fuzz_test(NAME SOURCES... [LIBS ...] CORPUS folder [ARGS ...]) adds a libFuzzer
# program and a short run of it from the seeds in CORPUS (a folder of the current source
# folder), labelled fuzz. libFuzzer adds what it finds to the corpus folder, so the run works on
# a copy in the build tree.
function(quavelle_fuzz_test name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS;ARGS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  set(corpus "${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus")
  file(COPY "${CMAKE_CURRENT_SOURCE_DIR}/${F_CORPUS}/" DESTINATION "${corpus}")
  add_test(NAME ${name} COMMAND ${name} ${F_ARGS} "${corpus}")
  set_tests_properties(${name} PROPERTIES LABELS fuzz)
endfunction()

# quavelle_export_factory(TARGET FACTORY) makes a component bundle export its factory function
# and nothing else. The SDK's entry macro marks the factory exported, but where Apple's SDK puts
# that attribute (before extern "C") GCC drops it; so the bundle's own code compiles with default
# visibility and a version script keeps every symbol but the factory local.
function(quavelle_export_factory target factory)
  set(map "${CMAKE_CURRENT_BINARY_DIR}/${target}-exports.map")
  file(WRITE "${map}" "{\n  global: ${factory};\n  local: *;\n};\n")
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET default LINK_DEPENDS "${map}")
  target_link_options(${target} PRIVATE "-Wl,--version-script=${map}")
endfunction()

include("${CMAKE_CURRENT_LIST_DIR}/ExportFolder.cmake")
