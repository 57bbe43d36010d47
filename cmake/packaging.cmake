# What a user downloads. On Windows (the cross builds): a zip of both programs, the
# README as text, the samples and the licence, named zerbafon-VERSION-win64.zip or
# -win32.zip; `cmake --build build/x86_64 --target package` writes it. On Linux:
# `cmake --install` puts zerbafon-decode, its man page and libzerbafon (library/)
# in place, and the same package target makes a .deb of them.
set(CPACK_PACKAGE_NAME zerbafon)
set(CPACK_PACKAGE_VENDOR "zerbafon")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Finds telephone keypad tones (DTMF) and caller ID in audio")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES TRUE)  # the builds carry debug information; the downloads need none

if(WIN32)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_SYSTEM_NAME win64)
  else()
    set(CPACK_SYSTEM_NAME win32)
  endif()
  install(TARGETS zerbafon zerbafon-decode RUNTIME DESTINATION .)
  install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION . RENAME README.txt)
  install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
  install(FILES ${CMAKE_SOURCE_DIR}/CHANGELOG.md DESTINATION . RENAME CHANGELOG.txt)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/samples/ DESTINATION samples FILES_MATCHING PATTERN "*.wav")
  set(CPACK_GENERATOR ZIP)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  include(GNUInstallDirs)
  install(TARGETS zerbafon-decode RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/docs/zerbafon-decode.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/CHANGELOG.md
          ${CMAKE_SOURCE_DIR}/docs/libzerbafon.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "zerbafon developers")
  set(CPACK_DEBIAN_PACKAGE_SECTION sound)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
  # libzerbafon.so.1: a shlibs file and the ldconfig trigger.
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/deb-triggers ${CMAKE_BINARY_DIR}/deb/triggers COPYONLY)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/deb/triggers)
  # Loaded when first needed: other formats than WAV, and --live.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libavformat59, libavcodec59, libswresample4, libavutil57, libpulse0")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_PACKAGE_CONTACT "zerbafon developers")
endif()
set(CPACK_PACKAGE_FILE_NAME "zerbafon-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME}")
if(NOT WIN32)
  unset(CPACK_PACKAGE_FILE_NAME)  # the .deb is named by Debian's rule: zerbafon_VERSION_ARCH.deb
endif()
include(CPack)
