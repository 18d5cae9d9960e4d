#pragma once

// The content manager's icon cache: each picture of the account's expansion list is fetched
// once over HTTP and kept on disk.

namespace Merra {
class CBitmap;
}

namespace BManager {

// The largest icon body that is kept.
constexpr unsigned long kMaxCachedIconBytes = 4ul * 1024 * 1024;

// A new bitmap (the caller owns it) from the cached copy of the picture at the URL, fetched first
// when there is none; empty when nothing could be fetched. Cache files are named by the digest of
// the whole URL, so a server's text never picks a path.
Merra::CBitmap* load_cached_icon(const char* url);

// The cache folder under the common application data folder, made on first use.
const char* cached_icon_folder();

}  // namespace BManager
