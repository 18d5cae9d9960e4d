#pragma once

#include <cstdint>

class CBasicModule;
class CQuorvel;
struct mod_source_t;
struct mod_target_t;
struct ModTargetNaming;

using ModBlockCallback = void (*)(int32_t frames, void* argument);
using ModSourceHook = void (*)(mod_source_t* source);
using ModVoiceStartHook = void (*)(mod_source_t* source, int32_t voice, int32_t triggerArgument);
using ModVoiceEndHook = void (*)(mod_source_t* source, int32_t voice);
using ModTargetCallback = void (*)(mod_target_t* target);
// Shows where a source can be dragged from; the argument is the one stored beside it.
using ModLocateCallback = void (*)(mod_source_t* source, void* argument);

// One modulation source as a module offers it to the matrix. Created zero-filled by
// createModSource, owned by the handler once registered; the module keeps a plain reference.
struct mod_source_t {
    static constexpr int32_t kNameCapacity = 64;

    char name[kNameCapacity];  // stored in presets, found by the lookups
    char displayName[kNameCapacity];
    float* values;  // one global value, or per voice slot 0..79 with the global slot 80
    void* callbackArgument;
    int32_t kindArgument;  // the module's own number; the matrix keeps it unread
    uint8_t perVoice;
    int32_t* voiceIndex;  // the voice slot a global target takes; none means slot 0
    CBasicModule* owner;  // its active state decides whether the source is offered
    ModBlockCallback blockCallback;  // run once per evaluated block while the source is routed
    int32_t orderNumber;  // position among its group's members in menus
    uint8_t enabled;      // 0: not compiled into routes
    int32_t guiSortIndex;
    int32_t moduleKind;  // 14 marks a macro
    int32_t moduleIndex;
    int32_t parameterId;
    int32_t useCount;  // slots that hold the source
    ModSourceHook firstUseHook;
    ModSourceHook lastReleaseHook;
    ModVoiceStartHook voiceStartHook;
    ModVoiceEndHook voiceEndHook;
    char aliasName[kNameCapacity];  // a second name the lookups accept when not empty
    // Installed by the editor view that offers the source for dragging; none by default.
    ModLocateCallback locateCallback;
    void* locateArgument;
};

// A target's name: text in its record's own block, of a room fixed when the record is made, so
// that a short name keeps no whole field resident. A rewrite stays in place (cut to the room):
// a reader on another thread always holds a terminated text.
class ModTargetText {
public:
    ModTargetText() = default;  // empty, no room

    operator const char*() const { return text_ ? text_ : ""; }
    const char* c_str() const { return *this; }
    // Characters it can keep, its terminator excluded.
    int32_t room() const { return room_; }
    // Cut to the room; the rest of the room is cleared.
    void assign(const char* text);

private:
    friend mod_target_t* createModTarget(CBasicModule*, const char*, const char*, float*, void*, int32_t, int32_t,
                                         ModTargetCallback, const ModTargetNaming&);
    char* text_ = nullptr;
    int32_t room_ = 0;
};

// One modulatable parameter. The matrix writes the sum of the mode-0 routes into the value
// array and of the mode-1 routes into the offset array (one float, or 80 per-voice floats);
// how they combine with the parameter is the module's business.
struct mod_target_t {
    static constexpr int32_t kNameCapacity = 128;
    static constexpr int32_t kDisplayNameCapacity = 256;
    static constexpr int32_t kAliasCapacity = 64;

    ModTargetText name;  // stored in presets
    ModTargetText displayName;
    int32_t kindArgument;  // -1 for most; a slot-strength target's slot index
    int32_t orderNumber;
    float* values;
    float* offsets;  // may be none
    int32_t defaultSlotMode;  // the mode a slot routed here takes without a stored one
    void* userData;
    uint8_t perVoice;
    CBasicModule* owner;
    ModTargetCallback changeCallback;  // after the matrix wrote or cleared the target's values
    CQuorvel* core;  // set at registration
    // The largest excursion the audio thread posted since the editor last read it; -1000
    // once the editor has read it.
    float shownPeakValue;
    float shownPeakOffset;
    ModTargetText aliasName;  // a second name the lookups accept when not empty
    // The amounts the editor showed last (offset, value), kept while nothing new is posted.
    float lastShownOffset;
    float lastShownValue;

    // Which module parameter the target is (-1 each at creation); findTarget looks targets up by
    // it. Only the setters write it, so a handler's lookup index learns of every change to a
    // registered target.
    int32_t moduleKind() const { return moduleKind_; }
    int32_t moduleIndex() const { return moduleIndex_; }
    int32_t parameterId() const { return parameterId_; }
    void setModuleKind(int32_t kind);
    void setModuleIndex(int32_t index);
    void setParameterId(int32_t parameter);
    void setModuleAddress(int32_t kind, int32_t index, int32_t parameter);

private:
    friend class CModHandler;
    void addressChanged();

    int32_t moduleKind_;
    int32_t moduleIndex_;
    int32_t parameterId_;
    int32_t listings_;  // how many handler lists hold the target
};

// Counts the changes to registered targets' module addresses: a lookup index built at one
// count is stale at any other.
uint64_t modTargetAddressChanges();

// Multi-character module kinds of targets that are not module parameters.
constexpr int32_t kModKindMacro = 14;
constexpr int32_t kModKindSlotStrength = 0x6D6D78;  // 'mmx'
constexpr int32_t kModKindEffect = 0x6678;          // 'fx'

// Null when memory runs out. Names are cut to their fields.
mod_source_t* createModSource(CBasicModule* owner, const char* name, const char* displayName, float* values,
                              void* callbackArgument, int32_t kindArgument, int32_t orderNumber,
                              ModBlockCallback blockCallback);
// What a target's names take besides the two it is made with. Each name keeps the room of its
// text (at most its capacity less the terminator); a name rewritten later (a macro's or a slot
// strength's shown name, an effect slot's targets) asks for the room of the longest it takes.
struct ModTargetNaming {
    const char* alias = nullptr;
    int32_t nameRoom = 0;
    int32_t displayRoom = 0;
};

// Null when no value array is given or memory runs out. Names are cut to their fields'
// capacities.
mod_target_t* createModTarget(CBasicModule* owner, const char* name, const char* displayName, float* values,
                              void* userData, int32_t kindArgument, int32_t orderNumber,
                              ModTargetCallback changeCallback, const ModTargetNaming& naming = {});
// Calls the source's locate callback; nothing for none.
void locateModSource(mod_source_t* source);
// Frees a block of the creation functions; nothing for none.
void safeFree(void* block);
