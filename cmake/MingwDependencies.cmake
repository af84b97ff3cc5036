# The Windows build's zlib, minizip, libdeflate, libpng and GoogleTest: built for the target from
# Debian's source packages into the build folder (cmake/mingw-dependencies.sh), once, and found
# there alone. pkg-config looks only at that prefix, or it would hand over the build machine's
# minizip. They are compiled with the build type's C flags, as the program is.
set(VELOMARK_MINGW_DEPENDENCIES ${CMAKE_BINARY_DIR}/deps)
string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
string(STRIP "${CMAKE_C_FLAGS} ${CMAKE_C_FLAGS_${build_type}}" dependencies_c_flags)
# GoogleTest only where the tests are built: a release builds none.
if(DEFINED BUILD_TESTING AND NOT BUILD_TESTING)
  set(dependencies_tests without-tests)
else()
  set(dependencies_tests with-tests)
endif()
execute_process(
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/mingw-dependencies.sh ${VELOMARK_MINGW_DEPENDENCIES}
          ${CMAKE_TOOLCHAIN_FILE} "${dependencies_c_flags}" ${dependencies_tests}
  RESULT_VARIABLE dependencies_result)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/mingw-dependencies.sh ${CMAKE_CURRENT_LIST_DIR}/libpng-options.dfa)
if(NOT dependencies_result EQUAL 0)
  message(FATAL_ERROR "The Windows build's libraries could not be built (${dependencies_result})")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${VELOMARK_MINGW_DEPENDENCIES}/prefix)
set(ENV{PKG_CONFIG_LIBDIR} ${VELOMARK_MINGW_DEPENDENCIES}/prefix/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
