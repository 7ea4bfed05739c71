# The manual page and the Debian package.
#
# doc/gpsalm.1 is installed gzip-compressed (gzip -9n: the most compression,
# no name or time stamp in the header, so the same page gives the same bytes),
# as Debian keeps manual pages; where gzip is missing it is installed as it is.
find_program(GPSALM_GZIP gzip)
if(GPSALM_GZIP)
  set(gpsalm_man_page ${CMAKE_CURRENT_BINARY_DIR}/gpsalm.1.gz)
  add_custom_command(OUTPUT ${gpsalm_man_page}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/doc/gpsalm.1
            ${CMAKE_CURRENT_BINARY_DIR}/gpsalm.1
    COMMAND ${GPSALM_GZIP} -9nf ${CMAKE_CURRENT_BINARY_DIR}/gpsalm.1
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/doc/gpsalm.1
    COMMENT "Compressing the manual page"
    VERBATIM)
  add_custom_target(gpsalm_man_page ALL DEPENDS ${gpsalm_man_page})
else()
  set(gpsalm_man_page ${CMAKE_CURRENT_SOURCE_DIR}/doc/gpsalm.1)
endif()
install(FILES ${gpsalm_man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# cpack -G DEB (scripts/package builds and checks it, from the package preset)
# packages what the install rules put in place, under /usr: the program and its
# manual page. Its Depends come
# from dpkg-shlibdeps (Debian package dpkg-dev), from the libraries the program
# is linked with, so a library added to the link is declared without an edit here.
set(GPSALM_PACKAGE_MAINTAINER "gpsalm developers <gpsalm@invalid>" CACHE STRING
    "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_NAME gpsalm)
set(CPACK_PACKAGE_VENDOR "gpsalm developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "GPS almanac satellite positions, live sky table and precise-orbit comparison")
set(CPACK_PACKAGE_DESCRIPTION [[
gpsalm reads a GPS almanac in the YUMA format and a site file, and shows
a live table and a sky plot of the satellites above the site with their
DOP, a 24-hour visibility plan and the almanac itself. It compares the
almanac's predictions with an SP3 precise-orbit file, into comma-separated
files, from its menu or from commands for scripts.]])
set(CPACK_PACKAGE_CONTACT ${GPSALM_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${GPSALM_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
