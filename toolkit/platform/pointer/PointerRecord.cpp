/*
 * Keeps the window's press, motion and release entries in a queue beside a recorded pointer state
 * that changes only as entries are applied. The dispatch loop pops entries with dispatchFront,
 * pump takes at most one step, and take lets a handler pull out a waiting press or release.
 * observed_ gates pump, so each state is read at least once before the next one replaces it.
 */
#include "PointerRecord.h"

namespace platform {

void PointerRecord::add(Kind kind, MouseEvent const& event, uint64_t sequence) {
    entries_.push_back(Entry{kind, event, sequence, false});
}

// A press replaces the whole state and clears observed_, so no pump moves past it until it has
// been read. A release of another button is ignored: with primary tracked, a secondary release
// leaves primary down.
void PointerRecord::apply(Entry const& e) {
    switch (e.kind) {
    case kPress:
        state_ = PointerState{e.event.where, e.event.button, e.event.modifiers};
        tracking_ = true;
        observed_ = false;
        break;
    case kMotion:
        if (tracking_) {
            state_.where = e.event.where;
            state_.modifiers = e.event.modifiers;
        }
        break;
    case kRelease:
        if (tracking_ && e.event.button == state_.button) {
            state_.where = e.event.where;
            state_.button = kButtonNone;
            tracking_ = false;
        }
        break;
    }
}

// The entry is copied before pop_front, which would invalidate a reference. A release that pump
// already applied is not applied twice.
bool PointerRecord::dispatchFront(MouseEvent* press) {
    Entry e = entries_.front();
    entries_.pop_front();
    if (e.kind == kPress) {
        apply(e);
        if (press)
            *press = e.event;
        return true;
    }
    if (!e.applied)
        apply(e);
    return false;
}

void PointerRecord::pump(std::function<PointerState()> const& device) {
    if (!tracking_ || !observed_)
        return;
    // The first entry that moves this press's pointer: a motion, or the
    // release of the tracked button. Presses and other buttons' releases
    // wait for the dispatch loop; applied releases wait for it too.
    auto relevant = [this](Entry const& e) {
        return !e.applied && (e.kind == kMotion || (e.kind == kRelease && e.event.button == state_.button));
    };
    auto it = entries_.begin();
    while (it != entries_.end() && !relevant(*it))
        ++it;
    if (it == entries_.end()) {
        // Nothing pending for this press: ask the device.
        PointerState now = device ? device() : PointerState{};
        // With no device callback, the empty PointerState means no button, so tracking ends.
        if (now.button == kButtonNone) {
            state_.button = kButtonNone;
            tracking_ = false;
            observed_ = false;
        }
        return;
    }
    // Consecutive motions make one step: with motions to (1,1) and (2,2) ahead of a release, one
    // pump moves the state to (2,2) and erases both. The next observed pump applies the release
    // and leaves it queued, marked applied, for the dispatch loop.
    if (it->kind == kMotion) {
        while (it != entries_.end() && it->kind == kMotion) {
            apply(*it);
            it = entries_.erase(it);
        }
    } else {
        apply(*it);
        it->applied = true;
    }
    observed_ = false;
}

PointerState PointerRecord::observe() {
    observed_ = true;
    return state_;
}

// A release taken before it was applied is applied here, because once erased no dispatch or pump
// will see it.
bool PointerRecord::take(unsigned mask, MouseEvent* event) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        bool down = it->kind == kPress, up = it->kind == kRelease;
        if ((down && (mask & kMaskMouseDown)) || (up && (mask & kMaskMouseUp))) {
            if (up && !it->applied)
                apply(*it);
            if (event)
                *event = it->event;
            entries_.erase(it);
            return true;
        }
    }
    return false;
}

void PointerRecord::reset() {
    entries_.clear();
    state_.button = kButtonNone;
    tracking_ = false;
    observed_ = false;
}

} // namespace platform
