// The gesture table's VST 2 adapter: parameters through the effect's record,
// and what the host heard translated from the recording host's calls
// (audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit).
#pragma once

#include <vector>

#include "AEffect.h"
#include "FakeHost.h"
#include "GestureTable.h"

class Vst2GestureAdapter : public gestures::GestureAdapter {
public:
    explicit Vst2GestureAdapter(AEffect* effect) : effect(effect) {}

    float parameter(int index) override { return effect->getParameter(effect, index); }
    void setParameter(int index, float value) override { effect->setParameter(effect, index, value); }
    std::vector<gestures::Heard> takeHeard() override {
        using gestures::Heard;
        std::vector<Heard> out;
        for (const HostCall& c : FakeHost::take({audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit})) {
            const Heard::Kind kind = c.opcode == audioMasterBeginEdit ? Heard::kBegin
                                     : c.opcode == audioMasterEndEdit ? Heard::kEnd
                                                                      : Heard::kChange;
            out.push_back({kind, c.index, kind == Heard::kChange ? c.opt : 0.0f});
        }
        return out;
    }

private:
    AEffect* effect;
};
