#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CORE/CBaseObject.h"

namespace gui {
class DragData;
}

namespace Merra {

// Type codes of drag items.
using DragPayloadType = int32_t;
constexpr DragPayloadType kDragFilePath = 0;
constexpr DragPayloadType kDragText = 1;
constexpr DragPayloadType kDragModulationSource = 1000;
constexpr DragPayloadType kDragInternalText = 1024;
constexpr DragPayloadType kDragMidiAssignment = 2048;
constexpr DragPayloadType kDragUnknown = -1;
constexpr DragPayloadType kDragNone = -2;

// The payload of a drag as the views see it: items of bytes with a size and a type code,
// read one after the other. The base class reads what another application drags over the
// window (files before text); drags from inside the editor use derived containers. GUI thread.
class CDragContainer : public CBaseObject {
public:
    // Longest path taken, terminator included.
    static constexpr size_t kPathBytes = 1024;

    explicit CDragContainer(gui::DragData* data = nullptr);
    ~CDragContainer() override;

    // Restarts at the first item; then as next.
    virtual void* first(int32_t& size, int32_t& type);
    // The next item, or null after the last; valid until the next first/next call.
    virtual void* next(int32_t& size, int32_t& type);
    virtual int32_t getType() const;
    virtual int32_t getCount() const;
    // The item at the index as text; an index at or beyond the count gives the first item,
    // a missing item an empty text.
    virtual std::string getItemText(int32_t index);

    // Whether a view that takes the '|'-separated file extensions takes the drag. Only the first
    // item is judged; a host's audio region is judged by its file. Modulation-source and MIDI
    // assignment drags answer the two flags, whatever the list. Without a list or an item, false.
    static bool matchFileExtension(CDragContainer* payload, const char* list, bool resultForModulation,
                                   bool resultForMidi);

    gui::DragData* getData() const { return data_; }

private:
    gui::DragData* data_;  // not owned: valid for the drag
    int32_t count_ = 0;
    int32_t nextIndex_ = 0;
    std::unique_ptr<uint8_t[]> item_;
};

}  // namespace Merra
