// A VST 2 host callback that records every call the plug-in makes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "AEffect.h"

namespace editortest {

// Records every call the plug-in makes to its host.
struct HostCall {
    int32_t opcode;
    int32_t index;
    intptr_t value;
    float opt;
};

class HostRecorder {
public:
    static std::vector<HostCall>& calls() {
        static std::vector<HostCall> recorded;
        return recorded;
    }
    static intptr_t callback(AEffect*, int32_t opcode, int32_t index, intptr_t value, void*,
                             float opt) {
        calls().push_back({opcode, index, value, opt});
        return opcode == audioMasterVersion ? 2400 : 0;
    }
    // The calls with these opcodes, in order.
    static std::vector<HostCall> filtered(std::initializer_list<int32_t> opcodes) {
        std::vector<HostCall> out;
        for (const HostCall& c : calls())
            for (int32_t op : opcodes)
                if (c.opcode == op)
                    out.push_back(c);
        return out;
    }
};

}  // namespace editortest
