#pragma once

#include "scan/scan_progress.h"

#include <QString>

// "h:nn:ss" as a time of day, so a full day wraps to 0:00:00.
QString FormatElapsed(quint32 seconds);

// "%3d%%   (%d/%d)   %s": percent (halves to even), count, total, elapsed.
QString ProgressLabelText(int done, int total, quint32 seconds);

// done/total*100 to the nearest integer, halves to the even neighbour; 0 for total 0.
int ProgressPercent(int done, int total);

// The window's label for a run with a sweep: the phase, then as above,
// then the hosts found and the report's note.
QString PhasedProgressLabelText(const TScanProgress &report, quint32 seconds);

// The console's progress line (no line end): the phase's figures, the hosts
// found and, once something is done, the time left at the pace so far.
QString ConsoleProgressLine(const TScanProgress &report, qint64 elapsedMs);
