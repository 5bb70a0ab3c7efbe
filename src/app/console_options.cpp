/*
 * Reads the console mode's command line. IsHeadlessInvocation decides from the raw arguments
 * whether to run without the window. ParseConsoleOptions checks the options with
 * QCommandLineParser and fills a TConsoleOptions with one action. NonHostTargetAddress finds a
 * parsed scan target whose first octet is 0 or 224 and above. The parser checks in a fixed order:
 * exclusion of the actions, options that belong to another action, empty file names, the format,
 * the interface, and then the fields of the chosen action. Every failure leaves one message in
 * error and returns false.
 */
#include "app/console_options.h"

#include "base/ipv4.h"
#include "net/wake_on_lan.h"

#include <QCommandLineParser>

namespace {

// Joins each preset's CliName with "|". The help text and the unknown-preset error both use it, so
// they list the same presets as the table.
QString PresetNames()
{
    QStringList names;
    for (const TSpeedPreset &p : SpeedPresets)
        names << QString::fromLatin1(p.CliName);
    return names.join(u'|');
}

// The options that only make sense with --scan.
const QStringList kScanOnly = {QStringLiteral("preset"),   QStringLiteral("full"),
                               QStringLiteral("hide-arp"), QStringLiteral("no-upnp"),
                               QStringLiteral("save-scd"), QStringLiteral("no-memory"),
                               QStringLiteral("rate")};
// The options of the device memory's own actions as well.
const QStringList kMemoryToo = {QStringLiteral("interface"), QStringLiteral("db")};
// The options that print or save host rows: with --scan or --load-scd.
const QStringList kRowsOnly = {QStringLiteral("show-macs"), QStringLiteral("hide-randomized"),
                               QStringLiteral("save-htmx"), QStringLiteral("format")};

// Pairs each --format name with its output format; the names are matched without regard to case.
struct TFormatName {
    const char *Name;
    TOutputFormat Format;
};
constexpr TFormatName kFormats[] = {
    {"text", TOutputFormat::Text}, {"json", TOutputFormat::Json}, {"csv", TOutputFormat::Csv}};

} // namespace

// Skips args[0], the program itself. Returns true on -h or -v, or on any argument that starts with
// "--" other than a bare "--" or "--register" in any case. So "--scan" is headless, while
// "file.scd", "-x" and "--REGISTER" are not.
bool IsHeadlessInvocation(const QStringList &args)
{
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("-h") || a == QLatin1String("-v"))
            return true;
        // "--" alone ends the options; "--register" is the elevated
        // restart's, which starts the window.
        if (!a.startsWith(QLatin1String("--")) || a.size() == 2
            || a.compare(QLatin1String("--register"), Qt::CaseInsensitive) == 0)
            continue;
        return true;
    }
    return false;
}

// Without --scan, the options in kScanOnly, kMemoryToo and kRowsOnly are looked up by name, so
// each name in those lists must match one registered below. QCommandLineParser treats an
// unregistered name as never set.
bool ParseConsoleOptions(const QStringList &args, TConsoleOptions &options, QString &error,
                         QString *helpText)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Do VE Vezover - console mode.\n"
        "Scans a local IPv4 network and prints one line per host, as the window's log shows it\n"
        "(without pictures; a Home Assistant server is marked [HA]), followed by a summary line.\n"
        "The rows can be saved as scan data (.scd) and as an HTML report (.htmx), which the\n"
        "window opens; --load-scd prints a saved file's rows the same way.\n"
        "--format json or csv prints the hosts for scripts instead (see man dovevezover).\n"
        "Files are replaced as a whole: a failed save leaves an existing file as it was.\n"
        "Control characters in names are printed as \\xHH (text and csv).\n"
        "Reads no settings but the device memory's (remember_devices, devices_file) and changes\n"
        "none; probes no address beyond the target (MACs come from the ARP table as the scan's\n"
        "probes leave it).\n"
        "Each scan is remembered in the device memory (see --db): a host seen for the first time\n"
        "on its network is marked NEW, a device that moved \"was .23\", a label is shown in\n"
        "quotes, and a last line counts the known devices not seen this time. A store that\n"
        "fails costs only the memory: the scan is printed in full, with a message on stderr.\n"
        "Exit codes: 0 done, 1 a file or the system failed (--shares: nothing could be listed),\n"
        "2 bad usage or target (also an unknown option, an --interface of another computer,\n"
        "a multicast or broadcast target); a scan stopped by SIGINT (Ctrl+C) or SIGTERM prints\n"
        "the hosts found so far (json: \"stopped\": true) and exits 130 or 143.\n"
        "While a scan runs, a progress line goes to standard error when it is a terminal."));
    parser.addHelpOption();
    const QCommandLineOption versionOpt(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                                        QStringLiteral("Print the program's version and exit."));
    parser.addOption(versionOpt);
    const QCommandLineOption scanOpt(QStringLiteral("scan"), QStringLiteral(
        "Scan TARGET (positional; empty = the whole /24 of the interface). Forms: 192.168.1.100, "
        "105, 192.168.1.100-154, 100-154, 192.168.1.100,192.168.1.105, 100,102,105, "
        "10.1.0.0/20 (prefix 16 to 30), 10.1.0.1-10.1.3.254 (across octets). At most a /16; "
        "more than 254 addresses are swept first (ARP and ping) and only the hosts that answer "
        "are probed."));
    const QCommandLineOption rateOpt(QStringLiteral("rate"),
        QStringLiteral("With --scan of more than 254 addresses: send at most N packets a second "
                       "(%1 to %2). Default: %3.")
            .arg(MinSweepRate).arg(MaxSweepRate).arg(DefaultSweepRate),
        QStringLiteral("N"), QString::number(DefaultSweepRate));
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
        QStringLiteral("Local IPv4 address of this computer to scan from (default: the first local "
                       "address); with --label or --devices, the one whose network is meant."),
        QStringLiteral("addr"));
    const QCommandLineOption saveScdOpt(QStringLiteral("save-scd"),
        QStringLiteral("With --scan: save the scan's rows as scan data (UTF-8) to FILE."), QStringLiteral("FILE"));
    const QCommandLineOption saveHtmxOpt(QStringLiteral("save-htmx"),
        QStringLiteral("With --scan or --load-scd: save the rows as an HTML report to FILE."),
        QStringLiteral("FILE"));
    const QCommandLineOption loadScdOpt(QStringLiteral("load-scd"),
        QStringLiteral("Print the rows of the scan data file FILE as a scan prints them (lines of fewer "
                       "than five columns are skipped; no rows are added from the ARP table)."),
        QStringLiteral("FILE"));
    const QCommandLineOption wakeOpt(QStringLiteral("wake"),
        QStringLiteral("Send a Wake-on-LAN magic packet to MAC (00:11:22:33:44:55 or "
                       "00-11-22-33-44-55) and exit."),
        QStringLiteral("MAC"));
    const QCommandLineOption sharesOpt(QStringLiteral("shares"),
        QStringLiteral("List the shared folders of the host at IP as a guest (up to three attempts) and "
                       "exit. For a host that does not answer the message comes after about 7 s; the "
                       "program ends up to 3 s later, when the last attempt has ended."),
        QStringLiteral("IP"));
    const QCommandLineOption formatOpt(QStringLiteral("format"),
        QStringLiteral("With --scan or --load-scd: how the hosts are printed: text (the log's lines and a "
                       "summary; the default), json (one document: the run and its hosts) or csv (a header "
                       "line, then one line per host). UTF-8; only the results go to standard output."),
        QStringLiteral("text|json|csv"), QStringLiteral("text"));
    const QCommandLineOption dbOpt(QStringLiteral("db"),
        QStringLiteral("The device memory's file (default: the setting devices_file, else "
                       "$XDG_DATA_HOME/dovevezover/devices.sqlite)."),
        QStringLiteral("FILE"));
    const QCommandLineOption noMemoryOpt(QStringLiteral("no-memory"),
        QStringLiteral("With --scan: remember nothing of this scan and print it without the memory's "
                       "marks (as does the setting remember_devices=0)."));
    const QCommandLineOption labelOpt(QStringLiteral("label"),
        QStringLiteral("Name the device with this MAC (or, known by its address, this IP) on the "
                       "network of --interface with the positional TEXT; \"\" clears the name."),
        QStringLiteral("MAC|IP"));
    const QCommandLineOption devicesOpt(QStringLiteral("devices"),
        QStringLiteral("List the known devices of the network of --interface (with --format json "
                       "or csv for scripts)."));
    parser.addOptions({scanOpt, rateOpt, presetOpt, fullOpt, macsOpt, hideRandOpt, hideArpOpt, noUpnpOpt,
                       ifaceOpt, saveScdOpt, saveHtmxOpt, loadScdOpt, formatOpt, wakeOpt, sharesOpt,
                       dbOpt, noMemoryOpt, labelOpt, devicesOpt});
    parser.addPositionalArgument(QStringLiteral("TARGET"),
                                 QStringLiteral("Scan target for --scan (may be empty); the label's TEXT "
                                                "for --label."),
                                 QStringLiteral("[TARGET]"));
    // Taken before parsing, so the help text is there even when parse fails.
    if (helpText)
        *helpText = parser.helpText();

    // parse fails on an unknown option or a missing option value; errorText holds the parser's own
    // message.
    if (!parser.parse(args)) {
        error = parser.errorText();
        return false;
    }
    // Starts from a fresh TConsoleOptions, so nothing from an earlier call survives. For help, it
    // returns with Action left at its default.
    options = TConsoleOptions();
    // --help-all (which addHelpOption lists too) has nothing more to tell
    // here: the console mode takes none of the GUI library's options.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")))
        return true;
    // Version is checked before any other rule, so "-v --scan --wake X" prints the version instead
    // of the exclusion error.
    if (parser.isSet(versionOpt)) {
        options.Action = TConsoleOptions::TAction::Version;
        return true;
    }

    const bool scan = parser.isSet(scanOpt);
    const bool wake = parser.isSet(wakeOpt);
    const bool load = parser.isSet(loadScdOpt);
    const bool shares = parser.isSet(sharesOpt);
    const bool label = parser.isSet(labelOpt);
    const bool devices = parser.isSet(devicesOpt);
    // Counts the six actions. More than one is refused here; none at all is refused later, after
    // the checks of misplaced options, with the "Nothing to do" message.
    if (int(scan) + int(wake) + int(load) + int(shares) + int(label) + int(devices) > 1) {
        error = QStringLiteral("--scan, --load-scd, --wake, --shares, --label and --devices cannot be used together.");
        return false;
    }
    // These checks run only without --scan. Each options list is allowed only with its own
    // actions, so "--wake X --full" fails, while "--load-scd a.scd --show-macs" passes.
    if (!scan) {
        for (const QString &name : kScanOnly) {
            if (parser.isSet(name)) {
                error = QStringLiteral("--%1 goes with --scan.").arg(name);
                return false;
            }
        }
        if (!label && !devices) {
            for (const QString &name : kMemoryToo) {
                if (parser.isSet(name)) {
                    error = QStringLiteral("--%1 goes with --scan, --label or --devices.").arg(name);
                    return false;
                }
            }
        }
        if (!load) {
            for (const QString &name : kRowsOnly) {
                // --devices prints in any of the forms too.
                if (devices && name == QLatin1String("format"))
                    continue;
                if (parser.isSet(name)) {
                    error = QStringLiteral("--%1 goes with --scan or --load-scd.").arg(name);
                    return false;
                }
            }
        }
        // A positional argument is kept only with --scan, as the target, or with --label, as the
        // text.
        if (!label && !parser.positionalArguments().isEmpty()) {
            error = QStringLiteral("A target goes with --scan: %1").arg(parser.positionalArguments().join(u' '));
            return false;
        }
    }
    // A file option given with an empty name is a mistake, not "no file".
    for (const QCommandLineOption *file : {&saveScdOpt, &saveHtmxOpt, &loadScdOpt, &dbOpt}) {
        if (parser.isSet(*file) && parser.value(*file).isEmpty()) {
            // Each file option has one name, so names().first() gives the option's long name for
            // the message.
            error = QStringLiteral("--%1 needs a file name.").arg(file->names().first());
            return false;
        }
    }
    if (parser.isSet(formatOpt)) {
        // Trimmed and matched without regard to case, so " JSON " selects Json. The names are
        // distinct, so at most one entry matches.
        const QString name = parser.value(formatOpt).trimmed();
        bool known = false;
        for (const TFormatName &f : kFormats) {
            if (name.compare(QLatin1String(f.Name), Qt::CaseInsensitive) == 0) {
                options.Format = f.Format;
                known = true;
            }
        }
        if (!known) {
            error = QStringLiteral("Unknown format: %1 (text|json|csv).").arg(parser.value(formatOpt));
            return false;
        }
    }
    // These fields are filled for every action. The checks above have already refused them with
    // actions they don't belong to.
    options.DbFile = parser.value(dbOpt);
    options.NoMemory = parser.isSet(noMemoryOpt);
    options.Interface = parser.value(ifaceOpt).trimmed();
    // Checked only when the option is given; otherwise Interface stays empty.
    if (parser.isSet(ifaceOpt) && !IsValidIPv4(options.Interface)) {
        error = QStringLiteral("Invalid --interface: %1 (expected an IPv4 address such as 192.168.1.20).")
                    .arg(parser.value(ifaceOpt));
        return false;
    }
    options.SaveScd = parser.value(saveScdOpt);
    options.SaveHtmx = parser.value(saveHtmxOpt);
    options.ShowMacs = parser.isSet(macsOpt);
    options.HideRandomized = parser.isSet(hideRandOpt);

    // The actions are exclusive by now, so this chain sets Action and its own fields for exactly
    // one of them. Scan is handled last.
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
        // Checked after trimming; the message shows the trimmed text.
        if (!IsMacAddressText(options.WakeMac)) {
            error = QStringLiteral("Invalid MAC address: %1 (expected six pairs of hexadecimal digits "
                                   "joined by \":\" or \"-\", such as 00:11:22:33:44:55).")
                        .arg(options.WakeMac);
            return false;
        }
        return true;
    }
    if (label) {
        options.Action = TConsoleOptions::TAction::Label;
        options.LabelDevice = parser.value(labelOpt).trimmed();
        // The device is a MAC or an IPv4 address, each checked by its own function.
        if (!IsMacAddressText(options.LabelDevice) && !IsValidIPv4(options.LabelDevice)) {
            error = QStringLiteral("Invalid --label device: %1 (expected a MAC such as 00:11:22:33:44:55 "
                                   "or an IPv4 address).")
                        .arg(parser.value(labelOpt));
            return false;
        }
        // An empty argument still counts as one TEXT, so --label X "" clears the label.
        if (parser.positionalArguments().size() != 1) {
            error = QStringLiteral("--label needs exactly one TEXT (\"\" clears the label).");
            return false;
        }
        options.LabelText = parser.positionalArguments().first();
        return true;
    }
    if (devices) {
        options.Action = TConsoleOptions::TAction::Devices;
        return true;
    }
    if (load) {
        options.Action = TConsoleOptions::TAction::LoadScanData;
        options.LoadScd = parser.value(loadScdOpt);
        return true;
    }
    // Reached only when none of the six actions was given.
    if (!scan) {
        error = QStringLiteral("Nothing to do: give --scan [TARGET], --load-scd FILE, --wake MAC, --shares IP, "
                               "--label MAC|IP TEXT or --devices.");
        return false;
    }

    options.Action = TConsoleOptions::TAction::Scan;
    // The loop has no break, and the last matching preset is kept. --preset defaults to "fast", so
    // Preset stays null only for an unknown name. The pointer refers into SpeedPresets itself.
    for (const TSpeedPreset &p : SpeedPresets)
        if (parser.value(presetOpt).compare(QLatin1String(p.CliName), Qt::CaseInsensitive) == 0)
            options.Preset = &p;
    if (!options.Preset) {
        error = QStringLiteral("Unknown preset: %1 (%2).").arg(parser.value(presetOpt), PresetNames());
        return false;
    }
    // Several positional arguments are joined with spaces into one target. No positional argument
    // gives an empty target, which the help describes as the interface's whole /24.
    options.Target = parser.positionalArguments().join(u' ');
    options.FullScan = parser.isSet(fullOpt);
    options.HideArp = parser.isSet(hideArpOpt);
    options.NoUpnp = parser.isSet(noUpnpOpt);
    // Set only when given, so Rate otherwise keeps the TConsoleOptions default. "abc", "3.5" or a
    // value outside MinSweepRate to MaxSweepRate is refused.
    if (parser.isSet(rateOpt)) {
        int rate = 0;
        if (!ParseWholeNumber(parser.value(rateOpt).trimmed(), rate) || rate < MinSweepRate
            || rate > MaxSweepRate) {
            error = QStringLiteral("Invalid --rate: %1 (a whole number of packets a second, %2 to %3).")
                        .arg(parser.value(rateOpt)).arg(MinSweepRate).arg(MaxSweepRate);
            return false;
        }
        options.Rate = rate;
    }
    return true;
}

namespace {

bool IsHostClass(const QString &address)
{
    quint32 value = 0;
    if (!IPv4Value(address, value))
        return true; // not a full address: nothing to tell from it
    const quint32 first = value >> 24;
    return first != 0 && first < 224;
}

} // namespace

// Returns the first address of the target that fails IsHostClass, or an empty string when none
// does. A range is checked by its first address, made by appending IPstart to singleIP. A wide
// target is checked by its First and Last values, and a list by each of its entries. Auto and
// invalid targets give an empty string.
QString NonHostTargetAddress(const TScanInput &target)
{
    switch (target.ipScanMode) {
    case ipsSingle:
        return IsHostClass(target.singleIP) ? QString() : target.singleIP;
    case ipsRange: {
        const QString first = target.singleIP + QString::number(target.IPstart);
        return IsHostClass(first) ? QString() : first;
    }
    case ipsWide:
        for (const quint32 v : {target.First, target.Last})
            if (!IsHostClass(IPv4Text(v)))
                return IPv4Text(v);
        return {};
    case ipsList:
        for (const QString &a : target.IPlist)
            if (!IsHostClass(a))
                return a;
        return {};
    case ipsAuto:
    case ipsInvalid:
        break;
    }
    return {};
}
