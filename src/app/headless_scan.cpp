#include "app/headless_scan.h"

#include "app/program_name.h"

#include "net/local_interfaces.h"
#include "platform/process_setup.h"
#include "reports/wake_on_lan.h"
#include "results/vendor_table.h"
#include "scan/progress_text.h"
#include "scan/scan_session.h"
#include "scan/speed_preset.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTextStream>

#include <cstdio>

bool IsHeadlessInvocation(const QStringList &args)
{
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--scan") || a == QLatin1String("--wake")
            || a.startsWith(QLatin1String("--wake=")) || a == QLatin1String("--help")
            || a == QLatin1String("-h"))
            return true;
    }
    return false;
}

namespace {

QString PresetNames()
{
    QStringList names;
    for (const TSpeedPreset &p : SpeedPresets)
        names << QString::fromLatin1(p.CliName);
    return names.join(u'|');
}

int RunWake(const QString &mac, QTextStream &err)
{
    if (mac.size() < 17) {
        err << "Invalid MAC address: " << mac << " (expected 00:11:22:33:44:55)\n";
        err.flush();
        return 1;
    }
    SendMagicPacket(mac);
    return 0;
}

} // namespace

int RunHeadless(int &argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(ProgramName());
    PrepareProcess();

    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Do VE Vezover - console mode.\n"
        "Scans a local IPv4 network and prints one line per host, as the window's log shows it\n"
        "(without pictures), followed by a summary line. Reads and changes no window settings."));
    parser.addHelpOption();
    const QCommandLineOption scanOpt(QStringLiteral("scan"), QStringLiteral(
        "Scan TARGET (positional; empty = the whole /24 of the interface). Forms: 192.168.1.100, "
        "105, 192.168.1.100-154, 100-154, 192.168.1.100,192.168.1.105, 100,102,105."));
    const QCommandLineOption presetOpt(QStringLiteral("preset"),
        QStringLiteral("Speed preset (ping time-out): %1. Default: fast.").arg(PresetNames()),
        QStringLiteral("name"), QStringLiteral("fast"));
    const QCommandLineOption fullOpt(QStringLiteral("full"),
        QStringLiteral("Full scan: look up names of silent hosts too."));
    const QCommandLineOption macsOpt(QStringLiteral("show-macs"),
        QStringLiteral("Show each host's MAC address."));
    const QCommandLineOption hideRandOpt(QStringLiteral("hide-randomized"),
        QStringLiteral("Leave out hosts with randomized MAC addresses (counted in the summary)."));
    const QCommandLineOption hideArpOpt(QStringLiteral("hide-arp"),
        QStringLiteral("Do not add phantom hosts known only from the ARP table."));
    const QCommandLineOption noUpnpOpt(QStringLiteral("no-upnp"),
        QStringLiteral("Send no UPnP (SSDP) discovery request."));
    const QCommandLineOption ifaceOpt(QStringLiteral("interface"),
        QStringLiteral("Local IPv4 address to scan from (default: the first local address)."),
        QStringLiteral("addr"));
    const QCommandLineOption wakeOpt(QStringLiteral("wake"),
        QStringLiteral("Send a Wake-on-LAN magic packet to MAC (00:11:22:33:44:55) and exit."),
        QStringLiteral("MAC"));
    parser.addOptions({scanOpt, presetOpt, fullOpt, macsOpt, hideRandOpt, hideArpOpt, noUpnpOpt,
                       ifaceOpt, wakeOpt});
    parser.addPositionalArgument(QStringLiteral("TARGET"),
                                 QStringLiteral("Scan target for --scan (may be empty)."),
                                 QStringLiteral("[TARGET]"));

    if (!parser.parse(QCoreApplication::arguments())) {
        err << parser.errorText() << "\n";
        err.flush();
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        out << parser.helpText();
        out.flush();
        return 0;
    }
    if (parser.isSet(wakeOpt))
        return RunWake(parser.value(wakeOpt), err);
    if (!parser.isSet(scanOpt)) {
        err << parser.helpText();
        err.flush();
        return 2;
    }
    // Indexed while the interfaces are read and the run starts.
    TMacVendorTable::PrepareEmbedded();

    const TSpeedPreset *preset = nullptr;
    for (const TSpeedPreset &p : SpeedPresets)
        if (parser.value(presetOpt).compare(QLatin1String(p.CliName), Qt::CaseInsensitive) == 0)
            preset = &p;
    if (!preset) {
        err << "Unknown preset: " << parser.value(presetOpt) << " (" << PresetNames() << ")\n";
        err.flush();
        return 2;
    }

    const TZtUDPS udps;
    QString localIP = parser.value(ifaceOpt).trimmed();
    if (localIP.isEmpty()) {
        const QStringList ips = udps.pcIPs();
        if (!ips.isEmpty())
            localIP = ips.first();
    }
    if (localIP.isEmpty()) {
        err << "No local IPv4 address; use --interface ADDR\n";
        err.flush();
        return 1;
    }

    TScanSession session;
    session.SetSelectedLocalIP(localIP);
    session.SetLocalIdentity(udps.pcIP(), udps.pcMAC());
    session.SetFullScan(parser.isSet(fullOpt));
    TScanOptions options;
    options.HidePhantomHostsARP = parser.isSet(hideArpOpt);
    options.DisableUPnP = parser.isSet(noUpnpOpt);
    session.SetOptions(options);

    QEventLoop loop;
    QObject::connect(&session, &TScanSession::completed, &loop, &QEventLoop::quit);
    const QString target = parser.positionalArguments().join(u' ');
    const TScanSession::TStartResult started = session.Start(target, preset->PingTimeout);
    if (started == TScanSession::TStartResult::InvalidTarget) {
        err << QString::fromUtf8("Błędne dane do skanowania!") << "\n";
        err.flush();
        return 2;
    }
    // Start() never completes a run from inside itself.
    loop.exec();

    const TComposedLog log = session.RenderLog(parser.isSet(macsOpt), parser.isSet(hideRandOpt));
    for (const TLogLine &line : log.lines)
        out << line.plainText() << "\n";
    out << "Hosts: " << log.lines.size() << "   " << session.ScanRangeText()
        << "   time: " << FormatElapsed(session.LastElapsedSeconds());
    if (log.HiddenRandomCount > 0)
        out << "   Randomized MACs hidden: " << log.HiddenRandomCount;
    out << "\n";
    out.flush();
    return 0;
}
