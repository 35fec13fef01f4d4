// The LV2 UI as a host runs it: the built UI module opened with dlopen, its
// descriptor found through lv2ui_descriptor, instantiated in a parent window
// of this host's own on a private Xvfb, with the features jalv offers and
// ui:touch, idled through the idle interface at 10 or 30 Hz on a user-
// interface thread of its own. Real X input (XTest) performs the gesture
// table; the LV2 adapter reads what reached the host: port writes and
// touch.
#include <dlfcn.h>
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>
#include <malloc.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "EditorPicture.h"
#include "GestureTable.h"
#include "Lv2Plugin.h"
#include "RequiredTools.h"
#include "UiThread.h"
#include "XTestGestures.h"
#include "XvfbServer.h"
#include "OpenDescriptors.h"

namespace {

using namespace std::chrono_literals;
using namespace trellisor::lv2;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

trellisor::test::XvfbServer& xserver() {
    return trellisor::test::XvfbServer::shared({.width = 1024, .height = 768});
}

// How long a wait for what the UI or the server must do gives up. Every wait
// returns as soon as it sees what it waits for, so passing runs never wait
// this long; the figure is for a loaded machine and the sanitizers.
constexpr auto kPatience = 30s;

// Polls until done() holds or kPatience passes; answers done()'s last word.
bool pollUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(20ms);
    }
}

// The ports' own values as the bundle declares them (Type a wave number,
// FFT Size in samples, every other port normalised), and back: the host
// side of these tests speaks the ports' units, the gesture table the
// normalised values of the editor's controls. Points only.
float toPort(int index, float normalised) {
    if (index == kType) return normalised * 4.0f;
    if (index == kFftSize) return 256.0f * std::exp2(normalised * 2.0f);
    return normalised;
}
float fromPort(int index, float port) {
    if (index == kType) return port / 4.0f;
    if (index == kFftSize) return std::log2(port / 256.0f) / 2.0f;
    return port;
}

// What reached the host from the UI, in order.
struct Event {
    enum Kind { kWrite, kGrab, kUngrab } kind;
    uint32_t port;
    float value;
    uint32_t size, protocol;
};

// The host: its features, the values it holds for the control ports, and
// what it heard.
class Host {
public:
    Host() {
        for (int i = 0; i < kNumRealParams; ++i) ports[i] = toPort(i, gestures::kDefaults[i]);
        resizeFeature = {this, &Host::onResize};
        touchFeature = {this, &Host::onTouch};
        map = {this, &Host::onMap};
        setScaleFactor(std::nullopt);
    }

    // The ui:scaleFactor among the options (none: no such option); asFloat
    // false offers it as an atom:Int, a type the UI does not read.
    void setScaleFactor(std::optional<float> factor, bool asFloat = true) {
        scaleFactor = factor.value_or(0.0f);
        scaleFactorInt = int32_t(scaleFactor);
        options[1] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
        if (factor)
            options[0] = {LV2_OPTIONS_INSTANCE, 0, onMap(this, LV2_UI__scaleFactor), sizeof(float),
                          onMap(this, asFloat ? LV2_ATOM__Float : LV2_ATOM__Int),
                          asFloat ? static_cast<const void*>(&scaleFactor) : &scaleFactorInt};
        else
            options[0] = options[1];
    }

    // The features, jalv's set plus touch; `without` leaves one out.
    std::vector<const LV2_Feature*> features(void* parent, const char* without = nullptr) {
        storage = {{LV2_UI__parent, parent},         {LV2_UI__resize, &resizeFeature},
                   {LV2_UI__touch, &touchFeature},   {LV2_UI__idleInterface, nullptr},
                   {LV2_URID__map, &map},            {LV2_OPTIONS__options, options}};
        std::vector<const LV2_Feature*> out;
        for (const LV2_Feature& f : storage)
            if (without == nullptr || std::strcmp(f.URI, without) != 0) out.push_back(&f);
        out.push_back(nullptr);
        return out;
    }

    static void write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol,
                      const void* buffer) {
        auto* host = static_cast<Host*>(controller);
        float value = 0.0f;
        if (size == sizeof(float) && buffer != nullptr) std::memcpy(&value, buffer, sizeof value);
        {
            std::lock_guard<std::mutex> lock(host->mutex);
            host->events.push_back({Event::kWrite, port, value, size, protocol});
            if (port >= kFirstControl && port < kFirstControl + kNumRealParams) host->ports[port - kFirstControl] = value;
        }
        // A host that tells its UI of every write at once, its own included.
        if (host->echo) {
            const int depth = ++host->writeDepth;
            host->deepest = std::max(host->deepest.load(), depth);
            host->descriptor->port_event(host->handle, port, size, protocol, buffer);
            --host->writeDepth;
        }
    }

    std::vector<Event> take() {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<Event> out;
        out.swap(events);
        return out;
    }
    float port(int index) {
        std::lock_guard<std::mutex> lock(mutex);
        return ports[index];
    }
    void setPort(int index, float value) {
        std::lock_guard<std::mutex> lock(mutex);
        ports[index] = value;
    }

    const LV2UI_Descriptor* descriptor = nullptr;
    LV2UI_Handle handle = nullptr;
    std::atomic<bool> echo{false};
    std::atomic<int> writeDepth{0}, deepest{0};
    std::atomic<int> resizedWidth{0}, resizedHeight{0};

private:
    static int onResize(LV2UI_Feature_Handle h, int width, int height) {
        auto* host = static_cast<Host*>(h);
        host->resizedWidth = width;
        host->resizedHeight = height;
        return 0;
    }
    static void onTouch(LV2UI_Feature_Handle h, uint32_t port, bool grabbed) {
        auto* host = static_cast<Host*>(h);
        std::lock_guard<std::mutex> lock(host->mutex);
        host->events.push_back({grabbed ? Event::kGrab : Event::kUngrab, port, 0.0f, 0, 0});
    }
    static LV2_URID onMap(LV2_URID_Map_Handle h, const char* uri) {
        auto* host = static_cast<Host*>(h);
        std::lock_guard<std::mutex> lock(host->mapMutex);
        auto [it, added] = host->uris.emplace(uri, LV2_URID(host->uris.size() + 1));
        return it->second;
    }

    std::mutex mutex;
    std::vector<Event> events;
    float ports[kNumRealParams];
    LV2UI_Resize resizeFeature;
    LV2UI_Touch touchFeature;
    LV2_URID_Map map;
    LV2_Options_Option options[2];
    float scaleFactor = 0.0f;
    int32_t scaleFactorInt = 0;
    std::vector<LV2_Feature> storage;
    std::mutex mapMutex;
    std::map<std::string, LV2_URID> uris;
};

// The gesture table's LV2 adapter: parameters as the host's port values,
// a host-side change as a port event on the UI thread, and what the host
// heard from touch and writes.
class Lv2GestureAdapter : public gestures::GestureAdapter {
public:
    Lv2GestureAdapter(Host& host, testsupport::UiThread& ui) : host(host), ui(ui) {}
    float parameter(int index) override { return fromPort(index, host.port(index)); }
    void setParameter(int index, float value) override {
        const float port = toPort(index, value);
        host.setPort(index, port);
        ui.call([&] { host.descriptor->port_event(host.handle, kFirstControl + uint32_t(index), sizeof port, 0, &port); });
    }
    std::vector<gestures::Heard> takeHeard() override {
        using gestures::Heard;
        std::vector<Heard> out;
        for (const Event& e : host.take()) {
            const int index = int(e.port) - int(kFirstControl);
            EXPECT_TRUE(index >= 0 && index < kNumRealParams) << "port " << e.port << " is no control";
            if (e.kind == Event::kWrite) {
                EXPECT_EQ(e.size, sizeof(float));
                EXPECT_EQ(e.protocol, 0u) << "control ports take plain floats";
            }
            out.push_back({e.kind == Event::kGrab ? Heard::kBegin : e.kind == Event::kUngrab ? Heard::kEnd : Heard::kChange,
                           index, e.kind == Event::kWrite ? fromPort(index, e.value) : e.value});
        }
        return out;
    }

private:
    Host& host;
    testsupport::UiThread& ui;
};

// ---- fixture ------------------------------------------------------------

class UiHost : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        if (!xserver().available()) {
            TRELLISOR_REQUIRE_TOOLS("Xvfb");
            FAIL() << "no X server for the LV2 UI test: " << xserver().reason();
        }
        module = dlopen(TRELLISOR_LV2_UI_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << dlerror();
        auto entry = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(module, "lv2ui_descriptor"));
        ASSERT_NE(entry, nullptr);
        descriptor = entry(0);
        ASSERT_NE(descriptor, nullptr);
        EXPECT_STREQ(descriptor->URI, kUiUri);
        EXPECT_EQ(entry(1), nullptr);
        host.descriptor = descriptor;

        conn = xcb_connect(nullptr, nullptr);
        ASSERT_FALSE(xcb_connection_has_error(conn));
        screen = xcb_setup_roots_iterator(xcb_get_setup(conn)).data;
        parent = makeParent();
        idleInterface = static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
        ASSERT_NE(idleInterface, nullptr) << "no idle interface";
        ASSERT_EQ(descriptor->extension_data("urn:nothing"), nullptr);
        ui = std::make_unique<testsupport::UiThread>([this] { idleOnce(); },
                                                     std::chrono::milliseconds(1000 / GetParam()));
        adapter = std::make_unique<Lv2GestureAdapter>(host, *ui);
    }
    void TearDown() override {
        if (ui) {
            ui->idling = false;
            closeUi();
            ui.reset();
        }
        if (conn) {
            xcb_destroy_window(conn, parent);
            xcb_disconnect(conn);
        }
        if (module) dlclose(module);
    }

    xcb_window_t makeParent(uint16_t width = 203, uint16_t height = 250) {
        const xcb_window_t w = xcb_generate_id(conn);
        const uint32_t values[] = {screen->white_pixel, 1};
        xcb_create_window(conn, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, width, height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(conn, w);
        sync();
        return w;
    }
    void sync() { std::free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr)); }
    // The host's idle call, on the UI thread.
    void idleOnce() {
        if (host.handle != nullptr) {
            EXPECT_EQ(idleInterface->idle(host.handle), 0);
        }
    }

    // Instantiates on the UI thread; answers the handle (also kept in host).
    LV2UI_Handle instantiate(void* parentId, const char* without = nullptr, const char* pluginUri = trellisor::kMono.lv2Uri) {
        LV2UI_Handle h = nullptr;
        ui->call([&] {
            auto features = host.features(parentId, without);
            widget = reinterpret_cast<LV2UI_Widget>(uintptr_t(0xdead));
            h = descriptor->instantiate(descriptor, pluginUri, TRELLISOR_LV2_BUNDLE "/", &Host::write, &host, &widget,
                                        features.data());
            host.handle = h;   // on the UI thread, which idles it
        });
        return h;
    }
    void closeUi() {
        if (host.handle == nullptr) return;
        ui->call([&] {
            descriptor->cleanup(host.handle);
            host.handle = nullptr;
        });
    }
    void openUi() {
        ASSERT_NE(instantiate(reinterpret_cast<void*>(uintptr_t(parent))), nullptr);
        ui->idling = true;
        ASSERT_TRUE(ui->waitIdles(6)) << testsupport::UiThread::kStarved;
    }
    void reset(const std::vector<std::pair<int, float>>& preset = {}) {
        for (int i = 0; i < kNumRealParams; ++i) adapter->setParameter(i, gestures::kDefaults[i]);
        for (const auto& [index, value] : preset) adapter->setParameter(index, value);
        ASSERT_TRUE(ui->waitIdles(3)) << testsupport::UiThread::kStarved;
        adapter->takeHeard();
    }
    gestures::Outcome perform(const std::vector<gestures::Action>& actions) {
        gestures::XTestInput input(conn);
        input.perform(actions, [this] { xcb_destroy_window(conn, parent); });
        // perform answers a value, so the assertion sits in a lambda: the
        // failure is fatal for the test, and the outcome read after it
        // fails the case as well.
        [&] { ASSERT_TRUE(ui->waitIdles(4)) << testsupport::UiThread::kStarved; }();
        return adapter->outcome();
    }
    // The folder of this test's headless pictures: its own (mkdtemp), made
    // at the first use and removed with the fixture.
    const std::string& work() {
        if (!scratch) scratch.emplace("trellisor-lv2-ui-host");
        return scratch->path();
    }
    std::optional<testsupport::ScratchDir> scratch;

    void* module = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    const LV2UI_Idle_Interface* idleInterface = nullptr;
    Host host;
    xcb_connection_t* conn = nullptr;
    xcb_screen_t* screen = nullptr;
    xcb_window_t parent = 0;
    LV2UI_Widget widget = nullptr;
    std::unique_ptr<testsupport::UiThread> ui;
    std::unique_ptr<Lv2GestureAdapter> adapter;
};

// ---- the window and port events -------------------------------------------

TEST_P(UiHost, OpensAsAChildOfTheParentAndTellsItsSize) {
    openUi();
    ASSERT_NE(widget, nullptr);
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(conn, xcb_query_tree(conn, parent), nullptr);
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(xcb_query_tree_children_length(tree), 1);
    EXPECT_EQ(uintptr_t(xcb_query_tree_children(tree)[0]), reinterpret_cast<uintptr_t>(widget))
        << "the widget is the editor's window";
    std::free(tree);
    EXPECT_EQ(host.resizedWidth, 203);
    EXPECT_EQ(host.resizedHeight, 250);
    EXPECT_TRUE(host.take().empty()) << "opening writes nothing";
}

// The controls show what the plug-in plays for whatever a host sends: the
// ports' points, values between them, outside the range, NaN, and the
// values sessions saved when the lists took normalised values.
TEST_P(UiHost, PortEventsMoveTheControlsToWhatSoundsAndWriteNothingBack) {
    openUi();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        std::vector<float> ports;  // freq_nudge, regen, type, keep_freqs, fft_size, thresh, win_type
        std::vector<float> shown;  // the editor's normalised values for the same sound
    } cases[] = {
        {"points", {0.2f, 0.75f, 2, 1.0f, 1024, 0.6f, 1.0f}, {0.2f, 0.75f, 0.5f, 1.0f, 1.0f, 0.6f, 1.0f}},
        {"between points, outside the range, NaN",
         {1.5f, kNaN, 2.7f, -1.0f, 700, kNaN, 3.0f}, {1.0f, 0.25f, 0.5f, 0.0f, 0.5f, 0.85f, 1.0f}},
        {"a saved session's values", {0.4f, 0.3f, 0.3f, 0.0f, 0.6f, 0.9f, 0.0f},
         {0.4f, 0.3f, 0.25f, 0.0f, 0.5f, 0.9f, 0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui->call([&] {
            for (int i = 0; i < kNumRealParams; ++i)
                descriptor->port_event(host.handle, kFirstControl + uint32_t(i), sizeof(float), 0, &c.ports[i]);
            // What is no control port, or no plain float, changes nothing.
            const float latency = 1024.0f, loud = 0.0f;
            descriptor->port_event(host.handle, kLatency, sizeof latency, 0, &latency);
            for (uint32_t audio : {kIn1, kIn2, kOut1, kOut2})
                descriptor->port_event(host.handle, audio, sizeof loud, 0, &loud);
            descriptor->port_event(host.handle, kFirstControl + 1, sizeof loud, 7, &loud);  // another protocol
            descriptor->port_event(host.handle, kFirstControl + 1, 2, 0, &loud);            // a short buffer
            descriptor->port_event(host.handle, kNumPorts + 3, sizeof loud, 0, &loud);       // no such port
        });
        ASSERT_TRUE(ui->waitIdles(4)) << testsupport::UiThread::kStarved;
        const testsupport::Pixels expected = testsupport::headlessEditor(c.shown, work());
        ASSERT_EQ(expected.width, 203);
        // The UI draws on a connection of its own, which a round trip on the
        // test's does not order: what its idles drew may reach the screen a
        // little later, so the window is read until it shows the editor.
        size_t differing = size_t(-1);
        pollUntil([&] {
            differing = testsupport::differingPixels(testsupport::windowPixels(conn, parent, 203, 250), expected);
            return differing == 0;
        });
        EXPECT_EQ(differing, 0u) << "the window differs from the headless editor";
        EXPECT_TRUE(host.take().empty()) << "port events are never written back";
    }
}

// A host that sends its UI every write at once, from inside the write
// function: the port event moves the control and writes nothing, so the
// write function is never entered twice.
TEST_P(UiHost, APortEventFromInsideTheWriteFunctionDoesNotLoop) {
    openUi();
    reset();
    host.echo = true;
    const gestures::Outcome out = perform(gestures::tapThenDrag());
    host.echo = false;
    EXPECT_EQ(out.parameters[1], 0.75f);
    EXPECT_EQ(host.deepest, 1);
    EXPECT_TRUE(gestures::bracketsBalance(out.heard)) << gestures::describe(out.heard);
}

// ---- the gesture table ------------------------------------------------------

TEST_P(UiHost, ATapDoesWhatAClickHeldFor100msDoes) {
    openUi();
    gestures::expectTapsDoWhatHeldClicksDo([this](const auto& preset) { reset(preset); },
                                           [this](const auto& actions) { return perform(actions); });
}

TEST_P(UiHost, EveryGestureOfTheTableReachesTheHostsPorts) {
    openUi();
    gestures::runGestureCases([this](const auto& preset) { reset(preset); },
                              [this](const auto& actions) { return perform(actions); });
}

// Touch brackets what tracks the pointer while the button is held (a
// slider, and a switch, whose position follows the pointer until the
// release); a button is set by one write at the click, the wheel by one
// write a step (the gesture table).
TEST_P(UiHost, TouchBracketsOnlyWhatTracksThePointer) {
    openUi();
    for (const gestures::ClickCase& c : gestures::clickCases()) {
        if (c.y == 70) continue;   // the two buttons: below
        reset();
        const gestures::Outcome held = perform(gestures::click(c.x, c.y, 100));
        ASSERT_GE(held.heard.size(), 2u) << c.name;
        EXPECT_EQ(held.heard.front().kind, gestures::Heard::kBegin) << c.name << ": " << gestures::describe(held.heard);
        EXPECT_EQ(held.heard.back().kind, gestures::Heard::kEnd) << c.name << ": " << gestures::describe(held.heard);
    }
    for (const gestures::ClickCase& c : gestures::clickCases()) {
        if (c.y != 70) continue;   // the two buttons
        reset();
        const gestures::Outcome click = perform(gestures::click(c.x, c.y, 0));
        EXPECT_EQ(click.heard.size(), 1u) << c.name << ": " << gestures::describe(click.heard);
        for (const gestures::Heard& h : click.heard) {
            EXPECT_EQ(h.kind, gestures::Heard::kChange) << c.name << ": " << gestures::describe(click.heard);
        }
    }
}

TEST_P(UiHost, TheParentDestroyedWhileAControlIsHeldIsSurvived) {
    openUi();
    reset();
    const gestures::Outcome out = perform(gestures::destroyedWhileHeld());
    EXPECT_TRUE(gestures::bracketsBalance(out.heard)) << gestures::describe(out.heard);
    ASSERT_TRUE(ui->waitIdles(3)) << "the idle no longer comes back";
    closeUi();
}

INSTANTIATE_TEST_SUITE_P(IdleRates, UiHost, ::testing::ValuesIn(gestures::kIdleRatesHz),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "Hz"; });

// ---- life cycles and refusals ------------------------------------------------

class UiHostLife : public UiHost {};

TEST_P(UiHostLife, InstantiateCleanupCyclesKeepDescriptorsAndHeap) {
    auto cycle = [&](int i) {
        const xcb_window_t own = makeParent();
        ASSERT_NE(instantiate(reinterpret_cast<void*>(uintptr_t(own))), nullptr) << "cycle " << i;
        ui->call([&] { descriptor->port_event(host.handle, kFirstControl + 1, sizeof(float), 0, &gestures::kDefaults[5]); });
        for (int k = 0; k < 3; ++k) ui->call([&] { idleOnce(); });
        // Every third cycle the host's window goes first.
        if (i % 3 == 0) {
            xcb_destroy_window(conn, own);
            sync();
            ui->call([&] { idleOnce(); });
        }
        closeUi();
        if (i % 3 != 0) xcb_destroy_window(conn, own);
        sync();
    };
    for (int i = 0; i < 6; ++i) cycle(i);   // the first ones load fonts and pictures
    malloc_trim(0);
    const int descriptorsBefore = testsupport::openDescriptors();
    const size_t heapBefore = mallinfo2().uordblks;
    for (int i = 0; i < 60; ++i) cycle(i);
    malloc_trim(0);
    EXPECT_EQ(testsupport::openDescriptors(), descriptorsBefore) << "a cycle leaves a descriptor open";
    if (!kSanitized) {
        const size_t heapAfter = mallinfo2().uordblks;
        EXPECT_LT(heapAfter, heapBefore + 64 * 1024) << "60 cycles grew the heap from " << heapBefore << " to "
                                                     << heapAfter;
    }
}

TEST_P(UiHostLife, RefusesWhatItCannotOpenWithNull) {
    struct Case {
        const char* name;
        void* parentId;
        const char* without;
        const char* pluginUri;
        const char* display;   // DISPLAY for the UI's connection, null: the test's
    };
    const Case cases[] = {
        {"no ui:parent", reinterpret_cast<void*>(uintptr_t(parent)), LV2_UI__parent, trellisor::kMono.lv2Uri, nullptr},
        {"a null parent", nullptr, nullptr, trellisor::kMono.lv2Uri, nullptr},
        {"a parent that does not exist", reinterpret_cast<void*>(uintptr_t(0x3fffff7)), nullptr, trellisor::kMono.lv2Uri, nullptr},
        {"another plug-in", reinterpret_cast<void*>(uintptr_t(parent)), nullptr, "urn:someone:else", nullptr},
        {"no display", reinterpret_cast<void*>(uintptr_t(parent)), nullptr, trellisor::kMono.lv2Uri, ":93"},
    };
    const std::string display = getenv("DISPLAY") ? getenv("DISPLAY") : "";
    for (const Case& c : cases) {
        if (c.display) setenv("DISPLAY", c.display, 1);
        const LV2UI_Handle h = instantiate(c.parentId, c.without, c.pluginUri);
        setenv("DISPLAY", display.c_str(), 1);
        EXPECT_EQ(h, nullptr) << c.name;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(widget), uintptr_t(0xdead)) << c.name << ": a widget was handed out";
        if (h != nullptr) closeUi();
    }
    // And after all that, it opens, for each plug-in of the bundle: the one
    // editor serves both.
    for (const trellisor::Variant* v : trellisor::kVariants) {
        ASSERT_NE(instantiate(reinterpret_cast<void*>(uintptr_t(parent)), nullptr, v->lv2Uri), nullptr) << v->lv2Uri;
        EXPECT_NE(reinterpret_cast<uintptr_t>(widget), uintptr_t(0xdead)) << v->lv2Uri;
        closeUi();
    }
}

// The scale as the host's ui:scaleFactor and the screen's Xft.dpi give it:
// the size told through ui:resize, the window the UI opens and its pixels.
TEST_P(UiHostLife, TheSizeToldAndTheWindowFollowTheScaleFactorAndTheScreen) {
    struct Case {
        std::optional<float> factor;
        bool asFloat;
        int dpi;
        int scale;
    };
    const Case cases[] = {
        {std::nullopt, true, 96, 1}, {std::nullopt, true, 192, 2}, {1.0f, true, 96, 1}, {1.0f, true, 192, 2},
        {2.0f, true, 96, 2},         {2.0f, true, 192, 2},         {1.5f, true, 96, 2}, {2.0f, false, 96, 1},
    };
    const std::vector<float> defaults(gestures::kDefaults, gestures::kDefaults + kNumRealParams);
    for (const Case& c : cases) {
        SCOPED_TRACE("scale factor " + (c.factor ? std::to_string(*c.factor) + (c.asFloat ? "" : " as an Int") : "none") +
                     ", " + std::to_string(c.dpi) + " dpi");
        ASSERT_TRUE(trellisor::test::XvfbServer::setResources(xserver().display(),
                                                              trellisor::test::XvfbServer::xftDpiResource(c.dpi)));
        host.setScaleFactor(c.factor, c.asFloat);
        host.resizedWidth = host.resizedHeight = 0;
        const xcb_window_t own = makeParent(406, 500);
        ASSERT_NE(instantiate(reinterpret_cast<void*>(uintptr_t(own))), nullptr);
        EXPECT_EQ(host.resizedWidth, 203 * c.scale);
        EXPECT_EQ(host.resizedHeight, 250 * c.scale);
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(
            conn, xcb_get_geometry(conn, xcb_window_t(reinterpret_cast<uintptr_t>(widget))), nullptr);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->width, 203 * c.scale);
        EXPECT_EQ(g->height, 250 * c.scale);
        std::free(g);
        const testsupport::Pixels expected = testsupport::headlessEditor(defaults, work(), c.scale);
        // The host idles until the window shows the editor (kPatience at most).
        size_t differing = size_t(-1);
        pollUntil([&] {
            ui->call([&] { idleOnce(); });
            differing = testsupport::differingPixels(testsupport::windowPixels(conn, own, 203 * c.scale, 250 * c.scale),
                                                     expected);
            return differing == 0;
        });
        EXPECT_EQ(differing, 0u) << "the window is not the headless editor at scale " << c.scale;
        closeUi();
        xcb_destroy_window(conn, own);
        sync();
    }
    host.setScaleFactor(std::nullopt);
    ASSERT_TRUE(trellisor::test::XvfbServer::setResources(xserver().display(),
                                                          trellisor::test::XvfbServer::xftDpiResource(96)));
}

INSTANTIATE_TEST_SUITE_P(Once, UiHostLife, ::testing::Values(30),
                         [](const ::testing::TestParamInfo<int>&) { return std::string("host"); });

}  // namespace
