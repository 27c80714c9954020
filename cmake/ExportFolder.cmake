# The project's folders, wherever the build that includes this starts (the whole project, or the
# engine's cross build).
get_filename_component(QUAVELLE_SOURCE_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# Makes the current folder's headers reachable as "<folder>/Header.h", its path from the project
# root, to the target and to what links it, and to nothing else: the include root it adds holds
# a link to this one folder. A header of a target one does not link is a build error.
function(quavelle_export_folder target scope)
  file(RELATIVE_PATH folder "${QUAVELLE_SOURCE_ROOT}" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(MAKE_C_IDENTIFIER "${folder}" root_name)
  set(root "${CMAKE_BINARY_DIR}/include-roots/${root_name}")
  get_filename_component(link_parent "${root}/${folder}" DIRECTORY)
  file(MAKE_DIRECTORY "${link_parent}")
  file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}" "${root}/${folder}" SYMBOLIC)
  target_include_directories(${target} ${scope} "${root}")
endfunction()
