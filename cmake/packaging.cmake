# Installation (`cmake --install`) and packages (`cpack`: a .tar.gz and a .deb) of the intro and its renderer.
#
# Layout under the prefix: bin/tessora, bin/tessora-render, share/tessora/tess.ogg,
# share/applications/tessora.desktop, share/icons/hicolor/32x32/apps/tessora.png. The intro finds
# its music in share/tessora through the path from bin/ (TESSORA_DATA_FROM_BIN), so the same
# binaries work wherever the tree is unpacked, and in the configured data directory.
install(TARGETS tessora tessora-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/audio/music/tess.ogg DESTINATION ${CMAKE_INSTALL_DATADIR}/tessora)
install(FILES ${CMAKE_SOURCE_DIR}/resources/tessora.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TESSORA_ICON_PNG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)
# The notices of the libraries the programs link (cmake/notices.cmake).
install(FILES ${TESSORA_NOTICES_FILE} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME tessora)
set(CPACK_PACKAGE_VENDOR "tessora")
set(CPACK_PACKAGE_CONTACT "tessora developers <tessora@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time audiovisual intro: a line swarm that follows its music")
set(CPACK_PACKAGE_DESCRIPTION
    "A 118-second software-rendered intro at 640 x 480 with its own music, and tessora-render, which captures it to PNG, raw frames or video.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://localhost/tessora")
set(CPACK_GENERATOR "TGZ;DEB")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
# The package's dependencies are read off the binaries by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Video capture runs the ffmpeg program; it is not linked, so it is only recommended.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ffmpeg)
include(CPack)
