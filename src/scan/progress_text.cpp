#include "scan/progress_text.h"

QString FormatElapsed(quint32 seconds)
{
    const quint32 s = seconds % 86400u;
    return QString::asprintf("%u:%02u:%02u", s / 3600u, (s / 60u) % 60u, s % 60u);
}

int ProgressPercent(int done, int total)
{
    if (total <= 0)
        return 0;
    // Exact integer rounding: no floating-point surprises at the halves.
    const qint64 num = qint64(done) * 100;
    qint64 q = num / total;
    qint64 r = num % total;
    if (r < 0) {
        r += total;
        --q;
    }
    if (2 * r > total || (2 * r == total && (q & 1)))
        ++q;
    return int(q);
}

QString ProgressLabelText(int done, int total, quint32 seconds)
{
    return QString::asprintf("%3d%%   (%d/%d)   ", ProgressPercent(done, total), done, total)
        + FormatElapsed(seconds);
}
