// The selector's VPN branch over fixed look-ups.
#include "widgets/message_boxes.h"
#include "net/local_interfaces.h"
#include "scan/ui/interface_chooser.h"
#include "scan/scan_session.h"

#include "support/adapter_list.h"
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QtTest>

namespace {

// Label colours the cases expect: pink when subnets were just offered or a non-own address is
// chosen, grey when the VPN address offers nothing new.
const QColor kPink(0xFF, 0x00, 0x80);
const QColor kGrey(0x80, 0x80, 0x80);

TAdapterList OwnAdapters()
{
    const QString none = QStringLiteral("0.0.0.0");
    return AdapterList({Adapter({}, QStringLiteral("192.168.1.20"), none, none, "001a2b3c4d5e"),
                        Adapter({}, QStringLiteral("10.8.0.6"), none, none, "001a2b3c4d5e")});
}

} // namespace

class TstInterfaceChooser : public QObject {
    Q_OBJECT
private:
    QList<TMessageBoxRequest> m_boxes;
    QStringList m_routed;

    // Members are built in declaration order, so Session, Udps, Combo and Label exist before
    // Chooser takes their addresses, and Chooser is destroyed first.
    struct TFixture {
        TScanSession Session;
        TZtUDPS Udps {OwnAdapters()};
        QComboBox Combo;
        QLabel Label {QStringLiteral("VPN")};
        TInterfaceChooser Chooser {&Session, &Udps, &Combo, &Label};
    };

    std::unique_ptr<TFixture> NewFixture()
    {
        auto f = std::make_unique<TFixture>();
        // NoInsert stops typed text, as in oneSubnet, from adding items, so the counts the cases
        // check come only from the chooser.
        f->Combo.setEditable(true);
        f->Combo.setInsertPolicy(QComboBox::NoInsert);
        f->Chooser.SetVpnLookups([](const QString &a) { return a == QLatin1String("10.8.0.6"); },
                                 [this](const QString &) { return m_routed; });
        f->Chooser.FillInterfaceList();
        f->Label.hide();
        return f;
    }
    static QColor Colour(const QLabel &l) { return l.palette().color(QPalette::WindowText); }
    static QStringList Items(const QComboBox &c)
    {
        QStringList out;
        for (int i = 0; i < c.count(); ++i)
            out << c.itemText(i);
        return out;
    }

private slots:
    void initTestCase()
    {
        // Each box is recorded and answered Ok without showing; init empties the record so each
        // case counts only its own boxes.
        SetMessageBoxHook([this](const TMessageBoxRequest &r) {
            m_boxes << r;
            return QMessageBox::Ok;
        });
    }
    void cleanupTestCase() { SetMessageBoxHook({}); }
    void init() { m_boxes.clear(); }

    void severalSubnets()
    {
        m_routed = {"10.8.0.0", "10.8.0.6", "10.8.0.255", "224.0.0.0", "255.255.255.255", "192.168.50.0"};
        auto f = NewFixture();
        f->Combo.setCurrentIndex(1);
        QCOMPARE(Items(f->Combo), (QStringList {"192.168.1.20", "10.8.0.6", "10.8.0.0", "10.8.0.255", "192.168.50.0"}));
        QCOMPARE(f->Combo.currentText(), QStringLiteral("10.8.0.0"));
        // Several: the VPN address stays the scan's address.
        QCOMPARE(f->Session.SelectedLocalIP(), QStringLiteral("10.8.0.6"));
        QVERIFY(!f->Label.isHidden());
        QCOMPARE(Colour(f->Label), kPink);
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].Caption, QStringLiteral(" INFORMACJA"));
        QCOMPARE(m_boxes[0].Icon, QMessageBox::Information);
        QCOMPARE(m_boxes[0].Text, QStringLiteral("Detected a VPN interface and added multiple subnets to the "
                                                 "dropdown list.\r\nFirst selected: 10.8.0.0"));

        // The VPN address again: nothing new, no message, the label grey.
        f->Combo.setCurrentIndex(1);
        // Still 5 items: reselecting adds no duplicates.
        QCOMPARE(f->Combo.count(), 5);
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY(!f->Label.isHidden());
        QCOMPARE(Colour(f->Label), kGrey);

        // An added subnet is an ordinary foreign address.
        f->Combo.setCurrentIndex(4);
        QCOMPARE(f->Session.SelectedLocalIP(), QStringLiteral("192.168.50.0"));
        QCOMPARE(Colour(f->Label), kPink);
        QVERIFY(!f->Label.isHidden());

        // An own ordinary address hides the label.
        f->Combo.setCurrentIndex(0);
        QVERIFY(f->Label.isHidden());
    }

    void oneSubnet()
    {
        m_routed = {"100.64.7.0", "172.217.0.0"};
        auto f = NewFixture();
        f->Combo.setEditText(QStringLiteral("vpn 10.8.0.6"));
        // Text holding the VPN address after a prefix still triggers the branch; with one subnet,
        // that subnet becomes the scan address, unlike severalSubnets.
        QCOMPARE(f->Combo.currentText(), QStringLiteral("172.217.0.0"));
        QCOMPARE(f->Session.SelectedLocalIP(), QStringLiteral("172.217.0.0"));
        QCOMPARE(Colour(f->Label), kPink);
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].Text, QStringLiteral("Detected a VPN interface and added a new subnet to the "
                                                 "dropdown list: 172.217.0.0"));
    }

    void nothingToOffer()
    {
        // A VPN address held second finds no adapter: grey label, no message.
        m_routed = {};
        auto f = NewFixture();
        f->Combo.setCurrentIndex(1);
        QCOMPARE(f->Combo.count(), 2);
        QCOMPARE(f->Session.SelectedLocalIP(), QStringLiteral("10.8.0.6"));
        QVERIFY(!f->Label.isHidden());
        QCOMPARE(Colour(f->Label), kGrey);
        QVERIFY(m_boxes.isEmpty());
    }
};

QTEST_MAIN(TstInterfaceChooser)
#include "tst_interface_chooser.moc"
