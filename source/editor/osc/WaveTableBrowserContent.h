#pragma once

// The wavetable browser's content: its five entry lists, the index of every entry by id and a
// description of its pop-up menu. Built off the GUI thread from a snapshot of the expansion
// manager, then handed to the browser whole; nothing in it points at a view.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

class CExpansion;
class CExpansionManager;

// One entry the browser offers.
struct WaveTableBrowserEntry {
    static constexpr size_t kTextCapacity = 255;  // each text holds at most 254 characters

    bool basicShape = false;  // a row of the basic-shape table
    int32_t id = -1;          // position in the entry index; the menu tag of its item
    int32_t kind = 0;         // 0 shape, 1 sample, 2 wavetable, 3 granular
    char title[kTextCapacity] = {};
    // Relative folder and title, levels joined by '|', a '!' of a name shown as '/'.
    char menuPath[kTextCapacity] = {};
    char fullPath[kTextCapacity] = {};  // the file as the expansion lists it
    CExpansion* expansion = nullptr;    // kept alive by the content record; null for basic shapes
};

// One item of the pop-up menu as the content rebuild lays it out.
struct WaveTableMenuItem {
    enum Kind { kTitle, kEntry, kPathEntry, kSubMenu };

    Kind kind = kEntry;
    std::string text;  // the path of a path entry (levels joined by '|')
    int32_t tag = 0;
    bool checked = false;
    std::vector<WaveTableMenuItem> children;  // a sub-menu's items
};

// What the expansion manager lists, copied under its lock in one go.
struct WaveTableContentSnapshot {
    struct Record {
        CExpansion* expansion = nullptr;
        std::string path;    // the file, relative to the expansion's root
        std::string folder;  // the content folder it was listed from
    };

    // An expansion with the fields a refresh of the lists may rewrite, copied with them.
    struct Expansion {
        std::shared_ptr<CExpansion> expansion;
        uint32_t contentFlags = 0;
        std::string name;
    };

    // Sorted in the manager's expansion order; each is kept alive by the snapshot.
    std::vector<Expansion> expansions;
    const Expansion* factory = nullptr;  // into expansions
    std::vector<Record> shapes, samples, specialSamples, wavetables, granular;

    static WaveTableContentSnapshot take(CExpansionManager& manager);
};

struct WaveTableBrowserContent {
    // List nodes never move, so the index's pointers hold as long as the record.
    std::list<WaveTableBrowserEntry> shapes, samples, specialSamples, wavetables, granular;
    std::vector<WaveTableBrowserEntry*> index;
    std::vector<WaveTableMenuItem> menu;
    // The expansions the entries name, alive while the record is.
    std::vector<std::shared_ptr<CExpansion>> expansions;

    size_t size() const { return index.size(); }
};
