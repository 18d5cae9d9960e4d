/*
 * Exercises the parameter value holder: clamping and normalised mapping, setup from a table row,
 * and the listener list that hears about changes. Most tests set a range, attach listeners that
 * log or count their calls, change the value and compare both the stored value and the calls made.
 * Listeners are held as plain pointers, so each one must stay alive for as long as the property
 * may still notify it. The later tests change the listener list while a notification is running,
 * first from inside a callback and finally from a second thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "framework/ParameterProperty.h"

namespace {

using Ostra::ParameterChangeListener;
using Ostra::ParameterProperty;

// Records the order in which listeners were called into a shared log.
class RecordingListener : public ParameterChangeListener {
public:
    // log_ may be null for tests that only count calls; otherwise several listeners share one
    // string, and the order of the letters is the order of the calls.
    RecordingListener(char name_, std::string* log_) : name(name_), log(log_) {}
    void parameterChanged(ParameterProperty* property) override
    {
        ++calls;
        lastValue = property->getValue();
        if (log)
            *log += name;
    }
    char name;
    std::string* log;
    int calls = 0;
    float lastValue = 0.0f;
};

// Value and default both start at min, so the property begins inside its range, also when min is
// the larger bound.
void setRange(ParameterProperty& property, float min, float max)
{
    Ostra::EffectParameterRow row;
    row.key = "key";
    row.min = min;
    row.max = max;
    row.value = min;
    row.defaultValue = min;
    property.setup(row);
}

TEST(ParameterPropertyTest, ConstructionDefaults)
{
    ParameterProperty property;
    EXPECT_EQ(property.hostIndex, -1);
    EXPECT_EQ(property.automationIndex, -1);
    EXPECT_STREQ(property.getUnitText(), "%");
    EXPECT_EQ(property.getUnitKind(), 1);
    EXPECT_EQ(property.getMin(), 0.0f);
    EXPECT_EQ(property.getMax(), 1.0f);
    // Flag value 2 is the automatable bit: a new property has it set, and clearing it leaves 0.
    EXPECT_EQ(property.getFlags(), 2);
    property.setAutomatable(false);
    EXPECT_EQ(property.getFlags(), 0);
}

TEST(ParameterPropertyTest, SetValueClampsIntoForwardAndReversedRanges)
{
    struct Case {
        const char* name;
        float min, max, input, expected;
    } cases[] = {
        {"above forward", 0, 5, 7, 5},
        {"below forward", 0, 5, -1, 0},
        {"inside forward", 0, 5, 2.5f, 2.5f},
        {"above reversed", 5, 0, 7, 5},
        {"below reversed", 5, 0, -1, 0},
        {"inside reversed", 5, 0, 3, 3},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ParameterProperty property;
        setRange(property, row.min, row.max);
        property.setValue(row.input);
        EXPECT_EQ(property.getValue(), row.expected);
    }
}

TEST(ParameterPropertyTest, NormalisedSettersClampToZeroOne)
{
    ParameterProperty property;
    setRange(property, -12, 12);
    // Input is clamped to 0..1 before it is mapped: 1.5 acts as 1 and gives 12, -1 acts as 0 and
    // gives -12. The middle, 0.5, maps to -12 + 0.5 * 24 = 0.
    property.setNormalized(1.5, 0);
    EXPECT_EQ(property.getValue(), 12.0f);
    property.setNormalized(-1.0, 0);
    EXPECT_EQ(property.getValue(), -12.0f);
    property.setNormalizedAndNotify(0.5f);
    EXPECT_NEAR(property.getValue(), 0.0f, 1e-6);
}

TEST(ParameterPropertyTest, SkewLawsAreInverseAndSpreadTheLowEnd)
{
    ParameterProperty property;
    setRange(property, 5, 5000);
    // Linear with no skew.
    EXPECT_NEAR(property.fromNormalized(0.25), 5 + 0.25 * 4995, 1e-3);
    EXPECT_NEAR(property.toNormalized(5 + 0.25 * 4995), 0.25, 1e-6);

    // With skew 20 the middle of the scale falls to 232.05, about 4.5% of the way up the range
    // instead of half, so low values get most of the travel.
    property.setSkew(20.0f);
    EXPECT_NEAR(property.fromNormalized(0.5), 232.05, 0.01);
    EXPECT_NEAR(property.toNormalized(232.05), 0.5, 1e-4);

    // The list mixes both signs and zero, so the linear case is covered too. Steps of 0.125 are
    // exact in binary, so the loop reaches 1.0 exactly and tests both ends of the scale.
    for (float skew : {-7.0f, -0.5f, 0.0f, 3.0f, 20.0f}) {
        property.setSkew(skew);
        for (double n = 0.0; n <= 1.0; n += 0.125) {
            SCOPED_TRACE(testing::Message() << "skew " << skew << " n " << n);
            // Single precision on a 5..5000 range: about 1e-4 of relative error.
            EXPECT_NEAR(property.toNormalized(property.fromNormalized(n)), n, 2e-4);
        }
    }
    property.setSkew(-20.0f);
    // 2502.5 is the linear middle of 5..5000, so a result above it means that the curve bends the
    // other way.
    EXPECT_GT(property.fromNormalized(0.5), 2502.5) << "a negative skew spreads the high end";
}

TEST(ParameterPropertyTest, ListenersAreCalledMostRecentFirstAndExceptSkipsOne)
{
    ParameterProperty property;
    std::string log;
    RecordingListener a('A', &log), b('B', &log), c('C', &log);
    property.addListener(&a, false);
    property.addListener(&b, false);
    property.addListener(&c, false);

    property.setValue(0.3f);
    EXPECT_EQ(log, "CBA");

    log.clear();
    // The value is stored as usual and only the call to b is left out; the others keep their
    // order.
    property.setValueExcept(&b, 0.4f);
    EXPECT_EQ(log, "CA");

    log.clear();
    // The property already holds 0.4 from the call before, so this shows that there is no
    // comparison with the old value.
    property.setValue(0.4f);
    EXPECT_EQ(log, "CBA") << "an unchanged value still notifies";

    log.clear();
    property.removeListener(&b);
    property.setValue(0.1f);
    EXPECT_EQ(log, "CA");
}

TEST(ParameterPropertyTest, AddingTwiceKeepsOneEntryButNotifiesEachTime)
{
    ParameterProperty property;
    std::string log;
    RecordingListener a('A', &log);
    // With true the listener is called at once, even when it is already in the list. The two adds
    // thus make two calls, yet the setValue below reaches it only once.
    property.addListener(&a, true);
    property.addListener(&a, true);
    EXPECT_EQ(a.calls, 2);
    log.clear();
    property.setValue(0.5f);
    EXPECT_EQ(log, "A");

    // The switch silences the notifications that setValue sends, so the log stays at one letter.
    property.notify = false;
    property.setValue(0.7f);
    EXPECT_EQ(log, "A") << "no notification while notify is off";
    property.addListener(&a, true);
    EXPECT_EQ(log, "AA") << "notifyNow ignores the notify switch";
}

TEST(ParameterPropertyTest, SetMinNotifiesOnlyWhenTheValueMoves)
{
    // 3 already lies above the new min of 2 and must stay silent; 1 is lifted to 2 and must notify
    // exactly once.
    for (float held : {3.0f, 1.0f}) {
        SCOPED_TRACE(held);
        ParameterProperty property;
        setRange(property, 0, 5);
        property.setValue(held);
        RecordingListener a('A', nullptr);
        // Added after the starting value is set, so the count covers setMin alone.
        property.addListener(&a, false);
        property.setMin(2.0f);
        EXPECT_EQ(a.calls, held < 2.0f ? 1 : 0);
        EXPECT_EQ(property.getValue(), std::max(held, 2.0f));
        property.setMin(2.0f);
        EXPECT_EQ(a.calls, held < 2.0f ? 1 : 0) << "the same min again does nothing";
    }
}

// The integer reading drops the fraction toward zero, so -0.5 gives 0, but a value within a
// hundredth of the next whole number reaches it: 2.99 reads 3 and 2.97 reads 2. The boolean
// reading switches on at exactly 0.5.
TEST(ParameterPropertyTest, IntAndBoolReadings)
{
    ParameterProperty property;
    setRange(property, -10, 10);
    struct Case {
        float value;
        int expected;
    } cases[] = {{2.99f, 3}, {2.97f, 2}, {-1.99f, -2}, {0.0f, 0}, {-0.5f, 0}};
    for (const Case& row : cases) {
        property.setValue(row.value);
        EXPECT_EQ(property.getIntValue(), row.expected) << row.value;
    }
    property.setValue(0.5f);
    EXPECT_TRUE(property.getBoolValue());
    property.setValue(0.4999f);
    EXPECT_FALSE(property.getBoolValue());
}

TEST(ParameterPropertyTest, UnitKindsSetTheirUnitText)
{
    struct Case {
        int kind;
        const char* text;
    } cases[] = {{0, "ms"}, {1, "%"}, {2, "%"}, {3, "dB"}, {4, "dB"}, {5, "Hz"},
                 {6, ""},   {7, ""},  {11, ""}, {14, ""}, {99, ""}};
    // One property runs through all the kinds, so a kind without a unit also has to clear the text
    // of the one before: after "Hz" for kind 5, kind 6 must give an empty string.
    ParameterProperty property;
    for (const Case& row : cases) {
        property.setUnitKind(row.kind);
        EXPECT_STREQ(property.getUnitText(), row.text) << row.kind;
    }
}

TEST(ParameterPropertyTest, SetupStoresTheRowAndClampsOnlyTheValue)
{
    ParameterProperty property;
    RecordingListener a('A', nullptr);
    property.addListener(&a, false);
    // Value 9000 and default 9999 both lie above max 5000, which shows that setup treats them
    // differently: the value is cut to 5000, the default is kept as given.
    Ostra::EffectParameterRow row{"DLY_Time", "Delay Time", "Time", 5.0f, 5000.0f, 9000.0f, 9999.0f, false, 20.0f, 0, 42};
    property.setup(row);
    EXPECT_EQ(property.id, 42);
    EXPECT_STREQ(property.getInternalNameText(), "DLY_Time");
    EXPECT_STREQ(property.getNameText(), "Delay Time");
    EXPECT_STREQ(property.getShortName(), "Time");
    EXPECT_STREQ(property.getUnitText(), "ms");
    EXPECT_EQ(property.getSkew(), 20.0f);
    EXPECT_FALSE(property.isAutomatable());
    EXPECT_EQ(property.getDefault(), 9999.0f) << "setup keeps the row's default unclamped";
    EXPECT_EQ(property.getValue(), 5000.0f);
    // setup changes many fields but notifies once.
    EXPECT_EQ(a.calls, 1);
    // Unlike setup, setDefault clamps, and resetToDefault then lands on 5000 instead of 9999.
    property.setDefault(9999.0f);
    EXPECT_EQ(property.getDefault(), 5000.0f);
    property.setValue(100.0f);
    property.resetToDefault();
    EXPECT_EQ(property.getValue(), 5000.0f);
}

TEST(ParameterPropertyTest, TextsAreCutToTheirCapacity)
{
    // The capacities include the terminator: 128 bytes leave 127 characters for the name, and 64
    // bytes leave 63 for the short and internal names.
    ParameterProperty property;
    property.setName(std::string(200, 'n').c_str());
    property.setShortName(std::string(200, 's').c_str());
    property.setInternalName(std::string(200, 'k').c_str());
    EXPECT_EQ(std::string(property.getNameText()).size(), 127u);
    EXPECT_EQ(std::string(property.getShortName()).size(), 63u);
    EXPECT_EQ(std::string(property.getInternalNameText()).size(), 63u);
    EXPECT_EQ(std::string(property.getName()->get()).size(), 127u);
}

TEST(ParameterPropertyTest, ValueLabelsAttachPointersByTag)
{
    ParameterProperty property;
    const int32_t tag = 0x6D6D7874;  // 'mmxt'
    EXPECT_EQ(property.getValueLabel(tag), nullptr);
    int first = 0, second = 0;
    property.setValueLabel(tag, &first);
    // Setting the same tag again replaces the pointer instead of adding a second entry. The
    // property stores the bare address, so the caller keeps ownership of what it points to.
    property.setValueLabel(tag, &second);
    EXPECT_EQ(property.getValueLabel(tag), &second);
}

TEST(ParameterPropertyTest, CopyAssignmentKeepsOwnListenersAndNotifiesThemOnce)
{
    ParameterProperty source;
    Ostra::EffectParameterRow row{"SRC", "Source", "S", -1.0f, 1.0f, 0.25f, 0.0f, true, 2.0f, 4, 9};
    source.setup(row);
    RecordingListener sourceListener('S', nullptr);
    source.addListener(&sourceListener, false);
    // Set to something other than the default of -1, because otherwise a copied index could not be
    // told from one left alone.
    source.hostIndex = 3;

    ParameterProperty target;
    RecordingListener targetListener('T', nullptr);
    target.addListener(&targetListener, false);
    // Assignment takes over the settings and the value but not the listener list. The target's own
    // listener hears of it once, and the source's listener is never called, neither here nor by
    // the later setValue on the target.
    target = source;

    EXPECT_EQ(targetListener.calls, 1);
    EXPECT_EQ(sourceListener.calls, 0);
    EXPECT_EQ(target.getValue(), 0.25f);
    EXPECT_EQ(target.id, 9);
    EXPECT_STREQ(target.getUnitText(), "dB");
    EXPECT_EQ(target.hostIndex, -1) << "the host index is not copied";
    target.setValue(0.5f);
    EXPECT_EQ(sourceListener.calls, 0);
    // One call from the assignment and one from setValue.
    EXPECT_EQ(targetListener.calls, 2);
}

// A listener that edits the listener array from inside its own notification.
class SelfRemovingListener : public ParameterChangeListener {
public:
    explicit SelfRemovingListener(ParameterChangeListener* alsoRemove_ = nullptr) : alsoRemove(alsoRemove_) {}
    void parameterChanged(ParameterProperty* property) override
    {
        ++calls;
        // Removes itself while the property is still walking its listeners, so the walk must cope
        // with entries that vanish underneath it.
        property->removeListener(this);
        // At this point the other listener has not had its turn yet, and it must lose that turn.
        if (alsoRemove)
            property->removeListener(alsoRemove);
    }
    ParameterChangeListener* alsoRemove;
    int calls = 0;
};

TEST(ParameterPropertyTest, ListenerMayRemoveListenersDuringItsNotification)
{
    ParameterProperty property;
    RecordingListener first('A', nullptr);
    property.addListener(&first, false);
    SelfRemovingListener remover(&first);
    // Being added last puts it first in the calling order; the other way round, `first` would
    // already have been called before its removal.
    property.addListener(&remover, false);  // called before `first`

    property.setValue(0.2f);
    EXPECT_EQ(remover.calls, 1);
    EXPECT_EQ(first.calls, 0) << "removed earlier in the same notification";
    property.setValue(0.3f);
    EXPECT_EQ(remover.calls, 1);
    EXPECT_EQ(first.calls, 0);
}

class AddingListener : public ParameterChangeListener {
public:
    explicit AddingListener(ParameterChangeListener* toAdd_) : toAdd(toAdd_) {}
    // Runs on every notification, so the second one adds a listener that is already listed; it
    // must still be called only once.
    void parameterChanged(ParameterProperty* property) override { property->addListener(toAdd, false); }
    ParameterChangeListener* toAdd;
};

TEST(ParameterPropertyTest, ListenerMayAddListenersDuringItsNotification)
{
    ParameterProperty property;
    RecordingListener late('L', nullptr);
    AddingListener adder(&late);
    property.addListener(&adder, false);
    property.setValue(0.1f);
    // The first setValue only adds `late`, which gets no call in that round. This second one makes
    // its single call.
    property.setValue(0.2f);
    EXPECT_EQ(late.calls, 1) << "joins from the next notification on";
}

// The audio thread notifies continuously while another thread adds and removes listeners.
// After removeListener returns, the removed listener must never be called again.
class GuardedListener : public ParameterChangeListener {
public:
    // Runs on the notifying thread while the main thread changes the registration, which is why
    // the members are atomic.
    void parameterChanged(ParameterProperty*) override
    {
        // A call that finds the flag already cleared arrived after removeListener had returned,
        // and that is the error the test looks for.
        calls.fetch_add(1);
        if (!registered.load())
            callsWhileRemoved.fetch_add(1);
    }
    std::atomic<bool> registered{false};
    std::atomic<int> calls{0};
    std::atomic<int> callsWhileRemoved{0};
};

TEST(ParameterPropertyTest, AddAndRemoveAgainstANotifyingThread)
{
    ParameterProperty property;
    constexpr int kListeners = 8;
    GuardedListener listeners[kListeners];
    std::atomic<bool> stop{false};
    std::atomic<long> notifications{0};

    std::thread audio([&] {
        float value = 0.0f;
        while (!stop.load()) {
            value = value > 0.9f ? 0.0f : value + 0.01f;
            property.setValue(value);
            notifications.fetch_add(1);
        }
    });

    // The rounds go through the eight listeners in turn, and each visit flips one: added in rounds
    // 0 to 7, removed in rounds 8 to 15, and so on.
    for (int round = 0; round < 300; ++round) {
        GuardedListener& listener = listeners[round % kListeners];
        if (!listener.registered.load()) {
            // Must be set before adding, because the other thread may call the listener as soon as
            // it is in the list.
            listener.registered.store(true);
            property.addListener(&listener, false);
        } else {
            // The flag is cleared only after removal returns; clearing it first would count a
            // legitimate last call as an error.
            property.removeListener(&listener);
            listener.registered.store(false);
        }
        // Let at least one whole notification run after each change, so the threads interleave
        // however the machine schedules them.
        const long seen = notifications.load();
        // One increment is not enough: it may belong to a notification that began before the
        // change. The second one can only come from a notification that started after it.
        while (notifications.load() < seen + 2)
            std::this_thread::yield();
    }
    stop.store(true);
    // The thread must end before the counters are compared and before the property and listeners
    // it uses are destroyed.
    audio.join();

    EXPECT_GT(notifications.load(), 0);
    int totalCalls = 0;
    for (GuardedListener& listener : listeners) {
        EXPECT_EQ(listener.callsWhileRemoved.load(), 0);
        totalCalls += listener.calls.load();
    }
    // Without a single call the check for late calls would pass and prove nothing.
    EXPECT_GT(totalCalls, 0);
}

}  // namespace
