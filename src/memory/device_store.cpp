/*
 * Keeps a SQLite memory of networks, devices and runs. Open makes the default file private,
 * connects, brings the schema up step by step, and moves a damaged file aside to start afresh.
 * Each write (RecordRun, SetLabel, Forget) runs inside one BEGIN IMMEDIATE transaction through a
 * TWork. The TWork stops executing after its first failure and keeps the driver text and fault in
 * the store; End then commits or rolls back and turns the fault into the message. Within a
 * network, a device is keyed by an identity: "mac:" plus a fixed MAC, or "ip:" plus its address.
 */
#include "memory/device_store.h"

#include "base/host_row.h"
#include "memory/store_location.h"
#include "results/vendor_table.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace {

// The schema, one step per version: a file of version N gets steps N..end.
// Version 1 was the first; never change a step once shipped, add one.
const char *const kSchemaSteps[][6] = {
    // 1: networks, devices, runs and what each run saw.
    {"CREATE TABLE networks (id INTEGER PRIMARY KEY, prefix TEXT NOT NULL,"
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
     // Read by run (the history strip), so keyed by run: no row ids.
     "CREATE TABLE sightings (run_id INTEGER NOT NULL, device_id INTEGER NOT NULL,"
     " address TEXT NOT NULL, name TEXT NOT NULL, mac TEXT NOT NULL, vendor TEXT NOT NULL,"
     " flags INTEGER NOT NULL, PRIMARY KEY (run_id, device_id)) WITHOUT ROWID",
     nullptr, nullptr},
    // 2: the recent runs of a network and the pruning find their runs by time.
    {"CREATE INDEX runs_by_time ON runs (network_id, started)", "CREATE INDEX runs_started ON runs (started)",
     nullptr, nullptr, nullptr, nullptr},
};
constexpr int kSchemaVersion = int(sizeof kSchemaSteps / sizeof kSchemaSteps[0]);

// How long SQLite waits on another connection's lock before a statement fails as Busy; FaultText
// reports it in seconds.
constexpr int kBusyMs = 5000;
// SetLabel cuts labels to this many UTF-16 code units.
constexpr int kLabelMax = 256;
// The history page shows only runs newer than kHistoryDays, and at most kHistoryRuns of them.
constexpr int kHistoryDays = 30;
constexpr int kHistoryRuns = 100;

// Numbers the connection names, so each Connect in the process gets a name never used before,
// across all stores; being atomic, simultaneous Connect calls still get distinct numbers.
QAtomicInteger<quint64> g_connections;

// SQLite's primary result code of a failed statement.
int SqliteCode(const QSqlError &e)
{
    // The native code may be an extended result code, and masking the low byte gives the primary
    // one: 261 gives 5. Text that is not a number gives -1, which FaultOf maps to Other.
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xff) : -1;
}

TDeviceStore::TFault FaultOf(const QSqlError &e)
{
    // Groups primary codes into the faults the store acts on. Busy covers locks, Corrupt covers a
    // damaged or foreign file (which Open and End move aside), and Unwritable covers permission,
    // I/O, space and open errors; anything else is Other.
    switch (SqliteCode(e)) {
    case 5:  // SQLITE_BUSY
    case 6:  // SQLITE_LOCKED
        return TDeviceStore::TFault::Busy;
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        return TDeviceStore::TFault::Corrupt;
    case 8:  // SQLITE_READONLY
    case 10: // SQLITE_IOERR
    case 13: // SQLITE_FULL
    case 14: // SQLITE_CANTOPEN
    case 23: // SQLITE_AUTH
        return TDeviceStore::TFault::Unwritable;
    default:
        return TDeviceStore::TFault::Other;
    }
}

QString NormalMac(const QString &text)
{
    // Takes six hex pairs separated by ":" or "-" after trimming and upper-casing, so "
    // aa-bb-cc-dd-ee-ff " becomes "AA:BB:CC:DD:EE:FF"; each separator is matched on its own.
    static const QRegularExpression form(QStringLiteral("^[0-9A-F]{2}([:-][0-9A-F]{2}){5}$"));
    const QString up = text.trimmed().toUpper();
    if (!form.match(up).hasMatch())
        return {};
    QString mac = up;
    mac.replace(u'-', u':');
    // The all-zero and all-ones addresses name no device, so they count as an unknown MAC.
    if (mac == QLatin1String("00:00:00:00:00:00") || mac == QLatin1String("FF:FF:FF:FF:FF:FF"))
        return {};
    return mac;
}

// A device is its MAC when that is known and fixed; else its address.
QString IdentityOf(const QString &mac, const QString &address)
{
    // A MAC that IsRandomizedMac reports falls back to the address. The "mac:" and "ip:" prefixes
    // keep the two kinds of identity from colliding.
    const QString m = NormalMac(mac);
    if (!m.isEmpty() && !IsRandomizedMac(m))
        return QStringLiteral("mac:") + m;
    return QStringLiteral("ip:") + address.trimmed();
}

// Instants in UTC: a local time costs a time-zone look-up per value, and a
// run reads thousands; they are shown in local time.
QDateTime TimeOf(const QVariant &v)
{
    // NULL, as in first_seen of a device that was named but never seen, gives an invalid time.
    if (v.isNull())
        return {};
    return QDateTime::fromMSecsSinceEpoch(v.toLongLong(), Qt::UTC);
}

// Qt binds a null string as NULL; text columns take "" instead.
QVariant Text(const QString &s)
{
    // A null and an empty QString are therefore stored alike, as "".
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

QVariant TextOrNull(const QString &s)
{
    // The opposite for the label: an empty label is stored as NULL, which Prune and SetLabel test
    // for with IS NULL.
    return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
}

// One devices row as TWork::Devices reads it; ComputeMarks, Find, RecordRun and Devices work on
// these in memory.
struct TDeviceRow {
    qint64 Id = 0;
    QString Identity;
    QString MAC;
    QString Label;
    QDateTime FirstSeen;
    QDateTime LastSeen;
    QString LastAddress;
    QString LastName;
    int RunsSeen = 0;
};

// a.b.c.d as a number without a string made on the way (thousands per
// run); 0 for other text.
quint32 AddressKey(const QString &text)
{
    quint32 key = 0, part = 0;
    int parts = 0, digits = 0;
    for (const QChar c : text) {
        if (c.isDigit()) {
            part = part * 10 + quint32(c.unicode() - u'0');
            if (++digits > 3 || part > 255)
                return 0;
        } else if (c == u'.' && digits > 0 && parts < 3) {
            key = (key << 8) | part;
            part = 0;
            digits = 0;
            ++parts;
        } else {
            return 0;
        }
    }
    return parts == 3 && digits > 0 ? (key << 8) | part : 0;
}

bool ByAddress(const QString &a, const QString &b)
{
    const quint32 ka = AddressKey(a), kb = AddressKey(b);
    // Text that is no address has key 0 and sorts first; equal keys fall back to text order, so
    // the order stays strict.
    return ka != kb ? ka < kb : a < b;
}

} // namespace

// Connection is empty whenever the store is closed; IsOpen and Close test that.
struct TDeviceStore::TData {
    QString Connection;
    QString Detail; // the last failure as the driver told it

    // Passing false looks up the named connection without opening it.
    QSqlDatabase Db() const { return QSqlDatabase::database(Connection, false); }
};

TDeviceStore::TDeviceStore() : d(new TData) {}

TDeviceStore::~TDeviceStore()
{
    Close();
    delete d;
}

bool TDeviceStore::IsOpen() const
{
    return !d->Connection.isEmpty() && d->Db().isOpen();
}

void TDeviceStore::Close()
{
    if (d->Connection.isEmpty())
        return;
    {
        // The handle has to go out of scope before removeDatabase, or Qt reports the connection as
        // still in use.
        QSqlDatabase db = QSqlDatabase::database(d->Connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(d->Connection);
    d->Connection.clear();
}

namespace {

// Runs a statement; on failure keeps the driver's text and the fault.
bool Run(QSqlQuery &q, QString &detail, TDeviceStore::TFault &fault)
{
    // Keeps the failure's driver text and fault; the caller decides whether to report them.
    if (q.exec())
        return true;
    detail = q.lastError().text();
    fault = FaultOf(q.lastError());
    return false;
}

bool RunText(const QSqlDatabase &db, const QString &sql, QString &detail, TDeviceStore::TFault &fault)
{
    QSqlQuery q(db);
    if (!q.prepare(sql)) {
        detail = q.lastError().text();
        fault = FaultOf(q.lastError());
        return false;
    }
    return Run(q, detail, fault);
}

} // namespace

bool TDeviceStore::Open(const QString &path, QString *error)
{
    // Opening again closes the previous connection and clears the last fault, detail and set-aside
    // path.
    Close();
    m_path = QFileInfo(path).absoluteFilePath();
    m_setAside.clear();
    m_fault = TFault::None;
    d->Detail.clear();

    // Each failure closes the connection, so IsOpen is false after a failed Open, and the error
    // names the absolute path.
    auto fail = [&](TFault fault, const QString &why) {
        Close();
        m_fault = fault;
        if (error)
            *error = QStringLiteral("The device memory %1 cannot be used: %2").arg(m_path, why);
        return false;
    };

    // A map of the network: the folder and the file are the user's alone.
    const QFileInfo info(m_path);
    const QString folder = info.absolutePath();
    if (!QFileInfo::exists(folder)) {
        // A folder made here can be read, written and entered by its owner only.
        if (!QDir().mkpath(folder))
            return fail(TFault::Unwritable, QStringLiteral("its folder cannot be made"));
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // The program's own folder and file are made private again should
    // something have opened them up; a file the user chose is left as it is.
    if (m_path == QFileInfo(DefaultDeviceStorePath()).absoluteFilePath()) {
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (info.isFile())
            QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // A folder or other non-file at the path is refused before SQLite sees it.
    if (info.exists() && !info.isFile()) {
        return fail(TFault::Unwritable, QStringLiteral("it is not a file"));
    }
    TFault fault = TFault::None;
    // Only a Corrupt fault gets a second try, in which the file is renamed away and a fresh one
    // made; a busy or unwritable file is left in place.
    if (Connect(fault))
        return true;
    if (fault != TFault::Corrupt)
        return fail(fault, d->Detail);
    if (!MoveAside())
        return fail(TFault::Corrupt, QStringLiteral("it is damaged and could not be moved aside"));
    if (Connect(fault))
        return true;
    return fail(fault, d->Detail);
}

bool TDeviceStore::Connect(TFault &fault)
{
    // NewOnly never truncates an existing file; a new store starts out readable and writable by
    // its owner only.
    if (!QFileInfo::exists(m_path)) {
        QFile file(m_path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            fault = TFault::Unwritable;
            d->Detail = file.errorString();
            return false;
        }
        file.close();
    }
    // Each Connect uses a new connection name, since Close removes the old one.
    d->Connection = QStringLiteral("vvdevices-%1").arg(++g_connections);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d->Connection);
        db.setDatabaseName(m_path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyMs));
        if (!db.open()) {
            d->Detail = db.lastError().text();
            // An open that fails for a reason outside the known groups counts as Unwritable, so
            // Open does not treat it as damage and move the file.
            fault = FaultOf(db.lastError()) == TFault::Other ? TFault::Unwritable : FaultOf(db.lastError());
            return false;
        }
    }
    // The schema check is the first real read of the file, so a file that is no database fails
    // there as Corrupt.
    return PrepareSchema(fault);
}

// A file that is no database, or a damaged one, is kept for the user under
// another name, never deleted; the next Connect() starts a fresh one.
bool TDeviceStore::MoveAside()
{
    Close();
    const QString aside = m_path + QStringLiteral(".corrupt-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    if (!QFile::rename(m_path, aside))
        return false;
    for (const char *suffix : {"-wal", "-shm"}) {
        const QString side = m_path + QLatin1String(suffix);
        if (QFileInfo::exists(side))
            QFile::rename(side, aside + QLatin1String(suffix));
    }
    m_setAside = aside;
    return true;
}

bool TDeviceStore::PrepareSchema(TFault &fault)
{
    const QSqlDatabase db = d->Db();
    QString &detail = d->Detail;
    // Reading the header tells a file that is no database at once.
    QSqlQuery version(db);
    if (!version.prepare(QStringLiteral("PRAGMA user_version"))) {
        detail = version.lastError().text();
        fault = FaultOf(version.lastError());
        return false;
    }
    if (!Run(version, detail, fault))
        return false;
    // A new, empty file reads version 0, which runs every step.
    int current = version.next() ? version.value(0).toInt() : 0;
    version.finish();
    if (!RunText(db, QStringLiteral("SELECT count(*) FROM sqlite_master"), detail, fault))
        return false;
    // A file of a newer schema is reported as Other, so Open neither changes it nor moves it
    // aside.
    if (current > kSchemaVersion) {
        fault = TFault::Other;
        detail = QStringLiteral("it was made by a newer version of the program");
        return false;
    }
    if (!RunText(db, QStringLiteral("PRAGMA journal_mode=WAL"), detail, fault)
        || !RunText(db, QStringLiteral("PRAGMA synchronous=NORMAL"), detail, fault))
        return false;
    // Already up to date: no write lock is taken.
    if (current == kSchemaVersion)
        return true;
    // BEGIN IMMEDIATE takes the write lock at once, so two programs cannot run the steps together;
    // the busy timeout makes the second one wait.
    if (!RunText(db, QStringLiteral("BEGIN IMMEDIATE"), detail, fault))
        return false;
    // Another program may have brought it up to date while this one waited.
    TFault ignored;
    QString ignoredText;
    QSqlQuery again(db);
    if (!again.prepare(QStringLiteral("PRAGMA user_version")) || !Run(again, detail, fault)) {
        RunText(db, QStringLiteral("ROLLBACK"), ignoredText, ignored);
        // When prepare fails, Run never ran, so the fault is taken from the query here.
        if (fault == TFault::None)
            fault = FaultOf(again.lastError());
        return false;
    }
    current = again.next() ? again.value(0).toInt() : 0;
    again.finish();
    if (current >= kSchemaVersion) {
        RunText(db, QStringLiteral("ROLLBACK"), ignoredText, ignored);
        if (current == kSchemaVersion)
            return true;
        fault = TFault::Other;
        detail = QStringLiteral("it was made by a newer version of the program");
        return false;
    }
    // Steps run in order from the file's version, and each list ends at its first null; with
    // version 0 and two steps, every statement of both steps runs inside this one transaction.
    for (int step = current; step < kSchemaVersion; ++step) {
        for (const char *sql : kSchemaSteps[step]) {
            if (!sql)
                break;
            if (!RunText(db, QString::fromLatin1(sql), detail, fault)) {
                RunText(db, QStringLiteral("ROLLBACK"), ignoredText, ignored);
                return false;
            }
        }
    }
    // The version is set inside the same transaction, so a failed step or commit leaves the file
    // at its old version with none of the new tables.
    if (!RunText(db, QStringLiteral("PRAGMA user_version=%1").arg(kSchemaVersion), detail, fault)
        || !RunText(db, QStringLiteral("COMMIT"), detail, fault)) {
        RunText(db, QStringLiteral("ROLLBACK"), ignoredText, ignored);
        return false;
    }
    return true;
}

// ---- the work of one transaction ----

namespace {

// Runs the statements of one transaction. After the first failure it stops executing and keeps
// that failure's text and fault in the references it was given (the store's). Callers can
// therefore chain calls without checking each one, and ask Ok() at the end.
class TWork {
public:
    TWork(const QSqlDatabase &db, QString &detail, TDeviceStore::TFault &fault)
        : m_db(db), m_detail(detail), m_fault(fault)
    {
    }

    QSqlQuery Prepare(const char *sql)
    {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        // Only the first failure is recorded. A query whose prepare failed is still returned, and
        // its Exec does nothing because m_ok is false.
        if (!q.prepare(QString::fromLatin1(sql)) && m_ok) {
            m_ok = false;
            m_detail = q.lastError().text();
            m_fault = FaultOf(q.lastError());
        }
        return q;
    }

    bool Exec(QSqlQuery &q)
    {
        if (!m_ok)
            return false;
        if (q.exec())
            return true;
        m_ok = false;
        m_detail = q.lastError().text();
        m_fault = FaultOf(q.lastError());
        return false;
    }

    bool Exec(const char *sql)
    {
        QSqlQuery q = Prepare(sql);
        return Exec(q);
    }

    bool Ok() const { return m_ok; }

    // The network of this key; 0 when it has none and `create` is false.
    qint64 Network(const TNetworkKey &key, bool create, qint64 now)
    {
        qint64 id = 0;
        // With a router MAC, the exact prefix and MAC pair wins; otherwise a MAC-less network of
        // the same /24 is adopted.
        if (!key.RouterMAC.isEmpty()) {
            QSqlQuery q = Prepare("SELECT id FROM networks WHERE prefix = ? AND router_mac = ?");
            q.addBindValue(Text(key.Prefix));
            q.addBindValue(Text(key.RouterMAC));
            if (Exec(q) && q.next())
                return q.value(0).toLongLong();
            // The same /24 seen before without its router's MAC: now it is known.
            QSqlQuery any = Prepare("SELECT id FROM networks WHERE prefix = ? AND router_mac = ''");
            any.addBindValue(Text(key.Prefix));
            if (Exec(any) && any.next())
                id = any.value(0).toLongLong();
            // Its MAC is filled in only when create is true; lookups for reading take the adopted
            // id without writing.
            if (id && create) {
                QSqlQuery u = Prepare("UPDATE networks SET router_mac = ? WHERE id = ?");
                u.addBindValue(Text(key.RouterMAC));
                u.addBindValue(id);
                Exec(u);
            }
        } else {
            // No router MAC this time: the /24's network used last.
            QSqlQuery q = Prepare("SELECT id FROM networks WHERE prefix = ? ORDER BY last_used DESC LIMIT 1");
            q.addBindValue(Text(key.Prefix));
            if (Exec(q) && q.next())
                id = q.value(0).toLongLong();
        }
        // Nothing is inserted when a network was found, when only looking, or after a failure, in
        // which case the id found so far (possibly 0) is returned.
        if (id || !create || !m_ok)
            return id;
        QSqlQuery n = Prepare("INSERT INTO networks (prefix, router_mac, last_used) VALUES (?, ?, ?)");
        n.addBindValue(Text(key.Prefix));
        n.addBindValue(Text(key.RouterMAC));
        n.addBindValue(now);
        if (!Exec(n))
            return 0;
        return n.lastInsertId().toLongLong();
    }

    // Every device of a network keyed by identity; the UNIQUE (network_id, identity) constraint
    // means no key repeats. On failure the hash is empty and m_ok is false.
    QHash<QString, TDeviceRow> Devices(qint64 network)
    {
        QHash<QString, TDeviceRow> out;
        out.reserve(512);
        QSqlQuery q = Prepare("SELECT id, identity, mac, label, first_seen, last_seen, last_address,"
                              " last_name, runs_seen FROM devices WHERE network_id = ?");
        q.addBindValue(network);
        if (!Exec(q))
            return out;
        while (q.next()) {
            TDeviceRow r;
            r.Id = q.value(0).toLongLong();
            r.Identity = q.value(1).toString();
            r.MAC = q.value(2).toString();
            r.Label = q.value(3).toString();
            r.FirstSeen = TimeOf(q.value(4));
            r.LastSeen = TimeOf(q.value(5));
            r.LastAddress = q.value(6).toString();
            r.LastName = q.value(7).toString();
            r.RunsSeen = q.value(8).toInt();
            out.insert(r.Identity, r);
        }
        return out;
    }

    // The device a MAC or an address names; 0 when none.
    qint64 Find(qint64 network, const QString &macOrAddress, QString *identity)
    {
        // The text counts as a MAC when NormalMac accepts it, and otherwise as an address.
        const QString mac = NormalMac(macOrAddress);
        const QHash<QString, TDeviceRow> devices = Devices(network);
        if (!mac.isEmpty()) {
            // A fixed MAC is the identity itself, so the lookup is direct.
            if (!IsRandomizedMac(mac)) {
                *identity = QStringLiteral("mac:") + mac;
                return devices.value(*identity).Id;
            }
            // A changing MAC names the device by the address it was last seen with.
            const TDeviceRow *best = nullptr;
            for (const TDeviceRow &r : devices)
                if (r.MAC == mac && (!best || r.LastSeen > best->LastSeen))
                    best = &r;
            // The cleared identity tells SetLabel not to make a new device for a changing MAC.
            identity->clear();
            return best ? best->Id : 0;
        }
        const QString address = macOrAddress.trimmed();
        *identity = QStringLiteral("ip:") + address;
        const TDeviceRow *best = nullptr;
        for (const TDeviceRow &r : devices) {
            const bool here = r.Identity == *identity
                || (r.LastAddress == address && r.Identity.startsWith(QLatin1String("mac:")));
            if (here && (!best || r.LastSeen > best->LastSeen))
                best = &r;
        }
        return best ? best->Id : 0;
    }

private:
    QSqlDatabase m_db;
    QString &m_detail;
    TDeviceStore::TFault &m_fault;
    // False after the first failure, and every later Exec is then skipped.
    bool m_ok = true;
};

// The marks of a run against the devices known before it. `deviceOf`
// receives, per host, the identity it was counted under ("" for a repeat of
// a device already counted in this run).
TRunMarks ComputeMarks(const QHash<QString, TDeviceRow> &known, const TRunRecord &run,
                       const QDateTime &started, QStringList &identities)
{
    TRunMarks marks;
    identities.clear();
    QSet<QString> seen;
    for (const TSeenHost &h : run.Hosts) {
        // Marks are computed against `known` as it was before this run, so a device is New on the
        // first run that sees it.
        const QString identity = IdentityOf(h.MAC, h.Address);
        THostMark m;
        m.Address = h.Address;
        m.LastSeen = started;
        const auto it = known.constFind(identity);
        // A device that was only named, with no first_seen, is still New on its first sighting but
        // keeps its label.
        if (it != known.constEnd() && it->FirstSeen.isValid()) {
            m.FirstSeen = it->FirstSeen;
            if (identity.startsWith(QLatin1String("mac:")) && !it->LastAddress.isEmpty()
                && it->LastAddress != h.Address)
                m.PreviousAddress = it->LastAddress;
        } else {
            m.New = true;
            m.FirstSeen = started;
        }
        if (it != known.constEnd())
            m.Label = it->Label;
        // A repeat of an identity within one run, such as one MAC at two addresses, gets "".
        // RecordRun then writes that device and its sighting only once.
        identities << (seen.contains(identity) ? QString() : identity);
        seen.insert(identity);
        marks.Hosts << m;
    }
    // A known device counts as gone only when its last address was among the probed addresses and
    // this run did not see it; devices that were named but never seen are skipped.
    const QSet<quint32> scanned(run.Scanned.cbegin(), run.Scanned.cend());
    QList<QPair<quint32, const TDeviceRow *>> gone;
    for (const TDeviceRow &r : known) {
        if (seen.contains(r.Identity) || !r.FirstSeen.isValid())
            continue;
        const quint32 key = AddressKey(r.LastAddress);
        if (scanned.contains(key))
            gone.append({key, &r});
    }
    // Gone devices are ordered by numeric address, with text order breaking ties.
    std::sort(gone.begin(), gone.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first < b.first : a.second->LastAddress < b.second->LastAddress;
    });
    marks.Gone.reserve(gone.size());
    for (const auto &p : gone) {
        const TDeviceRow &r = *p.second;
        TGoneDevice g;
        if (r.Identity.startsWith(QLatin1String("mac:")))
            g.MAC = r.MAC;
        g.LastAddress = r.LastAddress;
        g.LastName = r.LastName;
        g.LastSeen = r.LastSeen;
        g.Label = r.Label;
        marks.Gone.append(std::move(g));
    }
    return marks;
}

} // namespace

// Builds "The device memory <path>: <what> (<why>)." from the last fault; Busy, for example, reads
// "another program kept it locked for more than 5 s".
QString TDeviceStore::FaultText(const QString &what) const
{
    QString why;
    switch (m_fault) {
    case TFault::Busy:
        why = QStringLiteral("another program kept it locked for more than %1 s").arg(kBusyMs / 1000);
        break;
    case TFault::Corrupt:
        why = QStringLiteral("the file is damaged");
        break;
    case TFault::Unwritable:
        why = QStringLiteral("it cannot be written (%1)").arg(d->Detail);
        break;
    default:
        why = d->Detail;
        break;
    }
    return QStringLiteral("The device memory %1: %2 (%3).").arg(m_path, what, why);
}

bool TDeviceStore::Ready(QString *error, const QString &what)
{
    // Clearing the fault first makes each operation report only its own failure.
    m_fault = TFault::None;
    d->Detail.clear();
    if (!IsOpen()) {
        m_fault = TFault::Other;
        d->Detail = QStringLiteral("not open");
        if (error)
            *error = FaultText(what);
        return false;
    }
    return true;
}

bool TDeviceStore::Begin(QString *error, const QString &what)
{
    if (!Ready(error, what))
        return false;
    // The statement runs on the store's own detail and fault, so FaultText describes this failure.
    if (RunText(d->Db(), QStringLiteral("BEGIN IMMEDIATE"), d->Detail, m_fault))
        return true;
    if (error)
        *error = FaultText(what);
    return false;
}

bool TDeviceStore::End(bool ok, QString *error, const QString &what)
{
    // Commits only when the work succeeded; failed work or a failed commit rolls back. The
    // rollback's own outcome is ignored, so it cannot replace the first fault.
    if (ok && RunText(d->Db(), QStringLiteral("COMMIT"), d->Detail, m_fault))
        return true;
    TFault ignored;
    QString ignoredText;
    RunText(d->Db(), QStringLiteral("ROLLBACK"), ignoredText, ignored);
    // A false `ok` with no fault recorded still gets a reason.
    if (m_fault == TFault::None)
        m_fault = TFault::Other;
    if (error)
        *error = FaultText(what);
    // Damage found in the middle of the file: the next use starts afresh.
    if (m_fault == TFault::Corrupt && MoveAside()) {
        TFault again = TFault::None;
        // Reconnecting overwrites the detail, so the one that led here is kept and put back for
        // later FaultText calls.
        const QString detail = d->Detail;
        // If no fresh file can be made, the store stays closed, and later calls fail as not open.
        if (!Connect(again))
            Close();
        d->Detail = detail;
        if (error)
            *error += QStringLiteral(" The damaged file was moved to %1.").arg(m_setAside);
    }
    return false;
}

bool TDeviceStore::RecordRun(const TNetworkKey &network, const TRunRecord &run, TRunMarks &marks,
                             QString *error)
{
    // The marks are emptied first and filled only after a successful commit, so a caller never
    // gets marks for a run that was not stored.
    marks = {};
    const QString what = QStringLiteral("this run was not remembered");
    if (!network.IsValid()) {
        m_fault = TFault::Other;
        d->Detail = QStringLiteral("no network");
        if (error)
            *error = FaultText(what);
        return false;
    }
    if (!Begin(error, what))
        return false;
    // A run without a start time is dated now, and every time column of this run gets the same
    // millisecond value.
    const QDateTime started = run.Started.isValid() ? run.Started : QDateTime::currentDateTime();
    const qint64 at = started.toMSecsSinceEpoch();
    TWork w(d->Db(), d->Detail, m_fault);

    // A failure in any step below leaves w not Ok; the later statements are skipped and End rolls
    // back.
    const qint64 net = w.Network(network, true, at);
    QHash<QString, TDeviceRow> known = w.Devices(net);
    QStringList identities;
    TRunMarks computed = ComputeMarks(known, run, started, identities);

    // max keeps last_used from moving back when an older run is recorded.
    QSqlQuery used = w.Prepare("UPDATE networks SET last_used = max(last_used, ?) WHERE id = ?");
    used.addBindValue(at);
    used.addBindValue(net);
    w.Exec(used);

    QSqlQuery addRun = w.Prepare("INSERT INTO runs (network_id, started, interface, target, preset,"
                                 " addresses, hosts) VALUES (?, ?, ?, ?, ?, ?, ?)");
    addRun.addBindValue(net);
    addRun.addBindValue(at);
    addRun.addBindValue(Text(run.Interface));
    addRun.addBindValue(Text(run.Target));
    addRun.addBindValue(Text(run.Preset));
    addRun.addBindValue(run.AddressesScanned);
    addRun.addBindValue(int(run.Hosts.size()));
    w.Exec(addRun);
    // When the insert did not run, w is no longer Ok, and the host loop below does not start.
    const qint64 runId = addRun.lastInsertId().toLongLong();

    // Both statements are prepared once and bound again for each host; the name is bound twice
    // because the CASE reads it twice.
    QSqlQuery update = w.Prepare("UPDATE devices SET mac = ?, first_seen = coalesce(first_seen, ?),"
                                 " last_seen = max(coalesce(last_seen, 0), ?), last_address = ?,"
                                 // A run that learnt no name keeps the one known.
                                 " last_name = CASE WHEN ? = '' THEN last_name ELSE ? END,"
                                 " runs_seen = runs_seen + 1 WHERE id = ?");
    QSqlQuery insert = w.Prepare("INSERT INTO devices (network_id, identity, mac, first_seen, last_seen,"
                                 " last_address, last_name, runs_seen) VALUES (?, ?, ?, ?, ?, ?, ?, 1)");
    // The key (run_id, device_id) keeps one sighting per device per run, and OR IGNORE drops a
    // second one instead of failing.
    QSqlQuery sighting = w.Prepare("INSERT OR IGNORE INTO sightings (run_id, device_id, address, name, mac,"
                                   " vendor, flags) VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < run.Hosts.size() && w.Ok(); ++i) {
        const QString &identity = identities[i];
        if (identity.isEmpty())
            continue;
        const TSeenHost &h = run.Hosts[i];
        const QString mac = NormalMac(h.MAC);
        qint64 id = 0;
        const auto it = known.constFind(identity);
        // For a known device, first_seen is set only when it was NULL (named before it was seen),
        // last_seen never moves back, and runs_seen grows by one.
        if (it != known.constEnd()) {
            id = it->Id;
            update.addBindValue(Text(mac));
            update.addBindValue(at);
            update.addBindValue(at);
            update.addBindValue(Text(h.Address));
            update.addBindValue(Text(h.Name));
            update.addBindValue(Text(h.Name));
            update.addBindValue(id);
            w.Exec(update);
        } else {
            insert.addBindValue(net);
            insert.addBindValue(Text(identity));
            insert.addBindValue(Text(mac));
            insert.addBindValue(at);
            insert.addBindValue(at);
            insert.addBindValue(Text(h.Address));
            insert.addBindValue(Text(h.Name));
            // After a failed insert the id stays 0, and the sighting's Exec is skipped because w
            // is no longer Ok.
            if (w.Exec(insert))
                id = insert.lastInsertId().toLongLong();
        }
        sighting.addBindValue(runId);
        sighting.addBindValue(id);
        sighting.addBindValue(Text(h.Address));
        sighting.addBindValue(Text(h.Name));
        sighting.addBindValue(Text(mac));
        sighting.addBindValue(Text(h.Vendor));
        sighting.addBindValue(qint64(h.Flags));
        w.Exec(sighting);
    }
    // Pruning runs inside the same transaction, so a failing prune rolls back the run as well.
    Prune(&w, QDateTime::currentDateTime().addDays(-kKeepDays).toMSecsSinceEpoch());
    if (!End(w.Ok(), error, what))
        return false;
    marks = std::move(computed);
    return true;
}

void TDeviceStore::Prune(void *work, qint64 before)
{
    // Takes the caller's TWork, so its statements join the open transaction and share its failure
    // state. The order matters, because each step finds its rows through the runs older than
    // `before`. First the counts are lowered (a device seen in 3 old runs with runs_seen 5 ends at
    // 2), then the sightings go, then the runs.
    TWork &w = *static_cast<TWork *>(work);
    QSqlQuery old = w.Prepare("SELECT count(*) FROM runs WHERE started < ?");
    old.addBindValue(before);
    // Devices go stale only with the runs that last saw them: nothing to do
    // (the common case) without an old run.
    if (!w.Exec(old) || !old.next() || old.value(0).toLongLong() == 0)
        return;
    // Ends the count query before the statements that change these tables.
    old.finish();
    // The counts of the runs that go leave with them.
    QSqlQuery counts = w.Prepare("SELECT device_id, count(*) FROM sightings WHERE run_id IN"
                                 " (SELECT id FROM runs WHERE started < ?) GROUP BY device_id");
    counts.addBindValue(before);
    QList<QPair<qint64, qint64>> drop;
    if (w.Exec(counts))
        while (counts.next())
            drop.append({counts.value(0).toLongLong(), counts.value(1).toLongLong()});
    counts.finish();
    QSqlQuery less = w.Prepare("UPDATE devices SET runs_seen = max(0, runs_seen - ?) WHERE id = ?");
    for (const auto &p : drop) {
        less.addBindValue(p.second);
        less.addBindValue(p.first);
        w.Exec(less);
    }
    QSqlQuery sightings = w.Prepare("DELETE FROM sightings WHERE run_id IN (SELECT id FROM runs WHERE started < ?)");
    sightings.addBindValue(before);
    w.Exec(sightings);
    QSqlQuery runs = w.Prepare("DELETE FROM runs WHERE started < ?");
    runs.addBindValue(before);
    w.Exec(runs);
    // A device not seen for as long is forgotten, unless the user named it.
    QSqlQuery stale = w.Prepare("DELETE FROM devices WHERE last_seen < ? AND label IS NULL");
    stale.addBindValue(before);
    w.Exec(stale);
}

// Only reads, with no transaction: Network is asked with create false, so on a network never
// recorded every host comes back New.
bool TDeviceStore::PreviewMarks(const TNetworkKey &network, const TRunRecord &run, TRunMarks &marks,
                                QString *error)
{
    marks = {};
    const QString what = QStringLiteral("the marks could not be read");
    if (!Ready(error, what))
        return false;
    TWork w(d->Db(), d->Detail, m_fault);
    const qint64 net = w.Network(network, false, 0);
    const QHash<QString, TDeviceRow> known = net ? w.Devices(net) : QHash<QString, TDeviceRow>();
    if (!w.Ok()) {
        if (error)
            *error = FaultText(what);
        return false;
    }
    QStringList identities;
    marks = ComputeMarks(known, run, run.Started.isValid() ? run.Started : QDateTime::currentDateTime(),
                         identities);
    return true;
}

bool TDeviceStore::SetLabel(const TNetworkKey &network, const QString &macOrAddress, const QString &label,
                            QString *error)
{
    const QString what = QStringLiteral("the name was not stored");
    if (!Begin(error, what))
        return false;
    TWork w(d->Db(), d->Detail, m_fault);
    const qint64 net = w.Network(network, true, QDateTime::currentMSecsSinceEpoch());
    QString identity;
    const qint64 id = w.Find(net, macOrAddress, &identity);
    // A longer label is cut to kLabelMax code units. An empty one goes in as NULL, which clears
    // the name; a device never seen then goes with it.
    const QString text = label.left(kLabelMax);
    if (id) {
        QSqlQuery q = w.Prepare("UPDATE devices SET label = ? WHERE id = ?");
        q.addBindValue(TextOrNull(text));
        q.addBindValue(id);
        w.Exec(q);
        // A device only named, never seen, goes with its name.
        QSqlQuery gone = w.Prepare("DELETE FROM devices WHERE id = ? AND label IS NULL AND first_seen IS NULL");
        gone.addBindValue(id);
        w.Exec(gone);
    } else if (!text.isEmpty()) {
        if (identity.isEmpty()) {
            m_fault = TFault::Other;
            d->Detail = QStringLiteral("no device with the changing MAC %1 is known").arg(macOrAddress);
            return End(false, error, what);
        }
        const QString mac = identity.startsWith(QLatin1String("mac:")) ? identity.mid(4) : QString();
        QSqlQuery q = w.Prepare("INSERT INTO devices (network_id, identity, mac, label, last_address)"
                                " VALUES (?, ?, ?, ?, ?)");
        q.addBindValue(net);
        q.addBindValue(Text(identity));
        q.addBindValue(Text(mac));
        q.addBindValue(text);
        // An address-keyed device gets the address it was named by as its last address, so Find
        // can match it by address; a MAC-keyed one gets none.
        q.addBindValue(Text(mac.isEmpty() ? macOrAddress.trimmed() : QString()));
        w.Exec(q);
    }
    return End(w.Ok(), error, what);
}

bool TDeviceStore::Forget(const TNetworkKey &network, const QString &macOrAddress, QString *error)
{
    const QString what = QStringLiteral("the device was not forgotten");
    if (!Begin(error, what))
        return false;
    TWork w(d->Db(), d->Detail, m_fault);
    const qint64 net = w.Network(network, false, 0);
    QString identity;
    const qint64 id = net ? w.Find(net, macOrAddress, &identity) : 0;
    if (id) {
        // The device's sightings go with it, so the history strip keeps no trace of it.
        QSqlQuery s = w.Prepare("DELETE FROM sightings WHERE device_id = ?");
        s.addBindValue(id);
        w.Exec(s);
        QSqlQuery q = w.Prepare("DELETE FROM devices WHERE id = ?");
        q.addBindValue(id);
        w.Exec(q);
    }
    return End(w.Ok(), error, what);
}

bool TDeviceStore::Devices(const TNetworkKey &network, TDeviceHistory &history, QString *error)
{
    // The network is filled in even when reading fails, so the caller can still name it.
    history = {};
    history.Network = network;
    const QString what = QStringLiteral("the known devices could not be read");
    if (!Ready(error, what))
        return false;
    // One snapshot for the runs and the devices.
    if (!RunText(d->Db(), QStringLiteral("BEGIN"), d->Detail, m_fault)) {
        if (error)
            *error = FaultText(what);
        return false;
    }
    TWork w(d->Db(), d->Detail, m_fault);
    const qint64 net = w.Network(network, false, 0);
    if (net) {
        QSqlQuery runs = w.Prepare("SELECT id, started FROM runs WHERE network_id = ? AND started >= ?"
                                   " ORDER BY started DESC, id DESC LIMIT ?");
        runs.addBindValue(net);
        runs.addBindValue(QDateTime::currentDateTime().addDays(-kHistoryDays).toMSecsSinceEpoch());
        runs.addBindValue(kHistoryRuns);
        QList<qint64> runIds;
        if (w.Exec(runs))
            while (runs.next()) {
                // Rows arrive newest first, and prepending puts the runs oldest first, matching
                // the Presence columns.
                runIds.prepend(runs.value(0).toLongLong());
                history.Runs.prepend(TimeOf(runs.value(1)));
            }
        runs.finish();
        QHash<qint64, int> column;
        for (int i = 0; i < runIds.size(); ++i)
            column.insert(runIds[i], i);

        QList<TDeviceRow> rows = w.Devices(net).values();
        std::sort(rows.begin(), rows.end(),
                  [](const TDeviceRow &a, const TDeviceRow &b) { return ByAddress(a.LastAddress, b.LastAddress); });
        QHash<qint64, int> row;
        for (const TDeviceRow &r : rows) {
            TKnownDevice k;
            if (r.Identity.startsWith(QLatin1String("mac:")))
                k.MAC = r.MAC;
            k.Label = r.Label;
            k.FirstSeen = r.FirstSeen;
            k.LastSeen = r.LastSeen;
            k.LastAddress = r.LastAddress;
            k.LastName = r.LastName;
            k.RunsSeen = r.RunsSeen;
            k.Presence = QList<bool>(runIds.size(), false);
            row.insert(r.Id, int(history.Devices.size()));
            history.Devices << k;
        }
        if (!runIds.isEmpty()) {
            // A sighting whose run or device has no column or row here is skipped.
            QSqlQuery seen = w.Prepare("SELECT run_id, device_id FROM sightings WHERE run_id BETWEEN ? AND ?");
            seen.addBindValue(runIds.first());
            seen.addBindValue(runIds.last());
            if (w.Exec(seen))
                while (seen.next()) {
                    const auto c = column.constFind(seen.value(0).toLongLong());
                    const auto r = row.constFind(seen.value(1).toLongLong());
                    if (c != column.constEnd() && r != row.constEnd())
                        history.Devices[*r].Presence[*c] = true;
                }
        }
    }
    const bool ok = w.Ok();
    TFault ignored;
    QString ignoredText;
    // The commit only ends the read snapshot, and its outcome is not reported.
    RunText(d->Db(), QStringLiteral("COMMIT"), ignoredText, ignored);
    // On failure nothing partial is returned: both lists are emptied.
    if (!ok) {
        history.Devices.clear();
        history.Runs.clear();
        if (error)
            *error = FaultText(what);
    }
    return ok;
}
