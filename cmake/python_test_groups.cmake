# The groups of a Python test driver, read from the driver itself (its GROUPS
# table), so that a group added there becomes a ctest test with nothing else to
# edit: CMake runs again whenever the driver changes.
function(python_test_groups variable script)
  execute_process(
    COMMAND ${Python3_EXECUTABLE} -c "import runpy, sys; print(';'.join(runpy.run_path(sys.argv[1])['GROUPS']))"
      ${script}
    OUTPUT_VARIABLE groups OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR groups STREQUAL "")
    message(FATAL_ERROR "Cannot read the test groups of ${script}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script})
  set(${variable} ${groups} PARENT_SCOPE)
endfunction()
