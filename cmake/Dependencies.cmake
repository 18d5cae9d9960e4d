# The Debian libraries the system calls; scripts/install-deps installs them.
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)

add_library(qv_dependencies INTERFACE)
target_link_libraries(qv_dependencies INTERFACE
  Threads::Threads ZLIB::ZLIB PkgConfig::MINIZIP ${CMAKE_DL_LIBS})
