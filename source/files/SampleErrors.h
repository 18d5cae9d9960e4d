/*
 * Defines the fixed messages as constants, so that readers can hand out a pointer without
 * building, owning or freeing a string.
 */
#pragma once

// The error texts that the sample readers hand out through IAudioSample::getErrorText.

namespace Core {

// String literals last for the whole run, so a returned pointer stays valid after the reader that
// gave it is gone; inline makes each constant one object shared by the source files that include
// it.
inline constexpr const char* kErrorCannotOpenFile = "cannot open file";
inline constexpr const char* kErrorFileNotFound = "file not found";
inline constexpr const char* kErrorFormatNotSupported = "Format is not supported";
inline constexpr const char* kErrorUnexpectedEnd = "unexpected end of file";
inline constexpr const char* kErrorFormatChunkMissing = "Format chunk missing";
inline constexpr const char* kErrorNoAudioData = "No Audio Data Chunk";
inline constexpr const char* kErrorNotEnoughMemory = "not enough memory";
inline constexpr const char* kErrorChunkMemory = "wrong formal";
inline constexpr const char* kErrorCommonChunkMissing = "COMM chunk missing";
inline constexpr const char* kErrorSoundChunkMissing = "SSND chunk missing";
inline constexpr const char* kErrorStreamSize = "wrong stream interface. size is not supported";
inline constexpr const char* kErrorCannotReadFile = "cannot read file";

}  // namespace Core
