#include "scan/elapsed_ticker.h"

TElapsedTimeThread::TElapsedTimeThread(const QDateTime &startTime)
    : FStartTime(startTime)
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TElapsedTimeThread::run()
{
    while (!isInterruptionRequested() && !FStop) {
        const qint64 ms = FStartTime.msecsTo(QDateTime::currentDateTime());
        emit tick(quint32(qMax<qint64>(0, ms / 1000)));
        // One second in short naps, so a stop is seen quickly.
        for (int i = 0; i < 20 && !FStop && !isInterruptionRequested(); ++i)
            msleep(50);
    }
}
