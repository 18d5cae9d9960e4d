# The factory library: tools/quorvel-factory makes the expansion "Factory.qvxp" from our own
# generators and packs it into the content package Factory.quorvelcontent in the build folder,
# which `make install` imports into the content location and the tests import into scratch ones.
# The tool runs with a data root of its own, so no user setting reaches the package.
#
# Include after the tools.

set(QV_FACTORY_PACKAGE ${CMAKE_BINARY_DIR}/Factory.quorvelcontent)
set(factory_staging ${QV_ARCHIVE_DIR}/staging/factory)
add_custom_command(OUTPUT ${QV_FACTORY_PACKAGE}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${factory_staging}
  COMMAND ${CMAKE_COMMAND} -E env QUORVEL_DATA_ROOT=${factory_staging}/root
    QUORVEL_REGISTRY_ROOT=${factory_staging}/root/registry ASAN_OPTIONS=detect_leaks=0
    $<TARGET_FILE:quorvel-factory> --tree ${factory_staging}/Factory.qvxp --output ${QV_FACTORY_PACKAGE}
  DEPENDS quorvel-factory
  COMMENT "Making the factory library"
  VERBATIM)
add_custom_target(qv_factory_library ALL DEPENDS ${QV_FACTORY_PACKAGE})
