#pragma once

#include <cstdint>

// How the impulse loader shapes an impulse before convolution: the source read at another rate
// and a three-stage envelope (attack from the start level, release toward the release level,
// then hold). Times are fractions of source frames; curves run -20..20, 0 is linear.
struct ImpulseShape {
    float readStep = 1.0f;  // source frames per output frame
    float startLevel = 1.0f;
    float attackTime = 0.0f;  // of the source length
    float attackLevel = 1.0f;
    float attackCurve = 0.0f;
    float releaseTime = 1.0f;  // of what follows the attack
    float releaseLevel = 1.0f;
    float releaseCurve = 0.0f;
};

// Renders a shaped copy of a stereo impulse: linear interpolation at the read step, times the
// envelope. The envelope's lengths are in source frames while its phase advances per output
// frame, so a step of 2 stretches it over twice as much of the source.
class CImpulseRenderer {
public:
    // The sources are read, never written, and must outlive the render.
    void setup(const float* left, const float* right, int32_t n, const ImpulseShape& shape);
    // Integer part of n / step; 0 for a step that is not positive.
    int32_t getOutputLength() const;
    // count frames into each output, from the source's start. Frames whose interpolation pair
    // would pass the source's end are 0.
    void render(float* outLeft, float* outRight, int32_t count);

private:
    float m_AttackIncrement = 1.0f;
    float m_ReleaseIncrement = 1.0f;
    float m_StartLevel = 0.0f;
    float m_AttackCurve = 0.0f;
    float m_AttackLevel = 0.0f;
    float m_AttackRise = 0.0f;
    float m_ReleaseFall = 0.0f;
    float m_ReleaseCurve = 0.0f;
    float m_ReleaseLevel = 0.0f;
    float m_Phase = 0.0f;
    // 0, or 1 when there is no attack: where every render begins.
    float m_StartPhase = 0.0f;
    const float* m_Left = nullptr;
    const float* m_Right = nullptr;
    int32_t m_Length = 0;
    double m_Step = 1.0;
    double m_Position = 0.0;
};
