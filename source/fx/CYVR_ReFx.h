#pragma once

#include <cstdint>

#include "source/fx/CReverbBase.h"

// How the vintage room and reverb effects drive an algorithmic reverb: block processing, rate,
// block size, clearing, the tail query and eleven numbered parameters. Operations in slot order.
class IYVR_ReFx {
public:
    virtual void clear() = 0;
    virtual void reset() = 0;
    virtual void setSampleRate(float rate) = 0;
    // Not real-time: the engine reallocates its buffers.
    virtual void setBlockSize(int32_t frames) = 0;
    virtual float getSampleRate() = 0;
    virtual int32_t getBlockSize() = 0;
    // Channel pairs; the inputs may be the output buffers.
    virtual void processAdd(float** inputs, float** outputs, int32_t frames) = 0;
    virtual void processReplace(float** inputs, float** outputs, int32_t frames) = 0;
    virtual void setParameter(int32_t number, float value) = 0;
    virtual float getParameter(int32_t number) = 0;
    virtual bool isTailRunning() = 0;
    virtual void resetTail() = 0;
    virtual ~IYVR_ReFx() = default;
};

// The reverb adapter over one algorithmic reverb engine; it adds no sound of its own. Parameters
// (the getters read back in the same units): 0 dry and 1 wet level (linear), 2 decay in s held
// to the room type's maximum, 3 pre-delay in ms, 4 damping in Hz, 5 size on a 2..43 scale,
// 6 modulation 0..1, 7 low and 8 high cut-off in Hz (off at or below 20 and at or above 20,000),
// 9 room type 0..2, 10 quality (on from 0.5).
//
// Without an engine (it failed its initialisation) the setters do nothing, the getters give 0,
// processAdd adds nothing, processReplace passes the inputs through and the tail counts as
// running.
class CYVR_ReFx final : public IYVR_ReFx {
public:
    enum Parameter : int32_t {
        kDry = 0,
        kWet,
        kDecay,
        kPreDelay,
        kDamping,
        kSize,
        kModulation,
        kLowCut,
        kHighCut,
        kRoomType,
        kQuality,
        kNumParameters
    };

    using Setter = void (*)(CYVR_ReFx& adapter, float value);
    using Getter = float (*)(CYVR_ReFx& adapter);

    // Not real-time. The engine comes from the factory with the quality switch on; null only when
    // the adapter itself cannot be allocated.
    static CYVR_ReFx* create(float sampleRate, int32_t blockSize, ReverbEngineFactory factory = createReverbEngine);
    static void destroy(CYVR_ReFx* adapter);

    void clear() override;
    void reset() override;
    void setSampleRate(float rate) override;
    void setBlockSize(int32_t frames) override;
    float getSampleRate() override;
    int32_t getBlockSize() override;
    void processAdd(float** inputs, float** outputs, int32_t frames) override;
    void processReplace(float** inputs, float** outputs, int32_t frames) override;
    // Numbers outside 0..10 are ignored (and read 0).
    void setParameter(int32_t number, float value) override;
    float getParameter(int32_t number) override;
    bool isTailRunning() override;
    void resetTail() override;
    ~CYVR_ReFx() override;

    CReverbBase* getEngine() const { return m_Engine; }

private:
    CYVR_ReFx() = default;
    CYVR_ReFx(const CYVR_ReFx&) = delete;
    CYVR_ReFx& operator=(const CYVR_ReFx&) = delete;

    void fillTable();

    CReverbBase* m_Engine = nullptr;
    // Filled at creation: one setter and one getter per parameter number.
    Setter m_Setters[kNumParameters] = {};
    Getter m_Getters[kNumParameters] = {};
};
