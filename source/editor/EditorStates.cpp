#include "source/editor/EditorStates.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "CORE/CDataStore.h"
#include "source/editor/CQuorvelEditor.h"

namespace {

constexpr size_t kStateNameBuffer = editor_state_t::kNameBytes;
constexpr int32_t kStateValueBytes = 4;
constexpr const char* kStatesFolder = "EDITOR_STATES";

// printf rules into a buffer of kStateNameBuffer bytes; a longer name is cut.
void formatStateName(char (&name)[kStateNameBuffer], const char* format, va_list arguments)
{
    std::vsnprintf(name, sizeof(name), format, arguments);
}

bool sameName(const editor_state_t& record, const char* name)
{
    return std::strncmp(record.name, name, CEditorStateList::kMaxNameLength) == 0;
}

}  // namespace

editor_state_t* CEditorStateList::findLocked(const char* name) const
{
    for (const std::unique_ptr<editor_state_t>& record : records_)
        if (sameName(*record, name))
            return record.get();
    return nullptr;
}

editor_state_t* CEditorStateList::createLocked(int32_t length, const char* name)
{
    auto record = std::make_unique<editor_state_t>();
    std::memcpy(record->name, name, strnlen(name, kMaxNameLength));
    record->length = std::max(length, 0);
    record->data = std::make_unique<uint8_t[]>(size_t(record->length) + 1);
    records_.push_back(std::move(record));
    return records_.back().get();
}

void CEditorStateList::set(const void* data, int32_t length, const char* name)
{
    if (!name)
        return;
    std::lock_guard<std::mutex> guard(lock_);
    editor_state_t* record = findLocked(name);
    if (!record)
        record = createLocked(length, name);
    if (data && length > 0)
        std::memcpy(record->data.get(), data, size_t(std::min(length, record->length)));
}

void CEditorStateList::setByte(uint8_t value, const char* name)
{
    if (!name)
        return;
    std::lock_guard<std::mutex> guard(lock_);
    editor_state_t* record = findLocked(name);
    if (!record)
        record = createLocked(1, name);
    if (record->length > 0)
        record->data[0] = value;
}

const editor_state_t* CEditorStateList::get(void* output, const char* name) const
{
    if (!name)
        return nullptr;
    std::lock_guard<std::mutex> guard(lock_);
    const editor_state_t* record = findLocked(name);
    if (record && output && record->length > 0)
        std::memcpy(output, record->data.get(), size_t(record->length));
    return record;
}

bool CEditorStateList::read(void* output, size_t capacity, const char* name) const
{
    if (!name)
        return false;
    std::lock_guard<std::mutex> guard(lock_);
    const editor_state_t* record = findLocked(name);
    if (!record)
        return false;
    if (output)
        std::memcpy(output, record->data.get(), std::min(size_t(record->length), capacity));
    return true;
}

size_t CEditorStateList::size() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return records_.size();
}

const editor_state_t* CEditorStateList::at(size_t index) const
{
    std::lock_guard<std::mutex> guard(lock_);
    return index < records_.size() ? records_[index].get() : nullptr;
}

void CEditorStateList::save(Core::CDataStore* store) const
{
    if (!store)
        return;
    store->set_folder("%s", kStatesFolder);
    std::lock_guard<std::mutex> guard(lock_);
    for (const std::unique_ptr<editor_state_t>& record : records_) {
        const uint32_t size = uint32_t(record->length);
        if (!store->update_data(record->name, record->data.get(), size))
            store->set_data(record->name, record->data.get(), size);
    }
}

void CEditorStateList::load(Core::CDataStore* store)
{
    if (!store)
        return;
    store->set_folder("%s", kStatesFolder);
    std::lock_guard<std::mutex> guard(lock_);
    for (const std::unique_ptr<editor_state_t>& record : records_) {
        std::memset(record->data.get(), 0, size_t(record->length));
        void* stored = nullptr;
        uint32_t size = 0;
        store->get_data(record->name, &stored, &size);
        if (stored && size == uint32_t(record->length))
            std::memcpy(record->data.get(), stored, size);
    }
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
    editor->getEditorStates().read(value, kStateValueBytes, name);
}

}  // namespace Merra
