/*
 * Builds the scan report as a standalone HTML page, one string per output line, and writes it as
 * UTF-8 with a byte-order mark. HtmlReportData copies what the page needs out of a scan session.
 * HtmlReportLines then emits the style sheet and a heading chosen by the kind of the last scan,
 * followed by one row per complete host. When the device memory lists devices this run missed, it
 * adds a table of those. Every value taken from the scan passes through HtmlEscape first.
 */
#include "reports/html_report.h"

#include "base/text_file.h"
#include "memory/device_records.h"
#include "results/vendor_table.h"
#include "scan/scan_session.h"

namespace {

// An en dash, placed between the title's parts and between the ends of a range.
const QString kDash = QString(QChar(0x2013));
// Stands in for an empty name or one containing AS_HOST; AppendHost compares against it without
// regard to case, which also picks the grey style and the bulb icon.
const QString kNoHostName = QStringLiteral("no host name");

const char *const kStyle[] = {
    "body { font-family: Segoe UI, sans-serif; background: #f8f9fa; padding: 20px; }",
    "h2 { color: #007BFF; }",
    "p.range { font-size: 14px; color: #6c757d; margin-bottom: 20px; }",
    ".mini-table { width: 50%; margin-bottom: 20px; font-size: 12px; color: #666; border-spacing: 4px; }",
    ".mini-table td { border: 1px solid #ccc; padding: 6px 10px; text-align: center; background: #fff; "
    "border-radius: 4px; box-shadow: 1px 1px 2px #ddd; }",
    ".mini-table tr:nth-child(even) td { background: #e9f0fb; }",
    "table { border-collapse: collapse; width: 100%; box-shadow: 0 0 8px rgba(0,0,0,0.1); }",
    "th, td { border: 1px solid #dee2e6; padding: 8px 12px; text-align: left; }",
    "th { background-color: #007BFF; color: white; }",
    "tr:nth-child(even) { background-color: #eaf4ff; }",
    ".ip { color: #28a745; font-family: monospace; font-size: 16px; font-weight: bold; }",
    ".host { color: #007BFF; font-weight: bold; }",
    ".nohost { color: gray; font-style: italic; }",
    ".mac { color: #6c757d; font-family: monospace; font-size: 16px; }",
    ".macinfo { color: #E67E22; }",
    ".ha { color: #ff0080; font-weight: bold; text-decoration: underline; }",
    ".emoji { text-align: center; width: 32px; }",
};

// Only pages with the device memory's marks have these.
const char *const kMarkStyle[] = {
    ".label { color: #8e44ad; font-weight: normal; }",
    ".new { color: #fff; background: #e67e22; border-radius: 3px; padding: 0 4px; font-size: 11px; font-weight: bold; }",
    ".was { color: #6c757d; font-weight: normal; font-style: italic; }",
};

constexpr int kMiniTableColumns = 6;

QString Title()
{
    return QStringLiteral("DO VE Vezover ") + kDash + QStringLiteral(" Raport");
}

// Heading, mini-table and range line of the last scan's kind.
void AppendHeading(QStringList &out, const THtmlReportData &d)
{
    const QString base = HtmlEscape(d.ScanBaseIP);
    const QString first = base + QString::number(d.ScanStart);
    const QString last = base + QString::number(d.ScanEnd);
    // A start and end of zero with a list means a custom list. Zero and zero with no list falls to
    // the single-address case below.
    if (d.ScanStart == 0 && d.ScanEnd == 0 && !d.LastScanList.isEmpty()) {
        out << QStringLiteral("<h2>") + Title()
                   + QStringLiteral(" (custom list of %1 IPs)</h2>").arg(d.LastScanList.size());
        out << QStringLiteral("<table class=\"mini-table\"><tr>");
        for (int i = 0; i < d.LastScanList.size(); ++i) {
            out << QStringLiteral("<td>") + HtmlEscape(d.LastScanList.at(i)) + QStringLiteral("</td>");
            // A new row opens after each sixth cell except the last: 12 addresses give two full
            // rows and no empty third, while 7 give a row of six and a row of one.
            if ((i + 1) % kMiniTableColumns == 0 && i + 1 < d.LastScanList.size())
                out << QStringLiteral("</tr><tr>");
        }
        out << QStringLiteral("</tr></table>");
    } else if (d.ScanStart == d.ScanEnd) {
        out << QStringLiteral("<h2>") + Title() + QStringLiteral(" (single IP: ") + first
                   + QStringLiteral(")</h2>");
    } else {
        out << QStringLiteral("<h2>") + Title() + QStringLiteral(" (range: ") + first + QLatin1Char(' ')
                   + kDash + QLatin1Char(' ') + last + QStringLiteral(")</h2>");
        // Only the range form repeats the range on a line of its own under the heading.
        out << QStringLiteral("<p class=\"range\">Scan range: <strong>") + first + QLatin1Char(' ') + kDash
                   + QLatin1Char(' ') + last + QStringLiteral("</strong></p>");
    }
}

void AppendHost(QStringList &out, const THostRow &row, const THtmlReportData &d)
{
    const QString a = row.IP();
    QString n = row.HostName();
    const bool h = row.IsHA();
    const QString m = row.MAC();
    if (n.isEmpty() || n.contains(QLatin1String("AS_HOST")))
        n = kNoHostName;
    const bool noName = n.compare(kNoHostName, Qt::CaseInsensitive) == 0;

    QString device = d.Vendors ? d.Vendors->LookupVendor(m) : QString();
    // A vendor found in the table wins. Only an unknown MAC that IsRandomizedMac accepts gets the
    // randomized text, and an empty MAC gets no device text.
    if (device.isEmpty() && !m.isEmpty() && IsRandomizedMac(m))
        device = RandomizedMacText;

    // The first match picks the icon, so a nameless PC shows the bulb rather than the laptop. The
    // MAC is compared with its colons removed, so PcMAC matches only in that form.
    QString icon;
    if (h)
        icon = QStringLiteral("\U0001F493"); // heart: Home Assistant
    else if (n.contains(QLatin1String("[HTTP]")))
        icon = QStringLiteral("\U0001F310"); // globe: a web page
    else if (noName)
        icon = QStringLiteral("\U0001F4A1");
    else if (!m.isEmpty() && QString(m).remove(u':') == d.PcMAC)
        icon = QStringLiteral("\U0001F4BB"); // the PC itself
    else
        icon = QStringLiteral("\U0001F4A1");

    const QString nameClass = noName ? QStringLiteral("nohost") : (h ? QStringLiteral("ha") : QStringLiteral("host"));
    // The device cell is grey, like a missing name, when its text contains that phrase, and orange
    // otherwise.
    const QString deviceClass =
        device.contains(QLatin1String("Randomizowany MAC")) ? QStringLiteral("nohost") : QStringLiteral("macinfo");

    const QString ea = HtmlEscape(a);
    QString nameCell;
    if (h) {
        // A Home Assistant host links to port 8123 on its address. The address goes into the
        // quoted href escaped, so a quote in it cannot end the attribute.
        nameCell = QStringLiteral("<a href=\"http://") + ea + QStringLiteral(":8123/\" target=\"_blank\">")
            + HtmlEscape(n) + QStringLiteral("</a>");
    } else if (n.contains(QLatin1String("[HTTP]"))) {
        // The tag is cut out and put back inside the link, so it shows once at the end: "printer
        // [HTTP]" links the text "printer [HTTP]" to the host. Without the leading space nothing
        // is cut, and the tag is added after the whole name.
        const int at = n.indexOf(QLatin1String(" [HTTP]"));
        if (at >= 0)
            n.remove(at, 7);
        nameCell = QStringLiteral("<a href=\"http://") + ea + QStringLiteral("/\" target=\"_blank\">")
            + HtmlEscape(n) + QStringLiteral(" [HTTP]</a>");
    } else {
        nameCell = HtmlEscape(n);
    }

    if (!d.Marks.IsEmpty()) {
        // Marks are keyed by the trimmed address; an address with no mark yields a default
        // TLineMark, which adds nothing.
        const TLineMark mark = d.Marks.Hosts.value(a.trimmed());
        if (!mark.Label.isEmpty())
            nameCell += QStringLiteral(" <span class=\"label\">\u201C") + HtmlEscape(mark.Label)
                + QStringLiteral("\u201D</span>");
        if (mark.New)
            nameCell += QStringLiteral(" <span class=\"new\">") + QLatin1String(NewMarkText) + QStringLiteral("</span>");
        if (!mark.PreviousAddress.isEmpty())
            nameCell += QStringLiteral(" <span class=\"was\">(")
                + HtmlEscape(WasAddressText(a.trimmed(), mark.PreviousAddress)) + QStringLiteral(")</span>");
    }

    const QString em = HtmlEscape(m);
    out << QStringLiteral("<tr>");
    out << QStringLiteral("<td class=\"ip\">") + ea + QStringLiteral("</td>");
    out << QStringLiteral("<td class=\"emoji\">") + icon + QStringLiteral("</td>");
    out << QStringLiteral("<td class=\"") + nameClass + QStringLiteral("\">") + nameCell + QStringLiteral("</td>");
    // The MAC links to a wol: address holding the escaped MAC, which the header's tooltip
    // describes as sending Wake-on-LAN.
    out << QStringLiteral("<td class=\"mac\"><a href=\"wol:") + em + QStringLiteral("\" target=\"_blank\">") + em
            + QStringLiteral("</a></td>");
    out << QStringLiteral("<td class=\"") + deviceClass + QStringLiteral("\">") + HtmlEscape(device)
            + QStringLiteral("</td>");
    out << QStringLiteral("</tr>");
}

// The known devices the run did not see: a line that counts them and, when
// there are any, their last name, address and sighting.
void AppendNotSeen(QStringList &out, const QList<TNotSeenDevice> &notSeen)
{
    // The count line is written even for zero. HtmlReportLines calls this only with a non-empty
    // list, so from there the early return is not reached.
    out << QStringLiteral("<p class=\"range\">") + HtmlEscape(NotSeenText(int(notSeen.size()))) + QStringLiteral("</p>");
    if (notSeen.isEmpty())
        return;
    out << QStringLiteral("<table>");
    out << QStringLiteral("<tr><th>Last IP</th><th>Last name</th><th>Label</th><th>MAC</th><th>Last seen</th></tr>");
    for (const TNotSeenDevice &g : notSeen) {
        out << QStringLiteral("<tr><td class=\"ip\">") + HtmlEscape(g.LastAddress) + QStringLiteral("</td><td class=\"host\">")
                + HtmlEscape(g.LastName) + QStringLiteral("</td><td class=\"label\">") + HtmlEscape(g.Label)
                + QStringLiteral("</td><td class=\"mac\">") + HtmlEscape(g.MAC) + QStringLiteral("</td><td>")
                + HtmlEscape(SeenTimeText(g.LastSeen)) + QStringLiteral("</td></tr>");
    }
    out << QStringLiteral("</table>");
}

} // namespace

THtmlReportData HtmlReportData(const TScanSession &session)
{
    THtmlReportData d;
    d.Hosts = session.HostList();
    d.ScanBaseIP = session.ScanBaseIP();
    d.ScanStart = session.ScanStart();
    d.ScanEnd = session.ScanEnd();
    d.LastScanList = session.LastScanList();
    d.PcMAC = session.PcMAC();
    d.Vendors = &session.Vendors();
    d.Marks = session.RunMarks();
    return d;
}

QString HtmlEscape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // The five characters that can end text or a quoted attribute become entities, and everything
    // else is copied: a<b & "c" gives a&lt;b &amp; &quot;c&quot;. The reserve is only a lower
    // bound, since entities grow the string.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&#39;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QStringList HtmlReportLines(const THtmlReportData &data)
{
    QStringList out;
    out << QStringLiteral("<!DOCTYPE html>");
    out << QStringLiteral("<html lang=\"pl\"><head>");
    out << QStringLiteral("<meta charset=\"utf-8\">");
    out << QStringLiteral("<title>") + Title() + QStringLiteral("</title>");
    out << QStringLiteral("<style>");
    for (const char *line : kStyle)
        out << QString::fromLatin1(line);
    // Mark styles appear only when the run has marks, the same condition under which AppendHost
    // adds its label, new and was spans.
    if (!data.Marks.IsEmpty())
        for (const char *line : kMarkStyle)
            out << QString::fromLatin1(line);
    out << QStringLiteral("</style>");
    out << QStringLiteral("</head><body>");
    AppendHeading(out, data);
    out << QStringLiteral("<table>");
    out << QStringLiteral("<tr><th>IP</th><th>\u2699\uFE0F</th><th>Nazwa hosta</th><th title=\"Kliknij MAC, aby "
                          "wysłać pakiet Wake-on-LAN do urządzenia\">\u23F0 MAC click WOL</th><th>Urządzenie</th></tr>");
    // Rows that are not complete are left out of the page entirely.
    for (const THostRow &row : data.Hosts) {
        if (row.IsComplete())
            AppendHost(out, row, data);
    }
    out << QStringLiteral("</table>");
    if (!data.Marks.NotSeen.isEmpty())
        AppendNotSeen(out, data.Marks.NotSeen);
    out << QStringLiteral("</body></html>");
    return out;
}

bool WriteHtmlReport(const QString &fileName, const THtmlReportData &data, QString *error)
{
    // The byte-order mark agrees with the page's own utf-8 meta declaration.
    return WriteTextLines(fileName, HtmlReportLines(data), TTextEncoding::Utf8Bom, error);
}
