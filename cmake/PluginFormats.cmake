# The plug-in formats that an install and the package deliver, one line each:
#   quavelle_plugin_format(FORMAT TARGET BUNDLE USER_FOLDER SYSTEM_FOLDER FILE...)
# The build's TARGET makes BUNDLE in plugins/FORMAT/; a user's plug-ins of the format live in
# USER_FOLDER under the home folder, a system's in SYSTEM_FOLDER under the install prefix; FILE...
# are what a built bundle holds (relative to it; "." for a bundle that is one file), without which
# it is not installed.
quavelle_plugin_format(lv2 quavelle_lv2_bundle Quavelle.lv2 .lv2 lib/lv2
  manifest.ttl "${QUAVELLE_LV2_DSP_BINARY}" "Contents/MacOS/${QUAVELLE_LV2_UI_BINARY}")
quavelle_plugin_format(clap quavelle_clap Quavelle.clap .clap lib/clap .)
