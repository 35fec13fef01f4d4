/*
 * Defines FakeHost's static call log, its answers by opcode and its call hook.
 */
#include "FakeHost.h"

std::vector<HostCall> FakeHost::calls;
std::map<int32_t, intptr_t> FakeHost::answers;
std::function<void(const HostCall&)> FakeHost::onCall;
