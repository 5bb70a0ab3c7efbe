/*
 * Raises the open-descriptor soft limit to the hard one when it is lower, ignoring any failure,
 * then disables proxy use for the whole application.
 */
#include "platform/process_setup.h"

#include <QNetworkProxy>
#include <QNetworkProxyFactory>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

void PrepareProcess()
{
#ifdef Q_OS_UNIX
    rlimit files {};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
#endif
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}
