# Shared helpers for the project's CMake files.

# tolvar_sources(<var> <dir>): every .cpp directly in <dir>, re-globbed when files come or go.
function(tolvar_sources var dir)
  file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# tolvar_hidden(<target>): symbols stay inside the deliverable unless marked for export.
function(tolvar_hidden target)
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# tolvar_module_folder(): adds the .cpp files of the calling folder (and its subfolders)
# to the game module library. The format writers (*_writer.cpp) beside their readers
# serve the tools and the tests, not the game: they go to the format_writers library.
function(tolvar_module_folder)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(writers ${found})
  list(FILTER found EXCLUDE REGEX "_writer\\.cpp$")
  list(FILTER writers INCLUDE REGEX "_writer\\.cpp$")
  set_property(GLOBAL APPEND PROPERTY BRASTOR_SOURCES ${found})
  set_property(GLOBAL APPEND PROPERTY FORMAT_WRITER_SOURCES ${writers})
endfunction()

# tolvar_plugin(<target>): a library the launcher loads by file name ("<target>.so").
# Unresolved symbols fail the link instead of the later load by name.
function(tolvar_plugin target)
  set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX ".so")
  target_link_options(${target} PRIVATE -Wl,--no-undefined)
endfunction()
