// The root of the editor's views and their link to the outside: the host's
// window on one side, the editor that owns the frame (a CFrameOwner) on the
// other. The frame knows no plug-in format: edits, idle pacing, the clock,
// the knob mode and window requests all go through its owner.
//
// The frame holds its views in a growable array (index 0 drawn first, the
// last on top) without taking references on them, paints one background
// bitmap behind them and can show one modal view above all others. It
// receives drops of files and text on its window and hands them to its views.
//
// The window: the frame opens its own platform window as a child of the
// host's window (on X11 the window id that the host hands the editor) and
// closes it when destroyed. That window's events reach the frame as a host's
// editor requests would: a button press becomes mouse(x, y) with a context on
// the window, a key onKeyDown/onKeyUp, the first exposure (before anything
// was drawn) a draw of everything. They are handled when the owner's idle
// (or a tracking loop's doIdleStuff) lets the platform process events. Later
// exposures need no drawing: the platform repaints from the window's pixels.
//
// Coordinates: views are placed in frame coordinates (origin at the frame's
// top-left corner), in logical pixels. The window is in device pixels: the
// frame's scale (1 or 2, given when it opens and fixed for its life; see
// CGeometry.h) times the logical size. Points handed to mouse come in window
// coordinates, device pixels as a host's effEditMouse or the window's press
// gives them; the frame divides them by its scale (deviceToLogical) and
// moves them by its top-left corner before routing, and its context's
// offset and screen offset are that corner, so drawing and events agree for
// a frame at any position and scale.
//
// Threads: user-interface thread only; nothing is locked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CFrameOwner.h"
#include "CView.h"

class CBitmap;
class CDrawContext;

namespace platform {
class Window;
class WindowListener;
}

class CFrame : public CView {
public:
    // A frame on a host window, open at once. Opens a platform window of
    // right x bottom logical pixels, times scale device pixels, on hostWindow
    // (none when hostWindow is null or the platform refuses). editor is the
    // frame's owner, or null. The frame context's offset and screen offset
    // are the rectangle's top-left corner. A scale other than 1 or 2 is 1.
    // firstShown, when given, is the size in device pixels the window has
    // when it appears, until showWholeWindow: for a host that reads the
    // window's size as it embeds it and counts it in units of its own.
    CFrame(const CRect& size, void* hostWindow, CFrameOwner* editor, int scale = 1,
           const CPoint* firstShown = nullptr);
    // A frame that asks its owner's host for a window of its own with open().
    CFrame(const CRect& size, const char* title, CFrameOwner* editor, const long style);
    ~CFrame() override;

    bool open(CPoint* point = nullptr);
    bool close();
    bool isOpen() const { return bOpenFlag; }

    void draw(CDrawContext* context = nullptr) override;
    void drawRect(CDrawContext* context, CRect& updateRect) override;
    // Draws the view alone when it is in the array; otherwise (null
    // included) the whole frame. Uses the frame context, or a temporary
    // context on the window.
    void draw(CView* view);
    // where is in window coordinates (device pixels).
    void mouse(CDrawContext* context, CPoint& where) override;
    // Keys go to the edit view, then the modal view, then the views from the
    // top down, until one answers other than -1.
    long onKeyDown(CKeyCode& keyCode) override;
    long onKeyUp(CKeyCode& keyCode) override;
    bool onDrop(void** ptrItems, long count, long type, CPoint& where) override;
    bool onWheel(CDrawContext* context, const CPoint& where, float distance) override;
    void update(CDrawContext* context) override;
    CFrameOwner* getEditor() override { return pEditor; }

    // Appends the view on top, growing the array by 20 slots when full. A
    // view that cannot be stored is refused (false).
    virtual bool addView(CView* view);
    virtual bool removeView(CView* view, const bool& withForget = true);
    virtual bool removeAll(const bool& withForget = true);
    virtual bool isChild(CView* view);
    virtual long getNbViews();
    virtual CView* getView(long index);

    // Redraws what is dirty, once the first full or partial draw happened.
    void idle();
    bool isSomethingDirty();
    // Marks every view that overlaps rect (touching counts) dirty.
    void invalidate(const CRect& rect);

    void setBackground(CBitmap* background);
    CBitmap* getBackground() const { return pBackground; }

    // False when a view is given while another modal view is set.
    bool setModalView(CView* view);
    CView* getModalView() const { return pModalView; }
    // The previous edit view loses the focus; the new one is not told.
    void setEditView(CView* view);
    CView* getEditView() const { return pEditView; }

    // The modal view, or the topmost view whose size holds the mouse.
    CView* getCurrentView();
    // The mouse position in frame coordinates; true.
    bool getCurrentLocation(CPoint& where);

    // Device pixels per logical pixel, fixed when the frame opens.
    int getScale() const { return scale; }
    // The window at the frame's whole device size, drawn whole (after a
    // first shown size); nothing when it has that size already.
    void showWholeWindow();

    // The window's position on the screen (device pixels).
    bool getPosition(long& x, long& y);
    // The window's size in logical pixels.
    bool getSize(CRect* rect);
    // A new logical size; the window takes it times the scale.
    bool setSize(long width, long height);
    void setCursor(CCursorType type);

    // The drop receiver: files (type 0, each item a zero-terminated path) or
    // one text (type 1) dropped at the mouse position. Answers kDropAccepted
    // when files reached onDrop, kDropNotAccepted otherwise (text included).
    static constexpr long kDropAccepted = 0;
    static constexpr long kDropNotAccepted = -1854;
    long receiveDrop(bool files, const std::vector<std::string>& items);

    bool initFrame(void* hostWindow);
    bool setDropActive(bool val);
    bool isDropActive() const { return bDropActive; }

    // Links to the owner; without one they do nothing and answer 0.
    void beginEdit(long index);
    void endEdit(long index);
    void doIdleStuff();
    long getTicks();
    long getKnobMode();

    // Why the frame has no window though it was given a host window (the
    // platform's one-line reason, also reported on standard error); empty
    // when the window opened or none was asked for.
    const std::string& getOpenFailure() const { return openFailure; }
    // The platform window (a platform::Window*), or null.
    void* getSystemWindow() const { return pSystemWindow; }
    platform::Window* getPlatformWindow() const;
    void* getHostWindow() const { return pHostWindow; }
    CDrawContext* getFrameContext() const { return pFrameContext; }
    bool isFirstDrawPending() const { return bFirstDraw; }
    long getCapacity() const { return viewCapacity; }
    // The own window's description (own-window frames only), or null.
    const CWindowRecord* getWindowRecord() const { return windowRecord; }

protected:
    // Views array allocation; null on failure (then the view is refused and
    // the array stays as it was).
    virtual CView** allocateViews(long capacity);
    // Opens the platform window on the host's window and makes the context.
    void openPlatformWindow(void* hostWindow, const CPoint* firstShown = nullptr);
    // The frame context, or a new context on the window that the caller
    // deletes (temporary set true).
    CDrawContext* borrowContext(bool& temporary);
    void paintBackground(CDrawContext* context, const CRect& rect);

    CFrameOwner* pEditor;
    void* pSystemWindow = nullptr;
    void* pHostWindow = nullptr;
    platform::WindowListener* pListener = nullptr;
    CBitmap* pBackground = nullptr;
    long viewCount = 0;
    long viewCapacity = 0;
    CView** ppViews = nullptr;
    CView* pModalView = nullptr;
    CView* pEditView = nullptr;
    bool bFirstDraw = true;
    bool bOpenFlag = true;
    bool bDropActive = false;
    CDrawContext* pFrameContext = nullptr;
    bool bAddedWindow = false;
    CWindowRecord* windowRecord = nullptr;
    std::string openFailure;
    int scale = 1;
};
