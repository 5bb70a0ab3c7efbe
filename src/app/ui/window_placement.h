#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

// Where a window with the outer rectangle `window` belongs: inside `workArea`
// (the work area of the screen nearest to it) when it overlaps it, moved in
// just enough along each axis; centred on `primaryScreen` (the primary
// screen's full bounds) when it does not overlap the work area at all.
// Returns the new top-left corner.
QPoint KeepRectOnScreen(const QRect &window, const QRect &workArea, const QRect &primaryScreen);

// Applies KeepRectOnScreen to a top-level window over the real screens.
void KeepFormOnScreen(QWidget *form);

// Puts the window into or out of the always-on-top layer without changing
// its place or size; it is activated only when `activate` is true.
void SetWindowTopmost(QWidget *window, bool topmost, bool activate);

// Waits `ms` milliseconds while the event loop keeps dispatching events.
// Returns true when the full time has passed.
bool WaitWithMessages(int ms);
