/*
 * Turns a run's host table and composed log into records for scripts, and writes them as indented
 * JSON or as CSV with CR LF line ends; the device memory's known devices get both forms too.
 * HostRecords builds the records from the log's drawn lines, taking flags from the table row each
 * line points at and UPnP fields from the device list. ResultsJson and ResultsCsv then read only
 * those records and the run description. The memory state decides the extra fields: Off leaves
 * them out, Failed writes them null or empty, and Known writes the marks.
 */
#include "reports/results_export.h"

#include "base/visible_text.h"
#include "results/vendor_table.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QList<THostRecord> HostRecords(const THostList &rows, const TComposedLog &log,
                               const TUPnPDevices &devices)
{
    QList<THostRecord> out;
    // Reserved for every log line. Lines whose RowIndex falls outside the table are dropped, so
    // the result can be shorter than the log but keeps its order.
    out.reserve(log.Lines.size());
    for (const TLogLine &line : log.Lines) {
        if (line.RowIndex < 0 || line.RowIndex >= rows.size())
            continue;
        const THostRow &row = rows[line.RowIndex];
        THostRecord r;
        r.Address = line.IP;
        r.Name = line.ShownName;
        r.StoredName = row.HostName();
        r.MAC = line.MAC;
        r.Vendor = line.Vendor;
        // Randomized is judged from the MAC text the log shows, not from the row.
        r.RandomizedMac = IsRandomizedMac(line.MAC);
        r.HomeAssistant = row.IsHA();
        // Both flags come from the stored name. Any name holding "[HTTP]" counts as a web server,
        // but ArpOnly needs the exact placeholder text, so a row with another name never gets it.
        r.WebServer = row.HostName().contains(QLatin1String("[HTTP]"));
        r.NoReply = row.NoReply();
        r.ArpOnly = row.HostName() == QLatin1String("no host name [ARP]");
        // Looked up by the log line's address. Without a match, HasUPnP stays false and the three
        // UPnP strings stay empty.
        if (const TUPnPInfo *u = FindUPnPInfo(devices, line.IP)) {
            r.HasUPnP = true;
            r.UPnPFriendlyName = u->FriendlyName;
            r.UPnPManufacturer = u->Manufacturer;
            r.UPnPModel = u->ModelName;
        }
        out << r;
    }
    return out;
}

namespace {

QJsonValue TextOrNull(const QString &text)
{
    // Empty text becomes JSON null, so a script tests one value instead of telling null from "".
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

QJsonValue TimeOrNull(const QDateTime &t)
{
    return t.isValid() ? QJsonValue(IsoTimeText(t)) : QJsonValue(QJsonValue::Null);
}

// The device memory's fields of a host: null when its store failed.
void InsertMark(QJsonObject &o, TMemoryState memory, const THostMark &m)
{
    // With Failed, all five keys are null. With Known, an empty text or an invalid time is also
    // null, while "new" is always a boolean. Callers skip this for Off, so the five keys are then
    // absent.
    const bool known = memory == TMemoryState::Known;
    o.insert(QStringLiteral("first_seen"), known ? TimeOrNull(m.FirstSeen) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("last_seen"), known ? TimeOrNull(m.LastSeen) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("new"), known ? QJsonValue(m.New) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("previous_address"), known ? TextOrNull(m.PreviousAddress) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("label"), known ? TextOrNull(m.Label) : QJsonValue(QJsonValue::Null));
}

QJsonObject GoneObject(const TGoneDevice &g)
{
    QJsonObject o;
    o.insert(QStringLiteral("mac"), TextOrNull(g.MAC));
    // Address and name are written as given, even when empty, unlike mac and label, which become
    // null.
    o.insert(QStringLiteral("last_address"), g.LastAddress);
    o.insert(QStringLiteral("last_name"), g.LastName);
    o.insert(QStringLiteral("last_seen"), TimeOrNull(g.LastSeen));
    o.insert(QStringLiteral("label"), TextOrNull(g.Label));
    return o;
}

QJsonValue CountOrNull(int n)
{
    // A negative count means not known. AddressesScanned is -1 for a loaded file, so it appears as
    // null.
    return n < 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(n);
}

} // namespace

QByteArray ResultsJson(const TRunDescription &run, const QList<THostRecord> &hosts)
{
    // Every key is always there, so a script never has to ask whether it is.
    QJsonObject scan;
    scan.insert(QStringLiteral("mode"), run.Mode);
    scan.insert(QStringLiteral("interface"), TextOrNull(run.Interface));
    scan.insert(QStringLiteral("range"), TextOrNull(run.Range));
    scan.insert(QStringLiteral("list"), run.List.isEmpty() ? QJsonValue(QJsonValue::Null)
                                                           : QJsonValue(QJsonArray::fromStringList(run.List)));
    scan.insert(QStringLiteral("preset"), TextOrNull(run.Preset));
    scan.insert(QStringLiteral("source_file"), TextOrNull(run.SourceFile));
    // Converting to its own offset makes the ISO text carry that offset (for example "+02:00"),
    // which the text of a plain local time leaves out.
    scan.insert(QStringLiteral("started"),
                run.Started.isValid()
                    ? QJsonValue(run.Started.toOffsetFromUtc(run.Started.offsetFromUtc())
                                     .toString(Qt::ISODateWithMs))
                    : QJsonValue(QJsonValue::Null));
    // Milliseconds are all a run's clock can tell.
    scan.insert(QStringLiteral("duration_seconds"),
                run.DurationSeconds < 0 ? QJsonValue(QJsonValue::Null)
                                        : QJsonValue(qRound64(run.DurationSeconds * 1000) / 1000.0));

    // A bool adds as 0 or 1, so these count flagged hosts among the records only. Rows hidden from
    // the log are not counted.
    int noReply = 0, arpOnly = 0, randomized = 0;
    QJsonArray list;
    for (const THostRecord &h : hosts) {
        noReply += h.NoReply;
        arpOnly += h.ArpOnly;
        randomized += h.RandomizedMac;
        QJsonObject o;
        o.insert(QStringLiteral("address"), h.Address);
        o.insert(QStringLiteral("name"), h.Name);
        o.insert(QStringLiteral("stored_name"), h.StoredName);
        o.insert(QStringLiteral("mac"), h.MAC);
        o.insert(QStringLiteral("vendor"), h.Vendor);
        o.insert(QStringLiteral("randomized_mac"), h.RandomizedMac);
        o.insert(QStringLiteral("home_assistant"), h.HomeAssistant);
        o.insert(QStringLiteral("web_server"), h.WebServer);
        o.insert(QStringLiteral("no_reply"), h.NoReply);
        o.insert(QStringLiteral("arp_only"), h.ArpOnly);
        // upnp is an object only for a host with UPnP info and null otherwise, so the key appears
        // in every host object.
        if (h.HasUPnP) {
            QJsonObject u;
            u.insert(QStringLiteral("friendly_name"), h.UPnPFriendlyName);
            u.insert(QStringLiteral("manufacturer"), h.UPnPManufacturer);
            u.insert(QStringLiteral("model"), h.UPnPModel);
            o.insert(QStringLiteral("upnp"), u);
        } else {
            o.insert(QStringLiteral("upnp"), QJsonValue(QJsonValue::Null));
        }
        // The five memory keys appear in a host only when the memory is not Off.
        if (run.Memory != TMemoryState::Off)
            InsertMark(o, run.Memory, h.Mark);
        list.append(o);
    }

    QJsonObject counts;
    counts.insert(QStringLiteral("addresses_scanned"), CountOrNull(run.AddressesScanned));
    counts.insert(QStringLiteral("hosts"), int(hosts.size()));
    counts.insert(QStringLiteral("no_reply"), noReply);
    counts.insert(QStringLiteral("arp_only"), arpOnly);
    counts.insert(QStringLiteral("randomized_mac"), randomized);
    // Copied from the run, because hidden randomized hosts have no record here to count.
    counts.insert(QStringLiteral("hidden_randomized"), run.HiddenRandomized);

    QJsonObject root;
    root.insert(QStringLiteral("program"), QStringLiteral("Do VE Vezover"));
    root.insert(QStringLiteral("version"), run.ProgramVersion);
    root.insert(QStringLiteral("scan"), scan);
    root.insert(QStringLiteral("counts"), counts);
    root.insert(QStringLiteral("hosts"), list);
    root.insert(QStringLiteral("stopped"), run.Stopped);
    // gone is absent when the memory is Off, null when its store failed, and an array (possibly
    // empty) when Known.
    if (run.Memory != TMemoryState::Off) {
        QJsonArray gone;
        for (const TGoneDevice &g : run.Gone)
            gone.append(GoneObject(g));
        root.insert(QStringLiteral("gone"), run.Memory == TMemoryState::Known ? QJsonValue(gone)
                                                                               : QJsonValue(QJsonValue::Null));
    }
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

namespace {

// A cell that a spreadsheet would take for a formula (names come from the
// network: "=1+2", "@SUM(...)") gets a leading "'", which spreadsheets show
// as text and do not run.
QString InertCell(const QString &value)
{
    if (value.isEmpty())
        return value;
    // Only the first character counts: "=1+2" becomes "'=1+2" and "-5" becomes "'-5", while "a=b"
    // is unchanged.
    switch (value.front().unicode()) {
    case u'=':
    case u'+':
    case u'-':
    case u'@':
    case u'\t':
    case u'\r':
        return u'\'' + value;
    default:
        return value;
    }
}

// Control characters are shown (a CSV is read on terminals too), after the
// first character has been looked at as the spreadsheet would.
QString CsvField(const QString &text)
{
    const QString value = WithVisibleControls(InertCell(text));
    // A field is quoted only when it needs to be. A plain address or name stays bare.
    if (!value.contains(u',') && !value.contains(u'"') && !value.contains(u'\n')
        && !value.contains(u'\r'))
        return value;
    QString quoted = value;
    // Inner quotes are doubled before the field is wrapped: say "hi", ok becomes "say ""hi"", ok"
    // in the file.
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return u'"' + quoted + u'"';
}

QString CsvFlag(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

QByteArray ResultsCsv(const QList<THostRecord> &hosts, TMemoryState memory)
{
    QStringList lines;
    QString header = QStringLiteral("address,name,stored_name,mac,vendor,randomized_mac,home_assistant,"
                                    "web_server,no_reply,arp_only,upnp_friendly_name,upnp_manufacturer,"
                                    "upnp_model");
    // The header grows from 13 to 18 columns whenever the memory is not Off, including when its
    // store failed.
    if (memory != TMemoryState::Off)
        header += QStringLiteral(",first_seen,last_seen,new,previous_address,label");
    lines << header;
    for (const THostRecord &h : hosts) {
        const QStringList fields{CsvField(h.Address),          CsvField(h.Name),
                                 CsvField(h.StoredName),       CsvField(h.MAC),
                                 CsvField(h.Vendor),           CsvFlag(h.RandomizedMac),
                                 CsvFlag(h.HomeAssistant),     CsvFlag(h.WebServer),
                                 CsvFlag(h.NoReply),           CsvFlag(h.ArpOnly),
                                 CsvField(h.UPnPFriendlyName), CsvField(h.UPnPManufacturer),
                                 CsvField(h.UPnPModel)};
        QString line = fields.join(u',');
        // Known adds the five mark values, with the times written as IsoTimeText gives them.
        // Failed adds five empty fields, so every line still has the header's 18 columns.
        if (memory == TMemoryState::Known) {
            line += u',' + IsoTimeText(h.Mark.FirstSeen) + u',' + IsoTimeText(h.Mark.LastSeen) + u','
                + CsvFlag(h.Mark.New) + u',' + CsvField(h.Mark.PreviousAddress) + u',' + CsvField(h.Mark.Label);
        } else if (memory == TMemoryState::Failed) {
            line += QStringLiteral(",,,,,");
        }
        lines << line;
    }
    // CR LF joins the lines and also ends the last one. With no hosts, the output is just the
    // header line and its CR LF.
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

QByteArray DevicesJson(const TDeviceHistory &history)
{
    QJsonObject network;
    // The prefix is written as it stands; an empty router MAC becomes null.
    network.insert(QStringLiteral("prefix"), history.Network.Prefix);
    network.insert(QStringLiteral("router_mac"), TextOrNull(history.Network.RouterMAC));
    QJsonArray devices;
    for (const TKnownDevice &d : history.Devices) {
        QJsonObject o;
        o.insert(QStringLiteral("mac"), TextOrNull(d.MAC));
        o.insert(QStringLiteral("label"), TextOrNull(d.Label));
        o.insert(QStringLiteral("first_seen"), TimeOrNull(d.FirstSeen));
        o.insert(QStringLiteral("last_seen"), TimeOrNull(d.LastSeen));
        o.insert(QStringLiteral("last_address"), TextOrNull(d.LastAddress));
        o.insert(QStringLiteral("last_name"), TextOrNull(d.LastName));
        o.insert(QStringLiteral("runs_seen"), d.RunsSeen);
        devices.append(o);
    }
    QJsonObject root;
    root.insert(QStringLiteral("program"), QStringLiteral("Do VE Vezover"));
    root.insert(QStringLiteral("network"), network);
    root.insert(QStringLiteral("devices"), devices);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

QByteArray DevicesCsv(const TDeviceHistory &history)
{
    // Seven columns. Text fields go through CsvField as in ResultsCsv, while the times and the run
    // count are written bare.
    QStringList lines{QStringLiteral("mac,label,first_seen,last_seen,last_address,last_name,runs_seen")};
    for (const TKnownDevice &d : history.Devices)
        lines << QStringList{CsvField(d.MAC),          CsvField(d.Label),       IsoTimeText(d.FirstSeen),
                             IsoTimeText(d.LastSeen),  CsvField(d.LastAddress), CsvField(d.LastName),
                             QString::number(d.RunsSeen)}
                     .join(u',');
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}
