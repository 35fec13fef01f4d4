#include "DawRenders.h"

#include "StereoInput.h"
#include "TrellisorParams.h"
#include "TrellisorPresets.h"
#include "TrellisorVariants.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace daw {

namespace fs = std::filesystem;

const std::vector<Config>& configs() {
    // The "lv2" setting in each format's values.
    static const std::vector<std::string> kLv2Vst2Set = {"0=0.7", "1=0.6", "2=0.5", "4=0.5", "5=0.95", "6=1"};
    static const std::vector<std::string> kLv2PortSet = {"freq_nudge=0.7", "regen=0.6", "type=2",
                                                         "fft_size=512",   "thresh=0.95", "win_type=1"};
    static const std::vector<Config> all = {
        {"defaults", {}, ""},
        {"tracking", {"1=1", "3=1", "4=1"}, ""},
        {"window", {"6=1"}, ""},
        // Regen holds 0.0 up to the step and rises to 1.0 within a millisecond.
        {"automation", {}, "1:0=0," + std::to_string(kRegenStepSeconds) + "=0," +
                               std::to_string(kRegenStepSeconds + 0.001) + "=1"},
        {"lv2", kLv2Vst2Set, "", kLv2PortSet, true},
        {"lv2-saved", kLv2Vst2Set, "", kLv2PortSet, true, "type=0.5,fft_size=0.5"},
    };
    return all;
}

const Config& config(const std::string& name) {
    for (const Config& c : configs())
        if (c.name == name) return c;
    throw std::invalid_argument("no DAW render configuration " + name);
}

namespace {

std::vector<float> makeInput() {
    std::vector<float> in(kInputLength, 0.0f);
    for (size_t n = kToneStart; n < in.size(); ++n) {
        const double t = static_cast<double>(n - kToneStart);
        in[n] = static_cast<float>(kToneAmplitude * std::cos(2.0 * std::numbers::pi * kToneHz * t / kRate));
    }
    return in;
}

// A 32-bit float WAV at kRate, one channel per vector (all of one length).
void writeChannels(const std::string& path, const std::vector<std::vector<float>>& channels) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = static_cast<int>(channels.size());
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    const size_t frames = channels[0].size();
    std::vector<float> interleaved(channels.size() * frames);
    for (size_t i = 0; i < frames; ++i)
        for (size_t c = 0; c < channels.size(); ++c) interleaved[i * channels.size() + c] = channels[c][i];
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
    const sf_count_t wrote = sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(frames));
    sf_close(file);
    if (wrote != static_cast<sf_count_t>(frames)) throw std::runtime_error("short write to " + path);
}

// A stereo file; an empty result (rate 0) when it cannot be read or is not stereo.
Stereo readStereo(const std::string& path) {
    Stereo out;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return out;
    if (info.channels == 2) {
        std::vector<float> interleaved(static_cast<size_t>(info.frames) * 2);
        const sf_count_t got = sf_readf_float(file, interleaved.data(), info.frames);
        out.rate = info.samplerate;
        out.left.resize(static_cast<size_t>(got));
        out.right.resize(static_cast<size_t>(got));
        for (size_t i = 0; i < static_cast<size_t>(got); ++i) {
            out.left[i] = interleaved[2 * i];
            out.right[i] = interleaved[2 * i + 1];
        }
    }
    sf_close(file);
    return out;
}

// Runs a program with stdout and stderr going to `log` and `env` ("NAME=value")
// added to its environment; the exit status, or -1.
int run(const std::vector<std::string>& args, const std::string& log, const std::vector<std::string>& env = {}) {
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        for (const std::string& e : env) {
            const size_t eq = e.find('=');
            setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
        }
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string tail(const std::string& path, size_t lines = 25) {
    std::ifstream file(path);
    std::vector<std::string> all;
    for (std::string line; std::getline(file, line);) all.push_back(line);
    std::string text;
    for (size_t i = all.size() > lines ? all.size() - lines : 0; i < all.size(); ++i) text += all[i] + "\n";
    return text;
}

std::string fileStamp(const std::string& path) {
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) return path + ":absent";
    return path + ":" + std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
}

// What a render by the Ardour driver depends on of the driver itself.
std::string driverStamp() {
    return fileStamp(DAW_ARDOUR_RENDER) + "\n" +
           fileStamp(fs::path(DAW_ARDOUR_RENDER).parent_path() / "render-session.lua") + "\n";
}

// A plug-in's stamp: a VST 2 file's, or every file of an LV2 bundle's, in
// name order (a file the bundle gains or loses changes it too).
std::string pluginStamp(const std::string& plugin) {
    if (!fs::is_directory(plugin)) return fileStamp(plugin) + "\n";
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(plugin)) files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    std::string stamp;
    for (const std::string& f : files) stamp += fileStamp(f) + "\n";
    return stamp;
}

// The value `make` gives for `key`, made once in this process.
template <class Key, class Value, class Make>
const Value& madeOnce(std::map<Key, Value>& done, const Key& key, Make make) {
    auto found = done.find(key);
    if (found == done.end()) found = done.emplace(key, make()).first;
    return found->second;
}

// The entry of `all` called `name`; `what` names the list in the error.
template <class Entry>
const Entry& named(const std::vector<Entry>& all, const std::string& name, const char* what) {
    for (const Entry& e : all)
        if (e.name == name) return e;
    throw std::invalid_argument(std::string("no ") + what + " " + name);
}

uint64_t hashSamples(const std::vector<float>& samples) {
    uint64_t h = 1469598103934665603ull;
    for (float s : samples) {
        uint32_t bits;
        static_assert(sizeof bits == sizeof s);
        std::memcpy(&bits, &s, sizeof bits);
        for (int b = 0; b < 4; ++b) h = (h ^ ((bits >> (8 * b)) & 0xffu)) * 1099511628211ull;
    }
    return h;
}

std::string slurp(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The probe's records in `dir`, one per instance.
std::vector<ProbeRecord> readProbe(const std::string& dir) {
    std::vector<ProbeRecord> records;
    if (!fs::is_directory(dir)) return records;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        ProbeRecord r;
        r.file = entry.path().string();
        std::ifstream file(r.file, std::ios::binary);
        r.readable = file.read(reinterpret_cast<char*>(&r.counters), sizeof r.counters) &&
                     file.peek() == std::ifstream::traits_type::eof() &&
                     std::memcmp(r.counters.magic, probe::kMagic, sizeof r.counters.magic) == 0;
        records.push_back(r);
    }
    return records;
}

Render make(const Config& c) {
    Render r;
    r.input = makeInput();
    const std::string dir = std::string(DAW_RENDER_DIR) + "/" + c.name;
    fs::create_directories(dir);
    const std::string in = dir + "/in.wav", ardourOut = dir + "/ardour.wav", rendererOut = dir + "/renderer.wav";
    const std::string lv2Out = dir + "/ardour-lv2.wav", lv2Report = dir + "/lv2-report.txt";
    const std::string stampPath = dir + "/stamp";

    // Ardour loads the probe, which loads Trellisor.so and records its outputs.
    const std::string probeDir = dir + "/probe";
    const std::vector<std::string> probeEnv = {std::string("TRELLISOR_PROBE_PLUGIN=") + DAW_PLUGIN,
                                               "TRELLISOR_PROBE_LOG=" + probeDir + "/record"};
    std::vector<std::string> ardourArgs = {DAW_ARDOUR_RENDER, DAW_PROBE, in, ardourOut};
    std::string setList;
    for (const std::string& s : c.set) setList += (setList.empty() ? "" : ",") + s;
    if (!setList.empty()) ardourArgs.insert(ardourArgs.end(), {"--set", setList});
    if (!c.automation.empty()) ardourArgs.insert(ardourArgs.end(), {"--auto", c.automation});
    ardourArgs.insert(ardourArgs.end(), {"--keep", dir + "/session"});
    std::vector<std::string> rendererArgs = {DAW_RENDERER, "--quiet", "--plugin", DAW_PLUGIN};
    for (const std::string& s : c.set) rendererArgs.insert(rendererArgs.end(), {"--set", s});
    rendererArgs.insert(rendererArgs.end(), {in, rendererOut});
    const bool withRenderer = c.automation.empty();
    // The same settings for the LV2 bundle's mono effect, by port symbol.
    std::vector<std::string> lv2Args = {DAW_ARDOUR_RENDER, DAW_LV2_BUNDLE, in, lv2Out,
                                        "--uri", trellisor::kMono.lv2Uri};
    std::string symbolList;
    for (const std::string& s : c.lv2Set) symbolList += (symbolList.empty() ? "" : ",") + s;
    if (!symbolList.empty()) lv2Args.insert(lv2Args.end(), {"--set", symbolList});
    if (!c.lv2Saved.empty()) lv2Args.insert(lv2Args.end(), {"--saved", c.lv2Saved});
    lv2Args.insert(lv2Args.end(), {"--report", lv2Report, "--keep", dir + "/session-lv2"});

    std::string stamp = pluginStamp(DAW_PLUGIN) + fileStamp(DAW_PROBE) + "\n" + driverStamp() +
                        fileStamp(DAW_RENDERER) + "\ninput " + std::to_string(hashSamples(r.input)) + "\n";
    for (const std::string& a : ardourArgs) stamp += a + " ";
    stamp += "\n";
    if (withRenderer)
        for (const std::string& a : rendererArgs) stamp += a + " ";
    stamp += "\n";
    if (c.lv2) {
        stamp += pluginStamp(DAW_LV2_BUNDLE);
        for (const std::string& a : lv2Args) stamp += a + " ";
        stamp += "\n";
    }

    const bool cached = fs::exists(stampPath) && slurp(stampPath) == stamp && fs::exists(ardourOut) &&
                        !readProbe(probeDir).empty() &&
                        (!withRenderer || fs::exists(rendererOut)) &&
                        (!c.lv2 || (fs::exists(lv2Out) && fs::exists(lv2Report)));
    if (!cached) {
        fs::remove(stampPath);
        fs::remove(ardourOut);
        fs::remove(rendererOut);
        fs::remove(lv2Out);
        fs::remove(lv2Report);
        fs::remove_all(probeDir);
        fs::create_directories(probeDir);
        writeChannels(in, {r.input});
        const int ardourStatus = run(ardourArgs, dir + "/ardour-render.log", probeEnv);
        if (ardourStatus != 0) {
            r.problem = "ardour-render exited with " + std::to_string(ardourStatus) + ":\n" +
                        tail(dir + "/ardour-render.log") + "--- session log:\n" + tail(dir + "/session/log.txt");
            return r;
        }
        if (c.lv2) {
            const int lv2Status = run(lv2Args, dir + "/ardour-render-lv2.log");
            if (lv2Status != 0) {
                r.problem = "ardour-render of the LV2 bundle exited with " + std::to_string(lv2Status) + ":\n" +
                            tail(dir + "/ardour-render-lv2.log") + "--- session log:\n" +
                            tail(dir + "/session-lv2/log.txt");
                return r;
            }
        }
        if (withRenderer) {
            const int rendererStatus = run(rendererArgs, dir + "/renderer.log");
            if (rendererStatus != 0) {
                r.problem = "trellisor-render exited with " + std::to_string(rendererStatus) + ":\n" +
                            tail(dir + "/renderer.log");
                return r;
            }
        }
        std::ofstream(stampPath) << stamp;
    }
    r.probe = readProbe(probeDir);
    r.ardour = readStereo(ardourOut);
    if (r.ardour.rate == 0) {
        r.problem = "Ardour's export " + ardourOut + " is not a readable stereo file";
        return r;
    }
    if (c.lv2) {
        r.ardourLv2 = readStereo(lv2Out);
        if (r.ardourLv2.rate == 0) {
            r.problem = "Ardour's export of the LV2 render " + lv2Out + " is not a readable stereo file";
            return r;
        }
        r.lv2Report = slurp(lv2Report);
        r.lv2Session = slurp(dir + "/session-lv2/session/render.ardour");
    }
    if (withRenderer) {
        r.renderer = readStereo(rendererOut);
        if (r.renderer.rate == 0) {
            r.problem = "trellisor-render's output " + rendererOut + " is not a readable stereo file";
            return r;
        }
    }
    r.ok = true;
    return r;
}

// What render-session.lua noted when it had inserted the plug-in: the text
// after "stage plugin-loaded " in the session's log, or empty.
std::string loadedLine(const std::string& log) {
    const std::string text = slurp(log), marker = "stage plugin-loaded ";
    const size_t at = text.find(marker);
    if (at == std::string::npos) return {};
    const size_t start = at + marker.size();
    return text.substr(start, text.find('\n', start) - start);
}

// The stereo track the jobs play.
const signals::StereoPair& stereoTrack() {
    static const signals::StereoPair track = stereoInput(kInputLength);
    return track;
}

JobRender makeJob(const Job& j) {
    JobRender r;
    const std::string dir = std::string(DAW_RENDER_DIR) + "/stereo/" + j.name;
    fs::create_directories(dir);
    const std::string in = dir + "/in.wav", out = dir + "/out.wav", stampPath = dir + "/stamp";
    const std::string probeDir = dir + "/probe", session = dir + "/session", log = dir + "/render.log";

    std::vector<std::string> args = {DAW_ARDOUR_RENDER, j.probe ? DAW_PROBE : j.plugin, in, out}, env;
    if (!j.lv2Uri.empty()) args.insert(args.end(), {"--uri", j.lv2Uri});
    args.insert(args.end(), {"--keep", session});
    if (j.probe) env = {"TRELLISOR_PROBE_PLUGIN=" + j.plugin, "TRELLISOR_PROBE_LOG=" + probeDir + "/record"};
    std::string stamp = driverStamp() + pluginStamp(j.plugin);
    if (j.probe) stamp += fileStamp(DAW_PROBE) + "\n";
    const signals::StereoPair& track = stereoTrack();
    const std::vector<float>& alone = j.input == Input::kRight ? track.right : track.left;  // a mono job's input
    if (j.input == Input::kStereo)
        stamp += "input stereo " + std::to_string(hashSamples(track.left)) + " " +
                 std::to_string(hashSamples(track.right)) + "\n";
    else
        stamp += "input mono " + std::to_string(hashSamples(alone)) + "\n";
    for (const std::string& a : env) stamp += a + " ";
    for (const std::string& a : args) stamp += a + " ";
    stamp += "\n";

    const bool cached = fs::exists(stampPath) && slurp(stampPath) == stamp && fs::exists(out) &&
                        (!j.probe || !readProbe(probeDir).empty());
    if (!cached) {
        fs::remove(stampPath);
        fs::remove(out);
        fs::remove_all(probeDir);
        if (j.probe) fs::create_directories(probeDir);
        if (j.input == Input::kStereo)
            writeChannels(in, {track.left, track.right});
        else
            writeChannels(in, {alone});
        const int status = run(args, log, env);
        if (status != 0) {
            r.problem = "ardour-render exited with " + std::to_string(status) + ":\n" + tail(log) +
                        "--- session log:\n" + tail(session + "/log.txt");
            return r;
        }
        std::ofstream(stampPath) << stamp;
    }
    r.out = readStereo(out);
    if (r.out.rate == 0) {
        r.problem = "Ardour's export " + out + " is not a readable stereo file";
        return r;
    }
    if (j.probe) r.probe = readProbe(probeDir);
    r.loaded = loadedLine(session + "/log.txt");
    r.ok = true;
    return r;
}

// trellisor-render's render of `alone` (mono) with `options`, its frames
// `offset` samples later than the renderer's own; `tag` names the files.
GridRender makeGridRender(const std::vector<float>& alone, const std::vector<std::string>& options, size_t offset,
                          const std::string& tag) {
    GridRender g;
    std::vector<float> input(offset, 0.0f);
    input.insert(input.end(), alone.begin(), alone.end());
    const std::string dir = std::string(DAW_RENDER_DIR) + "/stereo/grid";
    fs::create_directories(dir);
    const std::string name = dir + "/" + tag + "-" + std::to_string(offset) + "." + std::to_string(getpid());
    writeChannels(name + "-in.wav", {input});
    std::vector<std::string> args = {DAW_RENDERER, "--quiet", "--plugin", DAW_PLUGIN};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {name + "-in.wav", name + "-out.wav"});
    const int status = run(args, name + ".log");
    const Stereo out = readStereo(name + "-out.wav");
    if (status != 0 || out.frames() != input.size()) {
        g.problem = "trellisor-render exited with " + std::to_string(status) + ":\n" + tail(name + ".log");
    } else {
        g.samples.assign(out.left.begin() + static_cast<std::ptrdiff_t>(offset), out.left.end());
        g.ok = true;
    }
    for (const char* part : {"-in.wav", "-out.wav", ".log"}) fs::remove(name + part);
    return g;
}

Lv2Render makeLv2Job(const Lv2Job& j) {
    Lv2Render r;
    const std::string dir = std::string(DAW_RENDER_DIR) + "/lv2-jobs/" + j.name;
    fs::create_directories(dir);
    const std::string in = dir + "/in.wav", out = dir + "/out.wav", report = dir + "/report.txt";
    const std::string stampPath = dir + "/stamp", session = dir + "/session", log = dir + "/render.log";
    std::vector<std::string> args = {DAW_ARDOUR_RENDER, DAW_LV2_BUNDLE, in, out, "--uri", j.lv2Uri};
    args.insert(args.end(), j.options.begin(), j.options.end());
    args.insert(args.end(), {"--report", report, "--keep", session});
    std::string stamp = driverStamp() + pluginStamp(DAW_LV2_BUNDLE) + "input " + std::to_string(hashSamples(exactInput())) + "\n";
    for (const std::string& a : args) stamp += a + " ";
    stamp += "\n";

    const bool cached =
        fs::exists(stampPath) && slurp(stampPath) == stamp && fs::exists(out) && fs::exists(report);
    if (!cached) {
        fs::remove(stampPath);
        fs::remove(out);
        fs::remove(report);
        writeChannels(in, {exactInput()});
        const int status = run(args, log);
        if (status != 0) {
            r.problem = "ardour-render exited with " + std::to_string(status) + ":\n" + tail(log) +
                        "--- session log:\n" + tail(session + "/log.txt");
            return r;
        }
        std::ofstream(stampPath) << stamp;
    }
    r.out = readStereo(out);
    if (r.out.rate == 0) {
        r.problem = "Ardour's export " + out + " is not a readable stereo file";
        return r;
    }
    r.report = slurp(report);
    r.session = slurp(session + "/session/render.ardour");
    r.ok = true;
    return r;
}

}  // namespace

const Render& render(const Config& c) {
    static std::map<std::string, Render> done;
    return madeOnce(done, c.name, [&] { return make(c); });
}

const std::vector<Job>& jobs() {
    static const std::vector<Job> all = {
        {"stereo-vst2", DAW_STEREO_PLUGIN, "", false, Input::kStereo},
        {"stereo-lv2", DAW_LV2_BUNDLE, trellisor::kStereo.lv2Uri, false, Input::kStereo},
        {"mono-left", DAW_PLUGIN, "", true, Input::kLeft},
        {"mono-right", DAW_PLUGIN, "", true, Input::kRight},
        {"mono-vst2-on-stereo", DAW_PLUGIN, "", true, Input::kStereo},
        {"mono-lv2-on-stereo", DAW_LV2_BUNDLE, trellisor::kMono.lv2Uri, false, Input::kStereo},
    };
    return all;
}

const Job& job(const std::string& name) { return named(jobs(), name, "DAW render job"); }

const JobRender& render(const Job& j) {
    static std::map<std::string, JobRender> done;
    return madeOnce(done, j.name, [&] { return makeJob(j); });
}

const GridRender& monoRenderOnGrid(Input channel, size_t offset) {
    static std::map<std::pair<Input, size_t>, GridRender> done;
    return madeOnce(done, std::make_pair(channel, offset), [&] {
        const signals::StereoPair& track = stereoTrack();
        const bool right = channel == Input::kRight;
        return makeGridRender(right ? track.right : track.left, {}, offset, right ? "right" : "left");
    });
}

const std::vector<float>& exactInput() {
    static const std::vector<float> input = [] {
        const signals::StereoPair& track = stereoTrack();
        std::vector<float> mixed(track.left.size());
        for (size_t i = 0; i < mixed.size(); ++i) {
            double steps = std::round(0.5 * (double(track.left[i]) + double(track.right[i])) * 32768.0);
            if (steps == 0.0) steps = 0.0;  // never -0, which the take turns into 0
            mixed[i] = static_cast<float>(std::clamp(steps, -32768.0, 32767.0) / 32768.0);
        }
        return mixed;
    }();
    return input;
}

const std::vector<Lv2Job>& lv2Jobs() {
    static const std::string first(trellisor::kPresets[0].name),
        last(trellisor::kPresets[trellisor::kNumPresets - 1].name);
    static const std::vector<Lv2Job> all = {
        {"mono-first-preset", trellisor::kMono.lv2Uri, {"--preset", first}},
        {"mono-last-preset", trellisor::kMono.lv2Uri, {"--preset", last}},
        {"stereo-last-preset", trellisor::kStereo.lv2Uri, {"--preset", last}},
        {"mono-disabled", trellisor::kMono.lv2Uri, {"--disable"}},
    };
    return all;
}

const Lv2Job& lv2Job(const std::string& name) { return named(lv2Jobs(), name, "LV2 render job"); }

const Lv2Render& render(const Lv2Job& j) {
    static std::map<std::string, Lv2Render> done;
    return madeOnce(done, j.name, [&] { return makeLv2Job(j); });
}

const GridRender& exactRenderOnGrid(const std::vector<std::string>& options, size_t offset) {
    static std::map<std::pair<std::vector<std::string>, size_t>, GridRender> done;
    return madeOnce(done, std::make_pair(options, offset),
                    [&] { return makeGridRender(exactInput(), options, offset, "exact"); });
}

}  // namespace daw
