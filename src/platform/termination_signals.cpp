/*
 * Turns termination signals into a Qt signal on the watcher's thread. The handler writes the
 * signal number as one byte into a socket pair, and a socket notifier reads the bytes back in the
 * event loop. The pair and the previous handlers are process globals, so only the first watcher
 * installs anything.
 */
#include "platform/termination_signals.h"

#include <QSocketNotifier>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {
#if defined(Q_OS_UNIX)
int g_pipe[2] = {-1, -1};
constexpr int WatchedSignals[] = {SIGTERM, SIGHUP, SIGINT};
struct sigaction g_previous[3];

// Signal context: only write one byte (async-signal-safe).
void OnSignal(int sig)
{
    // errno is saved and put back because the interrupted code may read it after write has changed
    // it.
    const int saved = errno;
    const unsigned char b = static_cast<unsigned char>(sig);
    if (g_pipe[1] >= 0) {
        [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &b, 1);
    }
    errno = saved;
}
#endif
} // namespace

TTerminationWatcher::TTerminationWatcher(QObject *parent) : QObject(parent)
{
#if defined(Q_OS_UNIX)
    if (g_pipe[0] >= 0)
        return; // another watcher owns the signals
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TTerminationWatcher::ReadPipe);
    for (int i = 0; i < 3; ++i) {
        struct sigaction sa = {};
        sa.sa_handler = OnSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        ::sigaction(WatchedSignals[i], &sa, &g_previous[i]);
    }
#endif
}

TTerminationWatcher::~TTerminationWatcher()
{
#if defined(Q_OS_UNIX)
    if (!m_notifier)
        return;
    // Handlers are restored before the pair is closed, so no handler writes to a closed
    // descriptor; the globals are then reset so a later watcher can install itself.
    for (int i = 0; i < 3; ++i)
        ::sigaction(WatchedSignals[i], &g_previous[i], nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
#endif
}

void TTerminationWatcher::ReadPipe()
{
#if defined(Q_OS_UNIX)
    unsigned char b = 0;
    // The socket is non-blocking, so the loop drains every pending byte and stops when read finds
    // nothing more.
    while (::read(g_pipe[0], &b, 1) == 1)
        emit terminationRequested(int(b));
#endif
}
