# What a user downloads. On Windows (the cross builds): a zip of one folder with
# both programs, a README for the Windows user, the samples and the licence, named
# zerbafon-VERSION-win64.zip or -win32.zip; `cmake --build build/x86_64 --target
# package` writes it. On Linux: `cmake --install` puts zerbafon-decode, its man
# page and libzerbafon (library/) in place, and the same package target makes
# three .debs of them.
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
  # Debian's parts, one .deb each: libzerbafon1 the shared library, libzerbafon-dev
  # what a program is built with (header, the library's link and archive, the
  # pkg-config and CMake files), zerbafon the command line. library/ files its
  # install rules under the first two.
  # Debian's policy: the man page and the changelog compressed, the licence as a
  # machine-readable copyright file, all made from the project's own files, and
  # each package's own documentation folder with both.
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
  install(TARGETS zerbafon-decode RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
  install(FILES ${debian_docs}/zerbafon-decode.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT programs)
  set(package_docs programs zerbafon library libzerbafon1 development libzerbafon-dev)
  while(package_docs)
    list(POP_FRONT package_docs component package)
    install(FILES ${debian_docs}/changelog.gz ${debian_docs}/copyright
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
    string(TOUPPER ${component} component)
    set(CPACK_DEBIAN_${component}_PACKAGE_NAME ${package})
  endwhile()
  install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/zerbafon COMPONENT programs)
  install(FILES ${CMAKE_SOURCE_DIR}/docs/libzerbafon.md DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/libzerbafon-dev
          COMPONENT development)

  set(CPACK_GENERATOR DEB)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL library development programs)
  set(CPACK_DEBIAN_PACKAGE_SOURCE zerbafon)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ZERBAFON_MAINTAINER})
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # versioned dependencies, from dpkg-shlibdeps
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # Debian's rule: NAME_VERSION_ARCH.deb
  # Each package's own first line; a summary for all would come before it.
  unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
  set(about_library
      "libzerbafon decodes audio for programs through a C interface: a receiver per
stream takes samples in buffers of any length and hands out the keys pressed
on a telephone keypad (DTMF), with the start and end of each press, or
caller-ID messages (FSK Bell 202 and V.23, and DTMF) as they end; a whole file
(WAV, every audio format of FFmpeg's libraries, or headerless samples) decodes
into the same records, as zerbafon-decode decodes it.")
  set(CPACK_DEBIAN_PROGRAMS_DESCRIPTION
      "Finds telephone keypad tones (DTMF) and caller ID in audio
zerbafon-decode finds the keys pressed on a telephone keypad (DTMF) in WAV
files, folders of them, standard input or headerless samples, with the start
and end of each press, and reads caller-ID messages (FSK Bell 202 and V.23,
and DTMF). It runs the detector of the Windows program zerbafon.exe bit for
bit, or a telephone-grade detector that finds all sixteen keys and rejects
speech. The output is plain text or JSON.")
  set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION sound)
  set(CPACK_DEBIAN_LIBRARY_DESCRIPTION
      "DTMF and caller-ID decoding library (zerbafon)
${about_library}
.
This package holds the shared library.")
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
  # libzerbafon.so.1: a shlibs file (a program built against this version runs
  # with any later one of the same soname) and the ldconfig trigger.
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
  configure_file(${CMAKE_SOURCE_DIR}/cmake/deb-triggers ${CMAKE_BINARY_DIR}/deb/triggers COPYONLY)
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/deb/triggers)
  set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
      "DTMF and caller-ID decoding library (zerbafon), development files
${about_library}
.
This package holds the header, the static library, and the pkg-config and
CMake package files.")
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
  set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS library)
  # The library's own (= VERSION) dependency only where the program is linked
  # with it; dpkg-shlibdeps then finds libzerbafon.so.1 in the build.
  get_target_property(decode_libraries zerbafon-decode LINK_LIBRARIES)
  if(zerbafon IN_LIST decode_libraries)
    set(CPACK_COMPONENT_PROGRAMS_DEPENDS library)
  endif()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/library)
  # Loaded when first needed: other formats than WAV, and --live.
  set(ffmpeg_libraries "libavformat59, libavcodec59, libswresample4, libavutil57")
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_RECOMMENDS ${ffmpeg_libraries})
  set(CPACK_DEBIAN_PROGRAMS_PACKAGE_RECOMMENDS "${ffmpeg_libraries}, libpulse0")
  # CPack writes ldconfig calls into the library's postinst and postrm, where the
  # trigger does that work; they are taken out of the package it made.
  set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/deb_without_ldconfig.cmake)
  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/deb_strip_archives.cmake)
endif()
set(CPACK_PACKAGE_FILE_NAME "zerbafon-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME}")
if(NOT WIN32)
  unset(CPACK_PACKAGE_FILE_NAME)  # the .debs are named by Debian's rule (CPACK_DEBIAN_FILE_NAME)
endif()
include(CPack)
