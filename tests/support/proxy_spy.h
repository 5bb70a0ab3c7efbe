#pragma once

#include <QNetworkProxyFactory>

#include <atomic>

// Counts how often Qt asks for a socket's proxy while it is installed as the
// application's proxy factory; every socket of the program should connect
// directly without asking.
class TProxySpy : public QNetworkProxyFactory {
public:
    static std::atomic<int> &Queries()
    {
        static std::atomic<int> count {0};
        return count;
    }
    // Installs a new spy (Qt owns it) and resets the count.
    static void Install()
    {
        Queries() = 0;
        QNetworkProxyFactory::setApplicationProxyFactory(new TProxySpy);
    }
    static void Remove() { QNetworkProxyFactory::setApplicationProxyFactory(nullptr); }

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &) override
    {
        ++Queries();
        return {QNetworkProxy(QNetworkProxy::NoProxy)};
    }
};
