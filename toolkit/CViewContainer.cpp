/*
 * Keeps child views in a doubly linked list of CCView nodes: the first node is drawn first
 * (bottom) and the last gets events first (top). Drawing either composes the background and
 * children in the container's own off-screen context and copies the result out, or, without that
 * context, shifts the caller's context offsets by the container's corner and restores them
 * afterwards. The off-screen context is made on demand by ensureOffscreen (in draw, drawRect and
 * attached), freed by removed and useOffscreen(false), and rebuilt by setViewSize. Events are
 * moved into the container's coordinates by subtracting its top-left corner before children see
 * them.
 */
#include "CViewContainer.h"

#include <new>

#include "CBitmap.h"
#include "CDrawContext.h"
#include "CFrame.h"
#include "COffscreenContext.h"

CCView::CCView(CView* view) : pView(view) {
    if (pView) pView->remember();
}

CCView::~CCView() {
    if (pView) pView->forget();
}

// save must stay untouched until restoreDrawContext; every method here pairs the two calls on the
// same context.
void modifyDrawContext(long save[4], CDrawContext* context, CRect& rect) {
    CPoint screen = context->getOffsetScreen();
    CPoint offset = context->getOffset();
    save[0] = screen.h;
    save[1] = screen.v;
    save[2] = offset.h;
    save[3] = offset.v;
    // Adding (rather than setting) lets directly drawing containers nest;
    // on a context whose offsets are (0, 0) both become the corner.
    context->setOffsetScreen(CPoint(screen.h + rect.left, screen.v + rect.top));
    context->setOffset(CPoint(offset.h + rect.left, offset.v + rect.top));
}

void restoreDrawContext(CDrawContext* context, long save[4]) {
    context->setOffsetScreen(CPoint(int32_t(save[0]), int32_t(save[1])));
    context->setOffset(CPoint(int32_t(save[2]), int32_t(save[3])));
}

CViewContainer::CViewContainer(const CRect& rect, CFrame* frame, CBitmap* background)
    : CView(rect), pBackground(background) {
    // The base constructor leaves pParent null. This frame is what addView hands to each child and
    // what ensureOffscreen builds the surface for.
    pParent = frame;
    if (pBackground) pBackground->remember();
}

CViewContainer::~CViewContainer() {
    if (pBackground) pBackground->forget();
    pBackground = nullptr;
    // Drops the node reference and the creator's reference of each child; a view created (count 1)
    // and added (count 2) ends at 0 and is deleted.
    removeAll(true);
    delete pOffscreenContext;
    pOffscreenContext = nullptr;
}

void CViewContainer::ensureOffscreen() {
    // The allocation may fail and leave the pointer null; draw and drawRect then fall back to
    // drawing straight into the caller's context, and the next call tries again.
    if (bDrawInOffscreen && !pOffscreenContext) {
        pOffscreenContext =
            new (std::nothrow) COffscreenContext(pParent, size.width(), size.height(), kBlackCColor);
    }
}

void CViewContainer::drawBackgroundRect(CDrawContext* target, const CRect& local) {
    CRect r = local;
    if (pBackground) {
        // The bitmap is read from backgroundOffset plus the corner of local, so a partial repaint
        // takes the same pixels as a full one: offset (5, 0) and local.left 20 read bitmap column
        // 25.
        CPoint from(backgroundOffset.h + local.left, backgroundOffset.v + local.top);
        if (bTransparencyEnabled)
            pBackground->drawTransparent(target, r, from);
        else
            pBackground->draw(target, r, from);
    } else if (!bTransparencyEnabled) {
        // fillRect leaves out the left column and the top row; widening by
        // one there paints exactly the pixels of local.
        target->setFillColor(backgroundColor);
        target->fillRect(CRect(r.left - 1, r.top - 1, r.right, r.bottom));
    }
}

// Children draw at their own sizes, which are in this container's coordinates; off screen these
// are surface coordinates, and directly the shifted offsets map them onto the context.
void CViewContainer::draw(CDrawContext* context) {
    ensureOffscreen();
    CDrawContext* target = context;
    long save[4] = {};
    // Decided after ensureOffscreen, so a failed allocation gives the direct path instead of no
    // drawing.
    bool offscreen = bDrawInOffscreen && pOffscreenContext;
    if (offscreen)
        target = pOffscreenContext;
    else if (context)
        modifyDrawContext(save, context, size);

    if (target) {
        // The background covers the whole container before any child, and children follow in list
        // order, so later children paint over earlier ones.
        drawBackgroundRect(target, CRect(0, 0, size.width(), size.height()));
        // Without either a context or a surface nothing is drawn, yet the container is still
        // marked clean below.
        for (CCView* node = pFirstView; node; node = node->pNext) node->pView->draw(target);
    }

    if (offscreen) {
        // The surface's origin goes to the container's corner in the caller's context.
        if (context) pOffscreenContext->copyFrom(context, size, CPoint(0, 0));
    } else if (context) {
        restoreDrawContext(context, save);
    }
    setDirty(false);
}

// updateRect is in the parent's coordinates. It is bounded by the size, then moved into local
// coordinates: with size at left 100, top 50, a clipped rect at (120, 60) becomes local (20, 10).
void CViewContainer::drawRect(CDrawContext* context, CRect& updateRect) {
    ensureOffscreen();
    CDrawContext* target = context;
    long save[4] = {};
    bool offscreen = bDrawInOffscreen && pOffscreenContext;
    if (offscreen)
        target = pOffscreenContext;
    else if (context)
        modifyDrawContext(save, context, size);

    CRect clipped = updateRect;
    clipped.bound(size);
    CRect local = clipped;
    local.offset(-size.left, -size.top);

    if (target) {
        drawBackgroundRect(target, local);
        for (CCView* node = pFirstView; node; node = node->pNext)
            if (node->pView->checkUpdate(local)) node->pView->draw(target);
    }

    if (offscreen) {
        // Copying from surface point (local.left, local.top) into clipped puts back exactly the
        // repainted part, since both name the same pixels.
        if (context) pOffscreenContext->copyFrom(context, clipped, CPoint(local.left, local.top));
    } else if (context) {
        restoreDrawContext(context, save);
    }
    setDirty(false);
}

// An unknown mode does nothing and leaves every dirty flag set.
void CViewContainer::update(CDrawContext* context) {
    switch (mode) {
    case kContainerRedrawAll:
        // In redraw-all mode any dirty child redraws the whole container.
        if (isDirty()) draw(context);
        break;
    case kContainerUpdateDirty:
        // The container's own flag, not isDirty: a change to the container itself forces a full
        // draw, while dirty children alone take the cheaper paths below.
        if (bDirty) {
            draw(context);
        } else if (bDrawInOffscreen && pOffscreenContext) {
            // Read before the children update, because their updates clear the flags and isDirty
            // would be false afterwards.
            bool something = isDirty();
            for (CCView* node = pFirstView; node; node = node->pNext)
                node->pView->update(pOffscreenContext);
            if (something && context)
                pOffscreenContext->copyFrom(context, size, CPoint(0, 0));
        } else if (context) {
            long save[4] = {};
            // Without a surface, children draw straight into the caller's context under the
            // shifted offsets.
            modifyDrawContext(save, context, size);
            for (CCView* node = pFirstView; node; node = node->pNext) node->pView->update(context);
            restoreDrawContext(context, save);
        }
        // Clears only the container's own flag; each child's update has cleared its own.
        setDirty(false);
        break;
    default:
        break;
    }
}

void CViewContainer::mouse(CDrawContext* context, CPoint& where) {
    // The search runs from the topmost child and only the first hit gets the click, even if it
    // does nothing with it. The offsets are shifted so a child that draws while tracking lands in
    // the right place.
    CPoint local(where.h - size.left, where.v - size.top);
    long save[4] = {};
    if (context) modifyDrawContext(save, context, size);
    for (CCView* node = pLastView; node; node = node->pPrevious) {
        CView* view = node->pView;
        if (view->getMouseEnabled() && view->hitTest(local)) {
            view->mouse(context, local);
            break;
        }
    }
    if (context) restoreDrawContext(context, save);
}

long CViewContainer::onKeyDown(CKeyCode& keyCode) {
    // An empty list or a list where every child returns -1 gives -1.
    for (CCView* node = pLastView; node; node = node->pPrevious) {
        long result = node->pView->onKeyDown(keyCode);
        if (result != -1) return result;
    }
    return -1;
}

long CViewContainer::onKeyUp(CKeyCode& keyCode) {
    for (CCView* node = pLastView; node; node = node->pPrevious) {
        long result = node->pView->onKeyUp(keyCode);
        if (result != -1) return result;
    }
    return -1;
}

bool CViewContainer::onDrop(void** ptrItems, long count, long type, CPoint& where) {
    // Unlike mouse and hitTestSubViews, drops test each child's mouseable area, edges included.
    if (!pParent) return false;
    CPoint local(where.h - size.left, where.v - size.top);
    for (CCView* node = pLastView; node; node = node->pPrevious) {
        CView* view = node->pView;
        CRect area;
        view->getMouseableArea(area);
        bool inside = local.h >= area.left && local.h <= area.right && local.v >= area.top &&
                      local.v <= area.bottom;
        if (view->getMouseEnabled() && inside && view->onDrop(ptrItems, count, type, local))
            return true;
    }
    return false;
}

bool CViewContainer::onWheel(CDrawContext* context, const CPoint& where, float distance) {
    // The wheel goes to the child under the current mouse position as reported by the frame; where
    // is only translated and passed on.
    CView* view = getCurrentView();
    if (!view) return false;
    CPoint local(where.h - size.left, where.v - size.top);
    long save[4] = {};
    if (context) modifyDrawContext(save, context, size);
    bool result = view->onWheel(context, local, distance);
    if (context) restoreDrawContext(context, save);
    return result;
}

void CViewContainer::looseFocus(CDrawContext* context) {
    for (CCView* node = pFirstView; node; node = node->pNext) node->pView->looseFocus(context);
}

void CViewContainer::takeFocus(CDrawContext* context) {
    for (CCView* node = pFirstView; node; node = node->pNext) node->pView->takeFocus(context);
}

bool CViewContainer::isDirty() {
    // Recursive through nested containers, since each child's isDirty is virtual.
    if (bDirty) return true;
    for (CCView* node = pFirstView; node; node = node->pNext)
        if (node->pView->isDirty()) return true;
    return false;
}

bool CViewContainer::hitTest(const CPoint& where) {
    return CView::hitTest(where);
}

void CViewContainer::setViewSize(CRect& rect) {
    CView::setViewSize(rect);
    // A surface is rebuilt only if one existed; otherwise ensureOffscreen makes one of the new
    // size on the next draw.
    if (pOffscreenContext) {
        delete pOffscreenContext;
        pOffscreenContext =
            new (std::nothrow) COffscreenContext(pParent, size.width(), size.height(), kBlackCColor);
    }
}

bool CViewContainer::removed(CView* parent) {
    (void)parent;
    // The surface is freed while the container is not shown; attached builds it again. Children
    // are not told.
    delete pOffscreenContext;
    pOffscreenContext = nullptr;
    return true;
}

bool CViewContainer::attached(CView* parent) {
    (void)parent;
    ensureOffscreen();
    return true;
}

// Allocation failure leaves the list unchanged. The same view is not checked for, so adding it
// twice gives two nodes and two references.
void CViewContainer::addView(CView* view) {
    if (!view) return;
    CCView* node = new (std::nothrow) CCView(view);
    if (!node) return;
    // Parent view and frame are set before attached, so the view's attached can already use
    // pParent (as ensureOffscreen and CSlider::attached do).
    view->setParentView(this);
    view->setParent(pParent);
    // Appending at the tail makes the new view the topmost for events and the last drawn.
    node->pPrevious = pLastView;
    if (pLastView)
        pLastView->pNext = node;
    else
        pFirstView = node;
    pLastView = node;
    view->attached(this);
    // Marked dirty so the next idle update draws the newcomer.
    view->setDirty(true);
}

void CViewContainer::addView(CView* view, CRect& area, bool mouseEnabled) {
    if (!view) return;
    view->setMouseEnabled(mouseEnabled);
    view->setMouseableArea(area);
    addView(view);
}

void CViewContainer::unlink(CCView* node) {
    // Updates pFirstView and pLastView when the node is at an end; the node's own links are left
    // as they were.
    if (node->pPrevious)
        node->pPrevious->pNext = node->pNext;
    else
        pFirstView = node->pNext;
    if (node->pNext)
        node->pNext->pPrevious = node->pPrevious;
    else
        pLastView = node->pPrevious;
}

void CViewContainer::removeView(CView* view, const bool& withForget) {
    CCView* node = pFirstView;
    while (node) {
        // next is read before the node is deleted, so the walk continues past a removed node.
        CCView* next = node->pNext;
        if (node->pView == view) {
            // Unlink first so that the view's removed() sees a consistent list.
            unlink(node);
            view->removed(this);
            // Created (1) and added (2): with release the count goes to 1 here and to 0 when the
            // node is deleted, which deletes the view; without release the caller keeps one
            // reference.
            if (withForget) view->forget();
            delete node;
        }
        node = next;
    }
}

void CViewContainer::removeAll(const bool& withForget) {
    CCView* node = pFirstView;
    // The list is emptied first, so each removed callback sees an empty container.
    pFirstView = nullptr;
    pLastView = nullptr;
    while (node) {
        CCView* next = node->pNext;
        CView* view = node->pView;
        view->removed(this);
        if (withForget) view->forget();
        delete node;
        node = next;
    }
}

bool CViewContainer::isChild(CView* view) {
    for (CCView* node = pFirstView; node; node = node->pNext)
        if (node->pView == view) return true;
    return false;
}

long CViewContainer::getNbViews() {
    long count = 0;
    for (CCView* node = pFirstView; node; node = node->pNext) count++;
    return count;
}

CView* CViewContainer::getView(long index) {
    if (index < 0) return nullptr;
    long i = 0;
    for (CCView* node = pFirstView; node; node = node->pNext, i++)
        if (i == index) return node->pView;
    return nullptr;
}

void CViewContainer::setBackgroundColor(CColor color) { backgroundColor = color; }

void CViewContainer::setBackground(CBitmap* background) {
    // Returning early matters: forgetting the same bitmap first could delete it before it is
    // remembered again.
    if (background == pBackground) return;
    if (pBackground) pBackground->forget();
    pBackground = background;
    if (pBackground) pBackground->remember();
}

CBitmap* CViewContainer::getBackground() { return pBackground; }

void CViewContainer::setBackgroundOffset(const CPoint& offset) { backgroundOffset = offset; }

void CViewContainer::setMode(long val) { mode = val; }

long CViewContainer::getMode() { return mode; }

void CViewContainer::useOffscreen(bool b) {
    // Turning off frees the surface at once; turning on builds it on the next draw or attach.
    bDrawInOffscreen = b;
    if (!b) {
        delete pOffscreenContext;
        pOffscreenContext = nullptr;
    }
}

bool CViewContainer::hitTestSubViews(const CPoint& where) {
    // Tests each child's size through hitTest, topmost first, skipping children with the mouse
    // disabled.
    CPoint local(where.h - size.left, where.v - size.top);
    for (CCView* node = pLastView; node; node = node->pPrevious)
        if (node->pView->getMouseEnabled() && node->pView->hitTest(local)) return true;
    return false;
}

CView* CViewContainer::getCurrentView() {
    if (!pParent) return nullptr;
    CPoint where;
    // Example: frame location (150, 80), this container at (100, 50) inside an outer container at
    // (10, 10) with no parent view gives (50, 30), then (40, 20).
    pParent->getCurrentLocation(where);
    // From frame coordinates down to this container's: subtract the corner
    // of this container and of every container above it.
    for (CView* v = this; v; v = v->getParentView()) {
        CRect r;
        v->getViewSize(r);
        where.offset(-r.left, -r.top);
    }
    // Unlike mouse, this tests mouseable areas, edges included, topmost first.
    for (CCView* node = pLastView; node; node = node->pPrevious) {
        CRect area;
        node->pView->getMouseableArea(area);
        if (where.h >= area.left && where.h <= area.right && where.v >= area.top &&
            where.v <= area.bottom)
            return node->pView;
    }
    return nullptr;
}
