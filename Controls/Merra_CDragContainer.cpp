#include "Controls/Merra_CDragContainer.h"

#include <strings.h>

#include <cstring>

#include "CORE/PathUtils.h"
#include "Controls/Merra_HostRegionDrag.h"
#include "platform/gui/dnd/DragData.h"

namespace Merra {

namespace {

// From the first dot of the whole path, ignoring ASCII case.
bool isShortcutPath(const char* path)
{
    const char* dot = std::strchr(path, '.');
    return dot && strcasecmp(dot, ".lnk") == 0;
}

}  // namespace

CDragContainer::CDragContainer(gui::DragData* data) : data_(data)
{
    if (!data_)
        return;
    if (data_->hasFiles())
        count_ = data_->getFileCount();
    else if (data_->hasText())
        count_ = 1;
}

CDragContainer::~CDragContainer() = default;

void* CDragContainer::first(int32_t& size, int32_t& type)
{
    nextIndex_ = 0;
    return next(size, type);
}

void* CDragContainer::next(int32_t& size, int32_t& type)
{
    if (!data_) {
        type = kDragNone;
        return nullptr;
    }
    item_.reset();
    size = 0;
    type = getType();
    if (type == kDragFilePath) {
        const char* path = data_->getFilePath(nextIndex_++);
        if (!path)
            return nullptr;
        std::string chosen = path;
        std::string target;
        if (isShortcutPath(path) && gui::resolveShortcut(path, target))
            chosen = target;
        // A path too long for the buffers would be cut into another file's name: it is
        // handed on whole instead.
        item_.reset(new uint8_t[chosen.size() + 1]);
        std::memcpy(item_.get(), chosen.c_str(), chosen.size() + 1);
        size = int32_t(chosen.size());
        return item_.get();
    }
    if (type == kDragText) {
        if (nextIndex_++ != 0)
            return nullptr;
        size_t bytes = 0;
        const uint8_t* text = data_->getTextBytes(bytes);
        if (!text || bytes == 0)
            return nullptr;
        item_.reset(new uint8_t[bytes + 1]);
        std::memcpy(item_.get(), text, bytes);
        item_[bytes] = 0;
        size = int32_t(bytes);
        return item_.get();
    }
    return nullptr;
}

int32_t CDragContainer::getType() const
{
    if (!data_)
        return kDragNone;
    if (data_->hasFiles())
        return kDragFilePath;
    if (data_->hasText())
        return kDragText;
    return kDragUnknown;
}

int32_t CDragContainer::getCount() const { return count_; }

std::string CDragContainer::getItemText(int32_t index)
{
    int32_t size = 0, type = 0;
    const void* item = first(size, type);
    if (index < getCount())
        for (int32_t i = 0; i < index && item; ++i)
            item = next(size, type);
    if (!item)
        return {};
    // Items carry their size; a text item may hold no terminator of its own.
    const char* text = static_cast<const char*>(item);
    return std::string(text, strnlen(text, size_t(size > 0 ? size : 0)));
}

bool CDragContainer::matchFileExtension(CDragContainer* payload, const char* list, bool resultForModulation,
                                        bool resultForMidi)
{
    if (!payload || payload->getCount() <= 0)
        return false;
    int32_t size = 0, kind = 0;
    const char* item = static_cast<const char*>(payload->first(size, kind));
    if (kind == kDragModulationSource)
        return resultForModulation;
    if (kind == kDragMidiAssignment)
        return resultForMidi;
    if (!list || !item || (kind != kDragFilePath && kind != kDragText && kind != kDragInternalText))
        return false;
    std::string name(item, strnlen(item, size_t(size > 0 ? size : 0)));
    std::string regionFile;
    if (kind == kDragText && parseHostRegionDrag(name.c_str(), regionFile, nullptr, nullptr))
        name = regionFile;
    return Core::has_extension(name.c_str(), list);
}

}  // namespace Merra
