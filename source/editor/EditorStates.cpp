#include "source/editor/EditorStates.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "source/editor/CQuorvelEditor.h"

namespace {

constexpr size_t kStateNameBuffer = 256;
constexpr int32_t kStateValueBytes = 4;

// printf rules into a buffer of kStateNameBuffer bytes; a longer name is cut.
void formatStateName(char (&name)[kStateNameBuffer], const char* format, va_list arguments)
{
    std::vsnprintf(name, sizeof(name), format, arguments);
}

std::string boundedName(const char* name)
{
    if (!name)
        return {};
    return std::string(name, strnlen(name, CEditorStateList::kMaxNameLength));
}

}  // namespace

void CEditorStateList::set(const void* data, int32_t length, const char* name)
{
    const std::string key = boundedName(name);
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::vector<uint8_t> block;
    if (bytes && length > 0)
        block.assign(bytes, bytes + length);
    for (Entry& entry : entries_)
        if (entry.name == key) {
            entry.data = std::move(block);
            return;
        }
    entries_.push_back({key, std::move(block)});
}

const CEditorStateList::Entry* CEditorStateList::find(const char* name) const
{
    const std::string key = boundedName(name);
    for (const Entry& entry : entries_)
        if (entry.name == key)
            return &entry;
    return nullptr;
}

namespace Merra {

void storeEditorState(CQuorvelEditor* editor, const void* value, const char* format, ...)
{
    if (!editor || !format)
        return;
    char name[kStateNameBuffer];
    va_list arguments;
    va_start(arguments, format);
    formatStateName(name, format, arguments);
    va_end(arguments);
    editor->setEditorState(value, kStateValueBytes, name);
}

void restoreEditorState(CQuorvelEditor* editor, void* value, const char* format, ...)
{
    if (!editor || !format)
        return;
    char name[kStateNameBuffer];
    va_list arguments;
    va_start(arguments, format);
    formatStateName(name, format, arguments);
    va_end(arguments);
    // A preset may hold a block of any length under the name; the value has room for 4 bytes.
    const CEditorStateList::Entry* entry = editor->getEditorState(nullptr, name);
    if (!entry || !value || entry->data.empty())
        return;
    std::memcpy(value, entry->data.data(), std::min<size_t>(entry->data.size(), kStateValueBytes));
}

}  // namespace Merra
