#pragma once

class IContentResolver;

// The content resolver the file readers use: the content layer's once it has installed it, else
// one that reads every text as a plain path, so that a headless tool reads files on disk.
namespace ContentResolver {

// Start-up only, before any file is read; null puts the plain-path resolver back.
void install(const IContentResolver* resolver);
const IContentResolver& get();

}  // namespace ContentResolver
