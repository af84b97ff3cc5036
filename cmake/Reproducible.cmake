# The build as a release makes it (VELOMARK_REPRODUCIBLE, the mingw-release preset): the same
# commit gives the same bytes in any folder, under any time zone, locale and umask.
# - No build path reaches an output: the source and build folders are mapped to fixed names in
#   whatever the compiler records (file names of assertions and debug data). The build folder
#   comes last, since it may lie inside the source folder and the last matching map applies.
# - Names that GCC would otherwise draw at random (the sections of link-time-optimised objects)
#   are seeded with the object's own path, relative to the build folder.
# - Static archives hold no dates, owners or modes (ar D).
# - The linker dates the program's header from SOURCE_DATE_EPOCH, which tools/release.sh sets to
#   the commit's time.
# These flags are in CMAKE_<LANG>_FLAGS so that the Windows build's libraries, built with the
# program's C flags, get them too.
option(VELOMARK_REPRODUCIBLE "Build the same bytes from the same sources in any folder" OFF)
if(NOT VELOMARK_REPRODUCIBLE)
  return()
endif()

set(prefix_maps "-ffile-prefix-map=${PROJECT_SOURCE_DIR}=/velomark"
  "-ffile-prefix-map=${PROJECT_BINARY_DIR}=/velomark-build")
list(JOIN prefix_maps " " prefix_maps)
string(APPEND CMAKE_C_FLAGS " ${prefix_maps}")
string(APPEND CMAKE_CXX_FLAGS " ${prefix_maps}")
foreach(language C CXX)
  string(APPEND CMAKE_${language}_COMPILE_OBJECT " -frandom-seed=<OBJECT>")
  set(CMAKE_${language}_ARCHIVE_CREATE "<CMAKE_AR> qcD <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${language}_ARCHIVE_APPEND "<CMAKE_AR> qD <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${language}_ARCHIVE_FINISH "<CMAKE_RANLIB> -D <TARGET>")
endforeach()
