#pragma once

// Saving the drum kit or the drum sequence to a file from the editor's menus: a name asked in a
// save dialog when there is none, the question before a file is written over, and the written
// file told to the frame. GUI thread.

#include <cstdint>
#include <string>

class CQuorvel;

namespace Merra {

class CView;

class CDrumFileSaver {
public:
    enum Kind : int32_t { kDrumKit, kSequence };

    CDrumFileSaver(Kind kind, CQuorvel* core) : kind_(kind), core_(core) {}

    // Whether "Save" may write back to the current kit or sequence: its name resolves to an
    // existing file of this kind.
    bool canSaveCurrent() const;
    // The current name, when "Save" may write it; otherwise the dialog of "Save as".
    void saveCurrent(CView* owner);
    // Null asks for a name. An existing file is only written after the user agreed.
    void save(CView* owner, const char* name);
    void onOverwriteConfirmed(int32_t button);

    const std::string& getRememberedPath() const { return rememberedPath_; }

private:
    std::string currentName() const;
    std::string askForName(CView* owner) const;
    void write();

    Kind kind_;
    CQuorvel* core_;
    CView* owner_ = nullptr;
    std::string rememberedPath_;
};

}  // namespace Merra
