# What an install delivers, in two components and a third for a user's own folders:
#   plugins  every format's bundle under the prefix (lib/lv2 ...): cmake --install BUILD
#   host     the quavelle command (bin), the Audio Unit it loads and the runtime library both
#            link (lib/quavelle), its man page and the licence
#   user     every format's bundle in the home folder (~/.lv2 ...), only when asked for:
#            cmake --install BUILD --component user
# scripts/install.sh builds and installs the plug-ins; scripts/package.sh makes the Debian
# package of the first two.
include("${CMAKE_CURRENT_LIST_DIR}/InstallBundles.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/PluginFormats.cmake")

# Every format's bundle, for whatever builds the plug-ins alone.
add_custom_target(quavelle_plugins)
foreach(format IN LISTS QUAVELLE_PLUGIN_FORMATS)
  add_dependencies(quavelle_plugins ${QUAVELLE_PLUGIN_${format}_TARGET})
endforeach()

# The list again at install time, where only what the install script holds is known.
set(formats_code "include(\"${CMAKE_CURRENT_LIST_DIR}/InstallBundles.cmake\")\n")
string(APPEND formats_code "set(QUAVELLE_STRIP \"${CMAKE_STRIP}\")\n")
foreach(format IN LISTS QUAVELLE_PLUGIN_FORMATS)
  set(files "")
  foreach(file IN LISTS QUAVELLE_PLUGIN_${format}_FILES)
    string(APPEND files " \"${file}\"")
  endforeach()
  string(APPEND formats_code "quavelle_plugin_format(${format} "
    "\"${QUAVELLE_PLUGIN_${format}_TARGET}\" \"${QUAVELLE_PLUGIN_${format}_BUNDLE}\" "
    "\"${QUAVELLE_PLUGIN_${format}_USER_FOLDER}\" "
    "\"${QUAVELLE_PLUGIN_${format}_SYSTEM_FOLDER}\"${files})\n")
endforeach()
install(CODE "${formats_code}
quavelle_install_bundles(\"${QUAVELLE_PLUGIN_DIR}\" system \"\${CMAKE_INSTALL_PREFIX}\")"
  COMPONENT plugins)
install(CODE "${formats_code}
if(\"\$ENV{HOME}\" STREQUAL \"\")
  message(FATAL_ERROR \"quavelle: HOME is not set; install under a prefix instead\")
endif()
quavelle_install_bundles(\"${QUAVELLE_PLUGIN_DIR}\" user \"\$ENV{HOME}\")"
  COMPONENT user EXCLUDE_FROM_ALL)

# The host finds the Audio Unit beside itself at ../lib/quavelle (host/PluginHost.cpp), and both
# find the runtime library there, whatever the prefix.
set(host_library_dir "${QUAVELLE_HOST_LIBRARY_DIR}")
set(component_dir "${host_library_dir}/Quavelle.component")
set_target_properties(quavelle PROPERTIES INSTALL_RPATH "$ORIGIN/../${host_library_dir}")
set_target_properties(quavelle_bundle PROPERTIES INSTALL_RPATH "$ORIGIN/../../..")
install(TARGETS quavelle RUNTIME DESTINATION bin COMPONENT host)
install(TARGETS quavelle_platform LIBRARY DESTINATION "${host_library_dir}" COMPONENT host)
install(TARGETS quavelle_bundle LIBRARY DESTINATION "${component_dir}/Contents/MacOS"
  COMPONENT host)
install(FILES "${QUAVELLE_BUNDLE_DIR}/Contents/Info.plist" DESTINATION "${component_dir}/Contents"
  COMPONENT host)
install(FILES "${QUAVELLE_BUNDLE_DIR}/Contents/Resources/quavella.png"
              "${QUAVELLE_BUNDLE_DIR}/Contents/Resources/quavella-led-off.png"
  DESTINATION "${component_dir}/Contents/Resources" COMPONENT host)

# The man page, compressed as Debian has it; the licence as a Debian copyright file.
configure_file("${PROJECT_SOURCE_DIR}/docs/quavelle.1.in" "${CMAKE_BINARY_DIR}/docs/quavelle.1"
  @ONLY)
set(man_page "${CMAKE_BINARY_DIR}/docs/quavelle.1.gz")
add_custom_command(OUTPUT "${man_page}"
  COMMAND gzip -9 -n -f -k "${CMAKE_BINARY_DIR}/docs/quavelle.1"
  DEPENDS "${CMAKE_BINARY_DIR}/docs/quavelle.1"
  VERBATIM)
add_custom_target(quavelle_man_page ALL DEPENDS "${man_page}")
install(FILES "${man_page}" DESTINATION share/man/man1 COMPONENT host)

file(READ "${PROJECT_SOURCE_DIR}/LICENSE" license)
string(FIND "${license}" "${QUAVELLE_COPYRIGHT}" copyright_at)
if(copyright_at EQUAL -1)
  message(FATAL_ERROR "LICENSE does not say \"${QUAVELLE_COPYRIGHT}\" (cmake/Identity.cmake)")
endif()
# The copyright file's licence text: each line indented by one space, an empty one as " .".
string(STRIP "${license}" license)
string(REGEX REPLACE "\n\n" "\n.\n" license "${license}")
string(REGEX REPLACE "\n" "\n " QUAVELLE_LICENSE_TEXT " ${license}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/copyright.in" "${CMAKE_BINARY_DIR}/docs/copyright" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/docs/copyright" DESTINATION share/doc/quavelle COMPONENT host)
