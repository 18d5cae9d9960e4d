#pragma once

#include <cstdint>
#include <initializer_list>

class CQuorvelParam;
struct param_descriptor_t;

// Every display-text buffer a display callback writes into holds this many bytes.
constexpr int32_t kParamTextCapacity = 128;

// Display flags of a display callback; combinable.
enum ParamDisplayFlags : int32_t {
    kParamDisplayName = 1,       // the name format and a blank first
    kParamDisplayShortName = 2,  // the short-name format and a blank first
    kParamDisplayDecimals = 8,
    kParamDisplayUnit = 16,  // the unit after the number; the host's texts ask for it
};

// Law flags of a descriptor (and of the parameter's flag word).
enum ParamLawFlags : int32_t {
    kParamLawSquare = 4,
    kParamLawCubic = 8,
};

// How the engine reads a parameter's value. A stepped parameter is played at a whole step, and
// the host and the saved state must hold that step rather than a value between two.
enum ParamStepping : uint8_t {
    kParamContinuous = 0,
    kParamWholeSteps = 1,  // the plain value cut to a whole number after a margin of 0.02 (16.99 is 17)
    kParamSwitch = 2,      // on (the maximum) above the middle of the range, else off
};

// Writes the display text of a plain value (in the parameter's own units, min..max) into a
// buffer of kParamTextCapacity bytes. The parameter may be null when a module formats a value
// of its own table.
using ParamDisplayCallback = void (*)(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
// The plain value a typed text stands for.
using ParamParseCallback = float (*)(const char* text, CQuorvelParam* parameter, const param_descriptor_t* descriptor);

// One parameter of a module's table: formats of its four names, range, the value a new
// parameter or a module reset takes (initial) and the value the host is told and a state without
// the parameter gives it (default), display kind and callbacks. Filled once at start, never
// changed afterwards.
struct param_descriptor_t {
    const char* idFormat;         // printed with the instance (0-based), "FLT_%2i_Type"
    const char* nameFormat;       // printed with the instance + 1
    const char* shortNameFormat;
    const char* longNameFormat;
    const char* unitText;  // left null unless a table sets it
    float minValue;
    float maxValue;
    float initialValue;
    float defaultValue;
    int32_t displayKind;  // 1 integer, 2 signed integer, 4 pan, 6 percent, 7 ms, 8 Hz, 9 dB, 10 on/off
    int32_t moduleParamId;  // the ordinal: position in the module's table
    uint8_t isAutomatable;
    int32_t auxCode;  // the target order word some tables set; 0 unless set
    int32_t lawFlags;
    ParamDisplayCallback displayCallback;
    ParamParseCallback parseCallback;
    int32_t numericId;  // a number some tables set after filling; 0 unless set
    const char* aliasText;  // a second name some tables give their modulation targets; null unless set
    ParamStepping stepping;  // continuous unless a table marks the row

    void clear();

    // The plain value of a normalised one under the descriptor's range and law.
    float toPlain(float normalized) const;
    // The normalised value of a plain one, limited to 0..1; 0 for an empty range.
    float toNormalized(float plain) const;
    // The normalised value of the step the engine plays for a normalised value; a continuous
    // parameter's value as it is. Not a number counts as the minimum, as in the modules.
    float steppedNormalized(float normalized) const;
};

// Clears the record, then stores the arguments; null callbacks become the default display and
// parse texts.
void initParamDescriptor(param_descriptor_t* descriptor, const char* idFormat, const char* nameFormat,
                         const char* shortNameFormat, const char* longNameFormat, float minValue, float maxValue,
                         float initialValue, float defaultValue, int32_t displayKind, int32_t moduleParamId,
                         bool isAutomatable, ParamDisplayCallback displayCallback, ParamParseCallback parseCallback,
                         int32_t lawFlags);

// One row of a module's table as its source lists it; the fields after lawFlags are the
// extras a table sets after initParamDescriptor.
struct ParamDescriptorRow {
    const char* idFormat;
    const char* nameFormat;
    const char* shortNameFormat;
    const char* longNameFormat;
    float minValue;
    float maxValue;
    float initialValue;
    float defaultValue;
    int32_t displayKind;
    int32_t moduleParamId;
    bool isAutomatable;
    ParamDisplayCallback displayCallback;
    ParamParseCallback parseCallback;
    int32_t lawFlags;
    int32_t auxCode;
    int32_t numericId;
    const char* aliasText;
    const char* unitText;
};

// Fills count descriptors from their rows through initParamDescriptor, then sets the extras.
void fillParamDescriptors(param_descriptor_t* table, const ParamDescriptorRow* rows, int32_t count);

// A row of a table that the engine plays in steps.
struct ParamSteppedRow {
    int32_t row;
    ParamStepping stepping;
};

// A module's descriptors, filled once from its rows (a table's accessor keeps one as a static),
// with the stepped rows marked.
template <int32_t N>
struct ParamDescriptorTable {
    param_descriptor_t rows[N];
    explicit ParamDescriptorTable(const ParamDescriptorRow (&source)[N],
                                  std::initializer_list<ParamSteppedRow> stepped = {})
    {
        fillParamDescriptors(rows, source, N);
        for (const ParamSteppedRow& mark : stepped)
            if (mark.row >= 0 && mark.row < N)
                rows[mark.row].stepping = mark.stepping;
    }
};

// The display text every descriptor without its own callback uses (the parameter may be null:
// then no name is written).
void defaultParamDisplayText(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
// As above for a descriptor without a parameter object.
void formatDefaultParamText(char* buffer, const param_descriptor_t* descriptor, float value, int32_t flags);
// Commas read as points; the leading decimal number, 0 when there is none; percent kinds take
// it as percent.
float defaultParamParseText(const char* text, CQuorvelParam* parameter, const param_descriptor_t* descriptor);

// The descriptor's identifier printed with one argument (the module index), at most 63
// characters; the buffer holds 64 bytes.
void formatParamIdentifier(char* buffer, const param_descriptor_t* descriptor, int32_t index);
