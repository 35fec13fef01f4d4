// The built Trellisor.so as a host meets it: dlopen, the entry points, the
// record's bytes and a few opcodes through the record's function pointers.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ExpectedPlugin.h"
#include "PluginModule.h"

using namespace blackbox;

namespace {

// Opcode numbers of the published interface, written out as a host has them.
enum : int32_t {
    kEffOpen = 0,
    kEffClose = 1,
    kEffMainsChanged = 12,
    kEffEditGetRect = 13,
    kEffGetParamLabel = 6,
    kEffGetParamDisplay = 7,
    kEffGetParamName = 8,
    kEffGetProgramName = 5,
    kEffIdentify = 22,
    kEffGetVendorString = 47,
    kEffGetProductString = 48,
    kEffGetVendorVersion = 49,
    kMasterVersion = 1,
};

// A recording host of this test's own, not the shared FakeHost: that one is
// built on the binding's declarations (AEffect.h), which this test keeps out
// of its way to see only the bytes a host sees.
struct Host {
    static intptr_t versionAnswer;
    static std::vector<int32_t> opcodes;
    static std::vector<Record*> records;
    static intptr_t callback(Record* record, int32_t opcode, int32_t, intptr_t, void*, float) {
        opcodes.push_back(opcode);
        records.push_back(record);
        return opcode == kMasterVersion ? versionAnswer : 0;
    }
};
intptr_t Host::versionAnswer = 2400;
std::vector<int32_t> Host::opcodes;
std::vector<Record*> Host::records;

class BlackBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        Host::versionAnswer = 2400;
        Host::opcodes.clear();
        Host::records.clear();
        ASSERT_TRUE(module.loaded()) << TRELLISOR_PLUGIN_PATH << ": " << module.loadError();
        main = module.entry("VSTPluginMain");
        ASSERT_NE(main, nullptr) << "VSTPluginMain not exported";
    }

    // Reads a text opcode into a canary-filled buffer; checks the NUL and
    // that nothing beyond it was written.
    std::string text(Record* r, int32_t opcode, int32_t index = 0) {
        unsigned char buffer[128];
        std::memset(buffer, 0xA5, sizeof buffer);
        dispatch(r, opcode, index, 0, buffer);
        const void* nul = std::memchr(buffer, 0, sizeof buffer);
        if (!nul) {
            ADD_FAILURE() << "opcode " << opcode << ": no NUL";
            return {};
        }
        const size_t length = static_cast<size_t>(static_cast<const unsigned char*>(nul) - buffer);
        for (size_t i = length + 1; i < sizeof buffer; ++i)
            EXPECT_EQ(buffer[i], 0xA5) << "opcode " << opcode << " index " << index << " byte "
                                       << i;
        return std::string(reinterpret_cast<const char*>(buffer), length);
    }

    Module module{TRELLISOR_PLUGIN_PATH};
    EntryPoint main = nullptr;
};

TEST_F(BlackBoxTest, BothEntryPointsAskTheVersionFirstAndReturnARecord) {
    for (const char* name : {"VSTPluginMain", "main_macho"}) {
        Host::opcodes.clear();
        Host::records.clear();
        EntryPoint entry = module.entry(name);
        ASSERT_NE(entry, nullptr) << name;
        Record* r = entry(Host::callback);
        ASSERT_NE(r, nullptr) << name;
        EXPECT_EQ(Host::opcodes, std::vector<int32_t>{kMasterVersion})
            << name << ": only the version query before the record";
        EXPECT_EQ(Host::records, std::vector<Record*>{nullptr}) << "version query carries no record";
        EXPECT_EQ(dispatch(r, kEffIdentify), 0x4E764566);
        EXPECT_EQ(dispatch(r, kEffClose), 1) << name;
    }
}

TEST_F(BlackBoxTest, NoRecordForAHostWithoutVersionOrWithoutCallback) {
    Host::versionAnswer = 0;
    EXPECT_EQ(main(Host::callback), nullptr);
    EXPECT_EQ(Host::opcodes, std::vector<int32_t>{kMasterVersion}) << "nothing else is sent";
    EXPECT_EQ(main(nullptr), nullptr);
    EXPECT_EQ(module.entry("main_macho")(nullptr), nullptr);
}

TEST_F(BlackBoxTest, RecordBytesAtTheAbiOffsets) {
    Record* r = main(Host::callback);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(field<int32_t>(r, offset::magic), 0x56737450);
    EXPECT_NE(field<void*>(r, offset::dispatcher), nullptr);
    EXPECT_NE(field<void*>(r, offset::process), nullptr);
    EXPECT_NE(field<void*>(r, offset::setParameter), nullptr);
    EXPECT_NE(field<void*>(r, offset::getParameter), nullptr);
    EXPECT_EQ(field<int32_t>(r, offset::numPrograms), 1);
    EXPECT_EQ(field<int32_t>(r, offset::numParams), 9);
    EXPECT_EQ(field<int32_t>(r, offset::numInputs), 2);
    EXPECT_EQ(field<int32_t>(r, offset::numOutputs), 2);
    EXPECT_EQ(field<int32_t>(r, offset::flags), expected::kFlags);
    EXPECT_EQ(field<intptr_t>(r, offset::resvd1), 0);
    EXPECT_EQ(field<intptr_t>(r, offset::resvd2), 0);
    EXPECT_EQ(field<int32_t>(r, offset::initialDelay), 1024);
    EXPECT_EQ(field<int32_t>(r, offset::realQualities), 0);
    EXPECT_EQ(field<int32_t>(r, offset::offQualities), 0);
    EXPECT_EQ(field<float>(r, offset::ioRatio), 1.0f);
    EXPECT_NE(field<void*>(r, offset::object), nullptr);
    EXPECT_EQ(field<void*>(r, offset::user), nullptr);
    EXPECT_EQ(field<int32_t>(r, offset::uniqueID), expected::kUniqueId);
    EXPECT_EQ(field<int32_t>(r, offset::version), 1);
    EXPECT_NE(field<void*>(r, offset::processReplacing), nullptr);
    EXPECT_EQ(field<void*>(r, offset::processDouble), nullptr);
    for (size_t at = offset::future; at < offset::size; ++at)
        EXPECT_EQ(field<unsigned char>(r, at), 0) << "future byte " << at;
    EXPECT_EQ(dispatch(r, kEffClose), 1);
}

TEST_F(BlackBoxTest, IdentityAndParameterTextsThroughTheDispatcher) {
    Record* r = main(Host::callback);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(text(r, kEffGetVendorString), expected::kVendor);
    EXPECT_EQ(text(r, kEffGetProductString), expected::kProduct);
    EXPECT_EQ(dispatch(r, kEffGetVendorVersion), 120);
    // The one source of the version is project(VERSION): one digit per part.
    EXPECT_EQ(dispatch(r, kEffGetVendorVersion),
              TRELLISOR_VERSION_MAJOR * 100 + TRELLISOR_VERSION_MINOR * 10 + TRELLISOR_VERSION_PATCH);
    EXPECT_EQ(text(r, kEffGetProgramName), "Default");
    EXPECT_EQ(text(r, kEffGetParamName, 0), "FreqNudge");
    EXPECT_EQ(text(r, kEffGetParamName, 1), "  Regen  ");
    EXPECT_EQ(text(r, kEffGetParamName, 4), "FFT Size ");
    EXPECT_EQ(text(r, kEffGetParamLabel, 0), "   dB   ");
    EXPECT_EQ(text(r, kEffGetParamDisplay, 0), "0.500000");
    EXPECT_EQ(text(r, kEffGetParamDisplay, 2), "Sine");

    auto getParameter = field<GetParameter>(r, offset::getParameter);
    auto setParameter = field<SetParameter>(r, offset::setParameter);
    EXPECT_EQ(getParameter(r, 0), 0.5f);
    EXPECT_EQ(getParameter(r, 5), 0.85f);
    setParameter(r, 1, 0.125f);
    EXPECT_EQ(getParameter(r, 1), 0.125f);
    EXPECT_EQ(text(r, kEffGetParamDisplay, 1), "0.125000");
    EXPECT_EQ(dispatch(r, kEffClose), 1);
}

// With the default parameters a cosine exactly on bin 10 of the 256-point
// frame comes back, 1024 samples later, as one oscillator at the bin's
// centre: 10 * 65536 / 256 = 2560 phase units per sample.
TEST_F(BlackBoxTest, ABinCentredCosineComesBackAsItsOscillatorAfterTheLatency) {
    Record* r = main(Host::callback);
    ASSERT_NE(r, nullptr);
    auto processReplacing = field<Process>(r, offset::processReplacing);

    constexpr int kTotal = 4096, kBlock = 512;
    const double pi = std::acos(-1.0);
    std::vector<float> in(kTotal), second(kTotal, 0.25f), outL(kTotal, 9.0f), outR(kTotal, 9.0f);
    for (int n = 0; n < kTotal; ++n)
        in[n] = static_cast<float>(0.5 * std::cos(2.0 * pi * 10.0 * n / 256.0));
    for (int at = 0; at < kTotal; at += kBlock) {
        float* ins[] = {in.data() + at, second.data() + at};
        float* outs[] = {outL.data() + at, outR.data() + at};
        processReplacing(r, ins, outs, kBlock);
    }

    for (int n = 0; n < 1024; ++n) ASSERT_EQ(outL[n], 0.0f) << "sample " << n;
    for (int n = 0; n < kTotal; ++n) ASSERT_EQ(outL[n], outR[n]) << "sample " << n;

    // A sine of step w obeys x[n-1] + x[n+1] = 2 cos(w) x[n], and its
    // amplitude squared is (x[n]^2 - x[n-1] x[n+1]) / sin(w)^2.
    const double w = 2.0 * pi * 2560.0 / 65536.0;
    for (int n = 1025; n < kTotal - 1; ++n) {
        const double a = outL[n - 1], b = outL[n], c = outL[n + 1];
        ASSERT_NEAR(a + c, 2.0 * std::cos(w) * b, 1e-4) << "sample " << n;
        const double amplitude = std::sqrt((b * b - a * c) / (std::sin(w) * std::sin(w)));
        ASSERT_NEAR(amplitude, 0.5, 1e-4) << "sample " << n;
    }
    EXPECT_EQ(dispatch(r, kEffClose), 1);
}

// Hosts that keep settings by parameter name (Audacity turns spaces into
// underscores, MusE trims them) must see nine different names: an inert
// index named like Regen would overwrite Regen with 0.0, which is silence.
TEST_F(BlackBoxTest, EveryParameterNameIsDistinctAsHostsKeyThem) {
    Record* r = main(Host::callback);
    ASSERT_NE(r, nullptr);
    const int32_t count = field<int32_t>(r, offset::numParams);
    ASSERT_EQ(count, 9);
    auto trimmed = [](std::string s) {
        const size_t first = s.find_first_not_of(' ');
        if (first == std::string::npos) return std::string();
        return s.substr(first, s.find_last_not_of(' ') - first + 1);
    };
    auto underscored = [](std::string s) {
        for (char& c : s)
            if (c == ' ') c = '_';
        return s;
    };
    std::vector<std::string> names;
    size_t longestReal = 0;
    for (int32_t i = 0; i < count; ++i) {
        names.push_back(text(r, kEffGetParamName, i));
        if (i < 7) longestReal = std::max(longestReal, names.back().size());
    }
    EXPECT_EQ(names[1], "  Regen  ");
    for (int32_t i = 7; i < count; ++i) {
        EXPECT_FALSE(trimmed(names[i]).empty()) << i;
        EXPECT_LE(names[i].size(), longestReal) << i;
        std::string lower = names[i];
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_NE(lower.find("unused"), std::string::npos) << "index " << i << " does nothing; its name says so";
    }
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t j = i + 1; j < count; ++j) {
            EXPECT_NE(trimmed(names[i]), trimmed(names[j])) << i << " and " << j;
            EXPECT_NE(underscored(names[i]), underscored(names[j])) << i << " and " << j;
            EXPECT_NE(underscored(trimmed(names[i])), underscored(trimmed(names[j]))) << i << " and " << j;
        }
    }
    EXPECT_EQ(dispatch(r, kEffClose), 1);
}

// A host whose engine is stopped still shows the Type it stored.
TEST_F(BlackBoxTest, TypeDisplayNamesTheStoredTypeWithoutAudio) {
    Record* r = main(Host::callback);
    ASSERT_NE(r, nullptr);
    auto setParameter = field<SetParameter>(r, offset::setParameter);
    const struct { float type; const char* name; } cases[] = {
        {0.5f, "Saw"}, {1.0f, "Mixed"}, {0.25f, "Tri"}, {0.75f, "Square"}, {0.0f, "Sine"},
    };
    for (const auto& c : cases) {
        setParameter(r, 2, c.type);
        EXPECT_EQ(text(r, kEffGetParamDisplay, 2), c.name) << c.type;
    }
    EXPECT_EQ(dispatch(r, kEffClose), 1);
}

}  // namespace

namespace {

// Where an X server of display :N listens, as libxcb tries it: the abstract
// socket and the file /tmp/.X11-unix/XN. It answers nothing: a thread takes
// every connection, counts it and closes it at once, so a client that
// knocks fails quickly instead of waiting for a server that never speaks.
class FakeXServer {
public:
    FakeXServer() {
        // The sockets' folder, as an X server leaves it: everyone's, sticky
        // (mkdir alone would let the umask take the write bits away from
        // other users' servers).
        if (mkdir("/tmp/.X11-unix", 01777) == 0)
            chmod("/tmp/.X11-unix", 01777);
        for (int n = 4700 + int(getpid() % 100); n < 4900 && !listening(); ++n) {
            const std::string path = "/tmp/.X11-unix/X" + std::to_string(n);
            if (access(path.c_str(), F_OK) == 0)
                continue;
            fileSocket = listenAt(path, false);
            abstractSocket = listenAt(path, true);
            if (listening()) {
                display = ":" + std::to_string(n);
                file = path;
            } else {
                // A file socket bound without its abstract twin leaves its file.
                if (fileSocket >= 0)
                    unlink(path.c_str());
                closeAll();
            }
        }
        if (listening())
            doorman = std::thread([this] {
                while (!stopping) {
                    pollfd fds[2] = {{fileSocket, POLLIN, 0}, {abstractSocket, POLLIN, 0}};
                    if (poll(fds, 2, 20) <= 0)
                        continue;
                    for (const pollfd& p : fds)
                        if (p.revents & POLLIN)
                            if (const int c = accept4(p.fd, nullptr, nullptr, 0); c >= 0) {
                                ++knocked;
                                close(c);
                            }
                }
            });
    }
    ~FakeXServer() {
        stopping = true;
        if (doorman.joinable())
            doorman.join();
        closeAll();
        if (!file.empty())
            unlink(file.c_str());
    }
    bool listening() const { return fileSocket >= 0 && abstractSocket >= 0; }
    // Connections made since it listens.
    int knocks() const { return knocked; }
    std::string display;

private:
    static int listenAt(const std::string& path, bool abstract) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + (abstract ? 1 : 0), path.c_str(), path.size());
        const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + (abstract ? 1 : 0) + path.size());
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd, 4) != 0) {
            if (fd >= 0)
                close(fd);
            return -1;
        }
        return fd;
    }
    void closeAll() {
        for (int* fd : {&fileSocket, &abstractSocket})
            if (*fd >= 0) {
                close(*fd);
                *fd = -1;
            }
    }
    int fileSocket = -1, abstractSocket = -1;
    std::string file;
    std::atomic<bool> stopping{false};
    std::atomic<int> knocked{0};
    std::thread doorman;
};

// An environment variable set (or removed, with null) for the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name(name) {
        if (const char* old = std::getenv(name)) {
            had = true;
            saved = old;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (had)
            setenv(name, saved.c_str(), 1);
        else
            unsetenv(name);
    }

private:
    const char* name;
    bool had = false;
    std::string saved;
};

// A host's scanner: the effect is made, asked and deleted, often with no
// display at all. Nothing of that reaches for X; only the editor's size
// does, and without a display it is answered at scale 1.
TEST_F(BlackBoxTest, AScanTouchesNoDisplayAndWithoutOneTheEditorStillAnswersItsSize) {
    FakeXServer fake;
    ASSERT_TRUE(fake.listening()) << "no free display number for the fake X server";
    {
        ScopedEnv display("DISPLAY", fake.display.c_str());
        ScopedEnv scale("TRELLISOR_SCALE", nullptr);
        Record* r = main(Host::callback);
        ASSERT_NE(r, nullptr);
        dispatch(r, kEffOpen);
        EXPECT_EQ(text(r, kEffGetVendorString), expected::kVendor);
        for (int32_t i = 0; i < 7; ++i) {
            char buffer[128] = {};
            dispatch(r, kEffGetParamName, i, 0, buffer);
            dispatch(r, kEffGetParamDisplay, i, 0, buffer);
        }
        dispatch(r, kEffMainsChanged, 0, 1);
        std::vector<float> in(512, 0.0f), out0(512), out1(512);
        float* inputs[2] = {in.data(), in.data()};
        float* outputs[2] = {out0.data(), out1.data()};
        field<Process>(r, offset::processReplacing)(r, inputs, outputs, 512);
        dispatch(r, kEffMainsChanged, 0, 0);
        EXPECT_EQ(dispatch(r, kEffClose), 1);
    }
    EXPECT_EQ(fake.knocks(), 0) << "the scan connected to the X display";

    ScopedEnv display("DISPLAY", nullptr);
    Record* r = main(Host::callback);
    ASSERT_NE(r, nullptr);
    dispatch(r, kEffOpen);
    // ERect: four 16-bit fields, top, left, bottom, right.
    int16_t* rect = nullptr;
    ASSERT_EQ(dispatch(r, kEffEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect[3] - rect[1], 203);
    EXPECT_EQ(rect[2] - rect[0], 250);
    EXPECT_EQ(dispatch(r, kEffClose), 1);
    EXPECT_EQ(fake.knocks(), 0);
}

}  // namespace
