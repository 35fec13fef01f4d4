// A small LV2 host for tests: opens the built DSP module with dlopen, as a
// host does, finds the descriptor through lv2_descriptor, and runs an
// instance with buffers of its own on every port.
#pragma once

#include <dlfcn.h>
#include <lv2/core/lv2.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Lv2Plugin.h"

namespace lv2test {

using namespace trellisor::lv2;

class Lv2Module {
public:
    explicit Lv2Module(const std::string& path = TRELLISOR_LV2_MODULE) {
        handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle_ == nullptr) {
            error_ = dlerror();
            return;
        }
        auto entry = reinterpret_cast<LV2_Descriptor_Function>(dlsym(handle_, "lv2_descriptor"));
        if (entry == nullptr) {
            error_ = "no lv2_descriptor in " + path;
            return;
        }
        for (uint32_t i = 0; i < 16; ++i) {
            const LV2_Descriptor* d = entry(i);
            if (d == nullptr) break;
            descriptors_.push_back(d);
        }
        descriptor_ = descriptors_.empty() ? nullptr : descriptors_[0];
    }
    ~Lv2Module() {
        if (handle_ != nullptr) dlclose(handle_);
    }
    Lv2Module(const Lv2Module&) = delete;
    Lv2Module& operator=(const Lv2Module&) = delete;

    // The first descriptor: the mono effect.
    const LV2_Descriptor* descriptor() const { return descriptor_; }
    // Every descriptor lv2_descriptor answers, in its order (up to 16).
    const std::vector<const LV2_Descriptor*>& descriptors() const { return descriptors_; }
    // The descriptor of a plug-in by URI, or null.
    const LV2_Descriptor* descriptorOf(const char* uri) const {
        for (const LV2_Descriptor* d : descriptors_)
            if (d->URI != nullptr && std::string(d->URI) == uri) return d;
        return nullptr;
    }
    const std::string& error() const { return error_; }

private:
    void* handle_ = nullptr;
    const LV2_Descriptor* descriptor_ = nullptr;
    std::vector<const LV2_Descriptor*> descriptors_;
    std::string error_;
};

// One instance with its ports connected to buffers of `capacity` frames;
// the controls start at the table's defaults, as a host sets them.
class Lv2Instance {
public:
    Lv2Instance(const LV2_Descriptor* d, double rate, size_t capacity)
        : in1(capacity), in2(capacity), out1(capacity), out2(capacity), d_(d) {
        const LV2_Feature* none[] = {nullptr};
        handle_ = d_->instantiate(d_, rate, TRELLISOR_LV2_BUNDLE "/", none);
        for (const auto& p : trellisor::kParams) controls[p.index] = trellisor::lv2Default(p);
        if (handle_ == nullptr) return;
        d_->connect_port(handle_, kIn1, in1.data());
        d_->connect_port(handle_, kIn2, in2.data());
        d_->connect_port(handle_, kOut1, out1.data());
        d_->connect_port(handle_, kOut2, out2.data());
        for (uint32_t i = 0; i < kNumRealParams; ++i) d_->connect_port(handle_, kFirstControl + i, &controls[i]);
        d_->connect_port(handle_, kLatency, &latency);
        d_->activate(handle_);
    }
    ~Lv2Instance() {
        if (handle_ != nullptr) {
            d_->deactivate(handle_);
            d_->cleanup(handle_);
        }
    }
    Lv2Instance(const Lv2Instance&) = delete;
    Lv2Instance& operator=(const Lv2Instance&) = delete;

    LV2_Handle handle() const { return handle_; }
    void connect(uint32_t port, void* where) { d_->connect_port(handle_, port, where); }
    void run(uint32_t frames) { d_->run(handle_, frames); }
    void activate() { d_->activate(handle_); }

    // Runs `input` through in blocks of the given lengths (cycled) and
    // returns what out_1 gave; out_2 into `second` if asked.
    std::vector<float> render(const std::vector<float>& input, const std::vector<uint32_t>& blocks,
                              std::vector<float>* second = nullptr) {
        std::vector<float> result(input.size()), other(input.size());
        size_t pos = 0, b = 0;
        while (pos < input.size()) {
            size_t n = std::min<size_t>(blocks[b++ % blocks.size()], input.size() - pos);
            std::copy(input.begin() + pos, input.begin() + pos + n, in1.begin());
            run(static_cast<uint32_t>(n));
            std::copy(out1.begin(), out1.begin() + n, result.begin() + pos);
            std::copy(out2.begin(), out2.begin() + n, other.begin() + pos);
            pos += n;
        }
        if (second != nullptr) *second = std::move(other);
        return result;
    }

    std::vector<float> in1, in2, out1, out2;
    float controls[kNumRealParams] = {};
    float latency = -1.0f;

private:
    const LV2_Descriptor* d_;
    LV2_Handle handle_ = nullptr;
};

}  // namespace lv2test
