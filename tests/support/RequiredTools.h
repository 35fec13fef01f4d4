// The programs a test needs, checked against scripts/test-tools.txt.
//
// A test asks for its programs with TRELLISOR_REQUIRE_TOOLS("sox", ...). A
// program that is missing fails the test and names it (the README's test
// command installs every listed program, so on CI nothing is missing). A
// program that is not listed in scripts/test-tools.txt fails the test too,
// so a new tool cannot be forgotten in the install list.
//
// One switch, for developers only: TRELLISOR_SKIP_REAL_HOSTS=1 skips the
// tests that need a program marked "real-host" (Ardour, Audacity), whether
// it is installed or not. CI never sets it.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace trellisor::test {

struct ToolCheck {
    enum Verdict { kPresent, kSkip, kFail } verdict = kPresent;
    std::string message;
};

// Looks the programs up (absolute paths as files, other names on PATH).
ToolCheck checkTools(std::initializer_list<const char*> programs);

// The programs of scripts/test-tools.txt, and whether each is a real host.
bool listedTool(const std::string& program, bool* realHost = nullptr);

// Whether TRELLISOR_SKIP_REAL_HOSTS asks to skip the real-host tests.
bool realHostsSkipped();

} // namespace trellisor::test

// In a test body or SetUp: fails (or, for real hosts with the switch set,
// skips) naming what is missing.
#define TRELLISOR_REQUIRE_TOOLS(...)                                                          \
    do {                                                                                      \
        const ::trellisor::test::ToolCheck trellisorToolCheck_ =                              \
            ::trellisor::test::checkTools({__VA_ARGS__});                                     \
        if (trellisorToolCheck_.verdict == ::trellisor::test::ToolCheck::kSkip)               \
            GTEST_SKIP() << trellisorToolCheck_.message;                                      \
        if (trellisorToolCheck_.verdict == ::trellisor::test::ToolCheck::kFail)               \
            FAIL() << trellisorToolCheck_.message;                                            \
    } while (0)
