# cmake -DSOURCE=... -DPLUGINS=... -DHOME_FOLDER=... [-DONE_FILE=ON] -P IncompleteBundle.cmake:
# installs two formats for a user from PLUGINS, where the test has left the second bundle without
# a binary (with ONE_FILE, a format whose bundle is one file, and that file missing).
include("${SOURCE}/cmake/InstallBundles.cmake")
quavelle_plugin_format(whole whole_target Whole.bundle .whole lib/whole whole.so)
if(ONE_FILE)
  quavelle_plugin_format(clap clap_target Quavelle.clap .clap lib/clap .)
else()
  quavelle_plugin_format(lv2 lv2_target Quavelle.lv2 .lv2 lib/lv2
    manifest.ttl Quavelle.so Contents/MacOS/QuavelleUI.so)
endif()
quavelle_install_bundles("${PLUGINS}" user "${HOME_FOLDER}")
