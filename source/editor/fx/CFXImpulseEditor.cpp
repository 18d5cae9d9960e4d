/*
 * Builds the impulse effect's editor from skin items and carries data between its views, the
 * effect and the undo history. Loading a file first saves the effect's current state in an undo
 * record; applyUndo reads that record to put the state back or to load the path again. Reports
 * from the effect reach the views at once on the known GUI thread, while on other threads they are
 * copied under lock_ and flagged until an idle message shows them. The view pointers are null
 * between removeAll and the next build, so the display code tests them first.
 */
#include "source/editor/fx/CFXImpulseEditor.h"

#include <algorithm>
#include <cstring>

#include "CORE/PathUtils.h"
#include "CORE/Shell.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_CTextLabel.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/fx/CCommenFXSlider.h"
#include "source/editor/fx/ImpulseDisplays.h"
#include "source/editor/widgets/CLabelLayer.h"
#include "source/fx/effects/CFXImpulse.h"

namespace Merra {

namespace {

// Pitch and mix are left out because build() treats them separately: the pitch dial gets this
// editor as its listener, and the mix pair is kept in mix_ for send mode.
const FXDialRow kImpulseDials[] = {
    {"fx.insertfx.impulse.dial_stereowidth", "fx.insertfx.impulse.textbox.stereowidth", CFXImpulse::kStereoWidth},
    {"fx.insertfx.impulse.dial_predelay", "fx.insertfx.impulse.textbox.predelay", CFXImpulse::kPreDelay},
    {"fx.insertfx.impulse.dial_midboost", "fx.insertfx.impulse.textbox.midboost", CFXImpulse::kMidBoost},
    {"fx.insertfx.impulse.dial_highboost", "fx.insertfx.impulse.textbox.highboost", CFXImpulse::kHighBoost},
};

// Paired by index with kImpulseSliderValues, so the two tables must change together: "4k" sits at
// 4000 / 22050, about 0.181 of the way along. The closing null has no value of its own.
const char* const kImpulseSliderTexts[] = {"0", "350", "1.5k", "4k", "7k", "11k", "16k", "22k", nullptr};
// Positions along the slider: the frequency over 22,050 Hz.
const float kImpulseSliderValues[] = {
    0.0f,
    350.0f / 22050.0f,
    1500.0f / 22050.0f,
    4000.0f / 22050.0f,
    7000.0f / 22050.0f,
    11000.0f / 22050.0f,
    16000.0f / 22050.0f,
    22000.0f / 22050.0f,
};

constexpr int32_t kImpulseInsertLabelGroup = 1;

}  // namespace

CFXImpulseEditor::CFXImpulseEditor(CFXImpulse* effect) : CFXGenericEditor(effect), impulse_(effect) { build(); }

// Written by hand because the mutex and the atomic flag cannot be copied. The last reported
// buffer, length and name also start empty here, and build() is not run.
CFXImpulseEditor::CFXImpulseEditor(const CFXImpulseEditor& other)
    : CFXGenericEditor(other),
      impulse_(other.impulse_),
      scope_(other.scope_),
      envelope_(other.envelope_),
      nameLabel_(other.nameLabel_),
      picker_(other.picker_),
      mix_(other.mix_)
{
}

void CFXImpulseEditor::build()
{
    CSkinFile* skin = getSkinFile();
    // Without an effect each lookup gives null, so the controls are then created with null
    // parameters.
    auto property = [this](int32_t id) { return impulse_ ? impulse_->getProperty(id) : nullptr; };

    addLabelLayer("fx.insertfx.impulse.labels");
    const CRect display = skin->getRect("fx.insertfx.impulse.display.pos");
    scope_ = new CFXImpulseScope(display);
    addView(scope_);

    // The envelope reaches 3 units beyond the waveform on each side: a display spanning 100 to 300
    // gives an envelope spanning 97 to 303.
    const CRect grown(display.left - 3.0, display.top - 3.0, display.right + 3.0, display.bottom + 3.0);
    envelope_ = new CFXImpulseEnvelope(grown, property(CFXImpulse::kEnvStartLevel), property(CFXImpulse::kEnvAttackLevel),
                                       property(CFXImpulse::kEnvAttackCurve), property(CFXImpulse::kEnvAttackTime),
                                       property(CFXImpulse::kEnvReleaseLevel), property(CFXImpulse::kEnvReleaseCurve),
                                       property(CFXImpulse::kEnvReleaseTime));
    envelope_->setListener(this);
    addView(envelope_);

    const CSkinFile::font_item_t font = skin->getFont("fx.insertfx.impulse.display.font");
    CRect strip = grown;
    // The name takes a strip one font size high along the bottom edge of the enlarged rectangle.
    strip.top = strip.bottom - double(font.size);
    nameLabel_ = new CTextLabel(strip, "");
    nameLabel_->setTransparency(true);
    nameLabel_->setHoriAlign(kLeftText);
    nameLabel_->setFont(&kFontOswald, int32_t(font.size));
    nameLabel_->setFontColor(font.color);
    addView(nameLabel_);

    picker_ = new CImpulsePicker(skin->getRect("fx.insertfx.impulse.button.load.pos"), this, nullptr, 0);
    addView(picker_);

    modable_knob_result_t pitch;
    addDialWithTextBox(&pitch, "fx.insertfx.impulse.dial_pitch", "fx.insertfx.impulse.textbox.pitch",
                       property(CFXImpulse::kImpulsePitch));
    if (pitch.dial)
        pitch.dial->setListener(this);
    addFXDialRows(*this, kImpulseDials, int32_t(std::size(kImpulseDials)));
    mix_.build(*this, "fx.insertfx.impulse.dial_mix", "fx.insertfx.impulse.textbox.mix", property(CFXImpulse::kDryWet));

    auto* slider = new CCommenFXSlider("fx.insertfx.impulse.slider.freq", property(CFXImpulse::kLowPass),
                                       property(CFXImpulse::kHighPass), 0.0f, 1.0f, true);
    addView(slider);
    addSliderLabels(slider, skin->getRect("fx.insertfx.impulse.slider.freq.grid.pos"), kImpulseSliderTexts,
                    kImpulseSliderValues, true);
    addPresetBrowser();
    if (CLabelLayer* labels = getLabelLayer())
        labels->setTextStyle(kImpulseInsertLabelGroup);
}

void CFXImpulseEditor::applySkinLayout()
{
    CFXGenericEditor::applySkinLayout();
    build();
}

void CFXImpulseEditor::setSendMode(bool sendMode)
{
    tellListener(sendMode ? "setSendMode:1" : "setSendMode:0");
    applyMixPairSendMode(*this, mix_);
}

bool CFXImpulseEditor::removeAll(bool withForget)
{
    // Cleared before the base removes the views, so a report or idle pass that comes before the
    // next build finds null instead of a released view.
    mix_.clear();
    scope_ = nullptr;
    envelope_ = nullptr;
    nameLabel_ = nullptr;
    picker_ = nullptr;
    return CFXGenericEditor::removeAll(withForget);
}

bool CFXImpulseEditor::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CFXImpulseEditor") == 0) || CFXGenericEditor::isTypeOf(className);
}

// ---- Loading and its undo step ------------------------------------------------------------------

void CFXImpulseEditor::loadImpulseFile(const char* path)
{
    if (!impulse_ || !path)
        return;
    // The state must be fetched and copied into the record before loadImpulse runs, since the load
    // changes what undo has to bring back.
    void* state = nullptr;
    int32_t n = 0;
    impulse_->getChunk(&state, &n);
    if (!state || n < 0)
        n = 0;
    // The field also needs room for the terminator: a path of 1023 bytes still fits, one of 1024
    // goes behind the state.
    const size_t length = std::strlen(path);
    // A long path is never cut: it follows the state instead, the field left empty.
    const bool trailing = length >= size_t(kPathField);
    // Zero filling supplies both terminators, so the copies below leave them out. With 500 state
    // bytes, a short path makes a record of 1028 + 500 = 1528 bytes, and a path of 1100 bytes
    // makes 1528 + 1101 = 2629.
    std::vector<uint8_t> record(size_t(kRecordHeader) + size_t(n) + (trailing ? length + 1 : 0), 0);
    if (!trailing)
        std::memcpy(record.data(), path, length);
    std::memcpy(record.data() + kPathField, &n, sizeof(n));
    if (n > 0)
        std::memcpy(record.data() + kRecordHeader, state, size_t(n));
    if (trailing)
        std::memcpy(record.data() + kRecordHeader + n, path, length);
    const std::string name = "load impulse " + Core::get_file_title_str(path);
    recordUndoData(record.data(), int32_t(record.size()), name.c_str());
    impulse_->loadImpulse(path);
}

void CFXImpulseEditor::applyUndo(const void* data, int32_t size, bool undo)
{
    CFXGenericEditor::applyUndo(data, size, undo);
    if (!impulse_ || !data || size < kRecordHeader)
        return;
    const auto* bytes = static_cast<const uint8_t*>(data);
    int32_t n = 0;
    std::memcpy(&n, bytes + kPathField, sizeof(n));
    // The header size was checked above, so the subtraction cannot go negative. A record of 1528
    // bytes accepts at most 500 state bytes.
    if (n < 0 || n > size - kRecordHeader)
        return;
    const char* field = reinterpret_cast<const char*>(bytes);
    const size_t fieldLength = strnlen(field, size_t(kPathField));
    // No terminator within the field means the record was not laid out by loadImpulseFile, so it
    // is ignored.
    if (fieldLength == size_t(kPathField))
        return;
    const char* path = field;
    if (fieldLength == 0) {
        // The path follows the state and must end inside the record.
        const char* tail = reinterpret_cast<const char*>(bytes + kRecordHeader + n);
        const size_t room = size_t(size - kRecordHeader - n);
        if (room == 0 || strnlen(tail, room) == room)
            return;
        path = tail;
    }
    // Undo needs only the stored state. Redo has only the path, so it goes through the effect's
    // loader again.
    if (undo)
        impulse_->setChunk(bytes + kRecordHeader, n);
    else if (*path)
        impulse_->loadImpulse(path);
    setDirty(true);
}

void CFXImpulseEditor::controlEndEdit(CControl* control)
{
    if (!impulse_ || !control)
        return;
    // The envelope edits several parameters but is one control, so it is recognised by its tag and
    // ends its edit under one fixed id.
    if (control->getTag() == CFXImpulseEnvelope::kTag) {
        impulse_->onParameterEditEnd(kEnvelopeEditId);
        return;
    }
    // A control without a parameter, or with one of another type, gives null here and is ignored.
    if (auto* property = dynamic_cast<Ostra::ParameterProperty*>(control->getParameter()))
        impulse_->onParameterEditEnd(property->id);
}

// ---- What the effect reports ---------------------------------------------------------------------

void CFXImpulseEditor::updateScope(float* const* buffer, int32_t length, int32_t /*flags*/)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        scopeBuffer_ = buffer;
        scopeLength_ = length;
        // The listener is called with lock_ held, and the mutex is not recursive: heard() must not
        // call getScopeBuffer, getScopeLength or getImpulseName on this editor from here.
        tellListener("updateScope:", std::to_string(length));
        if (!isOnKnownGuiThread()) {
            pending_.scope = true;
            // A missing channel or a negative length becomes zero frames, which still counts as a
            // report and empties both copies.
            pending_.frames = buffer && buffer[0] && buffer[1] ? std::max(length, int32_t(0)) : 0;
            for (int32_t c = 0; c < 2; ++c)
                pending_.samples[c].assign(pending_.frames > 0 ? buffer[c] : nullptr,
                                           pending_.frames > 0 ? buffer[c] + pending_.frames : nullptr);
            // Set after the data and still under the lock, so whoever sees the flag and then takes
            // the lock finds the complete report.
            refreshPending_.store(true, std::memory_order_release);
            return;
        }
        // This report is newer than one still pending.
        pending_.scope = false;
        pending_.samples[0].clear();
        pending_.samples[1].clear();
    }
    // Called after the lock is released, so other threads need not wait for the view.
    showScope(buffer, length);
}

void CFXImpulseEditor::setImpulseName(const char* name)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        impulseName_ = name ? name : "";
        tellListener("setImpulseName:", impulseName_);
        if (!isOnKnownGuiThread()) {
            pending_.name = true;
            pending_.text = impulseName_;
            refreshPending_.store(true, std::memory_order_release);
            return;
        }
        // Drops an older name still waiting, which would otherwise replace this one at the next
        // idle pass.
        pending_.name = false;
    }
    showName(name ? name : "");
}

void CFXImpulseEditor::showLoadError()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        tellListener("showLoadError");
        if (!isOnKnownGuiThread()) {
            // Several failures before the next idle pass merge into one box.
            pending_.error = true;
            refreshPending_.store(true, std::memory_order_release);
            return;
        }
    }
    showErrorBox();
}

void CFXImpulseEditor::showScope(float* const* buffer, int32_t length)
{
    // Without both channels the scope keeps the waveform it has.
    if (scope_ && buffer && buffer[0] && buffer[1])
        scope_->setImpulse(buffer, length, 0);
}

void CFXImpulseEditor::showName(const char* name)
{
    if (nameLabel_)
        nameLabel_->setText(name);
}

void CFXImpulseEditor::showErrorBox()
{
    CFrame* frame = getFrame();
    if (!frame)
        return;
    (void)Core::message_box(frame->getParentWindow(), 0, kLoadErrorCaption, "%s", kLoadErrorText);
}

void CFXImpulseEditor::applyPendingRefresh()
{
    // The flag is cleared before the data is taken. A report arriving in between is picked up by
    // the swap and leaves the flag set, which costs one empty pass; in the opposite order its flag
    // could be erased and the report left waiting.
    if (!refreshPending_.exchange(false, std::memory_order_acq_rel))
        return;
    PendingRefresh taken;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Swapping with a fresh object resets pending_ and moves the samples without copying them,
        // so the lock is held only briefly.
        std::swap(taken, pending_);
    }
    if (taken.scope) {
        // Empty vectors may give null pointers, which showScope would skip, so zero frames go to
        // the scope directly.
        float* channels[2] = {taken.samples[0].data(), taken.samples[1].data()};
        if (taken.frames > 0)
            showScope(channels, taken.frames);
        else if (scope_)
            scope_->setImpulse(channels, 0, 0);
    }
    if (taken.name)
        showName(taken.text.c_str());
    // Outside the lock: the box runs a nested loop.
    if (taken.error)
        showErrorBox();
}

CMessageResult CFXImpulseEditor::notify(CBaseObject* sender, const char* message)
{
    // Compared by address, not by text, so the sender must pass this very constant. The base still
    // receives the message afterwards.
    if (message == Notify::kOnEditorIdle) {
        applyPendingRefresh();
        if (envelope_)
            envelope_->applyPendingLayout();
    }
    return CFXGenericEditor::notify(sender, message);
}

// ---- Seams ----------------------------------------------------------------------------------------

float* const* CFXImpulseEditor::getScopeBuffer() const
{
    // The lock covers the pointer, not the samples behind it, which stay the effect's.
    std::lock_guard<std::mutex> guard(lock_);
    return scopeBuffer_;
}

int32_t CFXImpulseEditor::getScopeLength() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return scopeLength_;
}

std::string CFXImpulseEditor::getImpulseName() const
{
    // The copy is made under the lock, so the caller's string is unaffected by later reports.
    std::lock_guard<std::mutex> guard(lock_);
    return impulseName_;
}

}  // namespace Merra
