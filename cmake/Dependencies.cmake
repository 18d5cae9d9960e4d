# The Debian libraries the system calls; scripts/install-deps installs them.
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(TINYXML REQUIRED IMPORTED_TARGET tinyxml)
pkg_check_modules(FFTW3F REQUIRED IMPORTED_TARGET fftw3f)
# Ogg Vorbis samples are decoded by the reference decoder.
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
# The oscillators guard their table rows with boost mutexes.
find_package(Boost REQUIRED COMPONENTS thread system)

add_library(qv_dependencies INTERFACE)
target_link_libraries(qv_dependencies INTERFACE
  Threads::Threads ZLIB::ZLIB PkgConfig::MINIZIP PkgConfig::TINYXML PkgConfig::FFTW3F PkgConfig::VORBISFILE
  Boost::thread Boost::system ${CMAKE_DL_LIBS})

# The file tests encode their own Ogg Vorbis fixtures.
if(QV_BUILD_TESTS)
  pkg_check_modules(VORBIS_ENCODER REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)
endif()
