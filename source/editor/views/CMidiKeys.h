#pragma once

// The piano keyboard at the bottom of the editor: shows the keys sounding on the shown MIDI
// channel and plays notes with the mouse, gliding across keys while the button is held. Drawn
// from three skin strips with one row per key shape. GUI thread, except setKeyOn and setKeyOff.

#include <atomic>
#include <cstdint>

#include "source/engine/IMidiKeysDisplay.h"
#include "lib/Merra_CControl.h"

class CQuorvel;

namespace Merra {

class CBitmap;

class CMidiKeys : public CControl, public IMidiKeysDisplay {
public:
    static constexpr int32_t kKeyRecords = 129;
    static constexpr int32_t kChannels = 16;
    static constexpr int32_t kNotes = 128;
    // The row of a white key without a notch for a black key above it.
    static constexpr int32_t kPlainWhiteRow = 12;

    // What the keyboard is built from; the bitmaps stay the caller's (the keyboard takes its own
    // references).
    struct CInfo {
        int32_t id = 0;
        CRect rect;
        CQuorvel* core = nullptr;
        int32_t heightOfOne = 0;
        CBitmap* normal = nullptr;
        CBitmap* pressed = nullptr;
        CBitmap* pressed2 = nullptr;
        int32_t numKeys = 0;
        int32_t startKey = 0;
        CBitmap* grey[3] = {};  // normal, pressed, second pressed of disabled keys
        CMidiKeys* keyboard = nullptr;

        // Builds the keyboard, keeps it here and returns it.
        CMidiKeys* create();
    };

    struct key_t {
        uint8_t pressed = 0;
        CRect rect{-10, -10, -1, -1};  // parent's coordinates once laid out
        double sourceX = 0.0;
        double sourceY = 0.0;
        uint8_t enabled = 1;
    };

    // Lays the keys out from the record and the skin's "keys." values and attaches itself to the
    // core. A first key outside 0..127 is clamped into it, the count to the keys left above it.
    explicit CMidiKeys(const CInfo& info);
    // Not attached to the core: the original stays its keyboard.
    CMidiKeys(const CMidiKeys& other);
    CMidiKeys& operator=(const CMidiKeys&) = delete;
    // Detaches from the core under its processing lock when the core shows this keyboard.
    ~CMidiKeys() override;

    // Any thread, the audio thread too: writes the key's byte and raises the redraw request,
    // which the next idle pass turns into a redraw. Channels outside 0..15 and notes outside
    // 0..127 are ignored.
    void setKeyOn(int32_t channel, int32_t key) override;
    void setKeyOff(int32_t channel, int32_t key) override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CMidiKeys(*this); }
    const char* getClassName() const override { return "CMidiKeys"; }

    // The key under the point (black keys first), -1 for none.
    int32_t keyAt(const CPoint& where) const;
    // Whether the key-state table holds the note as sounding on the channel.
    bool isKeyOn(int32_t channel, int32_t note) const;
    const key_t& getKey(int32_t note) const { return keys_[note]; }
    int32_t getNumKeys() const { return numKeys_; }
    int32_t getStartKey() const { return startKey_; }
    int32_t getShownChannel() const { return shownChannel_; }
    int32_t getCurrentKey() const { return currentKey_; }
    bool isDragging() const { return dragging_ != 0; }
    // A key call since the last idle pass asks for a redraw.
    bool isRedrawRequested() const { return redrawRequested_.load(std::memory_order_acquire); }
    CQuorvel* getCore() const { return core_; }
    // The horizontal shift of the note's drawing.
    double octaveShift(int32_t note) const;
    // The bitmap a key is drawn with now (pressed, second pressed or normal; grey when disabled).
    CBitmap* bitmapForKey(int32_t note) const;

private:
    static bool isBlack(int32_t note);
    void layout(const CRect& white, const CRect& black, const int32_t* blackOffsets, int32_t widthOfOne);
    void setKey(int32_t channel, int32_t key, uint8_t on);
    void drawKey(CDrawContext* context, int32_t note);
    void playNote(int32_t note);
    void releaseNote(int32_t note);

    key_t keys_[kKeyRecords];
    CRect whiteSize_;
    CRect blackSize_;
    int32_t blackOffsets_[12] = {};
    int32_t heightOfOne_ = 0;
    int32_t widthOfOne_ = 0;
    CQuorvel* core_ = nullptr;
    CBitmap* bitmaps_[6] = {};  // normal, pressed, second pressed, then their grey forms
    int32_t numKeys_ = 0;
    int32_t startKey_ = 0;
    uint8_t dragging_ = 0;
    // Written by the core's note paths on any thread, read by drawing without a lock.
    std::atomic<uint8_t> table_[kChannels][kNotes] = {};
    int32_t shownChannel_ = 0;
    int32_t currentKey_ = -1;
    int32_t octaveOffset_ = 0;
    std::atomic<bool> redrawRequested_{false};
};

}  // namespace Merra
