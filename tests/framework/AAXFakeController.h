/*
 * Queries are answered from public members that a test sets beforehand, and calls made by the
 * effect are stored for the test to inspect afterwards. The controller is its own automation
 * delegate, so touches, releases and value requests land in one list in call order. Pointers it
 * hands out refer to the controller itself and last only as long as it does.
 */
#pragma once

// The host side of one AAX instance for the tests: a transport whose answers can be left out,
// and a controller that records latency, gestures, value requests and packets. A value request
// can be answered at once, as a host may do before the request returns.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/aax/AAX_CEffectParameters.h"
#include "platform/aax/AAX_IController.h"
#include "platform/aax/AAX_ITransport.h"

// The optionals start empty, so each query fails until the test gives it a value. This lets a test
// leave out, say, the tempo while the play state is still answered.
class AAXFakeTransport : public AAX_ITransport {
public:
    std::optional<double> tempo;
    std::optional<bool> playing;
    std::optional<int64_t> sampleLocation;

    AAX_Result GetCurrentTempo(double* beatsPerMinute) const override { return answer(tempo, beatsPerMinute); }
    AAX_Result IsTransportPlaying(bool* isPlaying) const override { return answer(playing, isPlaying); }
    AAX_Result GetCurrentNativeSampleLocation(int64_t* location) const override
    {
        return answer(sampleLocation, location);
    }

private:
    template <typename T>
    static AAX_Result answer(const std::optional<T>& value, T* out)
    {
        // On failure the output is left untouched, so the caller keeps whatever it had put there
        // before the call.
        if (!value || !out)
            return kAAX_ErrorNullObject;
        *out = *value;
        return kAAX_Success;
    }
};

class AAXFakeController : public AAX_IController, public AAX_IAutomationDelegate {
public:
    struct Gesture {
        std::string kind;  // "touch", "release" or "set"
        std::string id;
        // Stays 0.0 for a touch or a release; a value request puts its normalized value here.
        double value = 0.0;
    };
    struct Packet {
        int32_t field;
        float value;
    };

    float sampleRate = 48000.0f;
    std::optional<std::string> hostName = std::string("Fake AAX Host");
    // Starts at -1 so that a reported latency of 0 can be told from no report.
    int32_t latency = -1;
    AAXFakeTransport transportState;
    bool hasTransport = true;
    bool hasAutomation = true;
    // Answers each value request at once with a parameter update, when set.
    AAX_CEffectParameters* echoTarget = nullptr;
    std::vector<Gesture> gestures;
    std::vector<Packet> packets;

    AAX_Result GetSampleRate(float* rate) const override
    {
        *rate = sampleRate;
        return kAAX_Success;
    }
    AAX_Result GetHostName(std::string* name) const override
    {
        if (!hostName)
            return kAAX_ErrorNullObject;
        *name = *hostName;
        return kAAX_Success;
    }
    AAX_Result SetSignalLatency(int32_t frames) override
    {
        latency = frames;
        return kAAX_Success;
    }
    AAX_ITransport* GetTransport() const override
    {
        // The getter is const but the interface returns a mutable pointer, hence the cast.
        // Clearing hasTransport stands for a host without a transport.
        return hasTransport ? const_cast<AAXFakeTransport*>(&transportState) : nullptr;
    }
    AAX_IAutomationDelegate* GetAutomationDelegate() const override
    {
        return hasAutomation ? const_cast<AAXFakeController*>(this) : nullptr;
    }
    AAX_Result PostPacket(int32_t field, const void* data, uint32_t size) override
    {
        float value = 0.0f;
        // Only a payload the size of a float is decoded. A packet of another size is still
        // recorded, with the value 0, so the packet count stays right.
        if (size == sizeof(value))
            value = *static_cast<const float*>(data);
        packets.push_back({field, value});
        return kAAX_Success;
    }

    AAX_Result TouchParameter(const char* id) override
    {
        gestures.push_back({"touch", id, 0.0});
        return kAAX_Success;
    }
    AAX_Result ReleaseParameter(const char* id) override
    {
        gestures.push_back({"release", id, 0.0});
        return kAAX_Success;
    }
    AAX_Result PostSetValueRequest(const char* id, double normalized) override
    {
        // The entry goes in before the echo, so gestures that the effect makes in response follow
        // the request that caused them.
        gestures.push_back({"set", id, normalized});
        if (echoTarget)
            echoTarget->UpdateParameterNormalizedValue(id, normalized, kAAX_UpdateSource_Parameter);
        return kAAX_Success;
    }

    int countGestures(const std::string& kind) const
    {
        // The kind is compared exactly: after touch, set, set, release, "set" gives 2, and an
        // unknown kind gives 0.
        int n = 0;
        for (const Gesture& gesture : gestures)
            n += gesture.kind == kind;
        return n;
    }
};
