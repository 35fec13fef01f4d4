/*
 * Gives every view its default behaviour: drawing only marks the view clean, a partial redraw
 * draws it whole, and events come back unhandled (-1 or false). The dirty flag, the mouse
 * settings, the size and the reference count live here and are read by containers and the frame.
 * The view keeps its reference count itself and deletes itself when forget drops the last
 * reference. redraw hands the view to its parent frame, so it does nothing until a container or
 * frame has set that parent.
 */
#include "CView.h"

#include "CFrame.h"

CView::CView(const CRect& size) : size(size), mouseableArea(size) {}

CView::~CView() = default;

void CView::draw(CDrawContext* context) {
    (void)context;
    setDirty(false);
}

void CView::drawRect(CDrawContext* context, CRect& updateRect) {
    (void)updateRect;
    draw(context);
}

bool CView::checkUpdate(CRect& updateRect) {
    return updateRect.rectOverlap(size);
}

void CView::mouse(CDrawContext* context, CPoint& where) {
    (void)context;
    (void)where;
}

// isDirty is virtual, so a container also counts as dirty when any child is.
void CView::update(CDrawContext* context) {
    if (isDirty()) {
        draw(context);
        // An override of draw need not clear the flag, so update clears it itself; otherwise a
        // view would be drawn again on every idle pass.
        setDirty(false);
    }
}

void CView::notify(CView* sender, const char* message) {
    (void)sender;
    (void)message;
}

long CView::onKeyDown(CKeyCode& keyCode) {
    (void)keyCode;
    // Containers try their children from the top down and stop at the first result other than -1,
    // so returning -1 lets the next view have the key.
    return -1;
}

long CView::onKeyUp(CKeyCode& keyCode) {
    (void)keyCode;
    return -1;
}

bool CView::onDrop(void** ptrItems, long count, long type, CPoint& where) {
    (void)ptrItems;
    (void)count;
    (void)type;
    (void)where;
    return false;
}

bool CView::onWheel(CDrawContext* context, const CPoint& where, float distance) {
    (void)context;
    (void)where;
    (void)distance;
    return false;
}

void CView::looseFocus(CDrawContext* context) { (void)context; }

void CView::takeFocus(CDrawContext* context) { (void)context; }

bool CView::isDirty() { return bDirty; }

void CView::setDirty(bool val) { bDirty = val; }

void CView::setMouseEnabled(bool enable) { bMouseEnabled = enable; }

bool CView::getMouseEnabled() { return bMouseEnabled; }

void CView::setMouseableArea(const CRect& rect) { mouseableArea = rect; }

// Fills the caller's rectangle and returns it, so the call can be used inside an expression.
CRect& CView::getMouseableArea(CRect& rect) {
    rect = mouseableArea;
    return rect;
}

bool CView::hitTest(const CPoint& where) {
    // Tests the size, not the mouseable area, with where in the parent's coordinates. Edges are
    // inclusive, so two neighbours sharing edge 10 both answer at h = 10; containers search from
    // the last added, so the later one wins.
    return where.h >= size.left && where.h <= size.right && where.v >= size.top &&
           where.v <= size.bottom;
}

void CView::setTransparency(bool val) { bTransparencyEnabled = val; }

bool CView::getTransparency() { return bTransparencyEnabled; }

void CView::setViewSize(CRect& rect) {
    size = rect;
    setDirty(true);
}

CRect& CView::getViewSize(CRect& rect) {
    rect = size;
    return rect;
}

void CView::setParent(CFrame* frame) { pParent = frame; }

void CView::setParentView(CView* view) { pParentView = view; }

CFrameOwner* CView::getEditor() {
    return pParent ? pParent->getEditor() : nullptr;
}

bool CView::removed(CView* parent) {
    (void)parent;
    return true;
}

bool CView::attached(CView* parent) {
    (void)parent;
    return true;
}

void CView::forget() {
    if (nbReference > 0) {
        nbReference--;
        // The deleting call destroys the object, so the caller must not touch the view after it.
        if (nbReference == 0) delete this;
    }
}

void CView::remember() { nbReference++; }

long CView::getNbReference() { return nbReference; }

void CView::redraw() {
    // Without a parent frame nothing is drawn; addView hands each child its container's frame.
    if (pParent) pParent->draw(this);
}
