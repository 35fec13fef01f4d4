/*
 * Decides whether a test may run the external programs it names. Each program must appear in the
 * TRELLISOR_TEST_TOOLS_LIST file and be present on disk or on PATH. checkTools examines every name
 * before choosing one verdict: an unlisted program fails first, then a real-host tool with
 * skipping switched on skips, then a missing program fails, and otherwise the default ToolCheck is
 * returned.
 */
#include "RequiredTools.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace trellisor::test {

namespace {

// A name with a slash only has to exist (F_OK); a bare name must be executable in some PATH
// directory, empty entries skipped, and an unset PATH finds nothing.
bool runnable(const std::string& program) {
    if (program.find('/') != std::string::npos)
        return access(program.c_str(), F_OK) == 0;
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0)
            return true;
    return false;
}

} // namespace

bool listedTool(const std::string& program, bool* realHost) {
    std::ifstream list(TRELLISOR_TEST_TOOLS_LIST);
    // Lines hold whitespace-separated name, package and mark; the first matching line wins, and if
    // the list cannot be opened every program counts as unlisted.
    for (std::string line; std::getline(list, line);) {
        std::istringstream fields(line);
        std::string name, package, mark;
        fields >> name >> package >> mark;
        if (name.empty() || name[0] == '#' || name != program)
            continue;
        if (realHost)
            *realHost = mark == "real-host";
        return true;
    }
    return false;
}

bool realHostsSkipped() {
    const char* v = std::getenv("TRELLISOR_SKIP_REAL_HOSTS");
    // Only the exact value "1" skips; any other value runs real-host tests.
    return v != nullptr && std::string(v) == "1";
}

ToolCheck checkTools(std::initializer_list<const char*> programs) {
    ToolCheck check;
    std::string unlisted, missing;
    bool needsRealHost = false;
    for (const char* p : programs) {
        bool realHost = false;
        if (!listedTool(p, &realHost)) {
            unlisted += std::string(unlisted.empty() ? "" : ", ") + p;
            // An unlisted program is not looked for on disk, so it never appears among the
            // missing.
            continue;
        }
        needsRealHost = needsRealHost || realHost;
        if (!runnable(p))
            missing += std::string(missing.empty() ? "" : ", ") + p;
    }
    if (!unlisted.empty()) {
        check.verdict = ToolCheck::kFail;
        check.message = "the test runs " + unlisted + ", which " + TRELLISOR_TEST_TOOLS_LIST +
                        " does not list: add it with its package";
    } else if (needsRealHost && realHostsSkipped()) {
        check.verdict = ToolCheck::kSkip;
        check.message = "a real-host test, skipped on purpose (TRELLISOR_SKIP_REAL_HOSTS=1)";
    } else if (!missing.empty()) {
        check.verdict = ToolCheck::kFail;
        check.message = "missing: " + missing + " (install it with scripts/install-deps.sh --tests)";
    }
    return check;
}

} // namespace trellisor::test
