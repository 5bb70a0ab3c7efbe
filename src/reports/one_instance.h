#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// One running instance per user: a starting copy of the program asks the
// running one who it is, and when the names match tells it to show itself
// and ends (what it was started with is handed over by the caller, see
// hand_off.h). The running instance listens on a local socket in the user's
// private runtime folder, named after `InstanceName`, so another user's
// instance is never found; a lock file beside it decides between two copies
// started at the same moment.
class TZtOneInstance : public QObject {
    Q_OBJECT
public:
    explicit TZtOneInstance(QObject *parent = nullptr);
    ~TZtOneInstance() override;

    // The identity shared by every copy of the program (a GUID in its
    // registry text form). A blank name is replaced by a fresh one, so this
    // copy stands alone.
    void SetInstanceName(const QString &name);
    const QString &InstanceName() const { return FInstanceName; }

    // The start-up exchange. True when another instance of this user with
    // the same name answered: exist() has been emitted and that instance was
    // told to show itself; this copy should end. False when this copy is now
    // the running instance (or runs on its own when no instance could be
    // reached). Blocks for at most about two seconds.
    bool Start();

    // Only the question of Start(), without taking the lock or listening:
    // true when a running instance answered with our name and was told to
    // show itself. Cheap enough for a launcher before it loads anything else.
    bool AskOnly();

    // Another copy held the lock when this one started.
    bool InstanceMutexExisted() const { return FLockHeldElsewhere; }

    // A new GUID in registry text form ("{...}", 38 characters).
    static QString CreateGuid();

signals:
    void exist();   // in the starting copy: another instance answered
    void canShow(); // in the running instance: a starting copy asked it to show itself

private:
    QString SocketPath() const;
    // Asks a running instance; true when it answered with our name.
    bool AskRunningInstance(bool &answered);
    bool Listen();
    void OnConnection();

    QString FInstanceName;
    std::unique_ptr<QLockFile> FLock;
    QLocalServer *FServer = nullptr;
    bool FLockHeldElsewhere = false;
};
