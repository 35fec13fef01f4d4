// The LV2 UI in a real host: jalv.gtk3 on a private Xvfb, with JACK's dummy
// backend under a server name of this test's own, the plug-in found in the
// build's bundle folder. The editor's window (found by its fixed size hints)
// must show exactly the headless editor's pixels, and a drag with real X
// input must move the control on screen to exactly the picture of the value
// it reaches. On a 192-dpi screen with GDK_SCALE=2, where jalv's GTK doubles
// the size a UI asks for, the editor is drawn once at 2x and jalv's box
// around it is its size, not twice that. A factory preset given on jalv's
// command line shows in the editor.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "EditorPicture.h"
#include "GestureTable.h"
#include "RequiredTools.h"
#include "TrellisorPresets.h"
#include "XTestGestures.h"
#include "XvfbServer.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

// How long a wait for jalv, JACK or GTK may last before the test fails: long
// enough for a loaded machine; every wait ends as soon as its state is seen.
constexpr int kPatienceSeconds = 60;

// Room for jalv's window around the editor at 2x, doubled by GTK.
trellisor::test::XvfbServer& xserver() {
    return trellisor::test::XvfbServer::shared({.width = 1280, .height = 1024});
}

// A child process whose environment is the test's with `env` ("NAME=value")
// in place of the entries of the same names; stopped by its process id when
// the object goes. (Appending would not do: getenv answers the first entry
// of a name, so the caller's HOME or LV2_PATH would win.)
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
        const auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
        std::vector<std::string> all;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            const bool replaced = std::any_of(env.begin(), env.end(),
                                              [&](const std::string& o) { return nameOf(o) == nameOf(entry); });
            if (!replaced) all.push_back(entry);
        }
        all.insert(all.end(), env.begin(), env.end());
        std::vector<char*> args, envp;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const auto& e : all) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), envp.data()) != 0) pid = -1;
    }
    ~Child() { stop(); }
    bool running() const { return pid > 0; }
    void stop() {
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        for (int i = 0; i < 100; ++i) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                pid = -1;
                return;
            }
            std::this_thread::sleep_for(20ms);
        }
        ::kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    pid_t pid = -1;
};

// The first window below `w` whose normal size hints fix it at width x
// height (minimum = maximum), or 0.
xcb_window_t findFixed(xcb_connection_t* c, xcb_window_t w, int width, int height) {
    xcb_get_property_reply_t* p = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18), nullptr);
    bool fixed = false;
    if (p && p->format == 32 && xcb_get_property_value_length(p) >= 36) {
        auto* h = static_cast<uint32_t*>(xcb_get_property_value(p));
        fixed = h[5] == uint32_t(width) && h[6] == uint32_t(height) && h[7] == uint32_t(width) && h[8] == uint32_t(height);
    }
    std::free(p);
    if (fixed) return w;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
    xcb_window_t found = 0;
    if (tree) {
        xcb_window_t* kids = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) found = findFixed(c, kids[i], width, height);
        std::free(tree);
    }
    return found;
}

// Waits up to `seconds` for the window to show exactly `expected`; answers
// the last difference count.
size_t waitForPicture(xcb_connection_t* c, xcb_window_t w, const testsupport::Pixels& expected, int seconds) {
    size_t differing = size_t(-1);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        differing = testsupport::differingPixels(testsupport::windowPixels(c, w, expected.width, expected.height), expected);
        if (differing == 0) break;
        std::this_thread::sleep_for(100ms);
    }
    return differing;
}

// The test's own connection to the server, closed on every way out.
struct Connection {
    Connection() : c(xcb_connect(nullptr, nullptr)) {}
    ~Connection() { xcb_disconnect(c); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    xcb_connection_t* c;
};

// jalv.gtk3 with the plug-in, on a JACK dummy server of the test's own:
// both started, and stopped by their process ids when it goes.
class JalvSession {
public:
    // `args`: jalv's options and the plug-in's URI.
    JalvSession(const std::string& work, const std::vector<std::string>& env,
                const std::vector<std::string>& args = {"urn:kestova:trellisor"})
        : server("trellisor-jalv-" + std::to_string(getpid())),
          jackd({"jackd", "--no-realtime", "-n", server, "-d", "dummy"}, {}) {
        if (!jackd.running()) {
            problem = "jackd did not start";
            return;
        }
        if (std::system(("jack_wait -s '" + server + "' -w -t " + std::to_string(kPatienceSeconds) + " > /dev/null")
                            .c_str()) != 0) {
            problem = "the JACK server " + server + " did not come up";
            return;
        }
        // jalv and GTK read their settings from the test's own HOME and XDG
        // folders, never the user's.
        std::vector<std::string> all = {"JACK_DEFAULT_SERVER=" + server, "LV2_PATH=" TRELLISOR_LV2_FOLDER,
                                        "HOME=" + work, "XDG_CONFIG_HOME=" + work + "/.config",
                                        "XDG_CACHE_HOME=" + work + "/.cache", "XDG_DATA_HOME=" + work + "/.local/share"};
        all.insert(all.end(), env.begin(), env.end());
        std::vector<std::string> argv = {"jalv.gtk3"};
        argv.insert(argv.end(), args.begin(), args.end());
        jalv = std::make_unique<Child>(argv, all);
        if (!jalv->running()) problem = "jalv.gtk3 did not start";
    }
    ~JalvSession() {
        jalv.reset();
        jackd.stop();
    }
    std::string problem;

private:
    std::string server;
    Child jackd;
    std::unique_ptr<Child> jalv;
};

// The editor's window: the first below the root fixed at width x height,
// waited for up to kPatienceSeconds.
xcb_window_t waitForEditor(xcb_connection_t* c, int width, int height) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kPatienceSeconds);
    xcb_window_t editor = findFixed(c, root, width, height);
    while (!editor && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(100ms);
        editor = findFixed(c, root, width, height);
    }
    return editor;
}

// A work folder of this test process alone (HOME for jalv, the headless
// pictures), removed when the test ends.
struct WorkFolder {
    explicit WorkFolder(const char* name)
        : path(::testing::TempDir() + name + "-" + std::to_string(getpid())) {
        EXPECT_EQ(std::system(("rm -rf '" + path + "' && mkdir -p '" + path + "'").c_str()), 0);
    }
    ~WorkFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const std::string path;
};

TEST(Jalv, ShowsTheEditorWithTheHeadlessPixelsAndADragMovesItsControl) {
#ifdef LV2_TESTS_SANITIZED
    GTEST_SKIP() << "the UI module is built with sanitizers, whose runtime jalv does not load";
#endif
    TRELLISOR_REQUIRE_TOOLS("Xvfb", "jalv.gtk3", "jackd", "jack_wait");
    ASSERT_TRUE(xserver().available()) << xserver().reason();
    const WorkFolder folder("lv2-jalv");
    const std::string& work = folder.path;
    // GTK at its own scale, whatever the caller's environment says.
    JalvSession session(work, {"GDK_SCALE=1"});
    ASSERT_EQ(session.problem, "");

    Connection connection;
    xcb_connection_t* c = connection.c;
    ASSERT_FALSE(xcb_connection_has_error(c));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_window_t editor = waitForEditor(c, 203, 250);
    ASSERT_NE(editor, 0u) << "no editor window in jalv within " << kPatienceSeconds << " s";

    // The defaults, as jalv sends them to the UI.
    const std::vector<float> defaults(gestures::kDefaults, gestures::kDefaults + 7);
    EXPECT_EQ(waitForPicture(c, editor, testsupport::headlessEditor(defaults, work), kPatienceSeconds), 0u)
        << "jalv's editor differs from the headless editor";

    // The Regen handle dragged up to 0.75 (the gesture table's drag), with
    // real input at the editor's place on the screen.
    xcb_translate_coordinates_reply_t* at =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, editor, root, 0, 0), nullptr);
    ASSERT_NE(at, nullptr);
    gestures::XTestInput input(c, at->dst_x, at->dst_y);
    std::free(at);
    input.perform(gestures::tapThenDrag());
    std::vector<float> dragged = defaults;
    dragged[1] = 0.75f;
    EXPECT_EQ(waitForPicture(c, editor, testsupport::headlessEditor(dragged, work), kPatienceSeconds), 0u)
        << "after the drag the editor does not show Regen at 0.75";
}

// A factory preset chosen on jalv's command line (by its URI, as jalv takes
// it) reaches the editor: it shows exactly the headless editor's pixels at
// the preset's values, for the stereo plug-in as for the mono one.
TEST(Jalv, APresetGivenByItsUriMovesTheEditorToItsValues) {
#ifdef LV2_TESTS_SANITIZED
    GTEST_SKIP() << "the UI module is built with sanitizers, whose runtime jalv does not load";
#endif
    TRELLISOR_REQUIRE_TOOLS("Xvfb", "jalv.gtk3", "jackd", "jack_wait");
    ASSERT_TRUE(xserver().available()) << xserver().reason();
    const WorkFolder folder("lv2-jalv-preset");
    const std::string& work = folder.path;
    // Two presets far from the defaults and from each other (another wave,
    // frame size, analysis and window), one per plug-in.
    const struct {
        const char* preset;
        const char* uri;
    } cases[] = {{"Hollow", "urn:kestova:trellisor"}, {"Flutter", "urn:kestova:trellisor-stereo"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.preset) + " in " + k.uri);
        const trellisor::Preset* preset = trellisor::findPreset(k.preset);
        ASSERT_NE(preset, nullptr);
        JalvSession session(work, {"GDK_SCALE=1"}, {"--preset=" + trellisor::presetUri(*preset), k.uri});
        ASSERT_EQ(session.problem, "");
        Connection connection;
        xcb_connection_t* c = connection.c;
        ASSERT_FALSE(xcb_connection_has_error(c));
        const xcb_window_t editor = waitForEditor(c, 203, 250);
        ASSERT_NE(editor, 0u) << "no editor window in jalv within " << kPatienceSeconds << " s";
        std::vector<float> values;
        for (int i = 0; i < kNumRealParams; ++i) values.push_back(trellisor::presetValue(*preset, i));
        EXPECT_EQ(waitForPicture(c, editor, testsupport::headlessEditor(values, work), kPatienceSeconds), 0u)
            << "jalv's editor does not show the preset's values";
    }
}

TEST(Jalv, AtGdkScale2On192DpiTheEditorIsDrawnOnceAt2xInABoxOfItsSize) {
#ifdef LV2_TESTS_SANITIZED
    GTEST_SKIP() << "the UI module is built with sanitizers, whose runtime jalv does not load";
#endif
    TRELLISOR_REQUIRE_TOOLS("Xvfb", "jalv.gtk3", "jackd", "jack_wait");
    ASSERT_TRUE(xserver().available()) << xserver().reason();
    using trellisor::test::XvfbServer;
    ASSERT_TRUE(XvfbServer::setResources(xserver().display(), XvfbServer::xftDpiResource(192)));
    struct BackTo96 {
        ~BackTo96() { XvfbServer::setResources(xserver().display(), XvfbServer::xftDpiResource(96)); }
    } backTo96;
    const WorkFolder folder("lv2-jalv-2x");
    const std::string& work = folder.path;
    JalvSession session(work, {"GDK_SCALE=2"});
    ASSERT_EQ(session.problem, "");

    Connection connection;
    xcb_connection_t* c = connection.c;
    ASSERT_FALSE(xcb_connection_has_error(c));
    const xcb_window_t editor = waitForEditor(c, 406, 500);
    ASSERT_NE(editor, 0u) << "no editor window of 406 x 500 in jalv within " << kPatienceSeconds << " s";
    xcb_get_geometry_reply_t* ours = xcb_get_geometry_reply(c, xcb_get_geometry(c, editor), nullptr);
    ASSERT_NE(ours, nullptr);
    EXPECT_EQ(ours->width, 406);
    EXPECT_EQ(ours->height, 500);
    std::free(ours);
    // The host's window that embeds ours: the box GTK made of what the UI asked.
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, editor), nullptr);
    ASSERT_NE(tree, nullptr);
    const xcb_window_t box = tree->parent;
    std::free(tree);
    xcb_get_geometry_reply_t* host = nullptr;
    // GTK settles the box's size after mapping it.
    const auto settled = std::chrono::steady_clock::now() + std::chrono::seconds(kPatienceSeconds);
    while (std::chrono::steady_clock::now() < settled) {
        std::free(host);
        host = xcb_get_geometry_reply(c, xcb_get_geometry(c, box), nullptr);
        if (host && host->width == 406 && host->height == 500) break;
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->width, 406) << "jalv's box is not the editor's size: scaled twice, or not at all";
    EXPECT_EQ(host->height, 500);
    std::free(host);

    const std::vector<float> defaults(gestures::kDefaults, gestures::kDefaults + 7);
    EXPECT_EQ(waitForPicture(c, editor, testsupport::headlessEditor(defaults, work, 2), kPatienceSeconds), 0u)
        << "jalv's editor differs from the headless editor at 2x";
}

}  // namespace
