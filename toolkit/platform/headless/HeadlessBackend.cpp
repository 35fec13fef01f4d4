/*
 * Simulates windows in memory with no display, so events and timing can be driven directly. Each
 * window queues key, wheel and expose events, plus a separate pointer record, and delivers them to
 * its listener when the backend's runEventLoop processes it. The backend keeps a microsecond
 * clock. delay and runEventLoop pass elapsed time to advance, and actions given to at run once
 * setMicroseconds, at or runDue finds their time reached. Pointer states come from a backend queue
 * through nextPointer, which repeats the last state once that queue is empty. Windows add
 * themselves to the backend's list when opened and remove themselves on destruction.
 */
#include "HeadlessBackend.h"

#include <string>

#include "Port.h"

#include <algorithm>
#include <cmath>

#include <atomic>

namespace platform {

namespace {
// Shared by every window of every backend. Ids are pre-incremented, so the first id is 1, and the
// atomic keeps ids distinct across threads.
std::atomic<uintptr_t> lastHeadlessId{0};
}  // namespace

HeadlessWindow::HeadlessWindow(HeadlessBackend& owner, void* parent, std::unique_ptr<Port> port)
    : owner_(owner), parent_(parent), port_(std::move(port)), id_(++lastHeadlessId) {}

HeadlessWindow::~HeadlessWindow() {
    auto& list = owner_.windows_;
    // Erase-remove drops each entry equal to this, so runEventLoop and delay stop reaching the
    // window.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void HeadlessWindow::destroy() {
    // The window stays in the owner's list until deleted; pumpPointer and queryPointer check
    // alive_ to treat it as dead.
    alive_ = false;
    pointer_.reset();
    events_.clear();
}

void HeadlessWindow::flush() {
    port_->takeDirty();
    ++flushes_;
}

void HeadlessWindow::processEvents() {
    flush();
    // A handler's tracking loop may call runEventLoop: the events that arrive
    // meanwhile wait for the outer pass rather than re-entering the handler;
    // the pointer record takes one step.
    if (delivering_) {
        pumpPointer();
        return;
    }
    delivering_ = true;
    while (!events_.empty() || !pointer_.empty()) {
        // The pointer record goes first when its front is older. For example, a press posted with
        // sequence 3 is delivered before a key event with sequence 4.
        if (!pointer_.empty() && (events_.empty() || pointer_.frontSequence() < events_.front().sequence)) {
            MouseEvent press;
            // onMouseDown is called only when dispatchFront returns true and a listener is set.
            if (pointer_.dispatchFront(&press) && listener_)
                listener_->onMouseDown(press.where, press.button, press.modifiers);
            continue;
        }
        Event e = events_.front();
        events_.pop_front();
        // Without a listener, queued events are discarded rather than kept.
        if (!listener_)
            continue;
        switch (e.kind) {
        case Event::kKeyDown:
            // lastKeyAnswer_ holds only the listener's answer to the most recent key event.
            lastKeyAnswer_ = listener_->onKeyDown(e.key);
            break;
        case Event::kKeyUp:
            lastKeyAnswer_ = listener_->onKeyUp(e.key);
            break;
        case Event::kWheel:
            listener_->onWheel(e.distance);
            break;
        case Event::kExpose:
            // The area is marked dirty and flushed before onExpose, so the port's dirty set is
            // taken before the listener draws.
            port_->markDirty(e.area);
            flush();
            listener_->onExpose(e.area);
            break;
        }
    }
    delivering_ = false;
    // A pump here too: a tracking loop that runs outside this window's own
    // delivery (a host's mouse request) paces itself with runEventLoop, which
    // then comes here rather than to the nested branch above.
    pumpPointer();
    flush();
}

void HeadlessWindow::pumpPointer() {
    if (!alive_)
        return;
    pointer_.pump([this] { return owner_.nextPointer(); });
}

PointerState HeadlessWindow::queryPointer() {
    if (!alive_) {
        // A dead window still consumes a state from the backend queue, but always reports no
        // button pressed.
        PointerState s = owner_.nextPointer();
        s.button = kButtonNone;
        return s;
    }
    if (pointer_.answers())
        return pointer_.observe();
    return owner_.nextPointer();
}

bool HeadlessWindow::takeMouseEvent(unsigned mask, MouseEvent* event) { return pointer_.take(mask, event); }

void HeadlessWindow::setCursor(int shape) {
    // Out-of-range shapes are ignored, and the previous cursor is kept.
    if (shape >= kCursorShapeArrow && shape <= kCursorShapePlus)
        cursor_ = shape;
}

bool HeadlessWindow::setSize(int width, int height) { return port_->resize(width, height); }

void HeadlessWindow::post(Event e) {
    // post and postPointer draw from the same sequence_, which is what makes the ordering
    // comparison in processEvents valid.
    e.sequence = sequence_++;
    events_.push_back(e);
}

void HeadlessWindow::postPointer(PointerRecord::Kind kind, MouseEvent const& event) {
    pointer_.add(kind, event, sequence_++);
}

void HeadlessWindow::postMouseDown(Point where, int button, unsigned modifiers) {
    postPointer(PointerRecord::kPress, MouseEvent{MouseEvent::kDown, where, button, modifiers, owner_.tickCount()});
}

void HeadlessWindow::postMouseUp(Point where, int button, unsigned modifiers) {
    postPointer(PointerRecord::kRelease, MouseEvent{MouseEvent::kUp, where, button, modifiers, owner_.tickCount()});
}

void HeadlessWindow::postMouseMove(Point where, unsigned modifiers) {
    postPointer(PointerRecord::kMotion,
                MouseEvent{MouseEvent::kDown, where, kButtonNone, modifiers, owner_.tickCount()});
}

void HeadlessWindow::postKeyDown(KeyEvent const& key) { post(Event{Event::kKeyDown, key, 0, {}}); }
void HeadlessWindow::postKeyUp(KeyEvent const& key) { post(Event{Event::kKeyUp, key, 0, {}}); }
void HeadlessWindow::postWheel(float distance) { post(Event{Event::kWheel, {}, distance, {}}); }
void HeadlessWindow::postExpose(Rect area) { post(Event{Event::kExpose, {}, 0, area}); }

bool HeadlessWindow::injectDrop(DropKind kind, std::vector<std::string> const& items, Point where) {
    // Returns false without calling the listener unless the window accepts drops.
    if (!dropTarget_ || !listener_)
        return false;
    return listener_->onDrop(kind, items, where);
}

HeadlessBackend::~HeadlessBackend() {
    // Windows still open keep a reference to us: detach them from the list
    // only; their owners delete them.
    windows_.clear();
}

OpenedWindow HeadlessBackend::openWindow(void* parent, int width, int height) {
    std::unique_ptr<Port> port(Port::newWorld(width, height, 0));
    if (!port)
        return {nullptr, width <= 0 || height <= 0 ? OpenError::badSize : OpenError::outOfMemory,
                "no in-memory window of " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels"};
    auto* w = new (std::nothrow) HeadlessWindow(*this, parent, std::move(port));
    if (!w)
        return {nullptr, OpenError::outOfMemory, "out of memory for an in-memory window"};
    windows_.push_back(w);
    // The whole window is marked dirty and exposed, so the first runEventLoop draws all of it.
    w->port().markDirty(w->port().bounds());
    w->postExpose(w->port().bounds());
    return {w, OpenError::none, {}};
}

// Converts microseconds to 60 Hz ticks, truncating. For example, 20000 us gives 1 tick and 1000000
// us gives 60 ticks.
uint32_t HeadlessBackend::tickCount() { return uint32_t(now_ * 60 / 1000000); }

bool HeadlessBackend::displayResource(char const* name, std::string& value) {
    ++resourceQueries_;
    // A null name counts as not found. Every query is counted, whether or not it succeeds.
    auto it = name ? resources_.find(name) : resources_.end();
    if (it == resources_.end())
        return false;
    value = it->second;
    return true;
}

void HeadlessBackend::delay(uint32_t ticks) {
    for (HeadlessWindow* w : windows_)
        w->flush();
    delayedTicks_ += ticks;
    // Rounds up. One tick becomes (1000000 + 59) / 60 = 16667 us, so from a clock of 0, tickCount
    // then reads 1 rather than 0.
    advance((uint64_t(ticks) * 1000000 + 59) / 60);
    // Pumping after the clock moves gives loops that poll through delay a fresh pointer state.
    for (HeadlessWindow* w : windows_)
        w->pumpPointer();
}

void HeadlessBackend::runEventLoop(double seconds) {
    ++eventLoopRuns_;
    eventLoopSeconds_ += seconds;
    // Copy: a handler may close a window.
    std::vector<HeadlessWindow*> open = windows_;
    for (HeadlessWindow* w : open)
        if (std::find(windows_.begin(), windows_.end(), w) != windows_.end())
            w->processEvents();
    // Time advances only after delivery, and only for positive seconds. For example, 0.25 s adds
    // 250000 us.
    if (seconds > 0)
        advance(uint64_t(std::llround(seconds * 1e6)));
}

void HeadlessBackend::setMicroseconds(uint64_t us) {
    now_ = us;
    runDue();
}

void HeadlessBackend::at(uint64_t microseconds, std::function<void()> action) {
    auto it = scheduled_.begin();
    // New entries go after those with an equal or earlier time, so actions due at the same moment
    // run in the order they were scheduled.
    while (it != scheduled_.end() && it->first <= microseconds)
        ++it;
    scheduled_.insert(it, {microseconds, std::move(action)});
    runDue();
}

void HeadlessBackend::runDue() {
    // An action may schedule more; take them one at a time.
    while (!scheduled_.empty() && scheduled_.front().first <= now_) {
        // The action is moved out and erased before the call. Otherwise an action that calls at or
        // setMicroseconds could make runDue run it again.
        std::function<void()> action = std::move(scheduled_.front().second);
        scheduled_.erase(scheduled_.begin());
        action();
    }
}

PointerState HeadlessBackend::nextPointer() {
    if (!pointer_.empty()) {
        last_ = pointer_.front();
        pointer_.pop_front();
    }
    // Once the queue is empty, the last state is repeated. Before any state is taken, last_ is
    // returned as it stands.
    return last_;
}

} // namespace platform

