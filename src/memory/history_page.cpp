/*
 * Builds the device history page as one self-contained HTML string. It starts with a fixed dark
 * style sheet and a content policy that allows no loaded resource, only inline style. Then comes a
 * heading with the network's prefix, a line with the router MAC and counts, and a table row per
 * known device. Each row's last cell is a strip of small spans, one per entry of the device's
 * presence list. Every text from the history passes through Esc, and every time through When,
 * before it is placed in the page.
 */
#include "memory/history_page.h"

#include "base/visible_text.h"

namespace {

// Text from the store came from the network: shown, never markup.
QString Esc(const QString &text)
{
    // Escaping is the last step, so whatever WithVisibleControls returns is still HTML-escaped
    // before it reaches the page.
    return WithVisibleControls(text).toHtmlEscaped();
}

QString When(const QDateTime &t)
{
    // An invalid time, such as a device or run with no time, shows as an en dash entity rather
    // than an empty cell. A valid one is converted to the machine's local zone and cut to the
    // minute.
    return t.isValid() ? Esc(t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))) : QStringLiteral("&ndash;");
}

} // namespace

QString DeviceHistoryHtml(const TDeviceHistory &history, const QDateTime &now)
{
    QString h;
    h += QStringLiteral(
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
        "<title>Known devices</title>\n<style>\n"
        "body{font-family:sans-serif;background:#1e1e1e;color:#ddd;margin:16px}\n"
        "table{border-collapse:collapse}td,th{padding:3px 8px;text-align:left;border-bottom:1px solid #333}\n"
        ".strip{white-space:nowrap;font-family:monospace}\n"
        ".s,.n{display:inline-block;width:6px;height:14px;margin-right:1px}\n"
        ".s{background:#3c3}.n{background:#444}\n"
        ".label{color:#fc6}.small{color:#999;font-size:90%}\n"
        "</style></head><body>\n");
    h += QStringLiteral("<h1>Known devices of %1</h1>\n").arg(Esc(history.Network.Prefix));
    h += QStringLiteral("<p class=\"small\">");
    // Without a router MAC the sentence is left out rather than shown empty.
    if (!history.Network.RouterMAC.isEmpty())
        h += QStringLiteral("Router %1. ").arg(Esc(history.Network.RouterMAC));
    h += QStringLiteral("%1 devices; the strip shows the last %2 runs (oldest first, the last 30 days, at most 100). "
                        "Made %3.</p>\n")
             .arg(history.Devices.size())
             .arg(history.Runs.size())
             .arg(When(now));
    h += QStringLiteral("<table>\n<tr><th>Address</th><th>Name</th><th>Label</th><th>MAC</th>"
                        "<th>First seen</th><th>Last seen</th><th>Runs</th><th>Presence</th></tr>\n");
    for (const TKnownDevice &d : history.Devices) {
        h += QStringLiteral("<tr><td>%1</td><td>%2</td><td class=\"label\">%3</td><td>%4</td>"
                            "<td>%5</td><td>%6</td><td>%7</td><td class=\"strip\">")
                 .arg(Esc(d.LastAddress), Esc(d.LastName), Esc(d.Label), Esc(d.MAC), When(d.FirstSeen),
                      When(d.LastSeen), QString::number(d.RunsSeen));
        // Presence[i] is paired with Runs[i] by index. When a presence list is longer than Runs,
        // the extra spans get an empty title instead of reading past the end of Runs.
        for (int i = 0; i < d.Presence.size(); ++i) {
            const QString title = i < history.Runs.size() ? When(history.Runs[i]) : QString();
            // Class "s" marks a run in which the device was seen and "n" one in which it was not;
            // the title has already been escaped by When.
            h += d.Presence[i] ? QStringLiteral("<span class=\"s\" title=\"seen %1\"></span>").arg(title)
                               : QStringLiteral("<span class=\"n\" title=\"not seen %1\"></span>").arg(title);
        }
        h += QStringLiteral("</td></tr>\n");
    }
    h += QStringLiteral("</table>\n</body></html>\n");
    return h;
}
