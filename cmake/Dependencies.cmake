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

# The vector canvas rasterises with AGG (its position-independent archive, for the module) and
# draws text with FreeType.
find_package(Freetype REQUIRED)
find_path(AGG_INCLUDE_DIR agg_rasterizer_scanline_aa.h PATH_SUFFIXES agg2 REQUIRED)
find_library(AGG_PIC_LIBRARY NAMES libagg_pic.a REQUIRED)

# The window layer speaks X11, with Xcursor for colour cursors.
find_package(X11 REQUIRED COMPONENTS Xcursor)
# The GL layer: GLX and the legacy GL library (fixed-function calls), GLEW after make-current.
set(OpenGL_GL_PREFERENCE LEGACY)
find_package(OpenGL REQUIRED)
find_package(GLEW REQUIRED)
# Bitmaps decode PNG with libpng.
find_package(PNG REQUIRED)
# The download managers speak HTTP and TLS through cpp-httplib (built with OpenSSL) and OpenSSL.
pkg_check_modules(CPPHTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
find_package(OpenSSL REQUIRED)
# The content manager keeps account passwords in the desktop's Secret Service.
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)

add_library(qv_dependencies INTERFACE)
target_link_libraries(qv_dependencies INTERFACE
  Threads::Threads ZLIB::ZLIB PkgConfig::TINYXML PkgConfig::FFTW3F
  Boost::thread Boost::system ${AGG_PIC_LIBRARY}
  PkgConfig::CPPHTTPLIB OpenSSL::SSL OpenSSL::Crypto PkgConfig::LIBSECRET ${CMAKE_DL_LIBS})
target_include_directories(qv_dependencies SYSTEM INTERFACE ${AGG_INCLUDE_DIR})
# The calls into X11, Xcursor, FreeType, PNG, the Ogg Vorbis decoder and minizip open their
# libraries at the first call (platform/os/OsLibrariesOnFirstCall), so that a module that only
# renders never maps them: their headers only. Programs that call more of them link them.
target_include_directories(qv_dependencies SYSTEM INTERFACE ${MINIZIP_INCLUDE_DIRS} ${VORBISFILE_INCLUDE_DIRS}
  $<TARGET_PROPERTY:Freetype::Freetype,INTERFACE_INCLUDE_DIRECTORIES>
  $<TARGET_PROPERTY:X11::X11,INTERFACE_INCLUDE_DIRECTORIES>
  $<TARGET_PROPERTY:X11::Xcursor,INTERFACE_INCLUDE_DIRECTORIES>
  $<TARGET_PROPERTY:PNG::PNG,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_definitions(qv_dependencies INTERFACE $<TARGET_PROPERTY:PNG::PNG,INTERFACE_COMPILE_DEFINITIONS>)

# The editor's GL surfaces load GL and GLEW when the first one opens (platform/gui/gl/GlLibrary),
# so that a module that only renders never maps them; programs that call GL themselves link them.
add_library(qv_gl_libraries INTERFACE)
target_link_libraries(qv_gl_libraries INTERFACE OpenGL::GL GLEW::GLEW)

# The file tests encode their own Ogg Vorbis fixtures.
if(QV_BUILD_TESTS)
  pkg_check_modules(VORBIS_ENCODER REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)
endif()
