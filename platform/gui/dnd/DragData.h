#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gui {

// What another application drags over our window: files (UTF-8 paths) and/or one block of
// text bytes, as the platform's drag protocol delivered them. Valid for the length of the drag.
class DragData {
public:
    virtual ~DragData() = default;
    virtual bool hasFiles() const = 0;
    virtual int32_t getFileCount() const = 0;
    // Null past the last file.
    virtual const char* getFilePath(int32_t index) const = 0;
    virtual bool hasText() const = 0;
    // The text bytes as the source gave them; null and 0 without text.
    virtual const uint8_t* getTextBytes(size_t& size) const = 0;
};

// A drag payload held in memory: what the drop protocol filled in, or a test's script.
class MemoryDragData : public DragData {
public:
    void addFile(std::string path) { files_.push_back(std::move(path)); }
    void setText(const void* bytes, size_t size)
    {
        const auto* first = static_cast<const uint8_t*>(bytes);
        text_.assign(first, first + size);
        textSet_ = true;
    }
    void clear()
    {
        files_.clear();
        text_.clear();
        textSet_ = false;
    }

    bool hasFiles() const override { return !files_.empty(); }
    int32_t getFileCount() const override { return int32_t(files_.size()); }
    const char* getFilePath(int32_t index) const override
    {
        return index >= 0 && size_t(index) < files_.size() ? files_[size_t(index)].c_str() : nullptr;
    }
    bool hasText() const override { return textSet_; }
    const uint8_t* getTextBytes(size_t& size) const override
    {
        size = text_.size();
        return text_.empty() ? nullptr : text_.data();
    }

private:
    std::vector<std::string> files_;
    std::vector<uint8_t> text_;
    bool textSet_ = false;
};

// Resolves a shortcut file to its target. Linux desktops have no such files, so nothing is
// found and the caller keeps the path.
bool resolveShortcut(const char* path, std::string& target);

}  // namespace gui
