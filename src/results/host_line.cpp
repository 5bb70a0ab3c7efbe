/*
 * Builds the coloured, segmented log lines that show host rows. ComposeHostLog walks the rows in
 * order and passes each one to THostLogComposer::ComposeLine. ComposeLine works out the PC, HA and
 * HTTP cases and fills a missing vendor from the vendor table, writing it back into the row. It
 * then appends number, address, icon, name, marks, MAC and vendor segments, each with its size and
 * colour. The composer keeps a running line number and a count of rows hidden as randomized across
 * its calls. PlainText joins a line's text back together without its icons.
 */
#include "results/host_line.h"

#include "base/visible_text.h"
#include "results/vendor_table.h"

namespace {

constexpr int kTextSize = 12;  // the log's font
constexpr int kSmallSize = 9;  // numbers, MACs, vendors; what the icon snippets leave in effect
constexpr quint32 kSnippetColour = 0x80FF80; // \cf1 of the icon snippets
constexpr quint32 kLabelColour = 0xFFB347;   // the user's name beside the discovered one
constexpr quint32 kNewColour = 0xFFD82A;     // the word after the new device's picture
constexpr quint32 kWasColour = 0xC8A0FF;     // where a moved device was before

} // namespace

QString TLogLine::PlainText() const
{
    QString out;
    // Icon segments carry no text here, so the result is the line's words alone.
    for (const TLogSegment &s : Segments)
        if (s.Kind == TLogSegment::TKind::Text)
            out += s.Text;
    return out;
}

namespace {

// The icon names as strings made once: every line holds one.
const QString &IconText(const char *name)
{
    static const QString monitor = QString::fromLatin1(IconMonitor);
    static const QString heart = QString::fromLatin1(IconHeart);
    static const QString web = QString::fromLatin1(IconWeb);
    static const QString chevron = QString::fromLatin1(IconChevron);
    static const QString fresh = QString::fromLatin1(IconNew);
    // These tests compare pointers, not text, so only the Icon constants themselves match; any
    // other pointer gets the chevron.
    if (name == IconNew)
        return fresh;
    if (name == IconMonitor)
        return monitor;
    if (name == IconHeart)
        return heart;
    if (name == IconWeb)
        return web;
    return chevron;
}

} // namespace

bool THostLogComposer::ComposeLine(THostList &rows, qsizetype j, TLogLine &line)
{
    const TRenderOptions &options = m_options;
    // Hand-edited short rows draw with empty columns.
    const THostRow &row = rows[j];
    const QString ip = row.IP();
    const QString hostName = row.HostName();
    const bool isHA = row.IsHA();
    QString mac = row.MAC();
    const bool noReply = row.NoReply();
    // A vendor is read only from a row with exactly one column beyond kHostRowColumns; any other
    // row starts without one.
    QString vendor = row.ColumnCount() == kHostRowColumns + 1 ? row.Vendor() : QString();
    const bool asHost = hostName.contains(QLatin1String("AS_HOST"));
    const bool isHttp = hostName.contains(QLatin1String("[HTTP]"));
    const bool isPc = !options.PcIP.isEmpty() && ip.compare(options.PcIP, Qt::CaseInsensitive) == 0;

    if (mac.isEmpty() && isPc)
        mac = FormatPcMac(options.PcMAC); // for drawing only

    if (!mac.isEmpty()) {
        if (vendor.trimmed().isEmpty())
            vendor = m_vendors->LookupVendor(mac);
        // Only a full five-column row grows (see AppendVendor).
        rows[j].AppendVendor(vendor);
        // The label is shown, never stored.
        if (vendor.isEmpty() && IsRandomizedMac(mac))
            vendor = RandomizedMacText;
    } else {
        vendor.clear();
    }

    // A hidden row returns before the counter below moves, so drawn lines are numbered without
    // gaps: hiding the second of three rows gives [n] and [n+1].
    if (options.HideRandomized && vendor.toLower().contains(QLatin1String("randomizowany"))) {
        ++HiddenRandomCount;
        return false;
    }

    line.IP = ip;
    line.RowIndex = int(j);
    QList<TLogSegment> &seg = line.Segments;
    // Seven segments at most without marks (number, address, icon, space, name, MAC, vendor); the
    // marks add up to five more (label, the new mark's three, previous address), so 12.
    seg.reserve(options.Marks.isEmpty() ? 7 : 12);

    // %.3d pads to three digits: 7 gives "[007] ", while 1234 keeps all four.
    seg << TLogSegment::MakeText(QString::asprintf("[%.3d] ", m_number), kSmallSize, 0x12A7B8);
    ++m_number;
    seg << TLogSegment::MakeText(ip.leftJustified(15, u' '), kTextSize, noReply ? 0x808080 : 0x00FF00, noReply);

    // The first match wins: the PC's monitor, then the heart of a replying HA host, then the web
    // icon for an [HTTP] name.
    const char *icon = IconChevron;
    if (isPc)
        icon = IconMonitor;
    else if (isHA && !noReply)
        icon = IconHeart;
    else if (isHttp)
        icon = IconWeb;
    seg << TLogSegment::MakeIcon(IconText(icon));
    seg << TLogSegment::MakeText(QStringLiteral(" "), kSmallSize, kSnippetColour);

    // The index of the name's segment, taken before it is appended; after the four segments above
    // it is 4.
    line.NameSegment = int(seg.size());
    line.HomeAssistant = isHA && !noReply;
    line.ShownName = asHost ? QStringLiteral("no host name") : hostName;
    line.MAC = mac;
    line.Vendor = vendor;
    if (asHost) {
        seg << TLogSegment::MakeText(QStringLiteral("no host name"), kSmallSize, 0x808080, noReply);
    } else {
        quint32 colour = 0x00FFFF;
        bool underline = false;
        if (noReply) {
            colour = 0x9A3F3F;
        } else if (isHA) {
            colour = 0xFF0080;
            underline = true;
        }
        seg << TLogSegment::MakeText(hostName, kTextSize, colour, false, underline);
    }

    // The memory's marks follow the name: the user's label beside it, then
    // the picture and word of a new device, then where a moved one was.
    if (!options.Marks.isEmpty()) {
        line.Mark = options.Marks.value(ip.trimmed());
        const TLineMark &mark = line.Mark;
        if (!mark.Label.isEmpty())
            seg << TLogSegment::MakeText(QStringLiteral("  \u201C") + WithVisibleControls(mark.Label)
                                             + QStringLiteral("\u201D"),
                                         kTextSize, kLabelColour);
        if (mark.New) {
            seg << TLogSegment::MakeText(QStringLiteral("  "), kSmallSize, kNewColour);
            seg << TLogSegment::MakeIcon(IconText(IconNew));
            seg << TLogSegment::MakeText(QLatin1Char(' ') + QLatin1String(NewMarkText), kSmallSize, kNewColour);
        }
        if (!mark.PreviousAddress.isEmpty())
            seg << TLogSegment::MakeText(QStringLiteral("  (") + WithVisibleControls(WasAddressText(ip.trimmed(), mark.PreviousAddress))
                                             + u')',
                                         kSmallSize, kWasColour);
    }

    if (!mac.isEmpty() && options.ShowMacs)
        seg << TLogSegment::MakeText(QLatin1String(" [") + mac + u']', kSmallSize, 0x808000, noReply);

    if (!vendor.isEmpty()) {
        // A silent host's vendor turns grey whatever its text; otherwise the randomized label is
        // silver and a real vendor blue.
        quint32 colour = vendor.contains(QLatin1String("Randomizowany MAC")) ? 0xC0C0C0 : 0x768BDE;
        if (noReply)
            colour = 0x808080;
        seg << TLogSegment::MakeText(QLatin1String("  [") + vendor + u']', kSmallSize, colour);
    }
    return true;
}

TComposedLog ComposeHostLog(THostList &rows, const TMacVendorTable &vendors,
                            const TRenderOptions &options)
{
    TComposedLog log;
    // This composer is made for this pass only, so its numbering and hidden count do not carry
    // over from earlier calls.
    THostLogComposer composer(vendors, options);
    log.Lines.reserve(rows.size());
    qsizetype lastDrawnRow = -1;
    for (qsizetype j = 0; j < rows.size(); ++j) {
        TLogLine line;
        if (!composer.ComposeLine(rows, j, line))
            continue;
        log.Lines << std::move(line);
        lastDrawnRow = j;
    }
    log.HiddenRandomCount = composer.HiddenRandomCount;
    // True only when some line was drawn and the final row was hidden: five rows with the last
    // drawn at index 3 give true, and all rows hidden gives false.
    log.EndsWithBreak = !log.Lines.isEmpty() && lastDrawnRow != rows.size() - 1;
    return log;
}
