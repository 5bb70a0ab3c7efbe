#include "app/console_options.h"

#include "base/ipv4.h"
#include "reports/wake_on_lan.h"

#include <QCommandLineParser>

namespace {

QString PresetNames()
{
    QStringList names;
    for (const TSpeedPreset &p : SpeedPresets)
        names << QString::fromLatin1(p.CliName);
    return names.join(u'|');
}

// The options that only make sense with --scan.
const char *const kScanOnly[] = {"preset", "full", "show-macs", "hide-randomized", "hide-arp",
                                 "no-upnp", "interface"};

} // namespace

bool IsHeadlessInvocation(const QStringList &args)
{
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i].section(u'=', 0, 0);
        if (a == QLatin1String("--scan") || a == QLatin1String("--wake") || a == QLatin1String("--shares")
            || a == QLatin1String("--help") || a == QLatin1String("-h"))
            return true;
        for (const char *name : kScanOnly)
            if (a == QLatin1String("--") + QLatin1String(name))
                return true;
    }
    return false;
}

bool ParseConsoleOptions(const QStringList &args, TConsoleOptions &options, QString &error,
                         QString *helpText)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Do VE Vezover - console mode.\n"
        "Scans a local IPv4 network and prints one line per host, as the window's log shows it\n"
        "(without pictures; a Home Assistant server is marked [HA]), followed by a summary line.\n"
        "Reads and changes no window settings.\n"
        "Exit codes: 0 done, 1 a file or the system failed (--shares: nothing could be listed),\n"
        "2 bad usage or target."));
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
        QStringLiteral("Send a Wake-on-LAN magic packet to MAC (00:11:22:33:44:55 or "
                       "00-11-22-33-44-55) and exit."),
        QStringLiteral("MAC"));
    const QCommandLineOption sharesOpt(QStringLiteral("shares"),
        QStringLiteral("List the shared folders of the host at IP as a guest (up to three attempts, "
                       "about 7 s for a host that does not answer) and exit."),
        QStringLiteral("IP"));
    parser.addOptions({scanOpt, presetOpt, fullOpt, macsOpt, hideRandOpt, hideArpOpt, noUpnpOpt,
                       ifaceOpt, wakeOpt, sharesOpt});
    parser.addPositionalArgument(QStringLiteral("TARGET"),
                                 QStringLiteral("Scan target for --scan (may be empty)."),
                                 QStringLiteral("[TARGET]"));
    if (helpText)
        *helpText = parser.helpText();

    if (!parser.parse(args)) {
        error = parser.errorText();
        return false;
    }
    options = TConsoleOptions();
    if (parser.isSet(QStringLiteral("help")))
        return true;

    const bool scan = parser.isSet(scanOpt);
    const bool wake = parser.isSet(wakeOpt);
    const bool shares = parser.isSet(sharesOpt);
    if (int(scan) + int(wake) + int(shares) > 1) {
        error = QStringLiteral("--scan, --wake and --shares cannot be used together.");
        return false;
    }
    if (!scan) {
        for (const char *name : kScanOnly) {
            if (parser.isSet(QString::fromLatin1(name))) {
                error = QStringLiteral("--%1 goes with --scan.").arg(QLatin1String(name));
                return false;
            }
        }
        if (!parser.positionalArguments().isEmpty()) {
            error = QStringLiteral("A target goes with --scan: %1").arg(parser.positionalArguments().join(u' '));
            return false;
        }
    }

    if (shares) {
        options.Action = TConsoleOptions::TAction::Shares;
        options.SharesIP = parser.value(sharesOpt).trimmed();
        if (!IsValidIPv4(options.SharesIP)) {
            error = QStringLiteral("Invalid --shares address: %1 (expected an IPv4 address such as 192.168.1.20).")
                        .arg(parser.value(sharesOpt));
            return false;
        }
        return true;
    }
    if (wake) {
        options.Action = TConsoleOptions::TAction::Wake;
        options.WakeMac = parser.value(wakeOpt).trimmed();
        if (!IsMacAddressText(options.WakeMac)) {
            error = QStringLiteral("Invalid MAC address: %1 (expected six pairs of hexadecimal digits "
                                   "joined by \":\" or \"-\", such as 00:11:22:33:44:55).")
                        .arg(options.WakeMac);
            return false;
        }
        return true;
    }
    if (!scan) {
        error = QStringLiteral("Nothing to do: give --scan [TARGET], --wake MAC or --shares IP.");
        return false;
    }

    options.Action = TConsoleOptions::TAction::Scan;
    for (const TSpeedPreset &p : SpeedPresets)
        if (parser.value(presetOpt).compare(QLatin1String(p.CliName), Qt::CaseInsensitive) == 0)
            options.Preset = &p;
    if (!options.Preset) {
        error = QStringLiteral("Unknown preset: %1 (%2).").arg(parser.value(presetOpt), PresetNames());
        return false;
    }
    options.Interface = parser.value(ifaceOpt).trimmed();
    if (parser.isSet(ifaceOpt) && !IsValidIPv4(options.Interface)) {
        error = QStringLiteral("Invalid --interface: %1 (expected an IPv4 address such as 192.168.1.20).")
                    .arg(parser.value(ifaceOpt));
        return false;
    }
    options.Target = parser.positionalArguments().join(u' ');
    options.FullScan = parser.isSet(fullOpt);
    options.ShowMacs = parser.isSet(macsOpt);
    options.HideRandomized = parser.isSet(hideRandOpt);
    options.HideArp = parser.isSet(hideArpOpt);
    options.NoUpnp = parser.isSet(noUpnpOpt);
    return true;
}
