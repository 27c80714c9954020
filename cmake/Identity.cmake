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

# Who makes it and under which licence (LICENSE): the Turtle, the Info.plists, the package and
# the README name these.
set(QUAVELLE_MAINTAINER_NAME "The Quavelle authors")
set(QUAVELLE_MAINTAINER_EMAIL "maintainers@quavelle.org")
set(QUAVELLE_LICENSE "MIT")
set(QUAVELLE_LICENSE_URI "http://opensource.org/licenses/MIT")
set(QUAVELLE_COPYRIGHT_YEARS "2027")
set(QUAVELLE_COPYRIGHT "Copyright (c) ${QUAVELLE_COPYRIGHT_YEARS} ${QUAVELLE_MAINTAINER_NAME}")

# The version is project()'s, and every format takes it from there. LV2 hosts treat a plug-in
# whose minor version is odd, or 0, as a development release: a release's minor is even.
# The registration's version number is laid out as 0xMMMMmmDD.
math(EXPR QUAVELLE_COMPONENT_VERSION
  "(${PROJECT_VERSION_MAJOR} << 16) | (${PROJECT_VERSION_MINOR} << 8) | ${PROJECT_VERSION_PATCH}")
math(EXPR minor_is_odd "${PROJECT_VERSION_MINOR} % 2")
if(PROJECT_VERSION_MINOR EQUAL 0 OR minor_is_odd)
  message(WARNING "Version ${PROJECT_VERSION}: LV2 hosts take this for a development release")
endif()

# The LV2 bundle: one URI base names both plug-ins, the editor, the presets, the port groups
# and the project's homepage.
set(QUAVELLE_LV2_URI "https://quavelle.org/lv2/chorus")
set(QUAVELLE_HOMEPAGE "${QUAVELLE_LV2_URI}")
set(QUAVELLE_LV2_DSP_BINARY "Quavelle.so")
set(QUAVELLE_LV2_UI_BINARY "QuavelleUI.so")
# The editor's own bundle inside Quavelle.lv2, through which it finds its artwork and version.
set(QUAVELLE_LV2_UI_BUNDLE_IDENTIFIER "org.quavelle.Quavelle.lv2-editor")

# The bundle the CLAP plug-in, one file, carries inside it (with its version and artwork).
set(QUAVELLE_CLAP_BUNDLE_IDENTIFIER "org.quavelle.Quavelle.clap")
