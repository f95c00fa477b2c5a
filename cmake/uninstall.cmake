# Removes every file that install_manifest.txt (written by the last `cmake --install` of
# this build folder) lists; run by the uninstall target, in the build folder.
if(NOT EXISTS install_manifest.txt)
  message(FATAL_ERROR "No install_manifest.txt here: nothing was installed from this folder")
endif()
file(STRINGS install_manifest.txt vornex_installed)
foreach(file IN LISTS vornex_installed)
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  endif()
endforeach()
