# Before CPack makes the .debs (CPACK_PRE_BUILD_SCRIPTS): static libraries without
# their debug sections, as Debian's dh_strip leaves them (22 MB of libzerbafon.a
# is 1.3 MB without); CPACK_STRIP_FILES strips the programs and shared libraries only.
find_program(strip NAMES strip REQUIRED)
file(GLOB_RECURSE archives ${CPACK_TEMPORARY_DIRECTORY}/*.a)
foreach(archive IN LISTS archives)
  execute_process(COMMAND ${strip} --strip-debug --enable-deterministic-archives ${archive} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
