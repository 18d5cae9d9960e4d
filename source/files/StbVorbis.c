// The one translation unit that compiles the Ogg Vorbis decoder library; everything else
// includes its declarations only. Its own warnings are switched off for this file in the build.
#include <stb_vorbis.h>
