# cmake [-DPREFIX=DIR] -P cmake/Uninstall.cmake: removes the plug-in bundles that
# scripts/install.sh put into the user's folders (~/.lv2 ...), or under PREFIX.
include("${CMAKE_CURRENT_LIST_DIR}/InstallBundles.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/PluginFormats.cmake")
if(DEFINED PREFIX)
  quavelle_uninstall_bundles(system "${PREFIX}")
elseif(DEFINED ENV{HOME} AND NOT "$ENV{HOME}" STREQUAL "")
  quavelle_uninstall_bundles(user "$ENV{HOME}")
else()
  message(FATAL_ERROR "quavelle: HOME is not set; give a prefix")
endif()
