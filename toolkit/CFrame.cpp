/*
 * Hosts a flat list of child views inside a platform child window and routes drawing and input to
 * them. A frame is either opened at once inside a host's window, or built as an added window that
 * open() creates later by asking its owner for a host window described by a CWindowRecord. The
 * window's events reach the frame through a CFrameWindowEvents listener, which turns them into
 * mouse, key, wheel, drop and draw calls. Drawing uses the long-lived pFrameContext, or a
 * temporary context when there is none. idle() repaints dirty views only after the first full
 * draw. A modal view, when set, takes the clicks and updates ahead of the child list, and the edit
 * view gets keys first.
 */
#include "CFrame.h"

#include <cstring>
#include <new>

#include "CBitmap.h"
#include "CDrawContext.h"
#include "CViewContainer.h"
#include "Diagnostics.h"
#include "Port.h"
#include "Window.h"

// Delivers the frame window's events as a host's editor requests would
// arrive: a press as a click with a context on the window, keys, the wheel
// and the first exposure's drawing.
class CFrameWindowEvents : public platform::WindowListener {
public:
    // The listener keeps a reference, so the frame must outlive it; the destructor detaches it
    // from the window before deleting it.
    explicit CFrameWindowEvents(CFrame& frame) : frame(frame) {}

    // A fresh stack context is built for each press. Because it is not pFrameContext,
    // CFrame::mouse shifts its offsets by the frame's corner for the length of the click. The
    // button and modifiers are ignored.
    void onMouseDown(platform::Point where, int button, unsigned modifiers) override {
        (void)button;
        (void)modifiers;
        CDrawContext context(&frame, frame.getSystemWindow(), frame.getSystemWindow());
        CPoint p(where.h, where.v);  // device pixels: the frame divides
        frame.mouse(&context, p);
    }

    // The views take their key by reference and may not change the window's.
    long onKeyDown(platform::KeyEvent const& key) override {
        // The conversion gives each call its own CKeyCode, and any view may change it. A result of
        // -1 means no view took the key.
        CKeyCode code = key;
        return frame.onKeyDown(code);
    }

    long onKeyUp(platform::KeyEvent const& key) override {
        CKeyCode code = key;
        return frame.onKeyUp(code);
    }

    // The wheel's position is not passed on: the frame reads the pointer itself, and the null
    // context makes it borrow one.
    void onWheel(float distance) override { frame.onWheel(nullptr, CPoint(0, 0), distance); }

    // The platform repaints exposed areas from the window's pixels, so only
    // the first exposure, before anything was drawn, asks for a drawing; any
    // number of later exposures costs nothing here.
    void onExpose(platform::Rect area) override {
        (void)area;
        // The cast picks the draw(CView*) overload, because a bare nullptr would match
        // draw(CDrawContext*) as well. That overload borrows a context, draws the whole frame and
        // flushes the window.
        if (frame.isFirstDrawPending()) frame.draw(static_cast<CView*>(nullptr));
    }

    bool onDrop(platform::DropKind kind, std::vector<std::string> const& items,
                platform::Point where) override {
        (void)where;
        // Drops are refused whenever the drop target is off, which is its state until initFrame
        // has run.
        if (!frame.isDropActive()) return false;
        // Any kind other than files is handed over as text. Only a kDropAccepted answer reports
        // the drop as taken.
        return frame.receiveDrop(kind == platform::kDropFiles, items) == CFrame::kDropAccepted;
    }

private:
    CFrame& frame;
};

// bOpenFlag is set even when the platform window fails to open. openFailure then holds the reason,
// and the frame context draws nothing because its window is null.
CFrame::CFrame(const CRect& rect, void* hostWindow, CFrameOwner* editor, int scale, const CPoint* firstShown)
    : CView(rect), pEditor(editor), scale(validScale(scale)) {
    bOpenFlag = true;
    openPlatformWindow(hostWindow, firstShown);
}

// Only records the title, the rectangle and the style; open() creates the window later. If the
// record cannot be allocated, open() returns false.
CFrame::CFrame(const CRect& rect, const char* title, CFrameOwner* editor, const long style)
    : CView(rect), pEditor(editor) {
    bOpenFlag = false;
    bAddedWindow = true;
    windowRecord = new (std::nothrow) CWindowRecord;
    if (windowRecord) {
        if (title) {
            // strncpy leaves no terminator when the title fills the buffer, so the last byte is
            // set to zero by hand.
            std::strncpy(windowRecord->title, title, sizeof windowRecord->title - 1);
            windowRecord->title[sizeof windowRecord->title - 1] = 0;
        }
        windowRecord->xPos = int16_t(size.left);
        windowRecord->yPos = int16_t(size.top);
        windowRecord->width = int16_t(size.width());
        windowRecord->height = int16_t(size.height());
        windowRecord->style = int32_t(style);
    }
}

// The order matters. The cursor and the drop target are reset while the window still exists, and
// the children are removed and forgotten. The frame context goes before the window it points to,
// and close() needs windowRecord, so the record is deleted after it. The listener is detached
// before the window is deleted, so no event reaches a half-destroyed frame.
CFrame::~CFrame() {
    setCursor(kCursorArrow);
    setDropActive(false);
    removeAll(true);
    if (pBackground) pBackground->forget();
    pBackground = nullptr;
    delete pFrameContext;
    pFrameContext = nullptr;
    if (bAddedWindow) close();
    delete windowRecord;
    windowRecord = nullptr;
    if (platform::Window* w = getPlatformWindow()) {
        w->setListener(nullptr);
        delete w;
    }
    pSystemWindow = nullptr;
    delete pListener;
    pListener = nullptr;
    delete[] ppViews;
    ppViews = nullptr;
}

platform::Window* CFrame::getPlatformWindow() const {
    return static_cast<platform::Window*>(pSystemWindow);
}

void CFrame::openPlatformWindow(void* hostWindow, const CPoint* firstShown) {
    pHostWindow = hostWindow;
    // Cleared first, so openFailure only describes the latest attempt.
    openFailure.clear();
    if (hostWindow) {
        // The window holds the whole frame rectangle from the window's
        // origin, in device pixels; or first the size asked for.
        int w = size.right > 0 ? size.right * scale : 0;
        int h = size.bottom > 0 ? size.bottom * scale : 0;
        if (firstShown && firstShown->h > 0 && firstShown->v > 0) {
            w = firstShown->h;
            h = firstShown->v;
        }
        platform::OpenedWindow opened = platform::backend().openWindow(hostWindow, w, h);
        if (opened.window) {
            pSystemWindow = opened.window;
            // The listener is created once and reused when the window is reopened.
            if (!pListener) pListener = new (std::nothrow) CFrameWindowEvents(*this);
            opened.window->setListener(pListener);
            initFrame(hostWindow);
            platform::debug("editor window of %d x %d opened at scale %d in the host's window %p", w, h,
                            scale, hostWindow);
        } else {
            // A blank editor says why, once, where a user finds it.
            openFailure = opened.reason;
            platform::report("the editor cannot open its window: %s", opened.reason.c_str());
            platform::debug("the host's window %p, %d x %d pixels, error %d", hostWindow, w, h,
                            int(opened.error));
        }
    }
    // The context is rebuilt on every open, even a failed one, so that it points at the current
    // window or at none. Its offsets are the frame's corner, so frame-local drawing lands at the
    // right spot in the window.
    delete pFrameContext;
    pFrameContext = new (std::nothrow) CDrawContext(this, pSystemWindow, pSystemWindow);
    if (pFrameContext) {
        pFrameContext->setOffset(CPoint(size.left, size.top));
        pFrameContext->setOffsetScreen(CPoint(size.left, size.top));
    }
}

bool CFrame::open(CPoint* point) {
    // Only an added-window frame that is not yet open can open. A given point moves the record's
    // position even if the host then returns no window.
    if (!bAddedWindow || bOpenFlag) return false;
    if (point && windowRecord) {
        windowRecord->xPos = int16_t(point->h);
        windowRecord->yPos = int16_t(point->v);
    }
    if (!pEditor || !windowRecord) return false;
    void* hostWindow = pEditor->openWindow(*windowRecord);
    if (hostWindow) {
        openPlatformWindow(hostWindow);
        bOpenFlag = true;
    }
    return bOpenFlag;
}

bool CFrame::close() {
    // Only an open added window with a host window can close. Clearing pHostWindow makes a second
    // call return false.
    if (!bAddedWindow || !bOpenFlag || !pHostWindow) return false;
    if (pEditor && windowRecord) pEditor->closeWindow(*windowRecord);
    setDropActive(false);
    delete pFrameContext;
    pFrameContext = nullptr;
    if (platform::Window* w = getPlatformWindow()) {
        w->setListener(nullptr);
        delete w;
    }
    pSystemWindow = nullptr;
    pHostWindow = nullptr;
    return true;
}

bool CFrame::initFrame(void* hostWindow) {
    // Only a frame with a host window turns on its drop target.
    if (!hostWindow) return false;
    setDropActive(true);
    return true;
}

// Acts only on a change of state, and keeps the flag even without a window. It returns true in
// every case.
bool CFrame::setDropActive(bool val) {
    platform::Window* w = getPlatformWindow();
    if (val && !bDropActive) {
        if (w) w->setDropTarget(true);
        bDropActive = true;
    } else if (!val && bDropActive) {
        if (w) w->setDropTarget(false);
        bDropActive = false;
    }
    return true;
}

long CFrame::receiveDrop(bool files, const std::vector<std::string>& items) {
    if (items.empty()) return kDropNotAccepted;
    CPoint where;
    // The pointers borrow the strings in items, so they stay valid only during onDrop. The count
    // is the number of paths.
    if (files) {
        // Type 0: one zero-terminated path per file.
        std::vector<const char*> paths;
        paths.reserve(items.size());
        for (const std::string& item : items) paths.push_back(item.c_str());
        getCurrentLocation(where);
        // The paths go out as a char** typed void**; the views must not write through them.
        onDrop(reinterpret_cast<void**>(const_cast<char**>(paths.data())), long(paths.size()), 0,
               where);
        return kDropAccepted;
    }
    // Type 1: the text with a zero byte after it, and its length in bytes.
    const std::string& text = items.front();
    char* buffer = new (std::nothrow) char[text.size() + 2];
    if (!buffer) return kDropNotAccepted;
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = 0;
    buffer[text.size() + 1] = 0;
    getCurrentLocation(where);
    void* item = buffer;
    onDrop(&item, long(text.size()), 1, where);
    // The buffer is freed as soon as the views return, so a view that keeps the text must copy it.
    delete[] buffer;
    return kDropNotAccepted;
}

// ---- views ---------------------------------------------------------------

CView** CFrame::allocateViews(long capacity) {
    // Returns null instead of throwing when memory runs out.
    return new (std::nothrow) CView*[size_t(capacity)];
}

bool CFrame::addView(CView* view) {
    if (!view) return false;
    // The array grows 20 slots at a time, so 20 held views become a capacity of 40. Duplicates are
    // not checked, and a view added twice takes two slots.
    if (viewCount >= viewCapacity) {
        long capacity = viewCapacity + 20;
        CView** grown = allocateViews(capacity);
        // A failed growth refuses the view and keeps the views already held.
        if (!grown) return false;
        for (long i = 0; i < viewCount; i++) grown[i] = ppViews[i];
        delete[] ppViews;
        ppViews = grown;
        viewCapacity = capacity;
    }
    ppViews[viewCount++] = view;
    view->setParent(this);
    view->attached(this);
    return true;
}

// Removes only the first matching slot and returns true even when the view is absent. The shift
// keeps the order, and later entries are the topmost for hit tests.
bool CFrame::removeView(CView* view, const bool& withForget) {
    for (long i = 0; i < viewCount; i++) {
        if (ppViews[i] != view) continue;
        // A view that leaves must not stay behind as the focus holder.
        if (pEditView == view) {
            pEditView = nullptr;
            view->looseFocus(nullptr);
        }
        for (long j = i; j + 1 < viewCount; j++) ppViews[j] = ppViews[j + 1];
        viewCount--;
        view->removed(this);
        if (withForget) view->forget();
        break;
    }
    return true;
}

bool CFrame::removeAll(const bool& withForget) {
    if (pEditView) {
        CView* edit = pEditView;
        pEditView = nullptr;
        edit->looseFocus(nullptr);
    }
    // The array is detached before the callbacks run, so any call that reaches the frame from
    // removed() or forget() sees an empty list.
    CView** views = ppViews;
    long count = viewCount;
    ppViews = nullptr;
    viewCount = 0;
    viewCapacity = 0;
    for (long i = 0; i < count; i++) {
        views[i]->removed(this);
        if (withForget) views[i]->forget();
    }
    delete[] views;
    return true;
}

bool CFrame::isChild(CView* view) {
    for (long i = 0; i < viewCount; i++)
        if (ppViews[i] == view) return true;
    return false;
}

long CFrame::getNbViews() { return viewCount; }

CView* CFrame::getView(long index) {
    // Any index outside 0..viewCount-1 gives null.
    if (index < 0 || index >= viewCount) return nullptr;
    return ppViews[index];
}

void CFrame::setBackground(CBitmap* background) {
    // Passing the current bitmap returns early, so forget() cannot release it before remember()
    // takes it again.
    if (background == pBackground) return;
    if (pBackground) pBackground->forget();
    pBackground = background;
    if (pBackground) pBackground->remember();
}

bool CFrame::setModalView(CView* view) {
    // A second modal view is refused while one is set; passing null clears the current one and
    // calls its removed().
    if (view && pModalView) return false;
    if (pModalView) pModalView->removed(this);
    pModalView = view;
    if (pModalView) pModalView->attached(this);
    return true;
}

void CFrame::setEditView(CView* view) {
    // pEditView changes before the old view loses focus. Setting the same view again also makes it
    // lose focus.
    CView* previous = pEditView;
    pEditView = view;
    if (previous) previous->looseFocus(nullptr);
}

// Marks every child whose rectangle overlaps rect as dirty; the frame's own flag is left as it is.
void CFrame::invalidate(const CRect& rect) {
    for (long i = 0; i < viewCount; i++) {
        CRect r;
        ppViews[i]->getViewSize(r);
        if (r.rectOverlap(rect)) ppViews[i]->setDirty(true);
    }
}

// ---- drawing -------------------------------------------------------------

CDrawContext* CFrame::borrowContext(bool& temporary) {
    // temporary turns true only for a newly made context, and the caller must delete that one.
    temporary = false;
    if (pFrameContext) return pFrameContext;
    CDrawContext* context = new (std::nothrow) CDrawContext(this, pSystemWindow, pSystemWindow);
    if (context) {
        context->setOffset(CPoint(size.left, size.top));
        context->setOffsetScreen(CPoint(size.left, size.top));
        temporary = true;
    }
    return context;
}

void CFrame::paintBackground(CDrawContext* context, const CRect& rect) {
    // Does nothing without a background or a context.
    if (!pBackground || !context) return;
    CRect r = rect;
    pBackground->draw(context, r, CPoint(rect.left, rect.top));
}

void CFrame::draw(CDrawContext* context) {
    // Clearing bFirstDraw lets idle() start repainting. The modal view is drawn last so it ends up
    // on top.
    bFirstDraw = false;
    if (!context) context = pFrameContext;
    if (!context) return;
    if (pBackground)
        paintBackground(context,
                        CRect(0, 0, int32_t(pBackground->getWidth()), int32_t(pBackground->getHeight())));
    for (long i = 0; i < viewCount; i++) ppViews[i]->draw(context);
    if (pModalView) pModalView->draw(context);
}

void CFrame::drawRect(CDrawContext* context, CRect& updateRect) {
    // Only children whose checkUpdate accepts the area are drawn; a modal view that does is drawn
    // in full.
    bFirstDraw = false;
    if (!context) context = pFrameContext;
    if (!context) return;
    paintBackground(context, updateRect);
    for (long i = 0; i < viewCount; i++)
        if (ppViews[i]->checkUpdate(updateRect)) ppViews[i]->drawRect(context, updateRect);
    if (pModalView && pModalView->checkUpdate(updateRect)) pModalView->draw(context);
}

void CFrame::draw(CView* view) {
    bool temporary;
    CDrawContext* context = borrowContext(temporary);
    if (!context) return;
    // A view that is not a child falls back to drawing the whole frame.
    if (view && isChild(view))
        view->draw(context);
    else
        draw(context);
    if (temporary) delete context;
    if (platform::Window* w = getPlatformWindow()) w->flush();
}

void CFrame::update(CDrawContext* context) {
    // Nothing happens while closed. A modal view takes over the whole update, and a dirty frame
    // redraws everything once.
    if (!bOpenFlag) return;
    if (!context) context = pFrameContext;
    if (pModalView) {
        pModalView->update(context);
        return;
    }
    if (bDirty) {
        draw(context);
        setDirty(false);
        return;
    }
    for (long i = 0; i < viewCount; i++) ppViews[i]->update(context);
}

bool CFrame::isSomethingDirty() {
    // A modal view always counts as dirty, so idle() updates it on every call.
    if (pModalView || bDirty) return true;
    for (long i = 0; i < viewCount; i++)
        if (ppViews[i]->isDirty()) return true;
    return false;
}

void CFrame::idle() {
    // Nothing is drawn before the first draw, so the first exposure does the first painting.
    if (!bOpenFlag || bFirstDraw || !isSomethingDirty()) return;
    bool temporary;
    CDrawContext* context = borrowContext(temporary);
    if (!context) return;
    update(context);
    if (temporary) delete context;
    if (platform::Window* w = getPlatformWindow()) w->flush();
}

// ---- input ---------------------------------------------------------------

void CFrame::mouse(CDrawContext* context, CPoint& where) {
    if (!context) context = pFrameContext;
    // Any click ends the edit view's focus, even a click on that same view.
    if (pEditView) {
        CView* edit = pEditView;
        pEditView = nullptr;
        edit->looseFocus(nullptr);
    }
    // Events come in window coordinates (device pixels); views live in
    // frame coordinates (logical). A context other than the frame's gets the
    // frame's corner added to its offsets for the duration of the click, so
    // that drawing agrees.
    CPoint logical = deviceToLogical(where, scale);
    CPoint local(logical.h - size.left, logical.v - size.top);
    // save keeps the values modifyDrawContext replaces, and restoreDrawContext puts them back
    // after the click.
    long save[4] = {};
    bool shifted = context && context != pFrameContext;
    if (shifted) modifyDrawContext(save, context, size);

    if (pModalView) {
        // A modal view captures every click; clicks outside it are dropped.
        if (pModalView->hitTest(local)) pModalView->mouse(context, local);
    } else {
        // The search runs from the topmost view, and only the first enabled view hit gets the
        // click.
        for (long i = viewCount - 1; i >= 0; i--) {
            CView* view = ppViews[i];
            if (view->getMouseEnabled() && view->hitTest(local)) {
                view->mouse(context, local);
                break;
            }
        }
    }
    if (shifted) restoreDrawContext(context, save);
}

long CFrame::onKeyDown(CKeyCode& keyCode) {
    // The edit view is asked first, then the modal view, then the children from the top down,
    // until one answers something other than -1. A modal view does not keep the keys from the
    // children.
    long result = -1;
    if (pEditView) result = pEditView->onKeyDown(keyCode);
    if (result == -1 && pModalView) result = pModalView->onKeyDown(keyCode);
    if (result == -1)
        for (long i = viewCount - 1; i >= 0 && result == -1; i--) result = ppViews[i]->onKeyDown(keyCode);
    return result;
}

long CFrame::onKeyUp(CKeyCode& keyCode) {
    long result = -1;
    if (pEditView) result = pEditView->onKeyUp(keyCode);
    if (result == -1 && pModalView) result = pModalView->onKeyUp(keyCode);
    if (result == -1)
        for (long i = viewCount - 1; i >= 0 && result == -1; i--) result = ppViews[i]->onKeyUp(keyCode);
    return result;
}

bool CFrame::onWheel(CDrawContext* context, const CPoint& where, float distance) {
    (void)where;
    // The target is the modal view, or the child under the pointer; the pointer is read again from
    // the window.
    CView* target = getCurrentView();
    if (!target) return false;
    bool temporary = false;
    if (!context) context = borrowContext(temporary);
    CPoint mouse;
    getCurrentLocation(mouse);
    bool result = target->onWheel(context, mouse, distance);
    if (temporary) delete context;
    return result;
}

bool CFrame::onDrop(void** ptrItems, long count, long type, CPoint& where) {
    // Drops are refused while a modal or edit view is active. The bounds test includes the right
    // and bottom edges.
    if (pModalView || pEditView) return false;
    for (long i = viewCount - 1; i >= 0; i--) {
        CView* view = ppViews[i];
        CRect r;
        view->getViewSize(r);
        bool inside = where.h >= r.left && where.h <= r.right && where.v >= r.top && where.v <= r.bottom;
        if (view->getMouseEnabled() && inside && view->onDrop(ptrItems, count, type, where))
            return true;
    }
    return false;
}

CView* CFrame::getCurrentView() {
    // Unlike mouse(), this ignores getMouseEnabled and counts the right and bottom edges as
    // inside.
    if (pModalView) return pModalView;
    CPoint where;
    getCurrentLocation(where);
    for (long i = viewCount - 1; i >= 0; i--) {
        CRect r;
        ppViews[i]->getViewSize(r);
        if (where.h >= r.left && where.h <= r.right && where.v >= r.top && where.v <= r.bottom)
            return ppViews[i];
    }
    return nullptr;
}

bool CFrame::getCurrentLocation(CPoint& where) {
    // The screen offset is the frame's corner, so the pointer comes back in frame-local logical
    // pixels. The function returns true in every case.
    CDrawContext context(this, pSystemWindow, pSystemWindow);
    context.setOffsetScreen(CPoint(size.left, size.top));
    context.getMouseLocation(where);
    return true;
}

// ---- window --------------------------------------------------------------

void CFrame::showWholeWindow() {
    platform::Window* w = getPlatformWindow();
    if (!w) return;
    // Bounds are compared in device pixels. The window is resized only when it differs, and it is
    // redrawn only when the resize succeeds.
    const int width = size.right * scale, height = size.bottom * scale;
    platform::Rect b = w->port().bounds();
    if (b.width() == width && b.height() == height) return;
    if (w->setSize(width, height)) draw(static_cast<CView*>(nullptr));
}

bool CFrame::getPosition(long& x, long& y) {
    if (!bOpenFlag) return false;
    platform::Window* w = getPlatformWindow();
    if (!w) return false;
    // The window's screen position is passed through without dividing by the scale.
    platform::Point p = w->screenPosition();
    x = p.h;
    y = p.v;
    return true;
}

bool CFrame::getSize(CRect* rect) {
    if (!bOpenFlag || !rect) return false;
    platform::Window* w = getPlatformWindow();
    if (!w) return false;
    platform::Rect b = w->port().bounds();
    *rect = CRect(b.left / scale, b.top / scale, b.right / scale, b.bottom / scale);
    return true;
}

bool CFrame::setSize(long width, long height) {
    if (!bOpenFlag) return false;
    // Fails while closed or when the size does not change. width and height are logical pixels.
    if (width == size.width() && height == size.height()) return false;
    long oldWidth = size.width(), oldHeight = size.height();
    // Ask the host to resize its window when it can; whatever it answers,
    // the frame's rectangle and the frame's own child window follow.
    if (pEditor) pEditor->sizeWindow(width, height);
    size.right = size.left + int32_t(width);
    size.bottom = size.top + int32_t(height);
    if (platform::Window* w = getPlatformWindow()) {
        platform::Rect b = w->port().bounds();
        // The window changes by the difference, so going from 400 to 450 at scale 2 adds 100
        // device pixels to its current bounds. Any extra size the window already has is kept.
        w->setSize(int(b.width() + (width - oldWidth) * scale),
                   int(b.height() + (height - oldHeight) * scale));
    }
    // Resets the clip rectangle, which starts as the frame's size.
    if (pFrameContext) pFrameContext->resetClipRect();
    return true;
}

void CFrame::setCursor(CCursorType type) {
    platform::Window* w = getPlatformWindow();
    if (!w) return;
    // All four resize cursors show the cross-hair, and unlisted types leave the cursor unchanged.
    switch (type) {
    case kCursorArrow: w->setCursor(platform::kCursorShapeArrow); break;
    case kCursorWatch: w->setCursor(platform::kCursorShapeWatch); break;
    case kCursorSizeAll: w->setCursor(platform::kCursorShapePlus); break;
    case kCursorHSize:
    case kCursorVSize:
    case kCursorNESWSize:
    case kCursorNWSESize: w->setCursor(platform::kCursorShapeCrossHair); break;
    default: break;
    }
}

// ---- owner ---------------------------------------------------------------

void CFrame::beginEdit(long index) {
    // Without an owner, this and the following forwarders do nothing.
    if (pEditor) pEditor->beginEdit(index);
}

void CFrame::endEdit(long index) {
    if (pEditor) pEditor->endEdit(index);
}

void CFrame::doIdleStuff() {
    if (pEditor) pEditor->doIdleStuff();
}

// Gives 0 without an owner.
long CFrame::getTicks() { return pEditor ? long(pEditor->currentTicks()) : 0; }

long CFrame::getKnobMode() { return pEditor ? pEditor->getKnobMode() : 0; }
