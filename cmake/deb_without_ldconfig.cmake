# After CPack made the .debs (CPACK_POST_BUILD_SCRIPTS): the postinst and postrm
# it writes into a package with a shared library only call ldconfig, which the
# package's "activate-noawait ldconfig" trigger does (Debian's way since 2015);
# the package is made again without them.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  set(work ${CPACK_TOPLEVEL_DIRECTORY}/unpacked)
  file(REMOVE_RECURSE ${work})
  file(MAKE_DIRECTORY ${work})
  execute_process(COMMAND dpkg-deb --raw-extract ${deb} ${work} COMMAND_ERROR_IS_FATAL ANY)
  set(scripts)
  foreach(name postinst postrm)
    if(EXISTS ${work}/DEBIAN/${name})
      file(STRINGS ${work}/DEBIAN/${name} lines REGEX "[^ \t]")
      list(FILTER lines EXCLUDE REGEX "^#!|^set -e$|^if \\[|^fi$|^[ \t]*ldconfig$")
      if(NOT lines)  # nothing but the ldconfig call
        list(APPEND scripts ${work}/DEBIAN/${name})
      endif()
    endif()
  endforeach()
  if(scripts)
    file(REMOVE ${scripts})
    execute_process(COMMAND dpkg-deb --root-owner-group --build ${work} ${deb} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  endif()
  file(REMOVE_RECURSE ${work})
endforeach()
