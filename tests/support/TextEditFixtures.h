#pragma once

// A time parameter with texts of its own, and an editor whose answer on the replacement edit
// is chosen, for the tests of the text edits.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "CORE/CString.h"
#include "framework/IPluginParameter.h"
#include "support/EditorFixtures.h"

namespace texteditfixtures {

// 0..1000 ms, linear. Display texts "%.1f ms" (option 24) or "%.1f" (other options); parses
// a number of milliseconds and ignores text that is none.
class TimeParameter : public Ostra::IPluginParameter {
public:
    explicit TimeParameter(double maximumMs = 1000.0, double minimumMs = 0.0) : max_(maximumMs), min_(minimumMs)
    {
        hostIndex = 5;
        name_.set("Time");
        unit_.set("ms");
    }
    Core::IString* getInternalName() override { return &name_; }
    Core::IString* getName() override { return &name_; }
    Core::IString* getUnit() override { return &unit_; }
    double getNormalized() override { return value; }
    void setNormalized(double normalized, int32_t origin) override
    {
        value = normalized;
        lastOrigin = origin;
        ++writes;
    }
    void getDisplayText(double normalized, Core::IString* out) override { out->set(format(normalized, 24).c_str()); }
    void setFromText(Core::IString* text) override
    {
        ++parses;
        lastParsed = text->get();
        char* end = nullptr;
        const double ms = std::strtod(lastParsed.c_str(), &end);
        if (end != lastParsed.c_str())
            setNormalized(toNormalized(ms), 0);
    }
    double toNormalized(double plain) override { return (plain - min_) / (max_ - min_); }
    double fromNormalized(double normalized) override { return min_ + normalized * (max_ - min_); }
    double getDefaultNormalized() override { return 0.3; }
    void getDisplayTextEx(double normalized, Core::IString* out, int32_t option) override
    {
        out->set(format(normalized, option).c_str());
    }

    double value = 0.25;
    int32_t lastOrigin = 0;
    int writes = 0;
    int parses = 0;
    std::string lastParsed;

private:
    std::string format(double normalized, int32_t option)
    {
        char text[64];
        std::snprintf(text, sizeof(text), option == 24 ? "%.1f ms" : "%.1f", fromNormalized(normalized));
        return text;
    }

    double max_, min_;
    Core::CStringBufferd<32> name_;
    Core::CStringBufferd<8> unit_;
};

class ChoosingEditor : public editortest::RecordingEditor {
public:
    using RecordingEditor::RecordingEditor;
    bool useReplacementTextEdit() override { return replacement; }
    bool replacement = true;
};

}  // namespace texteditfixtures
