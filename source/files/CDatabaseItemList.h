#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CORE/MD5.h"

// One file-system location of the content browser's tree, known by the digest of its path.
struct database_item_t {
    std::string name;
    std::string path;
    uint8_t digest[16];
    int kindFlags;
    int reserved;
};

// The registry of tree locations: one item per path, kept until the process ends so that item
// pointers stay valid. Editor thread only (no lock).
class CDatabaseItemList {
public:
    CDatabaseItemList() = default;
    CDatabaseItemList(const CDatabaseItemList&) = delete;
    CDatabaseItemList& operator=(const CDatabaseItemList&) = delete;

    // The item of the path (the first name it was added under stays), created when new; the
    // kind is ORed into its flags.
    database_item_t* addItem(const char* name, const char* path, int kind);
    // addItem with the path's file name as the display name; a folder path ending in a
    // separator is named after the path without it ("C:\" is "C:", "/" stays "/").
    database_item_t* collect(const char* path, int kind);

    size_t size() const { return items.size(); }

private:
    void digestOf(const std::string& path, uint8_t out[16]);

    std::vector<std::unique_ptr<database_item_t>> items;
    MD5Context context{};
};

// The process-wide list.
CDatabaseItemList& getDatabaseItemList();
