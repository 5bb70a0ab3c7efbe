#include "reports/scan_data_file.h"

#include "base/diagnostics.h"
#include "base/text_file.h"

bool SaveScanData(const QString &fileName, const THostList &rows, QString *error)
{
    QStringList lines;
    lines.reserve(rows.size());
    for (const THostRow &row : rows)
        lines << row.Text();
    // The mark also for an empty table: the desktop calls every file of 0
    // bytes text and would open it in an editor instead of here.
    if (!WriteTextLines(fileName, lines, TTextEncoding::Utf8Bom, error))
        return false;
    qCDebug(lcReport) << "scan data saved:" << fileName << rows.size() << "rows";
    return true;
}

bool LoadScanData(const QString &fileName, THostList &rows, QString *error)
{
    TTextFileContent file;
    if (!ReadTextFile(fileName, file, error, kMaxTextFileBytes, {kMaxScanDataRows, kMaxScanDataLineChars}))
        return false;
    THostList loaded;
    loaded.reserve(file.Lines.size());
    int skipped = 0;
    // Each line goes as soon as its row is made: the text is held once, not twice.
    for (QString &line : file.Lines) {
        THostRow row(line, 0);
        line = QString();
        if (row.IsComplete())
            loaded << row;
        else
            ++skipped;
    }
    file.Lines.clear();
    loaded.squeeze();
    qCDebug(lcReport) << "scan data loaded:" << fileName << loaded.size() << "rows," << skipped
                      << "short lines skipped";
    rows = loaded;
    return true;
}
