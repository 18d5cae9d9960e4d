/*
 * Keeps one item per path digest and hands out pointers to the items. addItem is the place where
 * items are made; collect works out a display name and passes on to it. Items are held by
 * unique_ptr, so their addresses stay the same when the vector grows.
 */
#include "source/files/CDatabaseItemList.h"

#include <cstring>

#include "CORE/PathUtils.h"

namespace {

constexpr const char* kDigestPrefix = "QRV_DB_ITEM";

}  // namespace

// The prefix is hashed ahead of the path, so the result differs from a plain MD5 of the path.
void CDatabaseItemList::digestOf(const std::string& path, uint8_t out[16])
{
    MD5Init(&context);
    MD5Update(&context, kDigestPrefix, uint32_t(std::strlen(kDigestPrefix)));
    MD5Update(&context, path.data(), uint32_t(path.size()));
    MD5Final(&context);
    std::memcpy(out, context.digest, 16);
}

database_item_t* CDatabaseItemList::addItem(const char* name, const char* path, int kind)
{
    const std::string itemPath = path ? path : "";
    uint8_t digest[16];
    digestOf(itemPath, digest);
    for (const auto& item : items) {
        if (std::memcmp(item->digest, digest, 16) == 0) {
            // A known path gains the new kind and keeps the old ones: flags 1 with kind 2 become
            // 3. The name passed in is ignored.
            item->kindFlags |= kind;
            return item.get();
        }
    }
    auto item = std::make_unique<database_item_t>();
    item->name = name ? name : "";
    item->path = itemPath;
    std::memcpy(item->digest, digest, 16);
    item->kindFlags = kind;
    item->reserved = 0;
    items.push_back(std::move(item));
    return items.back().get();
}

database_item_t* CDatabaseItemList::collect(const char* path, int kind)
{
    const char* itemPath = path ? path : "";
    std::string name = Core::get_file_title_str(itemPath) + Core::get_file_extension_str(itemPath);
    if (name.empty()) {
        name = itemPath;
        Core::convert_slashes_str(2, &name);
        // The root folder "/" would lose its only character and show no name at all.
        if (name.size() > 1 && name.back() == '/')
            name.pop_back();
    }
    return addItem(name.c_str(), itemPath, kind);
}

CDatabaseItemList& getDatabaseItemList()
{
    static CDatabaseItemList list;
    return list;
}
