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

# Rewritten only when it changes, so a new configure run does not rebuild the object.
function(qv_write_if_changed file text)
  set(previous "")
  if(EXISTS ${file})
    file(READ ${file} previous)
  endif()
  if(NOT previous STREQUAL text)
    file(WRITE ${file} "${text}")
  endif()
endfunction()

# In a unity build a program that links a static library pulls in whole batches, and with them
# references to the built-in archives that neither the packer nor the game data tool follows:
# they link empty archives under the same symbols. The per-file build links them without any, so
# a real use still fails there.
function(qv_link_empty_archives_in_batches target)
  if(QV_UNITY_BATCHES)
    set(text "// Generated: the built-in resource archives, empty.\n")
    foreach(archive ${QV_ARCHIVES})
      string(APPEND text "    .section .rodata.qv_archive_${archive},\"a\",@progbits\n"
        "    .globl qv_archive_${archive}\n    .hidden qv_archive_${archive}\n"
        "    .globl qv_archive_${archive}_end\n    .hidden qv_archive_${archive}_end\n"
        "qv_archive_${archive}:\nqv_archive_${archive}_end:\n    .byte 0\n")
    endforeach()
    string(APPEND text "    .section .note.GNU-stack,\"\",@progbits\n")
    set(file ${QV_ARCHIVE_DIR}/BuiltinArchivesEmpty.S)
    qv_write_if_changed(${file} "${text}")
    target_sources(${target} PRIVATE ${file})
  endif()
endfunction()

file(GLOB pack_sources CONFIGURE_DEPENDS ${QV_SOURCE_ROOT}/tools/quorvel-pack/*.cpp)
add_executable(quorvel-pack ${pack_sources})
# It writes the archives with minizip.
target_link_libraries(quorvel-pack PRIVATE qv_base PkgConfig::MINIZIP)
qv_link_empty_archives_in_batches(quorvel-pack)
qv_apply_warnings(quorvel-pack)
set_target_properties(quorvel-pack PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

file(GLOB_RECURSE authored_resources CONFIGURE_DEPENDS ${QV_SOURCE_ROOT}/resources/*)

# Packs one manifest into output, generating placeholders under the staging folder (one per
# command, as commands run in parallel); extra arguments go to the packer, except the files
# after DEPENDS, which the archive is packed from besides the authored resources.
function(qv_pack_archive archive output staging)
  cmake_parse_arguments(PACK "" "" "DEPENDS" ${ARGN})
  set(manifest ${QV_SOURCE_ROOT}/resources/archives/${archive}.txt)
  add_custom_command(OUTPUT ${output}
    COMMAND quorvel-pack --manifest ${manifest} --fonts ${QV_TRUETYPE_DIR}
      --staging ${QV_ARCHIVE_DIR}/staging/${staging} --output ${output} ${PACK_UNPARSED_ARGUMENTS}
    DEPENDS quorvel-pack ${authored_resources} ${PACK_DEPENDS}
    COMMENT "Packing the ${archive} resource archive"
    VERBATIM)
endfunction()

# The assembler source that embeds each archive's packed file under its symbols.
function(qv_archive_assembly out_text)
  set(text "// Generated: the built-in resource archives, embedded as read-only data.\n")
  foreach(archive ${QV_ARCHIVES})
    string(APPEND text
    "    .section .rodata.qv_archive_${archive},\"a\",@progbits\n"
    "    .balign 16\n"
    "    .globl qv_archive_${archive}\n"
    "    .hidden qv_archive_${archive}\n"
    "qv_archive_${archive}:\n"
    "    .incbin \"${QV_ARCHIVE_FILE_${archive}}\"\n"
    "    .globl qv_archive_${archive}_end\n"
    "    .hidden qv_archive_${archive}_end\n"
    "qv_archive_${archive}_end:\n"
    "    .byte 0\n")
  endforeach()
  string(APPEND text "    .section .note.GNU-stack,\"\",@progbits\n")
  set(${out_text} "${text}" PARENT_SCOPE)
endfunction()

# Generated entries of the main archive come from tools that run an instance, which itself
# reads the main archive: a first pass packs it with those entries empty, the tools run
# against that, and the final pass packs what they wrote.
set(QV_GENERATED_DIR ${QV_ARCHIVE_DIR}/generated)
set(boot_main ${QV_ARCHIVE_DIR}/main-boot.res)
qv_pack_archive(main ${boot_main} main-boot)

# The content archive's pictures are drawn by the skin tool, which runs on the boot archives:
# those hold the content archive with its generated entries empty.
set(boot_content ${QV_ARCHIVE_DIR}/content-boot.res)
qv_pack_archive(content ${boot_content} content-boot)

set(archive_files "")
foreach(archive ${QV_ARCHIVES})
  set(QV_ARCHIVE_FILE_${archive} ${QV_ARCHIVE_DIR}/${archive}.res)
  if(NOT archive STREQUAL "main" AND NOT archive STREQUAL "content")
    qv_pack_archive(${archive} ${QV_ARCHIVE_FILE_${archive}} ${archive})
  endif()
  list(APPEND archive_files ${QV_ARCHIVE_FILE_${archive}})
endforeach()

set(QV_ARCHIVE_FILE_main ${boot_main})
set(QV_ARCHIVE_FILE_content ${boot_content})
qv_archive_assembly(boot_assembly)
set(boot_assembly_file ${QV_ARCHIVE_DIR}/BuiltinArchivesBoot.S)
qv_write_if_changed(${boot_assembly_file} "${boot_assembly}")
set(boot_files ${archive_files})
list(REMOVE_ITEM boot_files ${QV_ARCHIVE_DIR}/main.res ${QV_ARCHIVE_DIR}/content.res)
list(APPEND boot_files ${boot_main} ${boot_content})
set_source_files_properties(${boot_assembly_file} PROPERTIES OBJECT_DEPENDS "${boot_files}")
add_library(qv_boot_archives OBJECT ${boot_assembly_file})

add_executable(quorvel-initpreset ${QV_SOURCE_ROOT}/tools/quorvel-initpreset/main.cpp
  $<TARGET_OBJECTS:qv_boot_archives>)
target_link_libraries(quorvel-initpreset PRIVATE qv_base)
qv_link_layer_installers(quorvel-initpreset PRIVATE)
qv_apply_warnings(quorvel-initpreset)
set_target_properties(quorvel-initpreset PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

set(init_preset ${QV_GENERATED_DIR}/init-preset.qrvl)
set(init_root ${QV_ARCHIVE_DIR}/staging/init-preset-root)
add_custom_command(OUTPUT ${init_preset}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${init_root}
  COMMAND ${CMAKE_COMMAND} -E env QUORVEL_DATA_ROOT=${init_root} QUORVEL_REGISTRY_ROOT=${init_root}/registry
    ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:quorvel-initpreset> --output ${init_preset}
  DEPENDS quorvel-initpreset
  COMMENT "Writing the init preset"
  VERBATIM)

# The two factory bus chains, each a bus of a fresh instance saved as a chain preset.
set(bus_chains)
foreach(chain 0 1)
  set(bus_chain ${QV_GENERATED_DIR}/buschain-${chain}.QFXchain)
  set(bus_chain_root ${QV_ARCHIVE_DIR}/staging/buschain-root-${chain})
  add_custom_command(OUTPUT ${bus_chain}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${bus_chain_root}
    COMMAND ${CMAKE_COMMAND} -E env QUORVEL_DATA_ROOT=${bus_chain_root} QUORVEL_REGISTRY_ROOT=${bus_chain_root}/registry
      ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:quorvel-initpreset> --buschain ${chain} ${bus_chain}
    DEPENDS quorvel-initpreset
    COMMENT "Writing factory bus chain ${chain}"
    VERBATIM)
  list(APPEND bus_chains ${bus_chain})
endforeach()

# The side chains' send shape, written from a fresh chain.
add_executable(quorvel-sendpreset ${QV_SOURCE_ROOT}/tools/quorvel-sendpreset/main.cpp
  $<TARGET_OBJECTS:qv_boot_archives>)
target_link_libraries(quorvel-sendpreset PRIVATE qv_base)
qv_link_layer_installers(quorvel-sendpreset PRIVATE)
qv_apply_warnings(quorvel-sendpreset)
set_target_properties(quorvel-sendpreset PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

set(send_preset ${QV_GENERATED_DIR}/yv_send_preset.fxPreset)
set(send_root ${QV_ARCHIVE_DIR}/staging/send-preset-root)
add_custom_command(OUTPUT ${send_preset}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${send_root}
  COMMAND ${CMAKE_COMMAND} -E env QUORVEL_DATA_ROOT=${send_root} QUORVEL_REGISTRY_ROOT=${send_root}/registry
    ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:quorvel-sendpreset> --output ${send_preset}
  DEPENDS quorvel-sendpreset
  COMMENT "Writing the send preset"
  VERBATIM)

# The module presets of the built-in update: the factory's own writers, shared with the factory
# tool, run on the boot archives and the init preset into generated/module-presets.
set(QV_MODULE_PRESET_WRITERS
  ${QV_SOURCE_ROOT}/tools/quorvel-factory/FactoryModulePresets.cpp
  ${QV_SOURCE_ROOT}/tools/quorvel-factory/FactoryEffectPresets.cpp
  ${QV_SOURCE_ROOT}/tools/quorvel-factory/FactoryChordSets.cpp
  ${QV_SOURCE_ROOT}/tools/quorvel-factory/InstanceEdits.cpp)
add_library(qv_module_preset_writers OBJECT ${QV_MODULE_PRESET_WRITERS})
target_link_libraries(qv_module_preset_writers PRIVATE qv_base)
qv_apply_warnings(qv_module_preset_writers)
add_executable(quorvel-modulepresets ${QV_SOURCE_ROOT}/tools/quorvel-modulepresets/main.cpp
  $<TARGET_OBJECTS:qv_module_preset_writers> $<TARGET_OBJECTS:qv_boot_archives>)
target_link_libraries(quorvel-modulepresets PRIVATE qv_base)
qv_link_layer_installers(quorvel-modulepresets PRIVATE)
qv_apply_warnings(quorvel-modulepresets)
set_target_properties(quorvel-modulepresets PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

set(module_presets_dir ${QV_GENERATED_DIR}/module-presets)
set(module_presets_stamp ${QV_GENERATED_DIR}/module-presets.stamp)
set(module_presets_root ${QV_ARCHIVE_DIR}/staging/module-presets-root)
add_custom_command(OUTPUT ${module_presets_stamp}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${module_presets_root}
  COMMAND ${CMAKE_COMMAND} -E env QUORVEL_DATA_ROOT=${module_presets_root} QUORVEL_REGISTRY_ROOT=${module_presets_root}/registry
    ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:quorvel-modulepresets> --init-preset ${init_preset}
    --output ${module_presets_dir}
  COMMAND ${CMAKE_COMMAND} -E touch ${module_presets_stamp}
  DEPENDS quorvel-modulepresets ${init_preset}
  COMMENT "Writing the module presets of the built-in update"
  VERBATIM)

# The resampler page's built-in default: a fresh oscillator's envelope sequencer.
set(resampler_init ${QV_GENERATED_DIR}/resampler-init.qvr)
set(resampler_root ${QV_ARCHIVE_DIR}/staging/resampler-init-root)
add_custom_command(OUTPUT ${resampler_init}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${resampler_root}
  COMMAND ${CMAKE_COMMAND} -E env QUORVEL_DATA_ROOT=${resampler_root} QUORVEL_REGISTRY_ROOT=${resampler_root}/registry
    ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:quorvel-initpreset> --resampler ${resampler_init}
  DEPENDS quorvel-initpreset
  COMMENT "Writing the resampler init preset"
  VERBATIM)

# The factory skin: its text sources, the pictures our own tool draws from them, zipped
# reproducibly. The tool needs only the boot archive's fonts.
file(GLOB skin_tool_sources CONFIGURE_DEPENDS ${QV_SOURCE_ROOT}/tools/quorvel-skin/*.cpp)
add_executable(quorvel-skin ${skin_tool_sources} $<TARGET_OBJECTS:qv_boot_archives>)
# It writes the skin's pictures as PNG and its archive with minizip.
target_link_libraries(quorvel-skin PRIVATE qv_base PNG::PNG PkgConfig::MINIZIP)
qv_apply_warnings(quorvel-skin)
set_target_properties(quorvel-skin PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

set(QV_FACTORY_SKIN_SOURCES ${QV_SOURCE_ROOT}/resources/skins/factory)
set(QV_FACTORY_SKIN_ZIP ${QV_GENERATED_DIR}/factory-skin.zip)
file(GLOB_RECURSE factory_skin_sources CONFIGURE_DEPENDS ${QV_FACTORY_SKIN_SOURCES}/*)
add_custom_command(OUTPUT ${QV_FACTORY_SKIN_ZIP}
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:quorvel-skin>
    --source ${QV_FACTORY_SKIN_SOURCES} --tree ${QV_ARCHIVE_DIR}/staging/factory-skin --zip ${QV_FACTORY_SKIN_ZIP}
  DEPENDS quorvel-skin ${factory_skin_sources}
  COMMENT "Drawing and zipping the factory skin"
  VERBATIM)
add_custom_target(qv_factory_skin DEPENDS ${QV_FACTORY_SKIN_ZIP})

# The built-in variant skins: their own description and colours over the factory skin's text,
# their pictures drawn in their colours.
set(QV_VARIANT_SKINS Miravelde_Cobalt-Blue Miravelde_Chrono_Jade Miravelde_Vintage)
set(QV_VARIANT_SKIN_ZIPS "")
foreach(variant ${QV_VARIANT_SKINS})
  set(variant_sources_dir ${QV_SOURCE_ROOT}/resources/skins/${variant})
  set(variant_zip ${QV_GENERATED_DIR}/${variant}-skin.zip)
  file(GLOB_RECURSE variant_sources CONFIGURE_DEPENDS ${variant_sources_dir}/*)
  add_custom_command(OUTPUT ${variant_zip}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:quorvel-skin>
      --source ${variant_sources_dir} --base ${QV_FACTORY_SKIN_SOURCES}
      --tree ${QV_ARCHIVE_DIR}/staging/${variant}-skin --zip ${variant_zip}
    DEPENDS quorvel-skin ${factory_skin_sources} ${variant_sources}
    COMMENT "Drawing and zipping the ${variant} skin"
    VERBATIM)
  list(APPEND QV_VARIANT_SKIN_ZIPS ${variant_zip})
endforeach()

# The content manager's pictures, drawn into generated/content.
set(QV_CONTENT_PICTURES_DIR ${QV_GENERATED_DIR}/content)
set(QV_CONTENT_PICTURES_STAMP ${QV_CONTENT_PICTURES_DIR}/pictures.stamp)
add_custom_command(OUTPUT ${QV_CONTENT_PICTURES_STAMP}
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:quorvel-skin>
    --content ${QV_CONTENT_PICTURES_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${QV_CONTENT_PICTURES_STAMP}
  DEPENDS quorvel-skin
  COMMENT "Drawing the content manager's pictures"
  VERBATIM)

set(QV_ARCHIVE_FILE_content ${QV_ARCHIVE_DIR}/content.res)
qv_pack_archive(content ${QV_ARCHIVE_FILE_content} content --generated ${QV_GENERATED_DIR}
  DEPENDS ${QV_CONTENT_PICTURES_STAMP})

set(QV_ARCHIVE_FILE_main ${QV_ARCHIVE_DIR}/main.res)
set(manifest ${QV_SOURCE_ROOT}/resources/archives/main.txt)
add_custom_command(OUTPUT ${QV_ARCHIVE_FILE_main}
  COMMAND quorvel-pack --manifest ${manifest} --fonts ${QV_TRUETYPE_DIR}
    --staging ${QV_ARCHIVE_DIR}/staging/main --generated ${QV_GENERATED_DIR} --output ${QV_ARCHIVE_FILE_main}
  DEPENDS quorvel-pack ${authored_resources} ${init_preset} ${send_preset} ${resampler_init} ${bus_chains} ${QV_FACTORY_SKIN_ZIP}
    ${QV_VARIANT_SKIN_ZIPS} ${module_presets_stamp}
  COMMENT "Packing the main resource archive"
  VERBATIM)

qv_archive_assembly(assembly)
set(assembly_file ${QV_ARCHIVE_DIR}/BuiltinArchives.S)
qv_write_if_changed(${assembly_file} "${assembly}")
set_source_files_properties(${assembly_file} PROPERTIES OBJECT_DEPENDS "${archive_files}")
add_library(qv_builtin_archives OBJECT ${assembly_file})
set_property(GLOBAL APPEND PROPERTY QV_FOLDER_LIBRARIES qv_builtin_archives)

# The content archive once more in its C-header form, for the tests that read that form.
set(QV_ARCHIVE_HEADER ${QV_ARCHIVE_HEADER_DIR}/resources/content_archive.h)
qv_pack_archive(content ${QV_ARCHIVE_HEADER} content-header --header --generated ${QV_GENERATED_DIR}
  DEPENDS ${QV_CONTENT_PICTURES_STAMP})
add_custom_target(qv_archive_headers DEPENDS ${QV_ARCHIVE_HEADER})

# Lets a target include "resources/content_archive.h".
function(qv_use_archive_headers target)
  add_dependencies(${target} qv_archive_headers)
  target_include_directories(${target} PRIVATE ${QV_ARCHIVE_HEADER_DIR})
endfunction()

# The mini game's expansion: tools/quorvel-zfdat draws and synthesises the game's data file and
# packs it into zapfield/Zapfield.qvxp, and the init preset that opens the game goes beside it.
set(QV_ZAPFIELD_FONT ${QV_TRUETYPE_DIR}/dejavu/DejaVuSansMono-Bold.ttf)
if(NOT EXISTS ${QV_ZAPFIELD_FONT})
  message(FATAL_ERROR "The game font ${QV_ZAPFIELD_FONT} is missing: install the Debian package fonts-dejavu-core")
endif()
file(GLOB zfdat_sources CONFIGURE_DEPENDS ${QV_SOURCE_ROOT}/tools/quorvel-zfdat/*.cpp)
add_executable(quorvel-zfdat ${zfdat_sources})
target_link_libraries(quorvel-zfdat PRIVATE qv_base PNG::PNG)
qv_link_empty_archives_in_batches(quorvel-zfdat)
qv_apply_warnings(quorvel-zfdat)
set_target_properties(quorvel-zfdat PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

set(QV_ZAPFIELD_DIR ${CMAKE_BINARY_DIR}/zapfield)
set(QV_ZAPFIELD_EXPANSION ${QV_ZAPFIELD_DIR}/Zapfield.qvxp)
set(QV_ZAPFIELD_PRESET "${QV_ZAPFIELD_DIR}/xx run zapfield.qrvl")
add_custom_command(OUTPUT ${QV_ZAPFIELD_EXPANSION}
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:quorvel-zfdat>
    --font ${QV_ZAPFIELD_FONT} --output ${QV_ZAPFIELD_EXPANSION}
  DEPENDS quorvel-zfdat
  COMMENT "Making the mini game's expansion"
  VERBATIM)
set(zapfield_preset_root ${QV_ARCHIVE_DIR}/staging/zapfield-preset-root)
add_custom_command(OUTPUT ${QV_ZAPFIELD_PRESET}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${zapfield_preset_root}
  COMMAND ${CMAKE_COMMAND} -E env QUORVEL_DATA_ROOT=${zapfield_preset_root}
    QUORVEL_REGISTRY_ROOT=${zapfield_preset_root}/registry
    ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:quorvel-initpreset> --zapfield ${QV_ZAPFIELD_PRESET}
  DEPENDS quorvel-initpreset
  COMMENT "Writing the preset that opens the mini game"
  VERBATIM)
add_custom_target(qv_zapfield ALL DEPENDS ${QV_ZAPFIELD_EXPANSION} ${QV_ZAPFIELD_PRESET})
