// A real host: Ardour's VST 2 scanner loads each plug-in and reports it, and
// Ardour lists the mono effect and its stereo variant side by side, each
// under its own name and ID.
#include <gtest/gtest.h>

#include "RequiredTools.h"

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>

#include "ExpectedPlugin.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kScanner = "/usr/lib/ardour7/ardour-vst-scanner";

std::string run(const std::string& command, int& status) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return output;
    }
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, got);
    status = pclose(pipe);
    return output;
}

// A private HOME and XDG folders (the scanner's cache follows
// XDG_CACHE_HOME when the caller has one) keep the scanner's cache out of the
// user's own Ardour set-up; removed when the test ends.
struct PrivateHome {
    std::string path;
    PrivateHome() {
        char name[] = "/tmp/trellisor-scan-XXXXXX";
        if (mkdtemp(name) != nullptr) path = name;
    }
    ~PrivateHome() {
        if (!path.empty()) fs::remove_all(path);
    }
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;
    // The environment, as a prefix of a shell command.
    std::string env() const {
        return "HOME='" + path + "' XDG_CACHE_HOME='" + path + "/.cache' XDG_CONFIG_HOME='" + path + "/.config' ";
    }
};

// Ardour's scanner on one plug-in file; its output (stdout and stderr).
std::string scan(const PrivateHome& home, const std::string& plugin, int& status) {
    return run(home.env() + "LD_LIBRARY_PATH=/usr/lib/ardour7 " + kScanner + " -f -v '" + plugin + "' 2>&1", status);
}

// The attributes (name="value") of the first <VST2Info ...> element.
std::map<std::string, std::string> vst2Info(const std::string& text) {
    std::map<std::string, std::string> fields;
    const size_t start = text.find("<VST2Info ");
    if (start == std::string::npos) return fields;
    const size_t end = text.find('>', start);
    if (end == std::string::npos) return fields;
    const std::string element = text.substr(start, end - start);
    size_t at = element.find(' ');
    while (at != std::string::npos) {
        const size_t equals = element.find("=\"", at);
        if (equals == std::string::npos) break;
        const size_t close = element.find('"', equals + 2);
        if (close == std::string::npos) break;
        std::string name = element.substr(at, equals - at);
        name.erase(0, name.find_first_not_of(" \t\r\n"));
        fields[name] = element.substr(equals + 2, close - equals - 2);
        at = close + 1;
    }
    return fields;
}

// The cache file that the scanner names after "cache to ".
std::string savedCacheFile(const std::string& output) {
    const std::string marker = "cache to ";
    const size_t at = output.find(marker);
    if (at == std::string::npos) return {};
    const size_t start = at + marker.size();
    const size_t end = output.find_first_of(" \r\n", start);
    return output.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The scanner prints the cache entry; if a version does not, the entry is in
// the cache file it names.
std::map<std::string, std::string> scannedInfo(const std::string& output) {
    auto fields = vst2Info(output);
    if (fields.empty()) {
        const std::string saved = savedCacheFile(output);
        if (!saved.empty()) {
            std::ifstream file(saved);
            std::stringstream contents;
            contents << file.rdbuf();
            fields = vst2Info(contents.str());
        }
    }
    return fields;
}

// What Ardour must show of each VST 2 module.
struct Module {
    const char* label;
    const char* path;
    const char* name;  // Ardour's name: the effect name, else the product string
    int32_t id;
};

void PrintTo(const Module& m, std::ostream* os) { *os << m.label << " (" << m.path << ")"; }

const Module kMono{"mono", TRELLISOR_PLUGIN_PATH, expected::kProduct, expected::kUniqueId};
const Module kStereo{"stereo", TRELLISOR_STEREO_PLUGIN_PATH, expected::kStereoEffectName, expected::kStereoUniqueId};

class ArdourScannerTest : public ::testing::TestWithParam<Module> {
protected:
    void SetUp() override {
#ifdef TRELLISOR_SANITIZED
        GTEST_SKIP() << "the scanner cannot load a sanitizer-instrumented plug-in";
#endif
    }
};

TEST_P(ArdourScannerTest, ReportsThePluginsIdentityAndBuses) {
    TRELLISOR_REQUIRE_TOOLS("/usr/lib/ardour7/ardour-vst-scanner");
    const PrivateHome home;
    ASSERT_FALSE(home.path.empty());
    int status = 0;
    const std::string output = scan(home, GetParam().path, status);
    ASSERT_EQ(status, 0) << output;
    auto fields = scannedInfo(output);
    ASSERT_FALSE(fields.empty()) << "no VST2Info in the scanner's report:\n" << output;

    EXPECT_EQ(fields["creator"], expected::kVendor);
    EXPECT_EQ(fields["name"], GetParam().name);
    EXPECT_EQ(fields["n_inputs"], "2");
    EXPECT_EQ(fields["n_outputs"], "2");
    EXPECT_EQ(fields["can_process_replace"], "1");
    EXPECT_EQ(fields["is_instrument"], "0");
    EXPECT_EQ(fields["id"], std::to_string(GetParam().id));
    EXPECT_EQ(fields["has_editor"], expected::kHasEditor ? "1" : "0");
}

INSTANTIATE_TEST_SUITE_P(Modules, ArdourScannerTest, ::testing::Values(kMono, kStereo),
                         [](const auto& info) { return std::string(info.param.label); });

// Both modules in one VST folder, scanned into one cache: Ardour itself
// (ardour7-lua, which reads the cache) lists two effects, each under its
// own name and ID, neither hiding the other. (Of two modules with one ID,
// Ardour 7.3 lists the first and ignores the other, warning "VST-ID
// conflicts with other plugin".)
TEST(ArdourPluginList, ListsTheMonoEffectAndTheStereoVariantSideBySide) {
#ifdef TRELLISOR_SANITIZED
    GTEST_SKIP() << "the scanner cannot load a sanitizer-instrumented plug-in";
#endif
    TRELLISOR_REQUIRE_TOOLS("/usr/lib/ardour7/ardour-vst-scanner", "ardour7-lua");
    const PrivateHome home;
    ASSERT_FALSE(home.path.empty());
    const fs::path vst = fs::path(home.path) / "vst", none = fs::path(home.path) / "none";
    fs::create_directories(vst);
    fs::create_directories(none);
    for (const Module* m : {&kMono, &kStereo}) {
        const fs::path copy = vst / fs::path(m->path).filename();
        fs::copy_file(m->path, copy);
        // Ardour lists a module only while its cache entry is newer, in whole
        // seconds, than the file: the copy is dated back.
        fs::last_write_time(copy, fs::file_time_type::clock::now() - std::chrono::seconds(10));
        int status = 0;
        const std::string output = scan(home, copy.string(), status);
        ASSERT_EQ(status, 0) << output;
    }

    // The list goes to a file of its own, apart from what Ardour prints. The
    // Dummy engine is started first: listing before it runs crashes
    // ardour7-lua 7.3.
    const std::string script = home.path + "/list.lua", list = home.path + "/list.txt";
    std::ofstream(script) << R"lua(local out = assert(io.open(arg[1], "w"))
local backend = AudioEngine:set_backend("None (Dummy)", "", "")
backend:set_driver("10x Speed")
backend:set_device_name("Silence")
if AudioEngine:start(false) ~= 0 then out:write("ENGINE-FAILED\n") end
for info in ARDOUR.LuaAPI.list_plugins():iter() do
  if info.type == ARDOUR.PluginType.LXVST then
    out:write(string.format("LXVST|%s|%s|%s|%s\n", info.path, info.name, info.unique_id, info.creator))
  end
end
out:close()
)lua";
    int status = 0;
    const std::string log = run("cd '" + home.path + "' && " + home.env() + "LXVST_PATH='" + vst.string() +
                                    "' LV2_PATH='" + none.string() + "' VST3_PATH='" + none.string() +
                                    "' LADSPA_PATH='" + none.string() + "' timeout -k 5 60 ardour7-lua '" + script +
                                    "' '" + list + "' </dev/null 2>&1",
                                status);
    ASSERT_EQ(status, 0) << log;
    std::stringstream contents;
    contents << std::ifstream(list).rdbuf();
    const std::string listText = contents.str();
    ASSERT_EQ(listText.find("ENGINE-FAILED"), std::string::npos) << log;

    struct Listed {
        std::string name, id, creator;
    };
    std::map<std::string, Listed> listed;  // by the module's file name
    std::istringstream lines(listText);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("LXVST|", 0) != 0) continue;
        std::istringstream fields(line.substr(6));
        std::string path;
        Listed l;
        std::getline(fields, path, '|');
        std::getline(fields, l.name, '|');
        std::getline(fields, l.id, '|');
        std::getline(fields, l.creator);
        listed[fs::path(path).filename().string()] = l;
    }
    ASSERT_EQ(listed.size(), 2u) << "Ardour's Linux VST list:\n" << listText << "--- ardour7-lua:\n" << log;
    for (const Module* m : {&kMono, &kStereo}) {
        SCOPED_TRACE(m->label);
        const auto found = listed.find(fs::path(m->path).filename().string());
        ASSERT_NE(found, listed.end()) << listText;
        EXPECT_EQ(found->second.name, m->name);
        EXPECT_EQ(found->second.id, std::to_string(m->id));
        EXPECT_EQ(found->second.creator, expected::kVendor);
    }
}

}  // namespace
