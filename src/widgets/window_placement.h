#pragma once

#include <QPoint>
#include <QRect>

#include <functional>

class QWidget;

// Where a window with the outer rectangle `window` belongs: inside `workArea`
// (the work area of the screen nearest to it) when it overlaps it, moved in
// just enough along each axis; centred on `primaryScreen` (the primary
// screen's full bounds) when it does not overlap the work area at all.
// Returns the new top-left corner.
QPoint KeepRectOnScreen(const QRect &window, const QRect &workArea, const QRect &primaryScreen);

// The window's outer rectangle, title bar included even before the window
// manager has told the frame's size.
QRect OuterRect(const QWidget *form);

// Applies KeepRectOnScreen to a top-level window's outer rectangle over the
// real screens.
void KeepFormOnScreen(QWidget *form);

// Puts the window into or out of the always-on-top layer without changing
// its place or size; it is activated only when `activate` is true.
void SetWindowTopmost(QWidget *window, bool topmost, bool activate);

// Waits up to `ms` milliseconds while the event loop keeps dispatching
// events; returns early once `done` (checked every few milliseconds) is
// true. Returns true when `done` was reached (or, without one, the time ran out).
bool WaitWithMessages(int ms, const std::function<bool()> &done = {});
