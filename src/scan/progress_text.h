#pragma once

#include <QString>

// "h:nn:ss" as a time of day, so a full day wraps to 0:00:00.
QString FormatElapsed(quint32 seconds);

// "%3d%%   (%d/%d)   %s": percent (halves to even), count, total, elapsed.
QString ProgressLabelText(int done, int total, quint32 seconds);

// done/total*100 to the nearest integer, halves to the even neighbour; 0 for total 0.
int ProgressPercent(int done, int total);
