# What a user downloads. On Windows (the cross builds): a zip of one folder with
# both programs, a README for the Windows user, the samples and the licence, named
# zerbafon-VERSION-win64.zip or -win32.zip; `cmake --build build/x86_64 --target
# package` writes it. On Linux: `cmake --install` puts zerbafon-decode, its man
# page and libzerbafon (library/) in place, and the same package target makes a
# .deb of them.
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
  # The texts as Notepad shows them, with CR LF line ends; the README is the
  # Windows user's own, not the developers'.
  set(windows_texts ${CMAKE_BINARY_DIR}/windows-texts)
  configure_file(${CMAKE_SOURCE_DIR}/docs/windows-readme.txt.in ${windows_texts}/README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(${CMAKE_SOURCE_DIR}/LICENSE ${windows_texts}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(${CMAKE_SOURCE_DIR}/CHANGELOG.md ${windows_texts}/CHANGELOG.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${windows_texts}/README.txt ${windows_texts}/LICENSE.txt ${windows_texts}/CHANGELOG.txt DESTINATION .)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/samples/ DESTINATION samples FILES_MATCHING PATTERN "*.wav")
  set(CPACK_GENERATOR ZIP)
  # Everything in one folder named after the archive, zerbafon-VERSION-win64/.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  include(GNUInstallDirs)
  # Debian's policy: the man page and the changelog compressed, the licence as a
  # machine-readable copyright file, all made from the project's own files.
  set(ZERBAFON_MAINTAINER "zerbafon developers <maintainers@users.noreply.c-seed-77f0d487.example>"
      CACHE STRING "The .deb's maintainer, with an address")
  execute_process(COMMAND git -C ${CMAKE_SOURCE_DIR} log -1 --format=%cs
                  OUTPUT_VARIABLE source_date OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT source_date)
    string(TIMESTAMP source_date "%Y-%m-%d" UTC)  # honours SOURCE_DATE_EPOCH
  endif()
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(debian_docs ${CMAKE_BINARY_DIR}/debian)
  add_custom_command(
    OUTPUT ${debian_docs}/changelog.gz ${debian_docs}/copyright ${debian_docs}/zerbafon-decode.1.gz
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/cmake/debian_docs.py --source ${CMAKE_SOURCE_DIR}
      --out ${debian_docs} --version ${PROJECT_VERSION} --maintainer "${ZERBAFON_MAINTAINER}" --date ${source_date}
    DEPENDS ${CMAKE_SOURCE_DIR}/cmake/debian_docs.py ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${CMAKE_SOURCE_DIR}/LICENSE
      ${CMAKE_SOURCE_DIR}/docs/zerbafon-decode.1
    VERBATIM)
  add_custom_target(debian_docs ALL DEPENDS ${debian_docs}/changelog.gz)
  install(TARGETS zerbafon-decode RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${debian_docs}/zerbafon-decode.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/libzerbafon.md ${debian_docs}/changelog.gz
          ${debian_docs}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ZERBAFON_MAINTAINER})
  set(CPACK_DEBIAN_PACKAGE_SECTION sound)
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "zerbafon-decode finds the keys pressed on a telephone keypad (DTMF) in WAV
files, folders of them, standard input or headerless samples, with the start
and end of each press, and reads caller-ID messages (FSK Bell 202 and V.23,
and DTMF). It runs the detector of the Windows program zerbafon.exe bit for
bit, or a telephone-grade detector that finds all sixteen keys and rejects
speech. The output is plain text or JSON.")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # versioned dependencies, from dpkg-shlibdeps
  # libzerbafon.so.1: a shlibs file and the ldconfig trigger.
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/deb-triggers ${CMAKE_BINARY_DIR}/deb/triggers COPYONLY)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/deb/triggers)
  # Loaded when first needed: other formats than WAV, and --live.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libavformat59, libavcodec59, libswresample4, libavutil57, libpulse0")
  install(FILES ${CMAKE_SOURCE_DIR}/cmake/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
          RENAME zerbafon)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
endif()
set(CPACK_PACKAGE_FILE_NAME "zerbafon-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME}")
if(NOT WIN32)
  unset(CPACK_PACKAGE_FILE_NAME)  # the .deb is named by Debian's rule: zerbafon_VERSION_ARCH.deb
endif()
include(CPack)
