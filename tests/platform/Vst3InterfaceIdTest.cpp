// Every interface id of the VST3 layer against its published value, written here as text so
// that a plug-in and a host built from the same declarations cannot agree on a wrong id. Linux
// hosts compare the sixteen bytes in this order: each of the four words most significant first.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/vst3/FUnknown.h"
#include "platform/vst3/IAudioProcessor.h"
#include "platform/vst3/IBStream.h"
#include "platform/vst3/IComponent.h"
#include "platform/vst3/IConnectionPoint.h"
#include "platform/vst3/IEditController.h"
#include "platform/vst3/IEventList.h"
#include "platform/vst3/IHostApplication.h"
#include "platform/vst3/IMidiMapping.h"
#include "platform/vst3/IParameterChanges.h"
#include "platform/vst3/IPlugView.h"
#include "platform/vst3/IPluginFactory.h"
#include "platform/vst3/IRunLoop.h"
#include "platform/vst3/IUnitInfo.h"

namespace {

// Walks the bytes in memory order and puts a space before bytes 4, 8 and 12, which gives the four
// groups of eight digits that the table uses. Nothing is swapped on the way, so an id stored in
// another byte order comes out as a different text.
std::string bytesAsText(const vst3::FUID& id)
{
    std::string text;
    // Two hex digits and the terminator.
    char digits[3];
    for (int i = 0; i < 16; ++i) {
        if (i > 0 && i % 4 == 0)
            text += ' ';
        // The inner cast drops a sign: a byte 0xC0 held as a signed char would otherwise widen to
        // FFFFFFC0, and snprintf would keep just its first two digits, FF.
        std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned>(static_cast<uint8_t>(id.bytes[i])));
        text += digits;
    }
    return text;
}

TEST(Vst3InterfaceIdTest, EveryIdHasItsPublishedValueInTheLinuxByteOrder)
{
    // The name serves only to label a failure. A new interface needs a row of its own here, with
    // its published value typed in and not taken from the declaration.
    const struct {
        const char* name;
        vst3::FUID id;
        const char* published;
    } ids[] = {
        {"FUnknown", vst3::FUnknown::iid, "00000000 00000000 C0000000 00000046"},
        {"IPluginBase", vst3::IPluginBase::iid, "22888DDB 156E45AE 8358B348 08190625"},
        {"IPluginFactory", vst3::IPluginFactory::iid, "7A4D811C 52114A1F AED9D2EE 0B43BF9F"},
        {"IPluginFactory2", vst3::IPluginFactory2::iid, "0007B650 F24B4C0B A464EDB9 F00B2ABB"},
        {"IPluginFactory3", vst3::IPluginFactory3::iid, "4555A2AB C1234E57 9B122910 36878931"},
        {"IComponent", vst3::IComponent::iid, "E831FF31 F2D54301 928EBBEE 25697802"},
        {"IAudioProcessor", vst3::IAudioProcessor::iid, "42043F99 B7DA453C A569E79D 9AAEC33D"},
        {"IEditController", vst3::IEditController::iid, "DCD7BBE3 7742448D A874AACC 979C759E"},
        {"IEditController2", vst3::IEditController2::iid, "7F4EFE59 F3204967 AC27A3AE AFB63038"},
        {"IComponentHandler", vst3::IComponentHandler::iid, "93A0BEA3 0BD045DB 8E890B0C C1E46AC6"},
        {"IMidiMapping", vst3::IMidiMapping::iid, "DF0FF9F7 49B74669 B63AB732 7ADBF5E5"},
        {"IUnitInfo", vst3::IUnitInfo::iid, "3D4BD6B5 913A4FD2 A886E768 A5EB92C1"},
        {"IProgramListData", vst3::IProgramListData::iid, "8683B01F 7B354F70 A2651DEC 353AF4FF"},
        {"IUnitHandler", vst3::IUnitHandler::iid, "4B5147F8 4654486B 8DAB30BA 163A3C56"},
        {"IConnectionPoint", vst3::IConnectionPoint::iid, "70A4156F 6E6E4026 989148BF AA60D8D1"},
        {"IBStream", vst3::IBStream::iid, "C3BF6EA2 30994752 9B6BF990 1EE33E9B"},
        {"IParamValueQueue", vst3::IParamValueQueue::iid, "01263A18 ED074F6F 98C9D356 4686F9BA"},
        {"IParameterChanges", vst3::IParameterChanges::iid, "A4779663 0BB64A56 B44384A8 466FEB9D"},
        {"IEventList", vst3::IEventList::iid, "3A2C4214 346349FE B2C4F397 B9695A44"},
        {"IHostApplication", vst3::IHostApplication::iid, "58E595CC DB2D4969 8B6AAF8C 36A664E5"},
        {"IPlugView", vst3::IPlugView::iid, "5BC32507 D06049EA A6151B52 2B755B29"},
        {"IPlugFrame", vst3::IPlugFrame::iid, "367FAF01 AFA94693 8D4DA2A0 ED0882A3"},
        {"IRunLoop", vst3::IRunLoop::iid, "18C35366 97764F1A 9C5B8385 7A871389"},
        {"IEventHandler", vst3::IEventHandler::iid, "561E65C9 13A0496F 813A2C35 654D7983"},
        {"ITimerHandler", vst3::ITimerHandler::iid, "10BDD94F 41424774 821FAD8F ECA72CA9"},
    };
    // A std::string against a const char* compares the characters, and a mismatch prints both ids
    // in full.
    for (const auto& row : ids)
        EXPECT_EQ(bytesAsText(row.id), row.published) << row.name;
}

// These numbers cross the binary border between plug-in and host, so they are written as literals:
// a renumbered constant would still compile in both but mean something else to a host built
// elsewhere. On Windows the same names carry COM's HRESULT values instead.
TEST(Vst3InterfaceIdTest, ResultCodesAreTheNonComNumbersOfLinuxHosts)
{
    EXPECT_EQ(vst3::kNoInterface, -1);
    EXPECT_EQ(vst3::kResultOk, 0);
    // Shares 0 with kResultOk, so a caller cannot tell the two apart. The failures from
    // kResultFalse on are positive, so a check for a negative result would catch kNoInterface
    // alone.
    EXPECT_EQ(vst3::kResultTrue, 0);
    EXPECT_EQ(vst3::kResultFalse, 1);
    EXPECT_EQ(vst3::kInvalidArgument, 2);
    EXPECT_EQ(vst3::kNotImplemented, 3);
    EXPECT_EQ(vst3::kInternalError, 4);
    EXPECT_EQ(vst3::kNotInitialized, 5);
    EXPECT_EQ(vst3::kOutOfMemory, 6);
}

// The window type is passed as text, so spelling and case both count; EXPECT_STREQ compares the
// characters and not the two pointers.
TEST(Vst3InterfaceIdTest, TheX11WindowTypeIsTheOneLinuxHostsName)
{
    EXPECT_STREQ(vst3::kPlatformTypeX11EmbedWindowID, "X11EmbedWindowID");
}

}  // namespace
