// The VST 2 effect: the record's parameters, texts, identity and audio
// entries, over the format-free spectral engines (EngineChannels). It only
// translates between the record and the engines; what is VST 2 alone lives
// here: the nine parameters the host is told of (7 and 8 inert), the texts,
// the program name, and the accumulating entry that adds noise.
//
// One class for both plug-ins: the variant (trellisor::kMono, kStereo) gives
// the identity and the number of engines, and nothing else differs.
//
// Threads: setParameter/getParameter from any host thread (forwarded to the
// engines' atomics); processReplacing and process on the audio thread; the
// texts on the host's UI thread. Nothing here allocates after construction.
//
// suspend and resume keep the base's behaviour: the core's buffers, phases
// and start-up delay carry over a resume, as they always have, so a VST 2
// session sounds as it did. (The LV2 binding starts the core over at
// activate instead, since LV2 hosts expect a plug-in to start afresh there.)
#pragma once

#include <cstdint>
#include <cstdlib>

#include "AudioEffectX.h"
#include "EngineChannels.h"
#include "TrellisorVariants.h"

// The host is told of nine parameters; 7 and 8 are inert. They stay because
// hosts keep a plug-in's settings and automation by parameter count and
// index: a Trellisor of seven parameters would no longer match the sessions
// and presets saved with this one.
constexpr int32_t kNumParams = 9;

class Trellisor : public AudioEffectX {
public:
    // The variant's identity and engines; the variant outlives the effect
    // (it is one of the table's constants).
    Trellisor(audioMasterCallback audioMaster, const trellisor::Variant& variant);
    ~Trellisor() override;

    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    void process(float** inputs, float** outputs, int32_t sampleFrames) override;
    void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    void getParameterLabel(int32_t index, char* label) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void getParameterName(int32_t index, char* text) override;
    bool getVendorString(char* text) override;
    bool getEffectName(char* name) override;
    bool getProductString(char* text) override;
    int32_t getVendorVersion() override;

    // The engine of a channel (0 or 1; the mono effect has one, for both).
    EngineCore& core(int channel = 0) { return engines.core(channel); }
    const EngineCore& core(int channel = 0) const { return engines.core(channel); }

    static constexpr int kLatency = EngineCore::kLatency;

protected:
    // Next value of the noise generator, in -1..1.
    float nextNoise();

    const trellisor::Variant& variant_;
    EngineChannels engines;
    char programName[32];

    // State of the noise generator of the accumulating entry: the platform's
    // generator with its default seed, kept per object so that drawing a
    // value takes no lock.
    char randStateBuf[128];
    random_data randState;
};
