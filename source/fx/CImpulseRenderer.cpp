/*
 * Turns a stereo source into its shaped copy in a single pass. The setup step converts the
 * envelope's fractions into phase increments and must come first; the length query then tells a
 * caller how many frames the step leaves. Rendering walks the source with a fractional position
 * while one phase value selects the envelope stage: below 1 attack, below 2 release, from 2 on
 * hold.
 */
#include "source/fx/CImpulseRenderer.h"

#include <limits>

namespace {

// Keeps the rendered impulse clear of denormal values.
constexpr double kDenormalGuard = 0.00000000001;

// A segment's shape over x in 0..1: 0 at 0, 1 at 1, linear for curve 0, bent either way.
float segmentCurve(float x, float curve)
{
    // Negative curves rise early: x 0.5 with curve -1 gives 2 * 0.5 / 1.5 = 0.67. For x in 0..1
    // the divisor stays at 1 or above.
    if (curve < 0.0f)
        return (1.0f - curve) * x / (1.0f - curve * x);
    // Positive curves rise late: x 0.5 with curve 1 gives 1 - 0.5 * 2 / 1.5 = 0.33.
    return 1.0f - (1.0f - x) * (curve + 1.0f) / ((1.0f - x) * curve + 1.0f);
}

}  // namespace

void CImpulseRenderer::setup(const float* left, const float* right, int32_t n, const ImpulseShape& shape)
{
    m_Left = left;
    m_Right = right;
    // A missing channel counts as length 0, for which render writes zeros without touching either
    // pointer.
    m_Length = (left && right && n > 0) ? n : 0;
    m_Step = shape.readStep;
    m_Position = 0.0;

    const float attackFrames = float(m_Length) * shape.attackTime;
    // With 1000 frames, attack 0.25 and release 0.5, the attack takes 250 frames and the release
    // half of the other 750, so 375.
    const double releaseFrames = (double(m_Length) - double(attackFrames)) * double(shape.releaseTime);
    if (attackFrames > 0.0f) {
        m_AttackIncrement = float(1.0 / double(attackFrames));
        m_StartPhase = 0.0f;
    } else {
        m_AttackIncrement = 1.0f;
        // Starting at phase 1 skips the attack, so the first frame already has the attack level
        // and the start level is not used.
        m_StartPhase = 1.0f;
    }
    m_ReleaseIncrement = releaseFrames > 1.0 ? float(1.0 / releaseFrames) : 1.0f;
    m_Phase = m_StartPhase;

    m_StartLevel = shape.startLevel;
    m_AttackCurve = shape.attackCurve;
    m_AttackLevel = shape.attackLevel;
    m_ReleaseCurve = shape.releaseCurve;
    m_ReleaseLevel = shape.releaseLevel;
    m_AttackRise = shape.attackLevel - shape.startLevel;
    m_ReleaseFall = shape.releaseLevel - shape.attackLevel;
}

int32_t CImpulseRenderer::getOutputLength() const
{
    // A zero or negative step would read nowhere (and its quotient is no integer).
    if (!(m_Step > 0.0))
        return 0;
    const double frames = double(m_Length) / m_Step;
    // Converting a double beyond the int32_t range is undefined, so the quotient is capped first.
    if (frames >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(frames);
}

void CImpulseRenderer::render(float* outLeft, float* outRight, int32_t count)
{
    if (!outLeft || !outRight)
        return;
    // Rewinding here lets the same setup be rendered repeatedly with equal results.
    m_Position = 0.0;
    m_Phase = m_StartPhase;
    for (int32_t i = 0; i < count; ++i) {
        // Past the end of a finite position is no frame either.
        const double position = m_Position;
        // The negated test also catches NaN. Interpolation needs index + 1, so with 4 source
        // frames and step 1, outputs 0 to 2 are read and output 3 is 0.
        if (!(position >= 0.0) || position + 1.0 >= double(m_Length)) {
            outLeft[i] = 0.0f;
            outRight[i] = 0.0f;
            m_Position += m_Step;
            continue;
        }
        const int32_t index = int32_t(position);
        const float frac = float(position - double(index));

        float level;
        if (m_Phase < 1.0f) {
            level = m_StartLevel + segmentCurve(m_Phase, m_AttackCurve) * m_AttackRise;
            m_Phase += m_AttackIncrement;
        } else if (m_Phase < 2.0f) {
            level = m_AttackLevel + segmentCurve(m_Phase - 1.0f, m_ReleaseCurve) * m_ReleaseFall;
            m_Phase += m_ReleaseIncrement;
        } else {
            level = m_ReleaseLevel;
        }
        const float l0 = m_Left[index], l1 = m_Left[index + 1];
        const float r0 = m_Right[index], r1 = m_Right[index + 1];
        // The guard is added after the envelope, so a level of 0 still leaves a tiny normal
        // number.
        outLeft[i] = float(double((l0 + (l1 - l0) * frac) * level) + kDenormalGuard);
        outRight[i] = float(double((r0 + (r1 - r0) * frac) * level) + kDenormalGuard);
        m_Position += m_Step;
    }
}
