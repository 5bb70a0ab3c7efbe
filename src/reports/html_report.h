#pragma once

#include "base/host_row.h"
#include "results/host_mark.h"

#include <QString>
#include <QStringList>

class TMacVendorTable;
class TScanSession;

// What a report page is made of: the host table as it is and the last scan
// of this run (its prefix, first and last octet, and the list of a list scan).
struct THtmlReportData {
    THostList Hosts;
    QString ScanBaseIP; // "a.b.c."
    int ScanStart = 0;
    int ScanEnd = 0;
    QStringList LastScanList;
    QString PcMAC; // the PC's own MAC, twelve hex digits: its row gets the computer icon
    const TMacVendorTable *Vendors = nullptr; // the device column; none: only the randomized note
    // The device memory's marks; empty: the page as without the memory.
    TShownMarks Marks;
};

// The report data of a session as it stands.
THtmlReportData HtmlReportData(const TScanSession &session);

// Makes text from the network (host names, UPnP names, vendor texts, and
// whatever a hand-edited scan data file holds) inert in a page and in its
// attribute values: < > & " and ' become character references. Ordinary
// names come out the same.
QString HtmlEscape(const QString &text);

// The page, one piece of markup per line: the 17 style lines, the heading
// of the scan's kind, a list scan's address table, and seven lines per host
// row of at least five columns. With marks, the name cells carry them as
// text, three style lines more come before, and the known devices the run
// did not see follow the table.
QStringList HtmlReportLines(const THtmlReportData &data);

// Writes the page as UTF-8 with a byte-order mark, CR LF after every line,
// replacing the file as a whole. False with `error` naming the file and the
// system's reason.
bool WriteHtmlReport(const QString &fileName, const THtmlReportData &data, QString *error = nullptr);
