// A view that records what reaches it, for the toolkit and editor-binding
// tests.
#pragma once

#include <string>
#include <vector>

#include "CDrawContext.h"
#include "CView.h"

// A view that records every call that matters to routing and redrawing.
// draw paints its size with its colour so that pixels show where it went.
class RecordingView : public CView {
public:
    // log and deleted may be null; then note records nothing and the destructor writes nothing.
    RecordingView(const CRect& r, std::vector<std::string>* log = nullptr, std::string name = "v",
                  bool* deleted = nullptr, CColor colour = kRedCColor)
        : CView(r), log(log), name(std::move(name)), deleted(deleted), colour(colour) {}
    // Lets a test learn the view was freed by its owner, through a flag that outlives the object.
    ~RecordingView() override {
        if (deleted) *deleted = true;
    }

    void draw(CDrawContext* context) override {
        draws++;
        note("draw");
        if (context) {
            context->setFillColor(colour);
            // The filled rectangle starts one pixel left of and above size and ends at its right
            // and bottom edges, so the painted pixels show where the view was drawn.
            context->fillRect(CRect(size.left - 1, size.top - 1, size.right, size.bottom));
        }
        CView::draw(context);
    }
    void mouse(CDrawContext* context, CPoint& where) override {
        clicks++;
        lastClick = where;
        lastClickContext = context;
        if (context) {
            // Keeps what the context reports during the click, its mouse position and offset, to
            // compare with the point the view received.
            context->getMouseLocation(mouseAtClick);
            offsetAtClick = context->getOffset();
        }
        note("mouse");
    }
    long onKeyDown(CKeyCode& key) override {
        (void)key;
        keysDown++;
        note("keyDown");
        // keyAnswer is returned unchanged for both key down and key up; it starts at -1.
        return keyAnswer;
    }
    long onKeyUp(CKeyCode& key) override {
        (void)key;
        keysUp++;
        note("keyUp");
        return keyAnswer;
    }
    bool onDrop(void** items, long count, long type, CPoint& where) override {
        drops++;
        dropType = type;
        dropCount = count;
        dropWhere = where;
        // Type 0: items holds count C strings, each copied into dropFiles.
        if (type == 0)
            for (long i = 0; i < count; i++) dropFiles.emplace_back(static_cast<const char*>(items[i]));
        // Type 1: items[0] is one text of count characters; the byte just past them is read to see
        // whether it is a terminating zero, so at least count + 1 bytes must be readable.
        if (type == 1) {
            const char* text = static_cast<const char*>(items[0]);
            dropText.assign(text, size_t(count));
            dropTerminated = text[count] == 0;
        }
        note("drop");
        return acceptDrop;
    }
    bool onWheel(CDrawContext* context, const CPoint& where, float distance) override {
        (void)context;
        wheels++;
        wheelWhere = where;
        wheelDistance = distance;
        note("wheel");
        // Every wheel event is claimed, whatever the distance.
        return true;
    }
    void looseFocus(CDrawContext* context) override {
        (void)context;
        focusLost++;
        note("looseFocus");
    }
    bool attached(CView* parent) override {
        attachedTo = parent;
        note("attached");
        return true;
    }
    bool removed(CView* parent) override {
        removedFrom = parent;
        note("removed");
        return true;
    }

    std::vector<std::string>* log;
    std::string name;
    bool* deleted;
    CColor colour;
    int draws = 0, clicks = 0, keysDown = 0, keysUp = 0, drops = 0, wheels = 0, focusLost = 0;
    long keyAnswer = -1;
    bool acceptDrop = true;
    // -999 marks that no click has reached the view yet.
    CPoint lastClick{-999, -999};
    CDrawContext* lastClickContext = nullptr;
    CPoint mouseAtClick{-999, -999};  // the context's mouse position during the click
    CPoint offsetAtClick{-999, -999};
    long dropType = -1, dropCount = -1;
    CPoint dropWhere;
    std::vector<std::string> dropFiles;
    std::string dropText;
    bool dropTerminated = false;
    CPoint wheelWhere;
    float wheelDistance = 0;
    CView* attachedTo = nullptr;
    CView* removedFrom = nullptr;

private:
    // Entries read name.what, for example "v.draw" for the default name.
    void note(const char* what) {
        if (log) log->push_back(name + "." + what);
    }
};
