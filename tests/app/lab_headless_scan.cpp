// The console mode against the lab network (scanner 198.18.0.10).
#include "support/lab_hosts.h"

#include <QtTest>

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace {

const QString kNet = QStringLiteral("198.18.0.");
// Slowest lab host: .100 accepts on port 80 and never answers, so its HTTP
// probe spends 10 line reads of 300 ms; with the turbo ping (1 s), name
// lookups and the refused 8123 connect the whole run stays well under this.
constexpr qint64 kRunBoundMs = 20000;

struct TRun {
    int exitCode = -1;
    QString out;
    QString err;
    qint64 ms = 0;
    QMap<QString, QString> lines; // address -> printed line
    QString summary;
};

} // namespace

class LabHeadlessScan : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void firstScanAfterBootShowsMacs();
    void oneAddressSendsNothingBeyondIt();
    void fullScan();
    void hiddenAndSilent();
    void invalidTarget();
    void resultsThatCannotBeWritten();
    void longListUnderDescriptorLimit();

private:
    TRun Run(const QStringList &args, rlim_t descriptorLimit = 0);
    qint64 SsdpLogSize() const { return QFileInfo(m_ssdpLog).size(); }

    QString m_binary;
    QString m_ssdpLog;
    QString m_configHome; // the settings' folder of the next run; empty: the test home
    TRun m_firstAfterBoot;
    QStringList m_firstAfterBootRecords; // what that run left in its settings' folder
};

// descriptorLimit: the soft limit of open files the program starts with (0: inherited).
TRun LabHeadlessScan::Run(const QStringList &args, rlim_t descriptorLimit)
{
    TRun r;
    QProcess p;
    if (descriptorLimit > 0) {
        p.setChildProcessModifier([descriptorLimit] {
            rlimit l {};
            getrlimit(RLIMIT_NOFILE, &l);
            l.rlim_cur = qMin(descriptorLimit, l.rlim_max);
            setrlimit(RLIMIT_NOFILE, &l);
        });
    }
    if (!m_configHome.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_configHome);
        p.setProcessEnvironment(env);
    }
    QElapsedTimer t;
    t.start();
    // Today's output: without the device memory's marks (its own lab test
    // covers them), and nothing written to the test home's store.
    QStringList all = args;
    if (all.contains(QStringLiteral("--scan")))
        all << QStringLiteral("--no-memory");
    p.start(m_binary, all);
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
    }
    r.ms = t.elapsed();
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    for (const QString &line : r.out.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1String("Hosts: "))) {
            r.summary = line;
            continue;
        }
        // "[nnn] " then the address padded to 15 characters.
        r.lines.insert(line.mid(6, 15).trimmed(), line);
    }
    return r;
}

void LabHeadlessScan::initTestCase()
{
    const QString binDir = qEnvironmentVariable("VV_BINARY_DIR");
    m_binary = binDir + QLatin1String("/src/dovevezover");
    if (binDir.isEmpty() || !QFileInfo(m_binary).isExecutable())
        QSKIP("dovevezover is not built (VV_BINARY_DIR)");
    const QString prefix = qEnvironmentVariable("VV_LAB_PREFIX", QStringLiteral("vvlab"));
    m_ssdpLog = QStringLiteral("/run/%1/ssdp.log").arg(prefix);
    QVERIFY2(QFileInfo::exists(m_ssdpLog), qPrintable(m_ssdpLog));

    // The first scan of a machine that has just started: its neighbour
    // table is empty, and no uptime is stored.
    QVERIFY(FlushNeighbourTable());
    QTemporaryDir fresh;
    m_configHome = fresh.path();
    const TRun first = Run({"--scan", "--preset", "turbo", "--no-upnp", "--show-macs"});
    m_configHome.clear();
    QCOMPARE(first.exitCode, 0);
    m_firstAfterBoot = first;
    QDirIterator records(fresh.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (records.hasNext())
        m_firstAfterBootRecords << records.next();
}

// The MACs come from the ARP table as the run's own probes left it, so even
// the first scan since the system started shows every host's MAC, without
// a refresh of its own; the uptime record is left to the window.
void LabHeadlessScan::firstScanAfterBootShowsMacs()
{
    const TRun &r = m_firstAfterBoot;
    QVERIFY2(!r.err.contains(QStringLiteral("ARP cache")), qPrintable(r.err));
    QVERIFY2(m_firstAfterBootRecords.isEmpty(), qPrintable(m_firstAfterBootRecords.join(u' ')));
    for (const TLabHost &h : LabHosts()) {
        if (h.Host == 70)
            continue; // drops echo requests: an [ARP] row, shown after an automatic scan as well
        const QString line = r.lines.value(h.Ip());
        QVERIFY2(line.contains(u'[' + h.Mac() + u']'), qPrintable(h.Ip() + QStringLiteral(": ") + line));
    }
    QVERIFY2(r.lines.value(QStringLiteral("198.18.0.70")).contains(QStringLiteral("[00:14:22:00:00:70]")),
             qPrintable(r.out));
}

// A first scan of one address after the system started probes that address
// and no other: the neighbour table learns it alone, and its MAC is shown.
void LabHeadlessScan::oneAddressSendsNothingBeyondIt()
{
    QVERIFY(FlushNeighbourTable());
    QTemporaryDir fresh;
    m_configHome = fresh.path();
    const TRun r = Run({"--scan", "198.18.0.20", "--preset", "turbo", "--no-upnp", "--show-macs"});
    m_configHome.clear();
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.lines.value(kNet + "20").contains(QStringLiteral("[00:11:32:00:00:20]")), qPrintable(r.out));
    QCOMPARE(r.lines.size(), 1);
    QVERIFY2(!r.err.contains(QStringLiteral("ARP cache")), qPrintable(r.err));
    const QString table = NeighbourTable();
    for (const QString &line : table.split(u'\n', Qt::SkipEmptyParts)) {
        const QString address = line.section(u' ', 0, 0);
        QVERIFY2(!address.startsWith(kNet) || address == kNet + "20", qPrintable(table));
    }
    QVERIFY2(table.contains(kNet + "20 "), qPrintable(table));
}

void LabHeadlessScan::fullScan()
{
    const qint64 ssdpBefore = SsdpLogSize();
    const TRun r = Run({"--scan", "--preset", "turbo", "--show-macs"});
    QCOMPARE(r.exitCode, 0);
    qInfo().noquote() << r.out;
    QVERIFY2(r.ms < kRunBoundMs, qPrintable(QString::number(r.ms)));

    const QString rnd = QString::fromUtf8("Randomizowany MAC \u2013 brak wpisu w bazie (np Android)");
    struct {
        int host;
        QStringList parts; // in this order in the line
    } expect[] = {
        {7, {"no host name", "[5A:11:22:00:00:07]", "  [" + rnd + "]"}},
        // "nas" is shorter than four letters, so the web server's name stands in.
        {20, {"nginx [HTTP]", "[00:11:32:00:00:20]", "  [Synology"}},
        {40, {"Apache [HTTP]", "[00:0C:29:00:00:40]"}},
        {50, {"homeassistant [HA]", "[DC:A6:32:00:00:50]"}},
        {60, {"kitchen-speaker.local", "[00:17:88:00:00:60]"}},
        {70, {"no host name [ARP]", "[00:14:22:00:00:70]"}},
        {80, {"Lab Media Renderer", "[00:1D:BA:00:00:80]", "  [Lab Media Renderer / Lab Audio / LR-1"}},
    };
    for (const auto &e : expect) {
        const QString ip = kNet + QString::number(e.host);
        QVERIFY2(r.lines.contains(ip), qPrintable(ip + " missing"));
        const QString line = r.lines.value(ip);
        qsizetype at = 21;
        for (const QString &part : e.parts) {
            const qsizetype found = line.indexOf(part, at);
            QVERIFY2(found >= 0, qPrintable(line + " lacks " + part));
            at = found + part.size();
        }
    }
    // Only the Home Assistant server is marked (.90 serves another page on 8123).
    QCOMPARE(r.out.count(QStringLiteral("[HA]")), 1);
    // The stored name, not the address, and the first drawn line is [001].
    QVERIFY(!r.lines.value(kNet + "7").contains("AS_HOST"));
    QVERIFY(r.out.startsWith("[001] "));
    QVERIFY(r.summary.contains("scan range: 198.18.0.1 - 198.18.0.254"));
    QVERIFY(r.summary.startsWith(QStringLiteral("Hosts: %1 ").arg(r.lines.size())));
    // Every lab host is seen (the scanner is its own row too).
    for (int host : {1, 7, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 111})
        QVERIFY2(r.lines.contains(kNet + QString::number(host)), qPrintable(QString::number(host)));
    // The discovery really went out (so the check below means something).
    QVERIFY(SsdpLogSize() > ssdpBefore);
}

void LabHeadlessScan::hiddenAndSilent()
{
    const qint64 ssdpBefore = SsdpLogSize();
    const TRun r = Run({"--scan", "--preset", "turbo", "--no-upnp", "--hide-arp", "--hide-randomized"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.ms < kRunBoundMs, qPrintable(QString::number(r.ms)));
    QCOMPARE(SsdpLogSize(), ssdpBefore); // no M-SEARCH with --no-upnp
    QVERIFY(!r.lines.contains(kNet + "7"));  // randomized MAC hidden
    QVERIFY(!r.lines.contains(kNet + "10")); // so is the scanner's own (02:00:00:00:00:10)
    QVERIFY(!r.lines.contains(kNet + "70")); // no phantom rows
    QVERIFY(r.lines.contains(kNet + "20"));
    // Without UPnP .80 keeps its own name form.
    QVERIFY(!r.lines.value(kNet + "80").contains("Lab Media Renderer"));
    QVERIFY(r.summary.contains("Randomized MACs hidden: 2"));
    QVERIFY(!r.out.contains("[5A:11:22")); // no MACs without --show-macs
}

void LabHeadlessScan::invalidTarget()
{
    const qint64 ssdpBefore = SsdpLogSize();
    const TRun r = Run({"--scan", "198.18.0.300"});
    QCOMPARE(r.exitCode, 2);
    QVERIFY(r.err.contains(QString::fromUtf8("Błędne dane do skanowania!")));
    QVERIFY(r.out.isEmpty());
    QCOMPARE(SsdpLogSize(), ssdpBefore);
}

// A scan's text that does not reach standard output (a full disk) fails
// the run, as JSON and CSV do.
void LabHeadlessScan::resultsThatCannotBeWritten()
{
    QProcess p;
    p.setStandardOutputFile(QStringLiteral("/dev/full"));
    p.start(m_binary, {"--scan", "198.18.0.20", "--preset", "turbo", "--no-upnp", "--no-memory"});
    QVERIFY(p.waitForFinished(kRunBoundMs));
    QCOMPARE(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("The results could not be written to standard output.")), qPrintable(err));
}

void LabHeadlessScan::longListUnderDescriptorLimit()
{
    // 1,000 list entries (each lab address about four times) under the
    // common soft limit of 1,024 open files.
    QStringList list;
    for (int i = 0; i < 1000; ++i)
        list << kNet + QString::number(1 + i % 254);
    const TRun r = Run({"--scan", "--preset", "turbo", "--no-upnp", list.join(u',')}, 1024);
    QVERIFY2(r.exitCode == 0, qPrintable(QStringLiteral("exit %1: %2").arg(r.exitCode).arg(r.err.right(500))));
    QVERIFY2(r.ms < 60000, qPrintable(QString::number(r.ms)));
    QVERIFY(r.summary.contains("scan range: 0 - 0"));
    for (int host : {1, 7, 10, 20, 30, 40, 50, 60, 80, 90, 100})
        QVERIFY2(r.lines.contains(kNet + QString::number(host)), qPrintable(QString::number(host)));
    QVERIFY(!r.lines.contains(kNet + "70")); // drops echo requests; no ARP rows for a list
}

QTEST_GUILESS_MAIN(LabHeadlessScan)
#include "lab_headless_scan.moc"
