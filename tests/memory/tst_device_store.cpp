/*
 * Checks the device memory that each run is marked against, using a fresh SQLite file in a new
 * folder for every test. A test opens a TDeviceStore and records runs with RecordRun. RecordRun
 * fills TRunMarks with each host's New flag, previous address and label, and with the known
 * devices that were scanned but did not answer. PreviewMarks gives the same marks without
 * recording a run. SetLabel and Forget find a device by MAC or by address, and Devices returns a
 * network's history strip. Count opens a connection of its own to read the tables directly. A
 * failed Open leaves the store closed, and later calls fail.
 */
#include "memory/device_store.h"
#include "memory/history_page.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

// The device memory: what a run is told (new, moved, gone), labels, the
// networks kept apart, and a file that is damaged, locked, old or not
// writable never costs more than the run's memory.
class TstDeviceStore : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test and gives it a new empty folder.
    void init();
    void firstRunNewSecondNot();
    void movedDeviceKeepsLabelAndTellsWhere();
    void goneOnlyWithinScannedAddresses();
    void changingMacIsKnownByAddress();
    void networksKeptApart();
    void labelsSetClearForget();
    void labelBeforeSeen();
    void hostileTextsStoredVerbatim();
    void migratesFromFirstVersion();
    void damagedFileSetAside();
    void unusablePlaces_data();
    void unusablePlaces();
    void privateFiles();
    void twoWritersLoseNoRun();
    void lockedPastTimeOut();
    void oldHistoryPruned();
    void historyStrip();
    void historyPageEscapes();

private:
    // The store sits in a subfolder that does not exist yet, so Open must make it.
    QString Path() const { return m_dir->filePath(QStringLiteral("mem/devices.sqlite")); }
    // Runs recorded without a time count as taken now, which keeps them clear of pruning.
    static TRunRecord Run(const QList<TSeenHost> &hosts, const QDateTime &at = QDateTime::currentDateTime());
    static TSeenHost Host(const QString &ip, const QString &mac, const QString &name = QString());
    // Gives -1 when the file cannot be opened or the query yields no row, so a failed check never
    // matches a real count.
    qint64 Count(const QString &sql);

    // Replacing it in init removes the previous test's folder with its files.
    std::unique_ptr<QTemporaryDir> m_dir;
    // A network is a /24 prefix together with its router's MAC.
    TNetworkKey m_home{QStringLiteral("192.168.1.0/24"), QStringLiteral("00:11:22:33:44:55")};
};

TRunRecord TstDeviceStore::Run(const QList<TSeenHost> &hosts, const QDateTime &at)
{
    TRunRecord r;
    r.Started = at;
    r.Interface = QStringLiteral("192.168.1.10");
    r.Target = QStringLiteral("192.168.1.1 - 192.168.1.254");
    r.Preset = QStringLiteral("normal");
    r.AddressesScanned = 254;
    // Every address .1 to .254 is scanned, packed high byte first: .5 gives 0xC0A80105. A known
    // device missing from the hosts therefore counts as gone unless a test narrows Scanned.
    for (quint32 i = 1; i <= 254; ++i)
        r.Scanned << ((192u << 24) | (168u << 16) | (1u << 8) | i);
    r.Hosts = hosts;
    return r;
}

TSeenHost TstDeviceStore::Host(const QString &ip, const QString &mac, const QString &name)
{
    TSeenHost h;
    h.Address = ip;
    h.MAC = mac;
    h.Name = name;
    return h;
}

qint64 TstDeviceStore::Count(const QString &sql)
{
    qint64 n = -1;
    {
        // A named connection apart from the store's reads the file as another program would.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(Path());
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                n = q.value(0).toLongLong();
        }
    }
    // The handle went out of scope with the inner block, because removing a connection still in
    // use leaves it open.
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return n;
}

void TstDeviceStore::init()
{
    // A new folder per test, so no test sees another's store.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TstDeviceStore::firstRunNewSecondNot()
{
    TDeviceStore store;
    QString error;
    QVERIFY2(store.Open(Path(), &error), qPrintable(error));
    // The printer has no MAC, so the store must know it by its address.
    const QList<TSeenHost> hosts{Host("192.168.1.1", "00:11:22:33:44:55", "router"),
                                 Host("192.168.1.20", "", "printer"),
                                 Host("192.168.1.30", "00:AA:BB:CC:DD:EE")};
    TRunMarks marks;
    QVERIFY2(store.RecordRun(m_home, Run(hosts), marks, &error), qPrintable(error));
    QCOMPARE(marks.Hosts.size(), 3);
    for (const THostMark &m : marks.Hosts) {
        QVERIFY(m.New);
        QVERIFY(m.PreviousAddress.isEmpty());
        // Even a new device gets a first-seen time, taken from this run.
        QVERIFY(m.FirstSeen.isValid());
    }
    // Nothing was known before, so nothing can be gone.
    QVERIFY(marks.Gone.isEmpty());

    QVERIFY(store.RecordRun(m_home, Run(hosts), marks, &error));
    for (const THostMark &m : marks.Hosts)
        QVERIFY(!m.New);
    QVERIFY(marks.Gone.isEmpty());
    // MarkFor finds a mark by address and finds nothing for an address absent from the run.
    QVERIFY(marks.MarkFor("192.168.1.20"));
    QVERIFY(!marks.MarkFor("192.168.1.21"));

    // A MAC never seen before is new, whatever address it has.
    QVERIFY(store.RecordRun(m_home, Run({Host("192.168.1.1", "00:11:22:33:44:55"), Host("192.168.1.40", "00:AA:BB:CC:DD:01")}),
                            marks, &error));
    QVERIFY(!marks.Hosts[0].New);
    QVERIFY(marks.Hosts[1].New);

    TDeviceHistory history;
    QVERIFY(store.Devices(m_home, history, &error));
    // Four devices: the router, the printer, .30 and the new .40.
    QCOMPARE(history.Devices.size(), 4);
    QCOMPARE(history.Devices[0].LastAddress, QStringLiteral("192.168.1.1"));
    QCOMPARE(history.Devices[0].RunsSeen, 3);
    // The router's name is kept from the first run, though the third run gave none.
    QCOMPARE(history.Devices[0].LastName, QStringLiteral("router"));
    QCOMPARE(history.Devices[1].MAC, QString()); // known by its address
    // The printer was in the first two runs only.
    QCOMPARE(history.Devices[1].RunsSeen, 2);
}

void TstDeviceStore::movedDeviceKeepsLabelAndTellsWhere()
{
    TDeviceStore store;
    QVERIFY(store.Open(Path()));
    TRunMarks marks;
    QVERIFY(store.RecordRun(m_home, Run({Host("192.168.1.23", "00:AA:BB:CC:DD:EE", "nas")}), marks));
    // The MAC is given with dashes and small letters, yet it still names the device stored with
    // colons and capitals.
    QVERIFY(store.SetLabel(m_home, "00-aa-bb-cc-dd-ee", "Attic NAS"));
    QVERIFY(store.RecordRun(m_home, Run({Host("192.168.1.57", "00:AA:BB:CC:DD:EE", "nas")}), marks));
    QCOMPARE(marks.Hosts.size(), 1);
    QVERIFY(!marks.Hosts[0].New);
    QCOMPARE(marks.Hosts[0].PreviousAddress, QStringLiteral("192.168.1.23"));
    QCOMPARE(marks.Hosts[0].Label, QStringLiteral("Attic NAS"));
    // Within the same 192.168.1 prefix only the last part is shown; from another network the whole
    // old address is.
    QCOMPARE(WasText("192.168.1.57", marks.Hosts[0].PreviousAddress), QStringLiteral("was .23"));
    QCOMPARE(WasText("10.0.0.5", "192.168.1.23"), QStringLiteral("was 192.168.1.23"));
    QVERIFY(marks.Gone.isEmpty()); // it moved; it did not go

    // Seen where it was last time: no "was".
    QVERIFY(store.RecordRun(m_home, Run({Host("192.168.1.57", "00:AA:BB:CC:DD:EE")}), marks));
    QVERIFY(marks.Hosts[0].PreviousAddress.isEmpty());
    // The label by its current address names the same device.
    QVERIFY(store.SetLabel(m_home, "192.168.1.57", "NAS"));
    // Labelling by address replaces the label set by MAC, since both name one device.
    QVERIFY(store.RecordRun(m_home, Run({Host("192.168.1.57", "00:AA:BB:CC:DD:EE")}), marks));
    QCOMPARE(marks.Hosts[0].Label, QStringLiteral("NAS"));
}

void TstDeviceStore::goneOnlyWithinScannedAddresses()
{
    TDeviceStore store;
    QVERIFY(store.Open(Path()));
    TRunMarks marks;
    // .6 has no MAC, and .200 lies outside the narrowed scan below.
    QVERIFY(store.RecordRun(m_home, Run({Host("192.168.1.5", "00:AA:00:00:00:05", "tv"), Host("192.168.1.6", ""),
                                         Host("192.168.1.200", "00:AA:00:00:00:C8")}),
                            marks));
    QVERIFY(store.SetLabel(m_home, "192.168.1.6", "doorbell"));
    TRunRecord partial = Run({});
    // Only .5 and .6 are scanned this time, and no host answers.
    partial.Scanned = {(192u << 24) | (168u << 16) | (1u << 8) | 5u, (192u << 24) | (168u << 16) | (1u << 8) | 6u};
    QVERIFY(store.RecordRun(m_home, partial, marks));
    QCOMPARE(marks.Gone.size(), 2); // .200 was not scanned this time
    QCOMPARE(marks.Gone[0].MAC, QStringLiteral("00:AA:00:00:00:05"));
    QCOMPARE(marks.Gone[0].LastAddress, QStringLiteral("192.168.1.5"));
    QCOMPARE(marks.Gone[0].LastName, QStringLiteral("tv"));
    QVERIFY(marks.Gone[0].LastSeen.isValid());
    // The device known by address is listed gone with an empty MAC and keeps its label.
    QCOMPARE(marks.Gone[1].MAC, QString());
    QCOMPARE(marks.Gone[1].Label, QStringLiteral("doorbell"));

    // A preview tells the same without recording.
    TRunMarks preview;
    // Here .5 answers under a full scan, so the two gone are .6 and .200.
    QVERIFY(store.PreviewMarks(m_home, Run({Host("192.168.1.5", "00:AA:00:00:00:05")}), preview));
    QCOMPARE(preview.Gone.size(), 2);
    // Two runs are stored; the preview added none.
    QCOMPARE(Count("SELECT count(*) FROM runs"), 2);
}

void TstDeviceStore::changingMacIsKnownByAddress()
{
    TDeviceStore store;
    QVERIFY(store.Open(Path()));
    TRunMarks marks;
    // 0x02 bit: a phone's private address, new each time.
    QVERIFY(store.RecordRun(m_home, Run({Host("192.168.1.77", "DA:A1:19:00:00:01")}), marks));
    QVERIFY(marks.Hosts[0].New);
    // Another changing MAC at the same address is taken as the same device, known by that address.
    QVERIFY(store.RecordRun(m_home, Run({Host("192.168.1.77", "DA:A1:19:00:00:02")}), marks));
    QVERIFY(!marks.Hosts[0].New);
    QVERIFY(marks.Hosts[0].PreviousAddress.isEmpty());
    // The same changing MAC at another address is another device.
    QVERIFY(store.RecordRun(m_home, Run({Host("192.168.1.78", "DA:A1:19:00:00:02")}), marks));
    QVERIFY(marks.Hosts[0].New);
    QVERIFY(marks.Hosts[0].PreviousAddress.isEmpty());
    // The device known at .77 is now gone, listed without a MAC.
    QCOMPARE(marks.Gone.size(), 1);
    QCOMPARE(marks.Gone[0].MAC, QString());
    QCOMPARE(marks.Gone[0].LastAddress, QStringLiteral("192.168.1.77"));
}

void TstDeviceStore::networksKeptApart()
{
    TDeviceStore store;
    QVERIFY(store.Open(Path()));
    const TNetworkKey office{QStringLiteral("192.168.1.0/24"), QStringLiteral("00:99:99:99:99:99")};
    // An empty router MAC means the router is not known.
    const TNetworkKey unknownRouter{QStringLiteral("192.168.1.0/24"), QString()};
    const TNetworkKey other{QStringLiteral("10.0.0.0/24"), QString()};
    TRunMarks marks;
    QVERIFY(store.RecordRun(m_home, Run({Host("192.168.1.5", "00:AA:00:00:00:05")}), marks));
    // Same /24, another router: another history, all new there.
    QVERIFY(store.RecordRun(office, Run({Host("192.168.1.5", "00:AA:00:00:00:05")}), marks));
    QVERIFY(marks.Hosts[0].New);
    // This label is set under the office network only.
    QVERIFY(store.SetLabel(office, "00:AA:00:00:00:05", "office printer"));
    QVERIFY(store.RecordRun(m_home, Run({Host("192.168.1.5", "00:AA:00:00:00:05")}), marks));
    QVERIFY(!marks.Hosts[0].New);
    // The office label does not reach the home network.
    QVERIFY(marks.Hosts[0].Label.isEmpty());
    // No router MAC this time: the /24's network used last (home).
    QVERIFY(store.PreviewMarks(unknownRouter, Run({Host("192.168.1.5", "00:AA:00:00:00:05")}), marks));
    QVERIFY(!marks.Hosts[0].New);
    QVERIFY(marks.Hosts[0].Label.isEmpty());
    // A MAC known at home is new on another prefix.
    QVERIFY(store.PreviewMarks(other, Run({Host("10.0.0.5", "00:AA:00:00:00:05")}), marks));
    QVERIFY(marks.Hosts[0].New);

    // A /24 first seen without its router adopts the router once it is known.
    const TNetworkKey lab{QStringLiteral("172.16.5.0/24"), QString()};
    const TNetworkKey labKnown{QStringLiteral("172.16.5.0/24"), QStringLiteral("00:77:77:77:77:77")};
    QVERIFY(store.RecordRun(lab, Run({Host("172.16.5.9", "00:AA:00:00:00:09")}), marks));
    QVERIFY(store.RecordRun(labKnown, Run({Host("172.16.5.9", "00:AA:00:00:00:09")}), marks));
    QVERIFY(!marks.Hosts[0].New);
    // Home, office and the lab make three: previews add no network, and the lab's routerless row
    // took on its router rather than a fourth row being made.
    QCOMPARE(Count("SELECT count(*) FROM networks"), 3);
}

void TstDeviceStore::labelsSetClearForget()
{
    TDeviceStore store;
    QVERIFY(store.Open(Path()));
    TRunMarks marks;
    QVERIFY(store.RecordRun(m_home, Run({Host("192.168.1.5", "00:AA:00:00:00:05"), Host("192.168.1.6", "")}), marks));
    QVERIFY(store.SetLabel(m_home, "192.168.1.6", "kettle"));
    // A MAC in small letters matches the stored one.
    QVERIFY(store.SetLabel(m_home, "00:aa:00:00:00:05", "tv"));
    // A second label replaces the first.
    QVERIFY(store.SetLabel(m_home, "00:aa:00:00:00:05", "big tv"));
    QVERIFY(store.PreviewMarks(m_home, Run({Host("192.168.1.5", "00:AA:00:00:00:05"), Host("192.168.1.6", "")}), marks));
    QCOMPARE(marks.Hosts[0].Label, QStringLiteral("big tv"));
    QCOMPARE(marks.Hosts[1].Label, QStringLiteral("kettle"));
    // An empty label clears it.
    QVERIFY(store.SetLabel(m_home, "192.168.1.6", QString()));
    QVERIFY(store.PreviewMarks(m_home, Run({Host("192.168.1.6", "")}), marks));
    QVERIFY(marks.Hosts[0].Label.isEmpty());
    QVERIFY(!marks.Hosts[0].New); // clearing a label keeps the device

    QVERIFY(store.Forget(m_home, "00:AA:00:00:00:05"));
    QVERIFY(store.Forget(m_home, "00:AA:00:00:00:05")); // already gone: fine
    QVERIFY(store.PreviewMarks(m_home, Run({Host("192.168.1.5", "00:AA:00:00:00:05")}), marks));
    QVERIFY(marks.Hosts[0].New);
    QVERIFY(marks.Hosts[0].Label.isEmpty());
    // Forgetting removes the device's sightings too.
    QCOMPARE(Count("SELECT count(*) FROM sightings s JOIN devices d ON d.id = s.device_id WHERE d.mac = '00:AA:00:00:00:05'"), 0);
    // Only the kettle's one sighting is left.
    QCOMPARE(Count("SELECT count(*) FROM sightings"), 1);
}

void TstDeviceStore::labelBeforeSeen()
{
    TDeviceStore store;
    QVERIFY(store.Open(Path()));
    // The device is labelled before any run has seen it.
    QVERIFY(store.SetLabel(m_home, "00:AA:00:00:00:42", "new camera"));
    TRunMarks marks;
    QVERIFY(store.RecordRun(m_home, Run({Host("192.168.1.42", "00:AA:00:00:00:42")}), marks));
    QVERIFY(marks.Hosts[0].New); // named, but first seen now
    QCOMPARE(marks.Hosts[0].Label, QStringLiteral("new camera"));
    // Never seen before, it cannot be gone.
    QVERIFY(marks.Gone.isEmpty());
    // A name set and cleared before the device was ever seen leaves nothing.
    QVERIFY(store.SetLabel(m_home, "192.168.1.99", "x"));
    QVERIFY(store.SetLabel(m_home, "192.168.1.99", ""));
    // Only the camera's row is left.
    QCOMPARE(Count("SELECT count(*) FROM devices"), 1);
    // A changing MAC that was never seen names nothing.
    QString error;
    QVERIFY(!store.SetLabel(m_home, "DA:00:00:00:00:01", "phone", &error));
    // The error names the store's file.
    QVERIFY(error.contains(Path()));
}

void TstDeviceStore::hostileTextsStoredVerbatim()
{
    TDeviceStore store;
    QVERIFY(store.Open(Path()));
    // The texts mix SQL, quotes, a Tab, a control character and markup, and must come back
    // unchanged.
    const QString name = QStringLiteral("x'); DROP TABLE devices; --\t\"<b>\x01");
    const QString label = QStringLiteral("'; DELETE FROM runs; -- <script>");
    TRunMarks marks;
    TSeenHost h = Host("192.168.1.9", "00:AA:00:00:00:09", name);
    h.Vendor = QStringLiteral("Robert'); DROP TABLE sightings;--");
    QVERIFY(store.RecordRun(m_home, Run({h}), marks));
    QVERIFY(store.SetLabel(m_home, "192.168.1.9", label));
    // An empty run makes .9 gone, so its name and label return through the gone list.
    QVERIFY(store.RecordRun(m_home, Run({}), marks));
    QCOMPARE(marks.Gone.size(), 1);
    QCOMPARE(marks.Gone[0].LastName, name);
    QCOMPARE(marks.Gone[0].Label, label);
    TDeviceHistory history;
    QVERIFY(store.Devices(m_home, history));
    QCOMPARE(history.Devices.size(), 1);
    QCOMPARE(history.Devices[0].LastName, name);
    // Both runs remain.
    QCOMPARE(Count("SELECT count(*) FROM runs"), 2);
}

void TstDeviceStore::migratesFromFirstVersion()
{
    // A file as the first version left it, with one device.
    QVERIFY(QDir().mkpath(QFileInfo(Path()).absolutePath()));
    {
        // The store is not open yet, so this connection alone writes a file at user_version 1
        // without the runs_by_time index.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v1"));
        db.setDatabaseName(Path());
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const char *sql : {
                 "CREATE TABLE networks (id INTEGER PRIMARY KEY, prefix TEXT NOT NULL,"
                 " router_mac TEXT NOT NULL DEFAULT '', last_used INTEGER NOT NULL DEFAULT 0,"
                 " UNIQUE (prefix, router_mac))",
                 "CREATE TABLE devices (id INTEGER PRIMARY KEY, network_id INTEGER NOT NULL,"
                 " identity TEXT NOT NULL, mac TEXT NOT NULL DEFAULT '', label TEXT,"
                 " first_seen INTEGER, last_seen INTEGER, last_address TEXT NOT NULL DEFAULT '',"
                 " last_name TEXT NOT NULL DEFAULT '', runs_seen INTEGER NOT NULL DEFAULT 0,"
                 " UNIQUE (network_id, identity))",
                 "CREATE TABLE runs (id INTEGER PRIMARY KEY, network_id INTEGER NOT NULL,"
                 " started INTEGER NOT NULL, interface TEXT NOT NULL, target TEXT NOT NULL,"
                 " preset TEXT NOT NULL, addresses INTEGER NOT NULL, hosts INTEGER NOT NULL)",
                 "CREATE TABLE sightings (run_id INTEGER NOT NULL, device_id INTEGER NOT NULL,"
                 " address TEXT NOT NULL, name TEXT NOT NULL, mac TEXT NOT NULL, vendor TEXT NOT NULL,"
                 " flags INTEGER NOT NULL, PRIMARY KEY (run_id, device_id)) WITHOUT ROWID",
                 "INSERT INTO networks VALUES (1, '192.168.1.0/24', '00:11:22:33:44:55', 1)",
                 "INSERT INTO devices VALUES (1, 1, 'mac:00:AA:00:00:00:05', '00:AA:00:00:00:05', 'old tv',"
                 " 1700000000000, 1700000000000, '192.168.1.5', 'tv', 1)",
                 "PRAGMA user_version=1"})
            QVERIFY2(q.exec(QString::fromLatin1(sql)), sql);
    }
    // Removed only after the block has ended, so no handle is in use.
    QSqlDatabase::removeDatabase(QStringLiteral("v1"));

    TDeviceStore store;
    QString error;
    QVERIFY2(store.Open(Path(), &error), qPrintable(error));
    // Opening upgrades the file to version 2 and adds the runs_by_time index.
    QCOMPARE(Count("PRAGMA user_version"), 2);
    QCOMPARE(Count("SELECT count(*) FROM sqlite_master WHERE name = 'runs_by_time'"), 1);
    TRunMarks marks;
    QVERIFY(store.RecordRun(m_home, Run({Host("192.168.1.5", "00:AA:00:00:00:05")}), marks));
    // The old device and its label survive the upgrade.
    QVERIFY(!marks.Hosts[0].New);
    QCOMPARE(marks.Hosts[0].Label, QStringLiteral("old tv"));

    // A file of a newer version is left alone.
    store.Close();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v9"));
        db.setDatabaseName(Path());
        QVERIFY(db.open());
        QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version=9"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("v9"));
    // A version above the store's own is refused, and the check below shows the file keeps it.
    QVERIFY(!store.Open(Path(), &error));
    QVERIFY(error.contains(QStringLiteral("newer version")));
    QCOMPARE(Count("PRAGMA user_version"), 9);
}

void TstDeviceStore::damagedFileSetAside()
{
    QVERIFY(QDir().mkpath(QFileInfo(Path()).absolutePath()));
    QFile junk(Path());
    QVERIFY(junk.open(QIODevice::WriteOnly));
    // 27 bytes repeated 200 times: 5,400 bytes that are no database.
    const QByteArray garbage = QByteArray("this is no database at all ").repeated(200);
    junk.write(garbage);
    junk.close();

    TDeviceStore store;
    QString error;
    // Open still succeeds: the damaged file is moved aside and a fresh store is made.
    QVERIFY2(store.Open(Path(), &error), qPrintable(error));
    QVERIFY(!store.SetAsideFile().isEmpty());
    // The moved file's name is the store's path, then .corrupt- and a suffix.
    QVERIFY(store.SetAsideFile().startsWith(Path() + QStringLiteral(".corrupt-")));
    QFile aside(store.SetAsideFile());
    QVERIFY(aside.open(QIODevice::ReadOnly));
    QCOMPARE(aside.readAll(), garbage); // kept as it was
    TRunMarks marks;
    QVERIFY(store.RecordRun(m_home, Run({Host("192.168.1.5", "00:AA:00:00:00:05")}), marks));
    // The fresh store knows nothing yet, so the device is new.
    QVERIFY(marks.Hosts[0].New);
}

void TstDeviceStore::unusablePlaces_data()
{
    QTest::addColumn<QString>("place");
    // Here the store's parent is a plain file; in the next row the store's own path is a folder.
    QTest::newRow("folder is a file") << QStringLiteral("afile/devices.sqlite");
    QTest::newRow("file is a folder") << QStringLiteral("adir");
}

void TstDeviceStore::unusablePlaces()
{
    QFETCH(QString, place);
    // Both the file and the folder are made for every row, so each row's place runs into one of
    // them.
    QFile f(m_dir->filePath("afile"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QVERIFY(QDir(m_dir->path()).mkdir("adir"));
    TDeviceStore store;
    QString error;
    QVERIFY(!store.Open(m_dir->filePath(place), &error));
    QVERIFY(error.contains(m_dir->filePath(place)));
    // A failed Open leaves the store closed, and the calls below fail without filling their
    // results.
    QVERIFY(!store.IsOpen());
    TRunMarks marks;
    QVERIFY(!store.RecordRun(m_home, Run({Host("192.168.1.5", "")}), marks, &error));
    QVERIFY(marks.Hosts.isEmpty());
    TDeviceHistory history;
    QVERIFY(!store.Devices(m_home, history, &error));
}

void TstDeviceStore::privateFiles()
{
    TDeviceStore store;
    QVERIFY(store.Open(Path()));
    TRunMarks marks;
    QVERIFY(store.RecordRun(m_home, Run({Host("192.168.1.5", "")}), marks));
    const auto own = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    // The folder grants nothing to group or others.
    QCOMPARE(QFileInfo(QFileInfo(Path()).absolutePath()).permissions() & ~own, QFileDevice::Permissions());
    // The file and its write-ahead log allow only reading and writing by the owner, not even
    // execute.
    for (const QString &f : {Path(), Path() + "-wal"})
        QCOMPARE(QFileInfo(f).permissions() & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                | QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::Permissions());
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mode"));
    db.setDatabaseName(Path());
    QVERIFY(db.open());
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
    // The store must have put the file in WAL mode, which is why the -wal file exists above.
    QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
    q.finish();
    db.close();
    // The handle is dropped after the query is finished and the connection closed, so removing it
    // finds nothing in use.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("mode"));
}

namespace {

// A thread with its own store on the shared file, recording 25 runs of 50 hosts each.
class TWriter : public QThread {
public:
    TWriter(const QString &path, const TNetworkKey &net, int base) : m_path(path), m_net(net), m_base(base) {}
    // Read by the test only after wait has returned.
    int Recorded = 0;
    // Set by a failed Open or by any failed record, the last such failure winning.
    QString Error;

protected:
    void run() override
    {
        TDeviceStore store;
        if (!store.Open(m_path, &Error))
            return;
        for (int i = 0; i < 25; ++i) {
            TRunRecord r;
            r.Started = QDateTime::currentDateTime();
            for (int h = 1; h <= 50; ++h) {
                TSeenHost s;
                s.Address = QStringLiteral("192.168.1.%1").arg(h);
                // The base as two decimal digits and the host as two hex digits: writer 1's host
                // 10 gives 00:AA:00:00:01:0a, so the two writers' MACs never coincide.
                s.MAC = QStringLiteral("00:AA:00:00:%1:%2").arg(m_base, 2, 10, QLatin1Char('0')).arg(h, 2, 16, QLatin1Char('0'));
                r.Hosts << s;
            }
            TRunMarks marks;
            if (store.RecordRun(m_net, r, marks, &Error))
                ++Recorded;
        }
    }

private:
    QString m_path;
    TNetworkKey m_net;
    int m_base;
};

} // namespace

void TstDeviceStore::twoWritersLoseNoRun()
{
    {
        TDeviceStore first; // the file and its schema exist before the race
        QVERIFY(first.Open(Path()));
    }
    TWriter a(Path(), m_home, 1), b(Path(), m_home, 2);
    a.start();
    b.start();
    QVERIFY(a.wait(60000));
    QVERIFY(b.wait(60000));
    QVERIFY2(a.Error.isEmpty(), qPrintable(a.Error));
    QVERIFY2(b.Error.isEmpty(), qPrintable(b.Error));
    // Every run of both writers is recorded, none lost to the other's lock.
    QCOMPARE(a.Recorded, 25);
    QCOMPARE(b.Recorded, 25);
    QCOMPARE(Count("SELECT count(*) FROM runs"), 50);
    // 50 hosts in each of 50 runs, one sighting each.
    QCOMPARE(Count("SELECT count(*) FROM sightings"), 50 * 50);
    // Both wrote to home, which stays a single network row.
    QCOMPARE(Count("SELECT count(*) FROM networks"), 1);
}

// Another program holding the write lock past the busy time-out costs this
// run its memory, with a message that names the file, and nothing else.
void TstDeviceStore::lockedPastTimeOut()
{
    TDeviceStore store;
    QVERIFY(store.Open(Path()));
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        other.setDatabaseName(Path());
        QVERIFY(other.open());
        QSqlQuery hold(other);
        // BEGIN IMMEDIATE takes the write lock at once and holds it until ROLLBACK.
        QVERIFY(hold.exec(QStringLiteral("BEGIN IMMEDIATE")));
        TRunMarks marks;
        QString error;
        QVERIFY(!store.RecordRun(m_home, Run({Host("192.168.1.5", "00:AA:00:00:00:05")}), marks, &error));
        // LastFault tells a busy file apart from other failures.
        QCOMPARE(store.LastFault(), TDeviceStore::TFault::Busy);
        QVERIFY2(error.contains(Path()) && error.contains(QStringLiteral("locked")), qPrintable(error));
        // A failed record leaves no marks at all.
        QVERIFY(marks.Hosts.isEmpty());
        QVERIFY(hold.exec(QStringLiteral("ROLLBACK")));
        // The lock gone, the next run is remembered (the first was not).
        QVERIFY(store.RecordRun(m_home, Run({Host("192.168.1.5", "00:AA:00:00:00:05")}), marks, &error));
        QVERIFY(marks.Hosts[0].New);
        hold.finish();
        // Query and connection are closed before the block ends, and the connection is removed
        // only after its handle is gone.
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
}

void TstDeviceStore::oldHistoryPruned()
{
    TDeviceStore store;
    QVERIFY(store.Open(Path()));
    // One day past the keep period, so this run is old enough to prune.
    const QDateTime old = QDateTime::currentDateTime().addDays(-(TDeviceStore::kKeepDays + 1));
    TRunMarks marks;
    QVERIFY(store.RecordRun(m_home, Run({Host("192.168.1.5", "00:AA:00:00:00:05"), Host("192.168.1.6", "00:AA:00:00:00:06"),
                                         Host("192.168.1.7", "00:AA:00:00:00:07")}, old),
                            marks));
    // .7 gets a label, which keeps its row from pruning.
    QVERIFY(store.SetLabel(m_home, "192.168.1.7", "named"));
    // Recording this run prunes runs older than kKeepDays, with their sightings.
    QVERIFY(store.RecordRun(m_home, Run({Host("192.168.1.5", "00:AA:00:00:00:05")}), marks));
    QCOMPARE(Count("SELECT count(*) FROM runs"), 1);
    QCOMPARE(Count("SELECT count(*) FROM sightings"), 1);
    // .6 unseen for over 400 days goes; the named .7 stays.
    QCOMPARE(Count("SELECT count(*) FROM devices"), 2);
    // runs_seen counts only kept runs, so the pruned run no longer counts for .5.
    QCOMPARE(Count("SELECT runs_seen FROM devices WHERE last_address = '192.168.1.5'"), 1);
    // The labelled device keeps its row, though none of its runs remain.
    QCOMPARE(Count("SELECT runs_seen FROM devices WHERE last_address = '192.168.1.7'"), 0);
}

void TstDeviceStore::historyStrip()
{
    TDeviceStore store;
    QVERIFY(store.Open(Path()));
    const QDateTime now = QDateTime::currentDateTime();
    TRunMarks marks;
    // The run from 40 days ago falls outside the strip, though it counts toward RunsSeen.
    QVERIFY(store.RecordRun(m_home, Run({Host("192.168.1.5", "00:AA:00:00:00:05")}, now.addDays(-40)), marks));
    QVERIFY(store.RecordRun(m_home, Run({Host("192.168.1.5", "00:AA:00:00:00:05"), Host("192.168.1.6", "")}, now.addSecs(-300)), marks));
    QVERIFY(store.RecordRun(m_home, Run({Host("192.168.1.6", "")}, now.addSecs(-200)), marks));
    QVERIFY(store.RecordRun(TNetworkKey{QStringLiteral("10.0.0.0/24"), {}}, Run({Host("10.0.0.6", "")}, now.addSecs(-150)), marks));
    QVERIFY(store.RecordRun(m_home, Run({Host("192.168.1.5", "00:AA:00:00:00:05"), Host("192.168.1.6", "")}, now.addSecs(-100)), marks));
    TDeviceHistory history;
    QVERIFY(store.Devices(m_home, history));
    QCOMPARE(history.Runs.size(), 3); // the run 40 days ago and the other network's are not in the strip
    QCOMPARE(history.Devices.size(), 2);
    // .5 missed the run at -200 seconds; its RunsSeen of 3 includes the run 40 days ago.
    QCOMPARE(history.Devices[0].Presence, QList<bool>({true, false, true}));
    QCOMPARE(history.Devices[0].RunsSeen, 3);
    // .6, with no MAC, is known by address across all three runs.
    QCOMPARE(history.Devices[1].Presence, QList<bool>({true, true, true}));

    TDeviceHistory none;
    // An unknown network still succeeds, with an empty history.
    QVERIFY(store.Devices(TNetworkKey{QStringLiteral("172.16.0.0/24"), {}}, none));
    QVERIFY(none.Devices.isEmpty());
}

void TstDeviceStore::historyPageEscapes()
{
    TDeviceHistory history;
    history.Network.Prefix = QStringLiteral("192.168.1.0/24");
    history.Runs = {QDateTime::currentDateTime()};
    TKnownDevice d;
    d.LastAddress = QStringLiteral("192.168.1.5");
    d.LastName = QStringLiteral("<script>alert(1)</script>");
    d.Label = QStringLiteral("\"><img src=x onerror=alert(2)>");
    d.Presence = {true};
    history.Devices << d;
    // Name and label both go into the page and must be escaped there.
    const QString page = DeviceHistoryHtml(history, QDateTime::currentDateTime());
    QVERIFY(!page.contains(QStringLiteral("<script>")));
    QVERIFY(!page.contains(QStringLiteral("<img")));
    // The name shows as escaped text rather than as markup.
    QVERIFY(page.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;")));
    QVERIFY(page.contains(QStringLiteral("class=\"s\"")));
}

QTEST_GUILESS_MAIN(TstDeviceStore)
#include "tst_device_store.moc"
