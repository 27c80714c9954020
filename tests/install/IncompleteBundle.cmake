# cmake -DSOURCE=... -DPLUGINS=... -DHOME_FOLDER=... -P IncompleteBundle.cmake: installs two
# formats for a user from PLUGINS, where the test has left the second bundle without a binary.
include("${SOURCE}/cmake/InstallBundles.cmake")
quavelle_plugin_format(whole whole_target Whole.bundle .whole lib/whole whole.so)
quavelle_plugin_format(lv2 lv2_target Quavelle.lv2 .lv2 lib/lv2
  manifest.ttl Quavelle.so Contents/MacOS/QuavelleUI.so)
quavelle_install_bundles("${PLUGINS}" user "${HOME_FOLDER}")
