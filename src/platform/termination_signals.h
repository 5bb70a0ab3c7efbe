#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGHUP and SIGINT into the signal terminationRequested(),
// delivered on the thread that made the watcher (the UI thread), so the
// program can close its window normally and keep its settings. Only one
// watcher is live at a time.
class TTerminationWatcher : public QObject {
    Q_OBJECT
public:
    explicit TTerminationWatcher(QObject *parent = nullptr);
    ~TTerminationWatcher() override;

    bool IsActive() const { return m_notifier != nullptr; }

signals:
    void terminationRequested(int signalNumber);

private:
    void ReadPipe();
    QSocketNotifier *m_notifier = nullptr;
};
