#include "reports/one_instance.h"

#include "platform/temp_dir.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QUuid>

namespace {

constexpr int kConnectTimeoutMs = 500;
constexpr int kAnswerTimeoutMs = 1000;
// Another copy that holds the lock may still be on its way to listening.
constexpr int kWaitForOtherMs = 2000;
constexpr qint64 kMaxLine = 256;

// One line of the exchange, within the time given; empty when none came.
QByteArray ReadLine(QLocalSocket &socket, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!socket.canReadLine() && socket.bytesAvailable() < kMaxLine) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            return {};
    }
    return socket.readLine(kMaxLine).trimmed();
}

} // namespace

TZtOneInstance::TZtOneInstance(QObject *parent) : QObject(parent) {}

TZtOneInstance::~TZtOneInstance()
{
    if (FServer)
        FServer->close();
}

void TZtOneInstance::SetInstanceName(const QString &name)
{
    FInstanceName = name.trimmed().isEmpty() ? CreateGuid() : name;
}

QString TZtOneInstance::CreateGuid()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

QString TZtOneInstance::SocketPath() const
{
    const QString dir = UserTempDir();
    if (dir.isEmpty())
        return {};
    // The name is the instance GUID: letters, digits, braces and dashes only.
    QString safe = FInstanceName;
    for (QChar &c : safe)
        if (!c.isLetterOrNumber() && c != u'-')
            c = u'_';
    return dir + safe + QStringLiteral(".instance");
}

bool TZtOneInstance::AskRunningInstance(bool &answered)
{
    answered = false;
    const QString path = SocketPath();
    if (path.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    // The running instance says its name first.
    const QByteArray name = ReadLine(socket, kAnswerTimeoutMs);
    if (name.isEmpty())
        return false;
    answered = true;
    emit exist();
    if (QString::fromUtf8(name) != FInstanceName)
        return false;
    socket.write("stop\n");
    socket.waitForBytesWritten(kAnswerTimeoutMs);
    socket.disconnectFromServer();
    return true;
}

bool TZtOneInstance::Listen()
{
    const QString path = SocketPath();
    if (path.isEmpty())
        return false;
    // The lock is held: a socket file left behind is a dead instance's.
    QFile::remove(path);
    FServer = new QLocalServer(this);
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!FServer->listen(path)) {
        delete FServer;
        FServer = nullptr;
        return false;
    }
    connect(FServer, &QLocalServer::newConnection, this, &TZtOneInstance::OnConnection);
    return true;
}

void TZtOneInstance::OnConnection()
{
    while (QLocalSocket *socket = FServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        socket->write(FInstanceName.toUtf8() + '\n');
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            while (socket->canReadLine() || socket->bytesAvailable() >= kMaxLine) {
                if (socket->readLine(kMaxLine).trimmed() == "stop") {
                    socket->disconnectFromServer();
                    emit canShow();
                    return;
                }
            }
        });
        // A copy that never speaks is not waited for.
        QPointer<QLocalSocket> guard(socket);
        QTimer::singleShot(kWaitForOtherMs, this, [guard] {
            if (guard)
                guard->abort();
        });
    }
}

bool TZtOneInstance::AskOnly()
{
    if (FInstanceName.isEmpty())
        FInstanceName = CreateGuid();
    bool answered = false;
    return AskRunningInstance(answered);
}

bool TZtOneInstance::Start()
{
    if (FInstanceName.isEmpty())
        FInstanceName = CreateGuid();
    const QString path = SocketPath();
    if (path.isEmpty())
        return false; // no private folder: this copy runs on its own

    const QDeadlineTimer deadline(kWaitForOtherMs);
    bool answered = false;
    for (;;) {
        if (AskRunningInstance(answered))
            return true;
        if (answered)
            return FLockHeldElsewhere; // another program answered with another name
        if (!FLock) {
            FLock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
            FLock->setStaleLockTime(0); // a lock is stale only when its process is gone
        }
        if (FLock->tryLock(0)) {
            Listen();
            return false;
        }
        FLockHeldElsewhere = true;
        if (deadline.hasExpired())
            return false; // the other copy never answered: run on our own
        QThread::msleep(50);
    }
}
