/*
 * Checks two effects of PrepareProcess. The soft open-file limit must be raised to the hard limit,
 * and proxy lookup must be switched off so that a proxy query answers with one NoProxy entry.
 */
#include "platform/process_setup.h"

#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QtTest>

#include <sys/resource.h>

class TstProcessSetup : public QObject {
    Q_OBJECT
private slots:
    void descriptorLimitRaised();
    void noProxyLookup();
};

void TstProcessSetup::descriptorLimitRaised()
{
    // Each running probe holds two or three descriptors; 1,024 is a common soft limit.
    rlimit l {};
    QVERIFY(getrlimit(RLIMIT_NOFILE, &l) == 0);
    if (l.rlim_max <= 256)
        QSKIP("the hard limit leaves nothing to raise");
    // The soft limit is first lowered to 256, so the raise can be seen even where the soft limit
    // already equalled the hard one.
    l.rlim_cur = 256;
    QVERIFY(setrlimit(RLIMIT_NOFILE, &l) == 0);
    PrepareProcess();
    rlimit after {};
    QVERIFY(getrlimit(RLIMIT_NOFILE, &after) == 0);
    QCOMPARE(after.rlim_cur, l.rlim_max);
    QCOMPARE(after.rlim_max, l.rlim_max);
}

void TstProcessSetup::noProxyLookup()
{
    PrepareProcess();
    QVERIFY(!QNetworkProxyFactory::usesSystemConfiguration());
    QCOMPARE(QNetworkProxy::applicationProxy().type(), QNetworkProxy::NoProxy);
    const QList<QNetworkProxy> proxies =
        QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(QStringLiteral("192.0.2.1"), 80));
    // With system configuration off, the query must come back with exactly one entry, and that
    // entry must be NoProxy.
    QCOMPARE(proxies.size(), 1);
    QCOMPARE(proxies[0].type(), QNetworkProxy::NoProxy);
}

QTEST_GUILESS_MAIN(TstProcessSetup)
#include "tst_process_setup.moc"
