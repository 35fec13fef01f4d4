// The renderer's default plug-in, chosen from its own folder, the
// environment and the files that exist: each case a small imagined machine.
#include "PluginSearch.h"
#include "RenderError.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <string>

namespace {

struct SearchCase {
    const char* name;
    std::string programFolder;
    std::map<std::string, std::string> environment;
    std::set<std::string> files;
    std::string expectedPath;  // empty: no plug-in is found
    std::string expectedReason;
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

PluginSearchContext contextFor(const SearchCase& c) {
    PluginSearchContext context;
    context.programFolder = c.programFolder;
    context.getenv = [&c](const char* name) -> const char* {
        auto it = c.environment.find(name);
        return it == c.environment.end() ? nullptr : it->second.c_str();
    };
    context.isFile = [&c](const std::string& path) { return c.files.count(path) > 0; };
    return context;
}

class PluginSearch : public testing::TestWithParam<SearchCase> {};

TEST_P(PluginSearch, ChoosesTheFirstPlaceInTheDocumentedOrder) {
    const SearchCase& c = GetParam();
    if (c.expectedPath.empty()) {
        EXPECT_THROW(findPlugin("", contextFor(c)), RenderError);
        return;
    }
    PluginChoice choice = findPlugin("", contextFor(c));
    EXPECT_EQ(choice.path, c.expectedPath);
    EXPECT_NE(choice.reason.find(c.expectedReason), std::string::npos) << choice.reason;
}

// The stereo plug-in is looked for in the same places and order: each case
// with its plug-in files renamed, and the mono ones left where they were,
// which must never be taken for it.
TEST_P(PluginSearch, TheStereoPluginIsLookedForInTheSameOrder) {
    SearchCase c = GetParam();
    const auto stereoOf = [](std::string path) {
        const std::string mono = "Trellisor.so";
        if (path.ends_with(mono)) path.replace(path.size() - mono.size(), mono.size(), "TrellisorStereo.so");
        return path;
    };
    std::set<std::string> files = c.files;
    for (const std::string& f : c.files) files.insert(stereoOf(f));
    c.files = files;
    const std::string stereoFile(trellisor::kStereo.vst2File);
    if (c.expectedPath.empty()) {
        EXPECT_THROW(findPlugin("", contextFor(c), stereoFile), RenderError);
        return;
    }
    PluginChoice choice = findPlugin("", contextFor(c), stereoFile);
    EXPECT_EQ(choice.path, stereoOf(c.expectedPath));
    EXPECT_NE(choice.reason.find(c.expectedReason), std::string::npos) << choice.reason;

    // Only the mono plug-in installed: the stereo one is not found.
    c.files = GetParam().files;
    EXPECT_THROW(findPlugin("", contextFor(c), stereoFile), RenderError);
}

const std::map<std::string, std::string> kHome = {{"HOME", "/home/u"}};

INSTANTIATE_TEST_SUITE_P(
    Machines, PluginSearch,
    testing::Values(
        SearchCase{"BesideTheProgramComesFirst", "/home/u/src/build/", kHome,
                   {"/home/u/src/build/Trellisor.so", "/home/u/.vst/Trellisor.so"},
                   "/home/u/src/build/Trellisor.so", "beside this program"},
        SearchCase{"APrefixBinFindsItsLibVst", "/opt/t/bin/", kHome,
                   {"/opt/t/lib/vst/Trellisor.so", "/home/u/.vst/Trellisor.so"},
                   "/opt/t/lib/vst/Trellisor.so", "installed with this program (/opt/t/lib/vst)"},
        SearchCase{"UsrBinFindsUsrLibVst", "/usr/bin/", {}, {"/usr/lib/vst/Trellisor.so"},
                   "/usr/lib/vst/Trellisor.so", "installed with this program (/usr/lib/vst)"},
        // A program outside any bin folder (a build tree, an unpacked
        // download) has no prefix: its parent's lib/vst is not looked at.
        SearchCase{"ABuildTreeIsNoPrefix", "/home/u/src/build/", kHome,
                   {"/home/u/src/lib/vst/Trellisor.so", "/home/u/.vst/Trellisor.so"},
                   "/home/u/.vst/Trellisor.so", "the user's VST folder"},
        SearchCase{"AFolderMerelyEndingInBinIsNoPrefix", "/home/u/cabin/", kHome,
                   {"/home/u/lib/vst/Trellisor.so"}, "", ""},
        SearchCase{"LxvstPathBeforeVstPathBeforeHome", "/x/",
                   {{"HOME", "/home/u"}, {"LXVST_PATH", "/a:/b/"}, {"VST_PATH", "/c"}},
                   {"/b/Trellisor.so", "/c/Trellisor.so", "/home/u/.vst/Trellisor.so"},
                   "/b/Trellisor.so", "from LXVST_PATH"},
        SearchCase{"LocalBeforeSystem", "/x/", {}, {"/usr/local/lib/vst/Trellisor.so", "/usr/lib/vst/Trellisor.so"},
                   "/usr/local/lib/vst/Trellisor.so", "the local VST folder"},
        SearchCase{"NothingAnywhere", "/x/", kHome, {}, "", ""}),
    [](const testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

}  // namespace
