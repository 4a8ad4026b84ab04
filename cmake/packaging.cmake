# The Debian package of kovarn, made by CPack from the install rules (./dev.sh package, or
# cpack --preset package after building the package preset): the programs, the manual pages, the
# desktop entries and icons, the author's guide and the sample game under /usr. The libraries it
# needs are found by dpkg-shlibdeps from the programs themselves.
set(CPACK_PACKAGE_NAME kovarn)
set(CPACK_PACKAGE_VENDOR "kovarn")
set(CPACK_PACKAGE_CONTACT "kovarn developers <kovarn@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "kit for illustrated text adventures")
set(CPACK_PACKAGE_DESCRIPTION
    "kovarn plays illustrated text adventures on a 640 x 480, 16-colour screen: a game is a\n"
    "folder of plain text files with line-drawn pictures. kovarn-gfx is its drawing editor,\n"
    "kovarn-run runs either without a window. The sample game The Lighthouse is included.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
