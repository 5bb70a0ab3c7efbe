#include "app/headless_scan.h"

#include "app/app_version.h"
#include "app/console_memory.h"
#include "app/console_options.h"
#include "app/program_name.h"
#include "app/script_results.h"
#include "base/ipv4.h"
#include "base/visible_text.h"
#include "net/local_interfaces.h"
#include "net/share_browser.h"
#include "platform/link_addresses.h"
#include "platform/process_setup.h"
#include "platform/termination_signals.h"
#include "reports/html_report.h"
#include "reports/scan_data_file.h"
#include "net/wake_on_lan.h"
#include "results/vendor_table.h"
#include "scan/progress_text.h"
#include "scan/scan_session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// One host line as the log shows it, without pictures; a Home Assistant
// server (the log's heart) is marked after its name. Names come from files
// and the network: their control characters are shown, never sent to the
// terminal.
QString ConsoleLine(const TLogLine &line)
{
    QString out;
    for (int i = 0; i < line.Segments.size(); ++i) {
        const TLogSegment &s = line.Segments[i];
        if (s.Kind == TLogSegment::TKind::Text)
            out += s.Text;
        if (i == line.NameSegment && line.HomeAssistant)
            out += QStringLiteral(" [HA]");
    }
    return WithVisibleControls(out);
}

// The results go to standard output in one piece; a script must learn when
// they did not arrive (a full disk, a closed pipe).
int PrintResults(const QString &text, QTextStream &err)
{
    if (WriteStandardOutput(text.toUtf8()))
        return kExitDone;
    err << "The results could not be written to standard output.\n";
    return kExitFailure;
}

int RunWake(const QString &mac, QTextStream &err)
{
    if (!SendMagicPacket(mac)) {
        err << "The Wake-on-LAN packet for " << mac
            << " could not be sent (the system refused the broadcast: is a network connected?)\n";
        return kExitFailure;
    }
    return kExitDone;
}

// The drawn rows (with the device memory's marks) and the summary's start;
// the caller ends the line.
QString LogText(const TComposedLog &log, const TConsoleMemory &memory = {})
{
    QString text;
    for (const TLogLine &line : log.Lines)
        text += ConsoleLine(line) + ConsoleMarks(memory, line.IP) + u'\n';
    return text + QStringLiteral("Hosts: %1").arg(log.Lines.size());
}

QString HiddenText(const TComposedLog &log)
{
    if (log.HiddenRandomCount > 0)
        return QStringLiteral("   Randomized MACs hidden: %1\n").arg(log.HiddenRandomCount);
    return QStringLiteral("\n");
}

// The files asked for, from the rows as drawn (vendor columns added);
// each is written whole or not at all.
int SaveFiles(const TConsoleOptions &options, const TScanSession &session, QTextStream &err)
{
    int exitCode = kExitDone;
    QString error;
    if (!options.SaveScd.isEmpty() && !SaveScanData(options.SaveScd, session.HostList(), &error)) {
        err << error << "\n";
        exitCode = kExitFailure;
    }
    if (!options.SaveHtmx.isEmpty() && !WriteHtmlReport(options.SaveHtmx, HtmlReportData(session), &error)) {
        err << error << "\n";
        exitCode = kExitFailure;
    }
    return exitCode;
}

// The rows as a document or table for scripts (nothing else goes to
// standard output), then the files asked for, which are saved even when
// standard output is gone.
int PrintForScripts(const TConsoleOptions &options, TRunDescription description,
                    TScanSession &session, const TComposedLog &log, QTextStream &err,
                    const TConsoleMemory &memory = {})
{
    QList<THostRecord> hosts = HostRecords(session.HostList(), log, session.UPnP().UPnPDevices);
    description.Memory = memory.State;
    description.Gone = memory.Marks.Gone;
    for (THostRecord &h : hosts)
        if (const THostMark *m = memory.Marks.MarkFor(h.Address))
            h.Mark = *m;
    const bool printed = WriteStandardOutput(FormattedResults(options.Format, description, hosts));
    if (!printed)
        err << "The results could not be written to standard output.\n";
    const int saved = SaveFiles(options, session, err);
    return printed ? saved : int(kExitFailure);
}

int RunLoad(const TConsoleOptions &options, QTextStream &err)
{
    THostList rows;
    QString error;
    if (!LoadScanData(options.LoadScd, rows, &error)) {
        err << error << "\n";
        return kExitFailure;
    }
    // The file's rows as they are: none added from this machine's ARP table.
    const TZtUDPS udps;
    TScanSession session;
    session.SetLocalIdentity(udps.pcIP(), udps.pcMAC());
    TScanOptions run;
    run.HidePhantomHostsARP = true;
    session.SetOptions(run);
    session.ReplaceHostList(rows);

    session.FinishResults();
    const TComposedLog log = session.ComposeLog(options.ShowMacs, options.HideRandomized);
    if (options.Format != TOutputFormat::Text)
        return PrintForScripts(options, FileRunDescription(options.LoadScd, log.HiddenRandomCount),
                               session, log, err);
    const int printed = PrintResults(LogText(log) + HiddenText(log), err);
    const int saved = SaveFiles(options, session, err);
    return printed != kExitDone ? printed : saved;
}

// The lines the window's log would get; 1 when nothing could be listed.
int RunShares(const QString &ip, QTextStream &err)
{
    const std::atomic<bool> stop {false};
    const std::optional<TShareListResult> result = BrowseShares(ip, stop);
    const TShareListResult r = result.value_or(TShareListResult {kSharesError, {}});
    QString text;
    for (const QString &line : ShareListLines(r.Status, r.Entries))
        text += WithVisibleControls(line) + u'\n';
    const int printed = PrintResults(text, err);
    WaitForShareAttempts(3000);
    if (printed != kExitDone)
        return printed;
    return r.Status == kSharesFound ? kExitDone : kExitFailure;
}

// Prints the finished run as asked and saves the files asked for.
int Report(const TConsoleOptions &options, TScanSession &session, double seconds, QTextStream &err)
{
    session.FinishResults();
    const TComposedLog log = session.ComposeLog(options.ShowMacs, options.HideRandomized);
    const TConsoleMemory memory = RememberScan(options, session, err);
    if (options.Format != TOutputFormat::Text)
        return PrintForScripts(options,
                               ScanRunDescription(session, QString::fromLatin1(options.Preset->CliName),
                                                  seconds, log.HiddenRandomCount),
                               session, log, err, memory);
    QString text = LogText(log, memory) + QStringLiteral("   ") + session.ScanRangeText()
        + QStringLiteral("   time: ") + FormatElapsed(session.LastElapsedSeconds()) + HiddenText(log);
    if (session.LastRunStopped())
        text += QStringLiteral("Scan stopped: the hosts found before the stop are listed.\n");
    text += ConsoleGoneText(memory);
    const int printed = PrintResults(text, err);
    const int saved = SaveFiles(options, session, err);
    return printed != kExitDone ? printed : saved;
}

// The console scans from an address of this computer: the one asked for,
// or the first adapter's. Empty when it has none (the adapter list's error
// line is no address).
QString FirstLocalAddress(const TZtUDPS &udps)
{
    for (const QString &ip : udps.pcIPs())
        if (IsValidIPv4(ip) && ip != QLatin1String("0.0.0.0"))
            return ip;
    return {};
}

bool IsAddressOfThisComputer(const QString &ip)
{
    quint32 wanted = 0;
    if (!IPv4Value(ip, wanted))
        return false;
    for (const TLinkAddress &a : ReadLinkAddresses()) {
        quint32 value = 0;
        if (IPv4Value(a.Address, value) && value == wanted)
            return true;
    }
    return false;
}

// The progress line on standard error, redrawn in place; only when that is
// a terminal (a script's log gets nothing), and at most a few times a second.
class TProgressLine {
public:
    TProgressLine() : m_on(::isatty(STDERR_FILENO) == 1) { m_clock.start(); }
    void Show(const TScanProgress &report, bool force = false)
    {
        m_last = report;
        m_have = true;
        if (!m_on || (!force && m_shown.isValid() && !m_shown.hasExpired(200)))
            return;
        m_shown.start();
        Write("\r" + ConsoleProgressLine(report, m_clock.elapsed()).toUtf8() + "\x1b[K");
    }
    void Tick()
    {
        if (m_have)
            Show(m_last, true);
    }
    // Before anything else is printed.
    void Clear()
    {
        if (m_on && m_shown.isValid())
            Write("\r\x1b[K");
        m_on = false;
    }

private:
    static void Write(const QByteArray &bytes)
    {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fflush(stderr);
    }
    bool m_on;
    bool m_have = false;
    TScanProgress m_last;
    QElapsedTimer m_clock;
    QElapsedTimer m_shown;
};

// The address --label and --devices name a network by: --interface, which
// must be this computer's, or the first local address. Empty after a
// message when there is none.
QString MemoryInterface(const TConsoleOptions &options, QTextStream &err, int &exitCode)
{
    const TZtUDPS udps;
    if (!options.Interface.isEmpty() && !IsAddressOfThisComputer(options.Interface)) {
        err << "--interface " << options.Interface
            << " is not an address of this computer (give one of its own IPv4 addresses).\n";
        exitCode = kExitUsage;
        return {};
    }
    const QString ip = options.Interface.isEmpty() ? FirstLocalAddress(udps) : options.Interface;
    if (ip.isEmpty()) {
        err << "No local IPv4 address: the network of the known devices is that of a local address "
               "(is a network connected?).\n";
        exitCode = kExitFailure;
    }
    return ip;
}

int RunScan(const TConsoleOptions &options, QTextStream &err)
{
    // Indexed while the interfaces are read and the run starts.
    TMacVendorTable::PrepareEmbedded();
    const TZtUDPS udps;
    if (!options.Interface.isEmpty() && !IsAddressOfThisComputer(options.Interface)) {
        err << "--interface " << options.Interface
            << " is not an address of this computer (give one of its own IPv4 addresses).\n";
        return kExitUsage;
    }
    const QString localIP = options.Interface.isEmpty() ? FirstLocalAddress(udps) : options.Interface;

    // Bad targets are told apart before the missing address: they are
    // wrong on any computer. Nothing is sent before both are settled.
    TScanInput check;
    ParseScanInput(options.Target, check, localIP);
    if (check.ipScanMode == ipsInvalid) {
        err << QString::fromUtf8("Błędne dane do skanowania!") << "\n";
        if (!check.Refusal.isEmpty())
            err << check.Refusal << "\n";
        return kExitUsage;
    }
    const QString refused = NonHostTargetAddress(check);
    if (!refused.isEmpty()) {
        err << "Not a host address: " << refused
            << " (multicast, broadcast and reserved addresses are not scanned).\n";
        return kExitUsage;
    }
    if (localIP.isEmpty()) {
        err << "No local IPv4 address: no network adapter of this computer has one "
               "(is a network connected?).\n";
        return kExitFailure;
    }

    TScanSession session;
    session.SetSelectedLocalIP(localIP);
    session.SetLocalIdentity(udps.pcIP(), udps.pcMAC());
    session.SetFullScan(options.FullScan);
    TScanOptions run;
    run.HidePhantomHostsARP = options.HideArp;
    run.DisableUPnP = options.NoUpnp;
    // No probe beyond the target: the MACs come from the ARP table as the
    // run's own probes left it, so even the first scan since the system
    // started has them (the window's refresh of the whole /24 is its own).
    run.ArpSnapshotAfterProbes = true;
    run.SweepRate = options.Rate;
    session.SetOptions(run);

    QEventLoop loop;
    QObject::connect(&session, &TScanSession::completed, &loop, &QEventLoop::quit);
    TProgressLine progress;
    QObject::connect(&session, &TScanSession::progressReport, &loop,
                     [&progress](const TScanProgress &report) { progress.Show(report); });
    QObject::connect(&session, &TScanSession::elapsed, &loop, [&progress](quint32) { progress.Tick(); });
    // SIGINT or SIGTERM stops the run: what was found so far is printed,
    // and the exit code tells the signal.
    int stopSignal = 0;
    TTerminationWatcher watcher;
    QObject::connect(&watcher, &TTerminationWatcher::terminationRequested, &loop,
                     [&session, &stopSignal](int signalNumber) {
                         if (stopSignal == 0 && session.Stop())
                             stopSignal = signalNumber;
                     });
    QElapsedTimer clock;
    clock.start();
    const TScanSession::TStartResult started = session.Start(check, options.Preset->PingTimeout);
    if (started == TScanSession::TStartResult::InvalidTarget) {
        err << QString::fromUtf8("Błędne dane do skanowania!") << "\n";
        return kExitUsage;
    }
    // Start() never completes a run from inside itself.
    loop.exec();
    const double seconds = double(clock.elapsed()) / 1000.0;
    progress.Clear();

    int result = Report(options, session, seconds, err);
    if (result == kExitDone && stopSignal != 0)
        result = kExitSignalBase + stopSignal;
    // The last probes are still winding down; none may outlive the program.
    if (!session.WaitForThreads(2000)) {
        // Probes let go by a stop may sit in a long ping time-out: the
        // results are out, so the process ends without waiting for them
        // (its threads must not run while the program is torn down).
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(result);
    }
    return result;
}

} // namespace

int RunHeadless(int &argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(ProgramName());
    PrepareProcess();

    QTextStream err(stderr);

    TConsoleOptions options;
    QString error;
    QString help;
    if (!ParseConsoleOptions(QCoreApplication::arguments(), options, error, &help)) {
        err << error << "\n" << "Try --help.\n";
        return kExitUsage;
    }
    switch (options.Action) {
    case TConsoleOptions::TAction::Help:
        return PrintResults(help, err);
    case TConsoleOptions::TAction::Version:
        return PrintResults(QStringLiteral("Do VE Vezover %1\n").arg(AppVersionNumber()), err);
    case TConsoleOptions::TAction::Wake:
        return RunWake(options.WakeMac, err);
    case TConsoleOptions::TAction::LoadScanData:
        return RunLoad(options, err);
    case TConsoleOptions::TAction::Shares:
        return RunShares(options.SharesIP, err);
    case TConsoleOptions::TAction::Label:
    case TConsoleOptions::TAction::Devices: {
        int exitCode = kExitDone;
        const QString ip = MemoryInterface(options, err, exitCode);
        if (ip.isEmpty())
            return exitCode;
        return options.Action == TConsoleOptions::TAction::Label ? RunLabel(options, ip, err)
                                                                 : RunDevices(options, ip, err);
    }
    case TConsoleOptions::TAction::Scan:
        break;
    }
    return RunScan(options, err);
}
