# The plug-in's identity, kept in one place: Info.plist and the generated component header both
# read these, so the identifier the effect looks its bundle up by is the one it registers under.
set(QUAVELLE_BUNDLE_IDENTIFIER "org.quavelle.Quavelle")
set(QUAVELLE_BUNDLE_NAME "Quavelle")
set(QUAVELLE_EXECUTABLE_NAME "Quavelle")
set(QUAVELLE_COMPONENT_TYPE "aufx")
set(QUAVELLE_COMPONENT_SUBTYPE "qvch")
set(QUAVELLE_COMPONENT_MANUFACTURER "Qvle")
set(QUAVELLE_COMPONENT_NAME "Quavelle: Quavelle Chorus")
set(QUAVELLE_FACTORY_FUNCTION "QuavelleAUv2Factory")

# The registration's version number is laid out as 0xMMMMmmDD.
math(EXPR QUAVELLE_COMPONENT_VERSION
  "(${PROJECT_VERSION_MAJOR} << 16) | (${PROJECT_VERSION_MINOR} << 8) | ${PROJECT_VERSION_PATCH}")

# The LV2 bundle: one URI base names both plug-ins, the editor and the presets.
set(QUAVELLE_LV2_URI "https://quavelle.org/lv2/chorus")
set(QUAVELLE_LV2_DSP_BINARY "Quavelle.so")
set(QUAVELLE_LV2_UI_BINARY "QuavelleUI.so")
# The editor's own bundle inside Quavelle.lv2, through which it finds its artwork and version.
set(QUAVELLE_LV2_UI_BUNDLE_IDENTIFIER "org.quavelle.Quavelle.lv2-editor")
