// PointerRecord: the pointer as the toolkit sees it, kept from the window's
// own press, motion and release events in the order they arrived.
//
// Why: a control's tracking loop asks "is the button down, where is the
// pointer" while it runs. Asking the device *now* loses a click whose press
// and release both arrived before the loop started (a touchpad tap, a fast
// click): by then the button is up, and the control never saw it down. The
// record answers instead from the events: from the delivery of a press until
// its release has been applied, the button is down at the press's position
// with the press's modifiers; motions move it; the release lifts it.
//
// Steps: the record moves on only at a pump (the window's event processing
// called from inside a handler, or a backend delay), and only when the state
// it holds has been looked at (observe) since its last step. One step is
// either every motion at the front, coalesced, or one release. So a control
// sees the press at least once and every later state at least once, and a
// press released within 0 ms gives the same sequence of answers as one held
// for longer, minus the repeats.
//
// With no press tracked and nothing pending, queries go to the device: that
// is also how a host's own mouse request (effEditMouse) is tracked.
//
// When the record is tracking and nothing is pending for it (no motion, no
// release of its button), a pump asks the
// window's device (X: query-pointer; headless: its pointer script) whether
// a button is still down; when none is, the release was lost (a broken grab,
// a window gone) and is applied, so no tracking loop waits forever.
//
// Releases applied by a step stay in the record (marked applied) until the
// window's dispatch loop reaches them, so takeMouseEvent can still find them.
// User-interface thread only; not real-time.
#pragma once

#include "PlatformTypes.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>

namespace platform {

class PointerRecord {
public:
    enum Kind { kPress, kRelease, kMotion };

    // Appends a pointer event; sequence orders it among the window's other
    // events.
    void add(Kind kind, MouseEvent const& event, uint64_t sequence);

    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    // Sequence of the oldest entry (undefined when empty).
    uint64_t frontSequence() const { return entries_.front().sequence; }

    // For the window's dispatch loop: removes the oldest entry. A press
    // starts tracking and is answered (true, *press filled) for delivery; a
    // release or motion is applied if it was not already (false).
    bool dispatchFront(MouseEvent* press);

    // One step, when the state was observed since the last one. device is
    // called only when tracking with nothing pending for the tracked press;
    // it answers the
    // device's state (button kButtonNone when no button is down).
    void pump(std::function<PointerState()> const& device);

    // Tracking: a delivered press whose release is not yet applied.
    bool tracking() const { return tracking_; }
    // Whether the record, not the device, answers queries: while tracking,
    // and while events wait (the device's state may already be that of a
    // later press, which its delivery will show in turn).
    bool answers() const { return tracking_ || !entries_.empty(); }
    // The recorded state, marked as looked at.
    PointerState observe();

    // Removes the oldest press or release whose kind is in mask
    // (kMaskMouseDown, kMaskMouseUp). Taking a release that was not yet
    // applied applies it.
    bool take(unsigned mask, MouseEvent* event);

    // The window is gone: no button is down, nothing is pending.
    void reset();

private:
    struct Entry {
        Kind kind;
        MouseEvent event;
        uint64_t sequence;
        bool applied;
    };
    void apply(Entry const& e);

    std::deque<Entry> entries_;
    PointerState state_;
    bool tracking_ = false;
    bool observed_ = false;
};

} // namespace platform
