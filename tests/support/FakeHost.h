// The VST 2 host the tests give the plug-in: a callback that records every
// call (opcode, index, value, ptr, opt) and answers what the test configured
// per opcode. Out of the box it is a 2.4 host (audioMasterVersion answers
// 2400) that answers 0 to everything else.
//
// A host callback is a plain function pointer, so the host is process-wide;
// a fixture calls FakeHost::reset() in its SetUp.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "AEffect.h"

struct HostCall {
    AEffect* effect;
    int32_t opcode;
    int32_t index;
    intptr_t value;
    void* ptr;
    float opt;
};

struct FakeHost {
    static constexpr intptr_t kVersion = 2400;

    // The calls in order. Tests on one thread read it directly; while a
    // plug-in thread may call, use the locked readers below.
    static std::vector<HostCall> calls;
    // opcode -> answer; an opcode not here answers 0. reset() leaves only
    // the version.
    static std::map<int32_t, intptr_t> answers;
    // The capabilities audioMasterCanDo answers 1 for; other texts fall back
    // to answers[audioMasterCanDo].
    static std::set<std::string> canDo;
    // Runs on every call, after it is recorded and before it is answered.
    static std::function<void(const HostCall&)> onCall;
    // false: answer without keeping a log, where a growing log would read as
    // a leak (heap counts) or serialise the threads under test.
    static std::atomic<bool> recording;
    static std::mutex mutex;  // guards calls

    static void reset();
    static intptr_t callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                             float opt);

    // The calls with these opcodes, in order.
    static std::vector<HostCall> filtered(std::initializer_list<int32_t> opcodes);
    // The same, and the log emptied: for reading in turns while a plug-in
    // thread calls.
    static std::vector<HostCall> take(std::initializer_list<int32_t> opcodes);
    static int count(int32_t opcode);
    // The latest call with this opcode, if any.
    static std::optional<HostCall> last(int32_t opcode);
};
