#pragma once

// Where this build keeps what the tests read beside their own fixtures: the source tree, the
// build's tools and the files it made. The values live in one small unit the build writes, so
// that no other unit's compile depends on where the tree was checked out, and the compiler
// cache serves a second checkout of the same commit. A program links only the ones it uses.
namespace buildpaths {

extern const char* const kSourceDir;
extern const char* const kFuzzCrashersDir;
extern const char* const kSkinTool;
extern const char* const kPackTool;
extern const char* const kFactoryTool;
extern const char* const kZfdatTool;
extern const char* const kGeneratedDir;
extern const char* const kMainArchive;
extern const char* const kContentArchive;
extern const char* const kFactoryPackage;
extern const char* const kZapfieldExpansion;
extern const char* const kZapfieldPreset;
extern const char* const kGameScreensDir;
extern const char* const kLinkMap;
extern const char* const kSoundLibraryDir;
// Libraries named as those opened at their first call, holding none of their entries.
extern const char* const kEntrylessLibraryDir;

}  // namespace buildpaths
