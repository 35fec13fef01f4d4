// A host's user-interface thread, for the tests that run an editor in a
// real X window: it runs the test's calls in order (call waits for the
// answer) and, while idling is on, the host's idle about every period, after
// eachPass (a host's own event handling), when given. Plug-in UIs are
// called on one thread only; so are they here.
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace testsupport {

class UiThread {
public:
    UiThread(std::function<void()> idle, std::chrono::milliseconds period, std::function<void()> eachPass = {})
        : idle(std::move(idle)), eachPass(std::move(eachPass)), period(period), thread([this] { loop(); }) {}
    ~UiThread() {
        stopping = true;
        thread.join();
    }
    UiThread(const UiThread&) = delete;
    UiThread& operator=(const UiThread&) = delete;

    // Runs f on this thread and answers what it answered.
    template <class F>
    auto call(F f) -> decltype(f()) {
        using R = decltype(f());
        auto task = std::make_shared<std::packaged_task<R()>>(std::move(f));
        auto answer = task->get_future();
        {
            std::lock_guard<std::mutex> lock(mutex);
            tasks.push_back([task] { (*task)(); });
        }
        return answer.get();
    }
    // Waits until count more idles have run and answers whether they did.
    // It returns as soon as they have; false only when a minute passes
    // first (idling is off, an idle hangs, or the thread is starved far
    // beyond any load), and the caller must then read no state that the
    // idles were to produce. Once a wait has failed, later ones answer
    // false at once, so that the rest of a table of cases fails quickly
    // instead of waiting again. Called from the test's thread only.
    [[nodiscard]] bool waitIdles(long count, std::chrono::seconds limit = std::chrono::seconds(60)) {
        if (starved) return false;
        const long target = idles + count;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (idles < target) {
            if (std::chrono::steady_clock::now() >= deadline) {
                starved = true;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // What a test says when waitIdles answers false.
    static constexpr const char* kStarved = "the host's idles did not run: its UI thread is stuck or starved";

    std::atomic<bool> idling{false};
    std::atomic<long> idles{0};

private:
    bool starved = false;  // a wait has failed
    void loop() {
        while (!stopping) {
            std::deque<std::function<void()>> pending;
            {
                std::lock_guard<std::mutex> lock(mutex);
                pending.swap(tasks);
            }
            for (auto& t : pending) t();
            if (eachPass) eachPass();
            if (idling) {
                idle();
                ++idles;
            }
            std::this_thread::sleep_for(period);
        }
    }
    std::function<void()> idle, eachPass;
    std::chrono::milliseconds period;
    std::mutex mutex;
    std::deque<std::function<void()>> tasks;
    std::atomic<bool> stopping{false};
    std::thread thread;
};

}  // namespace testsupport
