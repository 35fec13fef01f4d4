/*
 * Holds the process-wide state of the fake VST 2 host and its callback. Each call is appended to
 * the log under the mutex while recording is on, then passed to the test's hook. It is then
 * answered from canDo for a named capability, or else from the answers map. The readers take the
 * same mutex and scan the log; take also empties it, and reset brings back the version-only
 * answers with recording on.
 */
#include "FakeHost.h"

#include <algorithm>

std::vector<HostCall> FakeHost::calls;
// Seeded with the version alone, so a host used before any reset() still reports 2400.
std::map<int32_t, intptr_t> FakeHost::answers{{audioMasterVersion, FakeHost::kVersion}};
std::set<std::string> FakeHost::canDo;
std::function<void(const HostCall&)> FakeHost::onCall;
std::atomic<bool> FakeHost::recording{true};
std::mutex FakeHost::mutex;

void FakeHost::reset() {
    std::lock_guard<std::mutex> lock(mutex);
    calls.clear();
    answers = {{audioMasterVersion, kVersion}};
    canDo.clear();
    onCall = nullptr;
    recording = true;
}

intptr_t FakeHost::callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                            float opt) {
    const HostCall call{effect, opcode, index, value, ptr, opt};
    if (recording) {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(call);
    }
    // The lock is released by now, so a hook may call the locked readers without deadlocking on
    // the non-recursive mutex.
    if (onCall) onCall(call);
    // The text is read only when the test named capabilities: some tests
    // send other pointers through this opcode.
    if (opcode == audioMasterCanDo && !canDo.empty() && ptr != nullptr &&
        canDo.count(static_cast<const char*>(ptr)) != 0)
        return 1;
    // An opcode without an entry answers 0, as does a capability text not in canDo with no
    // audioMasterCanDo entry.
    auto it = answers.find(opcode);
    return it == answers.end() ? 0 : it->second;
}

std::vector<HostCall> FakeHost::filtered(std::initializer_list<int32_t> opcodes) {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<HostCall> out;
    for (const HostCall& c : calls)
        if (std::find(opcodes.begin(), opcodes.end(), c.opcode) != opcodes.end()) out.push_back(c);
    return out;
}

std::vector<HostCall> FakeHost::take(std::initializer_list<int32_t> opcodes) {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<HostCall> out;
    for (const HostCall& c : calls)
        if (std::find(opcodes.begin(), opcodes.end(), c.opcode) != opcodes.end()) out.push_back(c);
    // The whole log is cleared, including calls whose opcodes were not asked for.
    calls.clear();
    return out;
}

int FakeHost::count(int32_t opcode) {
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const HostCall& c) { return c.opcode == opcode; }));
}

std::optional<HostCall> FakeHost::last(int32_t opcode) {
    std::lock_guard<std::mutex> lock(mutex);
    // Scanning from the newest end makes the first match the latest call.
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
        if (it->opcode == opcode) return *it;
    return std::nullopt;
}
