/*
 * Turns a run's figures into the progress texts of the window's label and the console's line.
 * ProgressLabelText builds on ProgressPercent and FormatElapsed, and the two phased forms add the
 * phase, the hosts found and the report's note.
 */
#include "scan/progress_text.h"

QString FormatElapsed(quint32 seconds)
{
    // Example: 90061 seconds wraps to 3661 and prints "1:01:01".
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
    // Only a negative `done` gives a negative remainder; this turns the truncated quotient into
    // the floor, so the rounding below sees 0 <= r < total.
    if (r < 0) {
        r += total;
        --q;
    }
    // Example: 1 of 8 gives 100/8 = 12 r 4, an exact half with q even, so 12; 3 of 8 gives 37 r 4,
    // q odd, so 38.
    if (2 * r > total || (2 * r == total && (q & 1)))
        ++q;
    return int(q);
}

QString ProgressLabelText(int done, int total, quint32 seconds)
{
    return QString::asprintf("%3d%%   (%d/%d)   ", ProgressPercent(done, total), done, total)
        + FormatElapsed(seconds);
}

QString PhasedProgressLabelText(const TScanProgress &report, quint32 seconds)
{
    const bool sweep = report.Phase == TScanProgress::TPhase::Sweep;
    QString text = (sweep ? QStringLiteral("sweep ") : QStringLiteral("probes "))
        + ProgressLabelText(report.Done, report.Total, seconds)
        + QStringLiteral("   hosts: %1").arg(report.HostsFound);
    if (!report.Note.isEmpty())
        text += QStringLiteral("   (") + report.Note + u')';
    return text;
}

QString ConsoleProgressLine(const TScanProgress &report, qint64 elapsedMs)
{
    const bool sweep = report.Phase == TScanProgress::TPhase::Sweep;
    QString line = QStringLiteral("%1 %2/%3 %4, %5 hosts found")
                       .arg(sweep ? QStringLiteral("swept") : QStringLiteral("probed"))
                       .arg(report.Done)
                       .arg(report.Total)
                       .arg(sweep ? QStringLiteral("addresses") : QStringLiteral("hosts"))
                       .arg(report.HostsFound);
    // Example: 10000 ms for 100 of 400 gives 30000 ms left, rounded up to whole seconds,
    // "0:00:30".
    if (report.Done > 0 && report.Total >= report.Done && elapsedMs >= 0) {
        const qint64 leftMs = elapsedMs * (report.Total - report.Done) / report.Done;
        line += QStringLiteral(", about ") + FormatElapsed(quint32((leftMs + 999) / 1000))
            + QStringLiteral(" left");
    }
    if (!report.Note.isEmpty())
        line += QStringLiteral(" (") + report.Note + u')';
    return line;
}
