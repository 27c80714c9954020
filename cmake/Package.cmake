# The Debian package (scripts/package.sh): the plugins and host components of cmake/Install.cmake
# under /usr, stripped, with Depends worked out from the binaries by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quavelle)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "${QUAVELLE_MAINTAINER_NAME}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION} (LV2, CLAP and VST3 plug-ins and a command-line host)")
# CPack puts the summary first; this is the rest, in lines Debian's tools keep as they are.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Four modulated delay-line voices with drifting pans, widened, fed back
through a low-pass filter and mixed with the dry signal. Two plug-ins
(stereo; mono in, stereo out) with a pedal-styled editor, in the LV2,
CLAP and VST3 formats, for Ardour, Qtractor, jalv and the other hosts
that load them, and the quavelle command, which renders audio files
through the effect's Audio Unit build and pictures its editor.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUAVELLE_MAINTAINER_NAME} <${QUAVELLE_MAINTAINER_EMAIL}>")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QUAVELLE_HOMEPAGE}")
# quavelle_<version>_<architecture>.deb
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Besides what the binaries link: the fonts the editor's text is drawn and tested with.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
# The runtime library is the package's own; dpkg-shlibdeps finds it there instead of asking
# which package provides it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "usr/lib/quavelle")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR OFF)
set(CPACK_OUTPUT_FILE_PREFIX "${CMAKE_BINARY_DIR}/package")
include(CPack)
