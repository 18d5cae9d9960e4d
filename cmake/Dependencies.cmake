# The Debian libraries the system calls; scripts/install-deps installs them.
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(TINYXML REQUIRED IMPORTED_TARGET tinyxml)
pkg_check_modules(FFTW3F REQUIRED IMPORTED_TARGET fftw3f)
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

add_library(qv_dependencies INTERFACE)
target_link_libraries(qv_dependencies INTERFACE
  Threads::Threads ZLIB::ZLIB PkgConfig::MINIZIP PkgConfig::TINYXML PkgConfig::FFTW3F
  Boost::thread Boost::system Freetype::Freetype ${AGG_PIC_LIBRARY}
  X11::X11 X11::Xcursor OpenGL::GL GLEW::GLEW ${CMAKE_DL_LIBS})
target_include_directories(qv_dependencies SYSTEM INTERFACE ${AGG_INCLUDE_DIR})

# stb_vorbis (libstb-dev) is a single-file library: source/files/StbVorbis.c compiles it once,
# without our warnings, and nothing links Debian's libstb. Its bit reader shifts negative end
# markers, which the undefined-behaviour checks would stop on; the address checks stay on.
find_path(STB_INCLUDE_DIR stb_vorbis.h PATH_SUFFIXES stb REQUIRED)
target_include_directories(qv_dependencies INTERFACE ${STB_INCLUDE_DIR})
set_source_files_properties(${CMAKE_SOURCE_DIR}/source/files/StbVorbis.c PROPERTIES
  COMPILE_OPTIONS "-w;-fno-sanitize=undefined")

# The file tests encode their own Ogg Vorbis fixtures.
if(QV_BUILD_TESTS)
  # Tests write and read back canvases as PNG files.
  find_package(PNG REQUIRED)
  pkg_check_modules(VORBIS_ENCODER REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)
endif()
