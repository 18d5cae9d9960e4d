#pragma once

#include <cstddef>
#include <vector>

// A cascade of first- and second-order IIR sections in structure-of-arrays form: double
// coefficients with float mirrors, and room for the running state of the code that runs it.
//
// Section i is (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2); a first-order section has
// b2 = a2 = 0. The cascade does not filter audio itself: its users run the active sections in
// index order inside their own sample loops (direct form I in x1, x2, y1, y2; direct form II
// keeps its two delays in the y1 and y2 slots) and add 1e-19 against denormals. Every array
// is made once, here, so running, resetting and redesigning never allocate; a one-section
// cascade keeps its arrays inside the object and does not allocate at all.
class CIIRCascade {
public:
    static constexpr int kDefaultCapacity = 12;
    static constexpr int kNumWorkArrays = 5;

    explicit CIIRCascade(int capacity);
    virtual ~CIIRCascade() = default;

    CIIRCascade(const CIIRCascade&) = delete;
    CIIRCascade& operator=(const CIIRCascade&) = delete;

    int getCapacity() const { return capacity_; }
    int getActiveSections() const { return active_; }

    // Active count = ceil(order / 2) when that fits the capacity; coefficients stay as they are.
    void setOrder(int order);

    // Takes the source's active count when it fits, copies that many sections' coefficients
    // and refreshes the float mirrors. Copying from itself only refreshes the mirrors.
    void copyCoefficientsFrom(const CIIRCascade& source);

    // Every active section becomes the all-pass with its own denominator, unit gain at DC.
    void makeAllpass();

    // Clears the state of every allocated section, active or not; coefficients stay.
    virtual void reset();

    // |H| of the active sections' product at count frequencies (Hz). Without accumulate the
    // result replaces out; with it, decibels add and linear values multiply. Decibel results
    // are floored at -200 after combining.
    void getMagnitudeResponse(const double* frequencies, double sampleRate, double* out, int count,
                              bool inDecibels, bool accumulate) const;

    // Coefficients.
    double* a1;
    double* a2;
    double* b0;
    double* b1;
    double* b2;
    // Double-precision state.
    double* x1;
    double* x2;
    double* y1;
    double* y2;
    // Single-precision mirrors of the coefficients.
    float* a1f;
    float* a2f;
    float* b0f;
    float* b1f;
    float* b2f;
    // Single-precision state of the first channel.
    float* x1f;
    float* x2f;
    float* y1f;
    float* y2f;
    // Extra per-section state for the users; zero after construction and reset.
    double* work[kNumWorkArrays];
    float* workf[kNumWorkArrays];

    // Set by construction and reset; users clear it once they have run the cascade.
    bool cleared = true;

protected:
    // Reserves room for a derived class's extra state arrays in the same block storage.
    CIIRCascade(int capacity, int extraDoubleArrays, int extraFloatArrays);

    // Hands out the next capacity-sized, zeroed array of the block storage (construction only).
    double* takeDoubleArray();
    float* takeFloatArray();

    template <typename T>
    void clearArrays(T* const* arrays, int count)
    {
        for (int k = 0; k < count; ++k)
            for (int i = 0; i < capacity_; ++i)
                arrays[k][i] = T(0);
    }

private:
    static constexpr int kNumOwnArrays = 5 + 4 + kNumWorkArrays;

    void setIdentity();

    // Room for a one-section cascade with a stereo state, so that its owner can be made
    // without the allocator.
    static constexpr std::size_t kInlineArrays = kNumOwnArrays + 4;

    int capacity_;
    int active_;
    std::vector<double> doubleStorage_;
    std::vector<float> floatStorage_;
    double inlineDoubles_[kInlineArrays] = {};
    float inlineFloats_[kInlineArrays] = {};
    double* doubles_ = nullptr;
    float* floats_ = nullptr;
    std::size_t doubleTaken_ = 0;
    std::size_t floatTaken_ = 0;
};

// A cascade with a second channel of running state, for users that filter a stereo pair with
// one set of coefficients (left in the first channel's state, right in these).
class CIIRCascadeEx : public CIIRCascade {
public:
    explicit CIIRCascadeEx(int capacity);

    void reset() override;

    double* x1R;
    double* x2R;
    double* y1R;
    double* y2R;
    float* x1fR;
    float* x2fR;
    float* y1fR;
    float* y2fR;
};
