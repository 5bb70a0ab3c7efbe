/*
 * Builds descriptions of a console run for scripts and turns them into output bytes. A finished
 * scan or a loaded data file is described in a TRunDescription. FormattedResults then serializes
 * that description with the hosts as JSON or CSV, and WriteStandardOutput sends the bytes to
 * stdout.
 */
#include "app/script_results.h"

#include "app/app_version.h"
#include "scan/scan_session.h"

#include <cstdio>

TRunDescription ScanRunDescription(const TScanSession &session, const QString &presetName,
                                   double durationSeconds, int hiddenRandomized)
{
    TRunDescription run;
    run.ProgramVersion = AppVersionNumber();
    run.Interface = session.SelectedLocalIP();
    // ipsRange and ipsWide both report as "range"; ipsInvalid leaves Mode empty.
    switch (session.LastScanMode()) {
    case ipsAuto:
        run.Mode = QStringLiteral("auto");
        break;
    case ipsSingle:
        run.Mode = QStringLiteral("single");
        break;
    case ipsRange:
    case ipsWide:
        run.Mode = QStringLiteral("range");
        break;
    case ipsList:
        run.Mode = QStringLiteral("list");
        break;
    case ipsInvalid:
        break;
    }
    // Only one target field is filled: the address list for list scans, the range text for every
    // other mode, including ipsInvalid.
    if (session.LastScanMode() == ipsList) {
        run.List = session.LastScanList();
    } else {
        run.Range = session.RangeBoundsText();
    }
    run.Preset = presetName;
    run.Started = session.ScanStartTime();
    run.DurationSeconds = durationSeconds;
    run.AddressesScanned = session.AddressesCovered();
    run.HiddenRandomized = hiddenRandomized;
    run.Stopped = session.LastRunStopped();
    return run;
}

TRunDescription FileRunDescription(const QString &file, int hiddenRandomized)
{
    TRunDescription run;
    run.ProgramVersion = AppVersionNumber();
    run.Mode = QStringLiteral("file");
    run.SourceFile = file;
    run.HiddenRandomized = hiddenRandomized;
    return run;
}

QByteArray FormattedResults(TOutputFormat format, const TRunDescription &run,
                            const QList<THostRecord> &hosts)
{
    switch (format) {
    case TOutputFormat::Json:
        return ResultsJson(run, hosts);
    case TOutputFormat::Csv:
        return ResultsCsv(hosts, run.Memory);
    case TOutputFormat::Text:
        // Text falls through to the empty array.
        break;
    }
    return {};
}

bool WriteStandardOutput(const QByteArray &bytes)
{
    const size_t written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    // The flush is checked too, so a write that stdout only buffered but could not deliver still
    // fails; both checks must pass.
    return std::fflush(stdout) == 0 && written == size_t(bytes.size());
}
