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
    // Waits (at most 4 s) until count more idles have run.
    void waitIdles(long count) {
        const long target = idles + count;
        for (int i = 0; i < 400 && idles < target; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    std::atomic<bool> idling{false};
    std::atomic<long> idles{0};

private:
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
