# Helpers that turn the source folders into targets without per-file lists.

set(QV_SOURCE_ROOT ${CMAKE_SOURCE_DIR})
set_property(GLOBAL PROPERTY QV_FOLDER_LIBRARIES "")

function(qv_apply_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# The sanitizer builds compile each library's units against one precompiled copy of the standard
# headers nearly every unit includes: parsing them was a third of a unit's compile time. The
# Release build takes none; a missing include fails in a build with -DQV_UNITY_BUILD=OFF (and,
# in a sanitizer build, -DQV_PRECOMPILE_HEADERS=OFF).
option(QV_PRECOMPILE_HEADERS "Precompile the standard headers in the sanitizer builds" ON)
set(QV_PRECOMPILED_STANDARD_HEADERS <algorithm> <array> <atomic> <cmath> <cstddef> <cstdint> <cstdio>
  <cstdlib> <cstring> <functional> <limits> <map> <memory> <mutex> <string> <string_view> <tuple>
  <unordered_map> <utility> <vector>)
function(qv_precompile_standard_headers target)
  if(QV_PRECOMPILE_HEADERS AND (QV_SANITIZE OR QV_TSAN))
    foreach(header ${QV_PRECOMPILED_STANDARD_HEADERS} ${ARGN})
      target_precompile_headers(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
    endforeach()
  endif()
endfunction()

# The sanitizer and Release builds compile each library's units in batches of neighbouring files
# of one folder (the glob is sorted), so the project's own heavy headers are parsed once per batch
# instead of once per unit; -DQV_UNITY_BUILD=OFF compiles each unit alone, so a missing include
# fails there. A program that links a static library then pulls in whole batches: the units and
# libraries whose references or load-time work must not come along compile alone
# (cmake/QuorvelUnitySkips.cmake), and the tools that pack the built-in archives link empty ones
# (cmake/QuorvelResources.cmake).
option(QV_UNITY_BUILD "Compile the product libraries in batches in the sanitizer and Release builds" ON)
set(QV_UNITY_BATCH_SIZE 16 CACHE STRING "Units per batch of a product library's unity build")
if(QV_UNITY_BUILD AND (QV_SANITIZE OR QV_TSAN OR CMAKE_BUILD_TYPE STREQUAL "Release"))
  set(QV_UNITY_BATCHES ON)
else()
  set(QV_UNITY_BATCHES OFF)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/QuorvelUnitySkips.cmake)

# The sample and pixel loops the tests spend most of their time in (the factory presets' renders,
# the skin pages' drawing) run at -O2 in the address-sanitizer build too: the sanitizers keep checking
# every access there, only the loops around the checks get faster. Each of these units compiles
# alone, since a batch's units share one command line, and without the library's precompiled
# headers: made at -O1, gcc 12 crashes reading them into some -O2 units.
set(QV_SANITIZER_HOT_UNITS
  lib/Merra_CAggRenderer.cpp
  libFX/CBiQuad_32.cpp
  libFX/CLfo.cpp
  libFX/CMultiSlotSamplePlayer.cpp
  libFX/CNPointEnvelopePlayback.cpp
  libFX/CVibrato.cpp
  libFX/DryWetMix.cpp
  platform/ipp/IppVectorOps.cpp
  source/engine/amp/CAmpModule.cpp
  source/engine/dsp/ZeroPairsWide.cpp
  source/engine/envelopes/CAnalogEnvelope.cpp
  source/engine/filters/CFilter_Multimode.cpp
  source/engine/filters/CMasterFilter.cpp
  source/engine/filters/CMoogLadderFilter.cpp
  source/engine/modules/CFilterModule.cpp
  source/engine/modules/CMasterMixer.cpp
  source/engine/oscillator/COscillatorRender.cpp
  source/engine/wavetable/CGrainEngine.cpp
  source/engine/wavetable/CStackLayerPlayer.cpp
  source/engine/wavetable/CWavePlayer.cpp
  source/engine/wavetable/SpectralShaping.cpp
  source/fx/CAllpass_32.cpp
  source/fx/CComb_32.cpp
  source/fx/CDelay_32.cpp
  source/fx/CFXManagerProcessing.cpp
  source/fx/CMultimodeDelay_Quorvel.cpp
  source/fx/CPattern_32.cpp
  source/fx/CReverb_32.cpp
  source/fx/CSmoothedDelay_32.cpp
  source/fx/CStereoModDelay_32.cpp
  source/fx/effects/CFXChorus.cpp
  source/fx/effects/CFXYV_Reverb.cpp
  source/modmatrix/CMMX_LFO.cpp
  source/modmatrix/CMidiModSourceController.cpp
  source/modmatrix/CModHandlerEvaluation.cpp
  tools/quorvel-factory/PresetPhrase.cpp
)
function(qv_optimize_hot_units target)
  if(NOT QV_SANITIZE)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  foreach(source ${sources})
    file(RELATIVE_PATH relative ${QV_SOURCE_ROOT} ${source})
    if(relative IN_LIST QV_SANITIZER_HOT_UNITS)
      set_source_files_properties(${source} PROPERTIES COMPILE_OPTIONS -O2 SKIP_UNITY_BUILD_INCLUSION ON
        SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
endfunction()
# gcc caps the growth by inlining (and by constant propagation) of a unit past a given size, which
# a batch passes where its units alone stayed under it: the Release build's batches get the room
# of the units in them, so that the render's small helpers stay inlined into its loops.
function(qv_keep_release_inlining target)
  math(EXPR unit_insns "${QV_UNITY_BATCH_SIZE} * 10000")
  math(EXPR constant_propagation_insns "${QV_UNITY_BATCH_SIZE} * 16000")
  target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:--param=large-unit-insns=${unit_insns}>
    $<$<CONFIG:Release>:--param=ipa-cp-large-unit-insns=${constant_propagation_insns}>)
endfunction()
function(qv_batch_units target)
  if(QV_UNITY_BATCHES AND NOT target IN_LIST QV_UNITY_UNBATCHED_LIBRARIES)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
      UNITY_BUILD_BATCH_SIZE ${QV_UNITY_BATCH_SIZE})
    qv_keep_release_inlining(${target})
    get_target_property(sources ${target} SOURCES)
    foreach(source ${sources})
      file(RELATIVE_PATH relative ${QV_SOURCE_ROOT} ${source})
      if(relative IN_LIST QV_UNITY_SKIPPED_UNITS)
        set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endif()
endfunction()

# Every .cpp/.c/.S below the folder belongs to the folder's object library, except those below
# the folders named after EXCLUDE (which get libraries of their own).
function(qv_add_folder_library name folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "EXCLUDE")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${QV_SOURCE_ROOT}/${folder}/*.cpp
    ${QV_SOURCE_ROOT}/${folder}/*.c
    ${QV_SOURCE_ROOT}/${folder}/*.S)
  foreach(excluded ${arg_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${QV_SOURCE_ROOT}/${excluded}/")
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_library(${name} OBJECT ${sources})
  target_include_directories(${name} PUBLIC ${QV_SOURCE_ROOT})
  target_link_libraries(${name} PUBLIC qv_dependencies)
  qv_apply_warnings(${name})
  qv_precompile_standard_headers(${name})
  qv_batch_units(${name})
  qv_optimize_hot_units(${name})
  set_property(GLOBAL APPEND PROPERTY QV_FOLDER_LIBRARIES ${name})
endfunction()

function(qv_folder_objects out)
  get_property(libraries GLOBAL PROPERTY QV_FOLDER_LIBRARIES)
  set(objects "")
  foreach(library ${libraries})
    list(APPEND objects $<TARGET_OBJECTS:${library}>)
  endforeach()
  set(${out} ${objects} PARENT_SCOPE)
endfunction()

# What a program that makes cores from a static library of the whole system pulls in although
# nothing calls it: the installers of the editor layer (installCoreEditor: the core's editor and
# undo handler), of the content layer (installContentResolver: content references for the
# file readers) and of the window system (installHostEventLoop: the host wrappers' idle), which fill the sound layer's registries from static initializers, as they do
# in the module.
function(qv_link_layer_installers target scope)
  target_link_options(${target} ${scope} LINKER:--undefined=_Z17installCoreEditorv
    LINKER:--undefined=_Z22installContentResolverv LINKER:--undefined=_Z20installHostEventLoopv)
endfunction()

# A static library of every folder's objects, for tests and tools.
function(qv_add_combined_library name)
  qv_folder_objects(objects)
  add_library(${name} STATIC ${objects})
  target_include_directories(${name} PUBLIC ${QV_SOURCE_ROOT})
  target_link_libraries(${name} PUBLIC qv_dependencies)
  set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
endfunction()

# The sound layer alone (docs/architecture.md): the objects of the given folder libraries and the
# built-in archives, for programs that render without any object of the interface layer.
function(qv_add_sound_library name)
  set(objects $<TARGET_OBJECTS:qv_builtin_archives>)
  foreach(library ${ARGN})
    list(APPEND objects $<TARGET_OBJECTS:${library}>)
  endforeach()
  add_library(${name} STATIC ${objects})
  target_include_directories(${name} PUBLIC ${QV_SOURCE_ROOT})
  target_link_libraries(${name} PUBLIC qv_dependencies)
  # A thin archive: its members keep their paths under the build folder, so a link map names the
  # folder library, and in a unity build the batch, each came from.
  set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX STATIC_LIBRARY_OPTIONS --thin)
endfunction()

# The plug-in module: the same objects as a shared object that hides all but the entry points.
function(qv_add_module name)
  qv_folder_objects(objects)
  add_library(${name} SHARED ${objects})
  set_target_properties(${name} PROPERTIES PREFIX "" LINKER_LANGUAGE CXX
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  target_link_libraries(${name} PRIVATE qv_dependencies)
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
  # What a render touches of the module's own pages: sections nothing reaches are dropped, the
  # start-up, cold and hot functions lie in their own runs of pages instead of scattered over the
  # text, and neither the static libraries linked in nor the headers' C++ definitions are exported.
  target_link_options(${name} PRIVATE -Wl,--gc-sections -Wl,-z,keep-text-section-prefix
    -Wl,--exclude-libs,ALL -Wl,--version-script=${QV_SOURCE_ROOT}/cmake/module/exports.map)
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${QV_SOURCE_ROOT}/cmake/module/exports.map)
  # The relative relocations (most of them pointers in vtables and tables) as DT_RELR bitmaps:
  # some kilobytes the loader reads instead of 1.2 MB of .rela.dyn. Needs glibc 2.36.
  if(QV_PACK_RELATIVE_RELOCS STREQUAL "lld")
    target_sources(${name} PRIVATE ${QV_SOURCE_ROOT}/cmake/module/RelrVersion.c)
    target_link_options(${name} PRIVATE -Wl,--pack-dyn-relocs=relr)
  elseif(QV_PACK_RELATIVE_RELOCS STREQUAL "bfd")
    target_link_options(${name} PRIVATE -Wl,-z,pack-relative-relocs)
  endif()
  # The text starts on a page of its own: what the read-only data before it weighs never moves the
  # render's loops against cache lines and pages.
  target_sources(${name} PRIVATE ${QV_SOURCE_ROOT}/cmake/module/TextAlignment.c)
  # The functions loading and rendering run, laid out together ahead of the rest of the text
  # (scripts/function-order regenerates the list); names no longer in the objects are passed over.
  set(function_order ${QV_SOURCE_ROOT}/cmake/module/function-order.txt)
  if(LLD_PROGRAM AND EXISTS ${function_order})
    target_link_options(${name} PRIVATE -Wl,--symbol-ordering-file=${function_order}
      -Wl,--no-warn-symbol-ordering)
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${function_order})
  endif()
  # VST3 hosts on Linux load the same module from a bundle folder named after it.
  set(bundle_binary ${CMAKE_BINARY_DIR}/${name}.vst3/Contents/x86_64-linux/${name}.so)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/${name}.vst3/Contents/x86_64-linux
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${name}> ${bundle_binary}
    BYPRODUCTS ${bundle_binary}
    COMMENT "Copying ${name}.so into the VST3 bundle ${name}.vst3")
endfunction()
