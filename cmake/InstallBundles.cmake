# Installs and removes the plug-in bundles of cmake/PluginFormats.cmake. Read at configure time
# (for the list), at install time (cmake --install, CPack) and in script mode (Uninstall.cmake).

macro(quavelle_plugin_format format target bundle user_folder system_folder)
  # An install replaces, and an uninstall removes, <folder>/<bundle>: a bundle's name must name
  # one entry of the folder and nothing more.
  if("${bundle}" STREQUAL "" OR "${bundle}" MATCHES "/" OR "${bundle}" MATCHES "^\\.\\.?$"
     OR "${user_folder}" STREQUAL "" OR "${system_folder}" STREQUAL "")
    message(FATAL_ERROR "quavelle_plugin_format(${format}): the bundle must be one name, not "
                        "'${bundle}', and both folders given")
  endif()
  list(APPEND QUAVELLE_PLUGIN_FORMATS ${format})
  set(QUAVELLE_PLUGIN_${format}_TARGET "${target}")
  set(QUAVELLE_PLUGIN_${format}_BUNDLE "${bundle}")
  set(QUAVELLE_PLUGIN_${format}_USER_FOLDER "${user_folder}")
  set(QUAVELLE_PLUGIN_${format}_SYSTEM_FOLDER "${system_folder}")
  set(QUAVELLE_PLUGIN_${format}_FILES ${ARGN})
endmacro()

# The folder a format's bundle goes into: for LAYOUT "user" under ROOT, the home folder, as the
# format's hosts look for a user's plug-ins; for "system" under ROOT, the install prefix.
function(quavelle_plugin_folder out format layout root)
  if(layout STREQUAL "user")
    set(${out} "${root}/${QUAVELLE_PLUGIN_${format}_USER_FOLDER}" PARENT_SCOPE)
  else()
    set(${out} "${root}/${QUAVELLE_PLUGIN_${format}_SYSTEM_FOLDER}" PARENT_SCOPE)
  endif()
endfunction()

# The path of a bundle's FILE: "." is the bundle itself, for a format whose bundle is one file.
function(quavelle_bundle_file out bundle file)
  if(file STREQUAL ".")
    set(${out} "${bundle}" PARENT_SCOPE)
  else()
    set(${out} "${bundle}/${file}" PARENT_SCOPE)
  endif()
endfunction()

# True when the file starts as an ELF object does.
function(quavelle_is_elf out file)
  file(READ "${file}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Installs every format's bundle from PLUGIN_DIR (the build's plugins/), each replacing what
# an earlier install left. Nothing is copied unless every bundle is whole: a bundle without one
# of its files stops the install with one line. Binaries are stripped when the install strips
# (cmake --install --strip, CPack).
function(quavelle_install_bundles plugin_dir layout root)
  foreach(format IN LISTS QUAVELLE_PLUGIN_FORMATS)
    set(bundle "${plugin_dir}/${format}/${QUAVELLE_PLUGIN_${format}_BUNDLE}")
    foreach(file IN LISTS QUAVELLE_PLUGIN_${format}_FILES)
      quavelle_bundle_file(path "${bundle}" "${file}")
      if(NOT EXISTS "${path}")
        if(file STREQUAL ".")
          set(problem "is missing")
        else()
          set(problem "lacks ${file}")
        endif()
        # The leading space keeps CMake from breaking the line.
        message(FATAL_ERROR " quavelle: ${bundle} ${problem}: build the plug-ins first "
                            "(scripts/install.sh does); nothing was installed")
      endif()
    endforeach()
  endforeach()

  foreach(format IN LISTS QUAVELLE_PLUGIN_FORMATS)
    set(name "${QUAVELLE_PLUGIN_${format}_BUNDLE}")
    quavelle_plugin_folder(folder ${format} ${layout} "${root}")
    file(REMOVE_RECURSE "$ENV{DESTDIR}${folder}/${name}")
    file(INSTALL "${plugin_dir}/${format}/${name}" DESTINATION "${folder}" USE_SOURCE_PERMISSIONS
      MESSAGE_NEVER)
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(file IN LISTS QUAVELLE_PLUGIN_${format}_FILES)
        quavelle_bundle_file(installed "$ENV{DESTDIR}${folder}/${name}" "${file}")
        quavelle_is_elf(elf "${installed}")
        if(elf)
          execute_process(COMMAND "${QUAVELLE_STRIP}" "${installed}" RESULT_VARIABLE failed)
          if(failed)
            message(FATAL_ERROR "quavelle: cannot strip ${installed}")
          endif()
        endif()
      endforeach()
    endif()
    message(STATUS "Installed: ${folder}/${name}")
  endforeach()
endfunction()

# Removes every format's bundle from where an install of that layout put it, and nothing else.
function(quavelle_uninstall_bundles layout root)
  foreach(format IN LISTS QUAVELLE_PLUGIN_FORMATS)
    quavelle_plugin_folder(folder ${format} ${layout} "${root}")
    set(bundle "${folder}/${QUAVELLE_PLUGIN_${format}_BUNDLE}")
    if(EXISTS "${bundle}" OR IS_SYMLINK "${bundle}")
      file(REMOVE_RECURSE "${bundle}")
      message(STATUS "Removed: ${bundle}")
    endif()
  endforeach()
endfunction()
