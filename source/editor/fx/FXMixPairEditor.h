#pragma once

#include <cstdint>

#include "source/editor/fx/CFXGenericEditor.h"
#include "source/editor/fx/FXMixPair.h"

namespace Merra {

// An effect editor whose mix dial and value box the send rack takes away: on an insert slot it
// shows the labels of group 1, in the send rack those of group 2 and no mix pair. The base's
// send flag stays clear.
class FXMixPairEditor : public CFXGenericEditor {
public:
    explicit FXMixPairEditor(CInsertFX* effect) : CFXGenericEditor(effect) {}

    void setSendMode(bool sendMode) override;
    bool removeAll(bool withForget = true) override;

    CControl* getMixDial() const { return mix_.dial; }
    Merra_TextEdit* getMixTextBox() const { return mix_.textBox; }

protected:
    // The mix dial, then its value box, over the effect parameter.
    void addMixPair(const char* dialKey, const char* textKey, int32_t parameter);
    // The insert slot's labels.
    void showInsertLabels();

private:
    FXMixPair mix_;
};

}  // namespace Merra
