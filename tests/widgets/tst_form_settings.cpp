#include "platform/settings_store.h"
#include "support/settings_store_fixture.h"
#include "widgets/form_settings.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>
#include <QtTest>

namespace {

// Leaves a window's place in the store as an earlier run would have.
void StorePlace(const QString &form, const QList<QPair<QString, QString>> &values)
{
    QSettings raw = TSettingsStoreFixture::Raw();
    raw.beginGroup(form);
    for (const auto &[name, value] : values)
        raw.setValue(name, value);
    raw.endGroup();
    raw.sync();
}

} // namespace

class TestFormSettings : public QObject {
    Q_OBJECT
private:
    TSettingsStoreFixture m_store;
    static QSettings Raw() { return TSettingsStoreFixture::Raw(); }

private slots:
    void initTestCase() { QVERIFY(m_store.Open(QStringLiteral("vv_tst_form_settings"))); }
    void init() { m_store.Clear(); }
    void cleanupTestCase() { m_store.Clear(); }

    // The store cannot be written (its file's place is taken by a folder):
    // the window's values read as their defaults, and it still shows and closes.
    void writeFailure()
    {
        QVERIFY(QDir().mkpath(m_store.StoreFile()));
        QWidget form;
        form.setObjectName(QStringLiteral("Form1"));
        TZtFormSR sr(&form);
        QVERIFY(!sr.SaveRegINI(QStringLiteral("full_scan"), true));
        QVERIFY(!sr.SaveRegINI(QStringLiteral("open_html_rep"), QStringLiteral("/tmp")));
        QVERIFY(!sr.SaveRegINI(QStringLiteral("ping_timeout"), 30));
        QCOMPARE(sr.ReadRegINI(QStringLiteral("full_scan"), false), false);
        QCOMPARE(sr.ReadRegINI(QStringLiteral("ping_timeout"), 14), 14);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.close();
        QVERIFY(QDir(m_store.StoreFile()).exists());
    }

    // The window's values are the program's settings.
    void sameValuesAsTheEngineStore()
    {
        QWidget form;
        TZtFormSR sr(&form);
        QVERIFY(sr.SaveRegINI(QStringLiteral("open_scd_file"), QStringLiteral("/home/ala/skany żółć")));
        QVERIFY(sr.SaveRegINI(QStringLiteral("ping_timeout"), 30));
        QVERIFY(sr.SaveRegINI(QStringLiteral("full_scan"), true));
        const TSettingsStore store;
        QCOMPARE(store.ReadText(QStringLiteral("open_scd_file"), QString()), QStringLiteral("/home/ala/skany żółć"));
        QCOMPARE(store.ReadInt(QStringLiteral("ping_timeout"), 14), 30);
        QCOMPARE(store.ReadBool(QStringLiteral("full_scan"), false), true);
    }

    void positionDefaultsCentred()
    {
        QWidget form;
        form.setObjectName(QStringLiteral("frmWebBorwser"));
        form.resize(400, 300);
        TZtFormSR sr(&form);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(form.size(), QSize(400, 300));
        QCOMPARE(form.frameGeometry().left(), screen.x() + (screen.width() - form.frameGeometry().width()) / 2);
        QCOMPARE(form.frameGeometry().top(), screen.y() + (screen.height() - form.frameGeometry().height()) / 2);
    }

    void positionRoundTrip()
    {
        QPoint inside;
        {
            QWidget form;
            form.setObjectName(QStringLiteral("Form1"));
            form.resize(400, 300);
            TZtFormSR sr(&form);
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            form.resize(510, 420);
            form.move(33, 44);
            QTRY_COMPARE(form.pos(), QPoint(33, 44));
            inside = form.geometry().topLeft();
            form.close();
        }
        // The inside corner is stored and given back as the inside corner:
        // with a frame of any size the window comes back where it was.
        QSettings raw = Raw();
        raw.beginGroup(QStringLiteral("Form1"));
        QCOMPARE(raw.value(QStringLiteral("maximized")).toString(), QStringLiteral("0"));
        QCOMPARE(raw.value(QStringLiteral("Width")).toString(), QStringLiteral("510"));
        QCOMPARE(raw.value(QStringLiteral("Height")).toString(), QStringLiteral("420"));
        QCOMPARE(raw.value(QStringLiteral("Left")).toString(), QString::number(inside.x()));
        QCOMPARE(raw.value(QStringLiteral("Top")).toString(), QString::number(inside.y()));
        raw.endGroup();

        // The same place again, run after run; another window's place is its own.
        for (int run = 0; run < 2; ++run) {
            QWidget form;
            form.setObjectName(QStringLiteral("Form1"));
            form.resize(400, 300);
            TZtFormSR sr(&form);
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QCOMPARE(form.size(), QSize(510, 420));
            QCOMPARE(form.pos(), QPoint(33, 44));
            form.close();
        }
        QWidget other;
        other.setObjectName(QStringLiteral("frmAbout"));
        other.resize(200, 100);
        TZtFormSR sr(&other);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QCOMPARE(other.size(), QSize(200, 100));
    }

    void unreadablePositionValuesGiveDefaults()
    {
        StorePlace(QStringLiteral("Form1"), {{"Width", "wide"}, {"Height", "250"}, {"Left", "x"}, {"Top", "12"}});

        QWidget form;
        form.setObjectName(QStringLiteral("Form1"));
        form.resize(400, 300);
        TZtFormSR sr(&form);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(form.size(), QSize(400, 250));
        QCOMPARE(form.geometry().y(), 12); // the inside corner, as stored
        QCOMPARE(form.frameGeometry().left(), screen.x() + (screen.width() - form.frameGeometry().width()) / 2);
    }

    void restoreOnlyPositionKeepsSize()
    {
        StorePlace(QStringLiteral("frmAbout"), {{"Width", "900"}, {"Height", "700"}, {"Left", "25"}, {"Top", "35"}});

        QWidget about;
        about.setObjectName(QStringLiteral("frmAbout"));
        about.resize(340, 160);
        TZtFormSR sr(&about);
        sr.RestoreOnlyPosition = true;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QCOMPARE(about.size(), QSize(340, 160));
        QCOMPARE(about.geometry().topLeft(), QPoint(25, 35));
    }

    void maximizedComesBackMaximized()
    {
        StorePlace(QStringLiteral("Form1"), {{"maximized", "2"}, {"Left", "5"}});

        QWidget form;
        form.setObjectName(QStringLiteral("Form1"));
        TZtFormSR sr(&form);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.windowState().testFlag(Qt::WindowMaximized));
        form.close();
        QSettings after = Raw();
        QCOMPARE(after.value(QStringLiteral("Form1/maximized")).toString(), QStringLiteral("2"));
    }

    // Nothing is saved for a window whose place was never restored.
    void noSaveBeforeRestore()
    {
        QWidget form;
        form.setObjectName(QStringLiteral("Form1"));
        TZtFormSR sr(&form);
        sr.SavePos();
        QVERIFY(!Raw().childGroups().contains(QStringLiteral("Form1")));
    }
};

QTEST_MAIN(TestFormSettings)
#include "tst_form_settings.moc"
