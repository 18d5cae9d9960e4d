# The built-in resource archives: the packer (tools/quorvel-pack) is built against the libraries
# without the archives, packs each manifest of resources/archives/ at build time, and an
# assembler source includes the packed bytes (.incbin) into one object that joins qv_all and the
# module. Code reaches the bytes through framework/BuiltinArchives, which pulls that object into
# every executable that uses it.
#
# Include after every folder library and after qv_base, before qv_all and the module.

enable_language(ASM)

set(QV_ARCHIVES main noise_a noise_b fonts content)
set(QV_ARCHIVE_DIR ${CMAKE_BINARY_DIR}/resources)
set(QV_ARCHIVE_HEADER_DIR ${QV_ARCHIVE_DIR}/include)

# Font sources in the manifests are relative to Debian's TrueType folder.
# The check runs again whenever a manifest changes.
set(QV_TRUETYPE_DIR /usr/share/fonts/truetype)
include(${CMAKE_CURRENT_LIST_DIR}/QuorvelFontCheck.cmake)
foreach(archive ${QV_ARCHIVES})
  set(manifest ${QV_SOURCE_ROOT}/resources/archives/${archive}.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${manifest})
  qv_check_manifest_fonts(${manifest} ${QV_TRUETYPE_DIR})
endforeach()

file(GLOB pack_sources CONFIGURE_DEPENDS ${QV_SOURCE_ROOT}/tools/quorvel-pack/*.cpp)
add_executable(quorvel-pack ${pack_sources})
target_link_libraries(quorvel-pack PRIVATE qv_base)
qv_apply_warnings(quorvel-pack)
set_target_properties(quorvel-pack PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

file(GLOB_RECURSE authored_resources CONFIGURE_DEPENDS ${QV_SOURCE_ROOT}/resources/*)

# Packs one manifest into output, generating placeholders under the staging folder (one per
# command, as commands run in parallel); extra arguments go to the packer.
function(qv_pack_archive archive output staging)
  set(manifest ${QV_SOURCE_ROOT}/resources/archives/${archive}.txt)
  add_custom_command(OUTPUT ${output}
    COMMAND quorvel-pack --manifest ${manifest} --fonts ${QV_TRUETYPE_DIR}
      --staging ${QV_ARCHIVE_DIR}/staging/${staging} --output ${output} ${ARGN}
    DEPENDS quorvel-pack ${authored_resources}
    COMMENT "Packing the ${archive} resource archive"
    VERBATIM)
endfunction()

set(archive_files "")
set(assembly "// Generated: the built-in resource archives, embedded as read-only data.\n")
foreach(archive ${QV_ARCHIVES})
  set(packed ${QV_ARCHIVE_DIR}/${archive}.res)
  qv_pack_archive(${archive} ${packed} ${archive})
  list(APPEND archive_files ${packed})
  string(APPEND assembly
    "    .section .rodata.qv_archive_${archive},\"a\",@progbits\n"
    "    .balign 16\n"
    "    .globl qv_archive_${archive}\n"
    "    .hidden qv_archive_${archive}\n"
    "qv_archive_${archive}:\n"
    "    .incbin \"${packed}\"\n"
    "    .globl qv_archive_${archive}_end\n"
    "    .hidden qv_archive_${archive}_end\n"
    "qv_archive_${archive}_end:\n"
    "    .byte 0\n")
endforeach()
string(APPEND assembly "    .section .note.GNU-stack,\"\",@progbits\n")

set(assembly_file ${QV_ARCHIVE_DIR}/BuiltinArchives.S)
# Rewritten only when it changes, so a new configure run does not rebuild the object.
set(previous_assembly "")
if(EXISTS ${assembly_file})
  file(READ ${assembly_file} previous_assembly)
endif()
if(NOT previous_assembly STREQUAL assembly)
  file(WRITE ${assembly_file} "${assembly}")
endif()
set_source_files_properties(${assembly_file} PROPERTIES OBJECT_DEPENDS "${archive_files}")
add_library(qv_builtin_archives OBJECT ${assembly_file})
set_property(GLOBAL APPEND PROPERTY QV_FOLDER_LIBRARIES qv_builtin_archives)

# The content archive once more in its C-header form, for the tests that read that form.
set(QV_ARCHIVE_HEADER ${QV_ARCHIVE_HEADER_DIR}/resources/content_archive.h)
qv_pack_archive(content ${QV_ARCHIVE_HEADER} content-header --header)
add_custom_target(qv_archive_headers DEPENDS ${QV_ARCHIVE_HEADER})

# Lets a target include "resources/content_archive.h".
function(qv_use_archive_headers target)
  add_dependencies(${target} qv_archive_headers)
  target_include_directories(${target} PRIVATE ${QV_ARCHIVE_HEADER_DIR})
endfunction()
