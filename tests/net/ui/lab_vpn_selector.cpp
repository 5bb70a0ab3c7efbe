// The lab scanner's VPN adapters (tests/lab/README.md): vpn0, a TUN device
// 10.8.0.2/24 with routes to 192.168.77.0/24 and 172.217.0.0/16; vpn1, a TAP
// device 100.64.9.2/24 with a route to 10.99.3.0/24. Picked in the window's
// selector, they offer the networks behind them.
#include "app/ui/main_window.h"
#include "widgets/message_boxes.h"
#include "net/vpn_checking.h"
#include "support/find_widget.h"

#include <QComboBox>
#include <QLabel>
#include <QNetworkInterface>
#include <QtTest>

class LabVpnSelector : public QObject {
    Q_OBJECT
private:
    // Every message box the window asks for, in order. The hook answers each with Ok, so no dialog
    // blocks the test.
    QList<TMessageBoxRequest> m_boxes;
    // Item texts in selector order.
    static QStringList Items(const QComboBox *c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }

private slots:
    void initTestCase()
    {
        if (!QNetworkInterface::allAddresses().contains(QHostAddress(QStringLiteral("198.18.0.10"))))
            QSKIP("not inside the lab");
        SetMessageBoxHook([this](const TMessageBoxRequest &r) {
            m_boxes << r;
            return QMessageBox::Ok;
        });
    }
    // Removes the hook set in initTestCase.
    void cleanupTestCase() { SetMessageBoxHook({}); }

    void kernelAdapters()
    {
        QStringList seen;
        for (const TSimpleAdapter &a : GetIPv4Adapters())
            seen << a.IPAddress + " " + a.Description + " " + QString::number(a.IfType);
        // vpn0 has no hardware type and gets 131. vpn1 is a TAP device, so it gets type 6, with
        // "tap" in its description.
        QCOMPARE(seen, (QStringList {"127.0.0.1 lo 24", "198.18.0.10 lab0 (veth) 6", "10.8.0.2 vpn0 (tun) 131",
                                     "100.64.9.2 vpn1 (tun tap) 6"}));
        QVERIFY(!IsVPNInterface(QStringLiteral("198.18.0.10")));
        QVERIFY(IsVPNInterface(QStringLiteral("10.8.0.2")));
        // vpn1 counts only through the "tun" in its description, since its type is Ethernet.
        QVERIFY(IsVPNInterface(QStringLiteral("100.64.9.2")));
        // Main table first (sorted by the kernel), then the local table.
        QCOMPARE(GetVPNSubnets(QStringLiteral("10.8.0.2")),
                 (QStringList {"10.8.0.0", "172.217.0.0", "192.168.77.0", "10.8.0.2", "10.8.0.255"}));
    }

    void selectorOffersTheSubnets()
    {
        TForm1 form;
        form.show();
        auto *combo = W<QComboBox>(&form, "cbNetInterface");
        auto *label = W<QLabel>(&form, "lbVPN");
        // Loopback is not offered, only the three other addresses.
        QCOMPARE(Items(combo), (QStringList {"198.18.0.10", "10.8.0.2", "100.64.9.2"}));

        // Several subnets behind the TUN adapter.
        combo->setCurrentIndex(1);
        QCOMPARE(Items(combo), (QStringList {"198.18.0.10", "10.8.0.2", "100.64.9.2", "10.8.0.0", "172.217.0.0",
                                             "192.168.77.0", "10.8.0.255"}));
        // With several subnets the first new one becomes current, yet the scan keeps the adapter's
        // own address.
        QCOMPARE(combo->currentText(), QStringLiteral("10.8.0.0"));
        QCOMPARE(Child<TScanSession>(&form)->SelectedLocalIP(), QStringLiteral("10.8.0.2"));
        QVERIFY(label->isVisible());
        // The label marks a VPN pick in this colour.
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0xFF, 0x00, 0x80));
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes.last().Text, QStringLiteral("Detected a VPN interface and added multiple subnets to the "
                                                     "dropdown list.\r\nFirst selected: 10.8.0.0"));

        // One subnet behind the TAP adapter: it becomes the scan's address.
        combo->setCurrentIndex(2);
        // Index 2 is still vpn1, since new items go to the end.
        QCOMPARE(combo->currentText(), QStringLiteral("10.99.3.0"));
        // With one subnet the scan takes the subnet itself.
        QCOMPARE(Child<TScanSession>(&form)->SelectedLocalIP(), QStringLiteral("10.99.3.0"));
        QCOMPARE(m_boxes.size(), 2);
        QCOMPARE(m_boxes.last().Text, QStringLiteral("Detected a VPN interface and added a new subnet to the "
                                                     "dropdown list: 10.99.3.0"));

        // The LAN address: no label.
        combo->setCurrentIndex(0);
        QVERIFY(!label->isVisible());
        QCOMPARE(Child<TScanSession>(&form)->SelectedLocalIP(), QStringLiteral("198.18.0.10"));
    }
};

QTEST_MAIN(LabVpnSelector)
#include "lab_vpn_selector.moc"
