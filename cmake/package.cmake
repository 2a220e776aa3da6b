# `cpack -G DEB` in a build directory makes velmora_<version>_<arch>.deb:
# the installed tree under /usr with the programs stripped, the man pages
# and the changelog gzipped (cmake/package_staging.cmake), the copyright in
# share/doc/velmora, and the dependencies from dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Household VELMORA developers")
set(CPACK_PACKAGE_CONTACT "The Household VELMORA developers <developers@velmora.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keyboard-driven household record keeper in an 80x25 text screen")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_staging.cmake)
set(VELMORA_DEBIAN_CHANGELOG ${PROJECT_SOURCE_DIR}/debian/changelog)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The extended description; cpack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Household VELMORA keeps an inventory of household items with their total\n"
    "replacement cost, VCR tapes with printable labels, magazine subscriptions,\n"
    "an auto repair log, a phone list, credit cards, four utility-bill logs with\n"
    "their averages, and special dates, in any Linux terminal. velmora-tool\n"
    "lists, checks, exports, imports and mends the record files.")
string(REPLACE ";" "" CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")

include(CPack)
