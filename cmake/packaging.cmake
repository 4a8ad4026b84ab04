# The Debian package of kovarn, made by CPack from the install rules (./dev.sh package, or
# cpack --preset package after building the package preset): the programs, the manual pages, the
# desktop entries and icons, the author's guide, the sample game and the web front end under /usr.
# The libraries it needs are found by dpkg-shlibdeps from the programs themselves.

# The web front end (the WebAssembly build of the web preset, its frontend folder) installed into
# share/kovarn/web, where an installed kovarn-author publish finds it. The package preset takes
# build/web/frontend, which ./dev.sh package builds first.
set(KOVARN_WEB_FRONTEND "" CACHE PATH
    "A built web front end (the web preset's frontend folder) to install into share/kovarn/web")
if(KOVARN_WEB_FRONTEND)
  foreach(file index.html kovarn.js kovarn.wasm kovarn-page.js kovarn.css kovarn-sw.js
               kovarn-icon.svg editor.html kovarn-gfx.js kovarn-gfx.wasm)
    if(NOT EXISTS "${KOVARN_WEB_FRONTEND}/${file}")
      message(FATAL_ERROR "no ${file} in the web front end ${KOVARN_WEB_FRONTEND}: build the web "
                          "preset first (./dev.sh package does)")
    endif()
  endforeach()
  install(DIRECTORY "${KOVARN_WEB_FRONTEND}/" DESTINATION ${CMAKE_INSTALL_DATADIR}/kovarn/web)
endif()

set(CPACK_PACKAGE_NAME kovarn)
set(CPACK_PACKAGE_VENDOR "kovarn")
set(CPACK_PACKAGE_CONTACT "kovarn developers <kovarn@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "kit for illustrated text adventures")
set(CPACK_PACKAGE_DESCRIPTION
    "kovarn plays illustrated text adventures on a 640 x 480, 16-colour screen: a game is a\n"
    "folder of plain text files with line-drawn pictures. kovarn-gfx is its drawing editor,\n"
    "kovarn-run runs either without a window. kovarn-author checks and tests a game and\n"
    "publishes it as a web page that plays it in a browser. The sample game The Lighthouse is\n"
    "included.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
