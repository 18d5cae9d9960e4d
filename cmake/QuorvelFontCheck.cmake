# Stops the build when a manifest names a font file that is not installed, naming the Debian
# package that brings it. Font sources are relative to the TrueType folder, and their first
# folder tells the package.
#
# Included by QuorvelResources.cmake; also runs alone, which the framework tests use:
#   cmake -DQV_CHECK_MANIFEST=<manifest> -DQV_CHECK_FONT_DIR=<folder> -P QuorvelFontCheck.cmake

function(qv_font_package file out)
  string(REGEX REPLACE "/.*" "" folder "${file}")
  if(folder STREQUAL "liberation2")
    set(package fonts-liberation2)
  elseif(folder STREQUAL "roboto")
    set(package fonts-roboto-unhinted)
  elseif(folder STREQUAL "fonts-entypo")
    set(package fonts-entypo)
  elseif(folder STREQUAL "dejavu")
    set(package fonts-dejavu-core)
  else()
    set(package "(no known package for the folder '${folder}')")
  endif()
  set(${out} ${package} PARENT_SCOPE)
endfunction()

function(qv_check_manifest_fonts manifest font_dir)
  file(STRINGS ${manifest} lines REGEX "^font:")
  foreach(line ${lines})
    string(REGEX REPLACE "^font:([^ \t]+).*" "\\1" file "${line}")
    if(NOT EXISTS ${font_dir}/${file})
      qv_font_package(${file} package)
      message(FATAL_ERROR "The font file ${font_dir}/${file}, named in ${manifest}, is missing: "
        "install the Debian package ${package} (scripts/install-deps does).")
    endif()
  endforeach()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND QV_CHECK_MANIFEST)
  qv_check_manifest_fonts(${QV_CHECK_MANIFEST} ${QV_CHECK_FONT_DIR})
endif()
