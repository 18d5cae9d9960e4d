#pragma once

#include "framework/ParameterProperty.h"

class CInsertFX;

// A length parameter of an effect, in milliseconds, that also takes a note division as typed
// text ("1/4", "1/8T", "1/2D"): the division is converted once, at the owner's tempo of that
// moment. The owner creates, registers and deletes it.
class CParameterProperty : public Ostra::ParameterProperty {
public:
    CParameterProperty() = default;
    ~CParameterProperty() override;

    // A number sets that number; a text with "/" sets the length of the division it names
    // (blanks ignored), or changes nothing when it names none.
    void parseText(const char* text) override;
    // Tells every listener once with the current value, e.g. after a tempo change.
    void notifyAllListeners() { notifyListeners(nullptr); }

    CInsertFX* owner = nullptr;
};

// Note divisions as lengths at a tempo: 33 rows, searched in table order.
namespace NoteDivision {

constexpr int kNumRows = 33;

int numRows();
const char* nameOf(int row);
// Milliseconds at the tempo (beats per minute); 0 at tempo 0.
float lengthOf(int row, float bpm);
// The first row whose name equals the text byte for byte, or -1.
int findByName(const char* name);
// The first row whose length lies within 1.5 % of the milliseconds, or -1.
int findByLength(float ms, float bpm);

}  // namespace NoteDivision

// Display callbacks of length and rate parameters; context is the owning CInsertFX. The text
// is a division name when one matches at the owner's tempo, else the value with its unit.
void formatTimeOrDivision(Ostra::ParameterProperty* property, float ms, char* out, bool withUnit, void* context);
void formatFrequencyOrDivision(Ostra::ParameterProperty* property, float hz, char* out, bool withUnit,
                               void* context);
