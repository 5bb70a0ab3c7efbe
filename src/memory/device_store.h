#pragma once

#include "memory/device_records.h"

#include <QString>

// The device memory: an SQLite file (Qt's QSQLITE driver) that keeps, per
// network, every device seen, its label and the runs that saw it.
//
// One object is one connection, used on the thread that opened it; several
// objects (threads, processes: the window and console scans) may write the
// same file at once: WAL journal, a busy time-out of 5 s and one short
// write transaction per recorded run. Every failure is a false result with
// a text for the user that names the file; nothing throws, nothing is left
// half written. Text from the network only ever travels as bound values.
class TDeviceStore {
public:
    enum class TFault {
        None,
        Corrupt,    // the file is no database or damaged (set aside when opened)
        Busy,       // another writer held it past the time-out
        Unwritable, // folder or file cannot be written (or the disk is full)
        Other,
    };

    TDeviceStore();
    ~TDeviceStore();
    TDeviceStore(const TDeviceStore &) = delete;
    TDeviceStore &operator=(const TDeviceStore &) = delete;

    // Opens (creating it, 0600, and its folder, 0700, when missing) and
    // brings the schema up to date. A file that is no database, or a
    // damaged one, is renamed "<name>.corrupt-<time>" (never deleted) and a
    // fresh one made; SetAsideFile() names it then. False with `error`
    // when the store cannot be used.
    bool Open(const QString &path, QString *error = nullptr);
    void Close();
    bool IsOpen() const;
    QString Path() const { return m_path; }
    // The file a damaged store was moved to by Open(); empty: none.
    QString SetAsideFile() const { return m_setAside; }
    TFault LastFault() const { return m_fault; }

    // Records a completed run of this network and gives its marks (computed
    // against what was known before it). History older than 400 days is
    // pruned. On failure nothing of the run is kept and `marks` is empty.
    bool RecordRun(const TNetworkKey &network, const TRunRecord &run, TRunMarks &marks,
                   QString *error = nullptr);

    // The marks a run would get, without recording it.
    bool PreviewMarks(const TNetworkKey &network, const TRunRecord &run, TRunMarks &marks,
                      QString *error = nullptr);

    // Names a device of this network by its MAC or, for a device known by
    // its address, that address; an empty label clears it. An address that
    // is the last address of a device known by its MAC names that device.
    // A device not seen yet is kept with its label until it is.
    bool SetLabel(const TNetworkKey &network, const QString &macOrAddress, const QString &label,
                  QString *error = nullptr);

    // Removes a device (MAC or address as for SetLabel) and its history;
    // true also when there was none.
    bool Forget(const TNetworkKey &network, const QString &macOrAddress, QString *error = nullptr);

    // The known devices of this network with their recent presence.
    bool Devices(const TNetworkKey &network, TDeviceHistory &history, QString *error = nullptr);

    // Days of history kept.
    static constexpr int kKeepDays = 400;

private:
    bool PrepareSchema(TFault &fault);
    bool Connect(TFault &fault);
    bool MoveAside();
    bool Begin(QString *error, const QString &what);
    bool End(bool ok, QString *error, const QString &what);
    void Prune(void *work, qint64 before);
    // Clears the last fault; false (with the fault told) when no file is open.
    bool Ready(QString *error, const QString &what);
    QString FaultText(const QString &what) const;

    struct TData;
    TData *d;
    QString m_path;
    QString m_setAside;
    TFault m_fault = TFault::None;
};
