#pragma once

#include <cstdint>
#include <string>

// One parameter of an instance's data model as the host sees it: a normalised value 0..1 with
// a taper that maps it to a real value and a display that turns it into text.
class AAX_CParameter {
public:
    enum class Type : int32_t { Float, Boolean };
    enum class StepKind : int32_t { Continuous, Discrete };

    struct Description {
        std::string identifier;
        std::string name;
        Type type = Type::Float;
        double defaultNormalized = 0.0;
        // Float: linear taper over [minimum, maximum], number display with this many decimals.
        double minimum = 0.0;
        double maximum = 1.0;
        int32_t decimals = 2;
        // Boolean: two-state taper, display texts of off and on.
        std::string offText;
        std::string onText;
        bool automatable = true;
        StepKind stepKind = StepKind::Continuous;
        int32_t numberOfSteps = 128;
    };

    // The value starts at the default.
    explicit AAX_CParameter(Description description);

    const Description& description() const { return description_; }
    const std::string& identifier() const { return description_.identifier; }

    double GetNormalizedValue() const { return normalized_; }
    // Clamped to 0..1; a boolean takes 0 or 1.
    void SetNormalizedValue(double normalized);
    double GetRealValue() const;
    std::string GetValueString() const;

private:
    double constrain(double normalized) const;

    Description description_;
    double normalized_;
};
