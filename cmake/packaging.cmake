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

# Who answers for the package: one place, used by the .deb's Maintainer field, its changelog and
# its copyright file. Debian's lintian refuses a mail host that is not a domain (localhost); the
# project has no mailing list, so the reserved .invalid domain says so plainly.
set(TESSORA_MAINTAINER "tessora developers <maintainers@tessora.invalid>")
set(TESSORA_COPYRIGHT "2026 the tessora developers")

# The .deb's documentation (Debian native package: version without a Debian revision):
# share/doc/tessora/copyright in Debian's machine-readable format, made from LICENSE so that the
# two say the same; changelog.gz; and the manual pages, made from the programs' --help.
file(READ ${CMAKE_SOURCE_DIR}/LICENSE _licence)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE
             ${CMAKE_SOURCE_DIR}/cmake/deb/copyright.in ${CMAKE_SOURCE_DIR}/cmake/deb/changelog.in)
# A licence paragraph's text: LICENSE's lines from FIRST to the next rule or the end, each
# indented by one space, empty lines as " .".
function(_tessora_licence_text out first)
  string(FIND "${_licence}" "${first}" _at)
  if(_at LESS 0)
    message(FATAL_ERROR "LICENSE has no '${first}'")
  endif()
  string(SUBSTRING "${_licence}" ${_at} -1 _text)
  string(FIND "${_text}" "\n-----" _end)
  if(_end GREATER 0)
    string(SUBSTRING "${_text}" 0 ${_end} _text)
  endif()
  string(STRIP "${_text}" _text)
  string(REPLACE "\n\n" "\n.\n" _text "${_text}")
  string(REPLACE "\n" "\n " _text "${_text}")
  set(${out} " ${_text}" PARENT_SCOPE)
endfunction()
_tessora_licence_text(TESSORA_EXPAT_TEXT "Permission is hereby granted")
_tessora_licence_text(TESSORA_CC_BY_TEXT "You may copy and redistribute")
set(_doc ${CMAKE_BINARY_DIR}/deb-doc)
configure_file(${CMAKE_SOURCE_DIR}/cmake/deb/copyright.in ${_doc}/copyright @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/cmake/deb/changelog.in ${_doc}/changelog @ONLY)
find_program(TESSORA_GZIP gzip)
set(_man_pages)
if(TESSORA_GZIP AND NOT CMAKE_CROSSCOMPILING)
  # Compressed as Debian wants: best compression, no name or time stamp inside.
  add_custom_command(OUTPUT ${_doc}/changelog.gz
    COMMAND ${TESSORA_GZIP} -9nc ${_doc}/changelog > ${_doc}/changelog.gz
    DEPENDS ${_doc}/changelog
    VERBATIM)
  set(_doc_files ${_doc}/changelog.gz)
  foreach(_pair tessora:tessora-render tessora-render:tessora)
    string(REPLACE ":" ";" _pair "${_pair}")
    list(GET _pair 0 _program)
    list(GET _pair 1 _other)
    if(NOT TARGET ${_program})
      continue()
    endif()
    set(_page ${CMAKE_BINARY_DIR}/man/${_program}.1)
    add_custom_command(OUTPUT ${_page}.gz
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${_program}> -DNAME=${_program} -DSECTION=1
              -DVERSION=${PROJECT_VERSION} -DDATE=2026-12-17 -DOUTPUT=${_page} "-DSEE_ALSO=${_other}(1)"
              -P ${CMAKE_SOURCE_DIR}/cmake/man/make_manpage.cmake
      COMMAND ${TESSORA_GZIP} -9nf ${_page}
      DEPENDS ${_program} ${CMAKE_SOURCE_DIR}/cmake/man/make_manpage.cmake
      COMMENT "Writing the manual page of ${_program} from its --help"
      VERBATIM)
    list(APPEND _man_pages ${_page}.gz)
  endforeach()
  add_custom_target(tessora_deb_doc ALL DEPENDS ${_doc_files} ${_man_pages})
  install(FILES ${_doc}/copyright ${_doc_files} DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_PACKAGE_NAME tessora)
set(CPACK_PACKAGE_VENDOR "the tessora developers")
set(CPACK_PACKAGE_CONTACT "${TESSORA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TESSORA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time audiovisual intro: a line swarm that follows its music")
# Debian shows the description as it is: lines of at most 80 characters.
set(CPACK_PACKAGE_DESCRIPTION "A 118-second intro rendered in software at 640 x 480 with its own music:
a swarm of jittering line segments coloured from a hand-drawn picture, smeared
by a feedback blur and pushed by bursts that follow the music's spectrum.
.
Also tessora-render, which captures the intro to PNG, raw frames or video.")
set(CPACK_GENERATOR "TGZ;DEB")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
# The package's dependencies are read off the binaries by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Video capture runs the ffmpeg program; it is not linked, so it is only recommended.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ffmpeg)
include(CPack)
