/*
 * Checks that a window's settings object keeps the window's place and plain values in the
 * program's settings store and gives them back on the next run. Each test builds a TKeptWindow,
 * whose QWidget is named and sized before its TZtFormSR is built over it. The test then shows,
 * closes or saves through it and reads the store back, either raw through
 * TSettingsStoreFixture::Raw or through TSettingsStore. The fixture opens one store for the whole
 * case and clears it before each test and at the end, so no stored place leaks from one test into
 * the next. StorePlace seeds raw text values so the restore side can be driven without an earlier
 * run.
 */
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
    // Every value goes in as text under a group named after the form, the same layout
    // positionRoundTrip reads back; sync flushes it to the file before any window reads it.
    QSettings raw = TSettingsStoreFixture::Raw();
    raw.beginGroup(form);
    for (const auto &[name, value] : values)
        raw.setValue(name, value);
    raw.endGroup();
    raw.sync();
}

// A window as the program makes one: named, sized, its place kept by its settings.
struct TKeptWindow {
    // Form is declared before Settings, so it is built first; Settings is constructed from it in
    // the initializer list, and members are built in declaration order.
    QWidget Form;
    TZtFormSR Settings;

    // A default QSize is invalid, so without a size the form keeps Qt's own default size.
    explicit TKeptWindow(const QString &name, QSize size = {})
        : Settings(Named(&Form, name, size))
    {
    }
    // Returns false if the window is not exposed within QTest's wait, and every caller checks this
    // with QVERIFY.
    bool Show()
    {
        Form.show();
        return QTest::qWaitForWindowExposed(&Form);
    }

private:
    // Sets the object name and size before TZtFormSR sees the form; the round-trip test shows that
    // name is the store group, e.g. "Form1", and that this size is the default when nothing is
    // stored.
    static QWidget *Named(QWidget *form, const QString &name, QSize size)
    {
        form->setObjectName(name);
        if (size.isValid())
            form->resize(size);
        return form;
    }
};

} // namespace

class TestFormSettings : public QObject {
    Q_OBJECT
private:
    TSettingsStoreFixture m_store;
    static QSettings Raw() { return TSettingsStoreFixture::Raw(); }

private slots:
    // Opens the store once under a test-only name; every test below writes through it.
    void initTestCase() { QVERIFY(m_store.Open(QStringLiteral("vv_tst_form_settings"))); }
    // Clearing before each test keeps a place saved by one test from being restored in the next.
    void init() { m_store.Clear(); }
    void cleanupTestCase() { m_store.Clear(); }

    // The store cannot be written (its file's place is taken by a folder):
    // the window's values read as their defaults, and it still shows and closes.
    void writeFailure()
    {
        // A folder at the store file's path means the store cannot be written as a file.
        QVERIFY(QDir().mkpath(m_store.StoreFile()));
        TKeptWindow w(QStringLiteral("Form1"));
        // Each save reports the failure by returning false, for bool, text and int values alike.
        QVERIFY(!w.Settings.SaveRegINI(QStringLiteral("full_scan"), true));
        QVERIFY(!w.Settings.SaveRegINI(QStringLiteral("open_html_rep"), QStringLiteral("/tmp")));
        QVERIFY(!w.Settings.SaveRegINI(QStringLiteral("ping_timeout"), 30));
        // With nothing readable, each read returns the default passed in: false and 14.
        QCOMPARE(w.Settings.ReadRegINI(QStringLiteral("full_scan"), false), false);
        QCOMPARE(w.Settings.ReadRegINI(QStringLiteral("ping_timeout"), 14), 14);
        QVERIFY(w.Show());
        w.Form.close();
        // The folder is still there after close, so saving the place on close did not replace it
        // with a file.
        QVERIFY(QDir(m_store.StoreFile()).exists());
    }

    // The window's values are the program's settings.
    void sameValuesAsTheEngineStore()
    {
        TKeptWindow w(QString{});
        QVERIFY(w.Settings.SaveRegINI(QStringLiteral("open_scd_file"), QStringLiteral("/home/ala/skany żółć")));
        QVERIFY(w.Settings.SaveRegINI(QStringLiteral("ping_timeout"), 30));
        QVERIFY(w.Settings.SaveRegINI(QStringLiteral("full_scan"), true));
        // A separate TSettingsStore sees the values just saved, including non-ASCII text, and
        // reads them back as text, int and bool.
        const TSettingsStore store;
        QCOMPARE(store.ReadText(QStringLiteral("open_scd_file"), QString()), QStringLiteral("/home/ala/skany żółć"));
        QCOMPARE(store.ReadInt(QStringLiteral("ping_timeout"), 14), 30);
        QCOMPARE(store.ReadBool(QStringLiteral("full_scan"), false), true);
    }

    // With nothing stored, the given size is kept and the frame is centred on the primary screen's
    // full geometry, e.g. a 400 wide frame on a 1920 wide screen at x 0 sits at left 760.
    void positionDefaultsCentred()
    {
        TKeptWindow w(QStringLiteral("frmWebBorwser"), QSize(400, 300));
        QVERIFY(w.Show());
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QRect frame = w.Form.frameGeometry();
        QCOMPARE(w.Form.size(), QSize(400, 300));
        QCOMPARE(frame.left(), screen.x() + (screen.width() - frame.width()) / 2);
        QCOMPARE(frame.top(), screen.y() + (screen.height() - frame.height()) / 2);
    }

    void positionRoundTrip()
    {
        QPoint inside;
        {
            TKeptWindow w(QStringLiteral("Form1"), QSize(400, 300));
            QVERIFY(w.Show());
            // Resized and moved after show, so what is saved is this change, not the size given at
            // construction.
            w.Form.resize(510, 420);
            w.Form.move(33, 44);
            // QTRY_COMPARE retries because the move can reach the window system after the call
            // returns.
            QTRY_COMPARE(w.Form.pos(), QPoint(33, 44));
            inside = w.Form.geometry().topLeft();
            w.Form.close();
        }
        // The inside corner is stored and given back as the inside corner:
        // with a frame of any size the window comes back where it was.
        QSettings raw = Raw();
        raw.beginGroup(QStringLiteral("Form1"));
        // Values are stored as text, and a normal window is "0" in the maximized key.
        QCOMPARE(raw.value(QStringLiteral("maximized")).toString(), QStringLiteral("0"));
        QCOMPARE(raw.value(QStringLiteral("Width")).toString(), QStringLiteral("510"));
        QCOMPARE(raw.value(QStringLiteral("Height")).toString(), QStringLiteral("420"));
        QCOMPARE(raw.value(QStringLiteral("Left")).toString(), QString::number(inside.x()));
        QCOMPARE(raw.value(QStringLiteral("Top")).toString(), QString::number(inside.y()));
        raw.endGroup();

        // The same place again, run after run; another window's place is its own.
        for (int run = 0; run < 2; ++run) {
            // Two fresh windows in a row must land on the same place, so restoring never shifts
            // the corner by the frame.
            TKeptWindow w(QStringLiteral("Form1"), QSize(400, 300));
            QVERIFY(w.Show());
            QCOMPARE(w.Form.size(), QSize(510, 420));
            QCOMPARE(w.Form.pos(), QPoint(33, 44));
            w.Form.close();
        }
        // A window with another name keeps its own given size, so stored places are kept per
        // object name.
        TKeptWindow other(QStringLiteral("frmAbout"), QSize(200, 100));
        QVERIFY(other.Show());
        QCOMPARE(other.Form.size(), QSize(200, 100));
    }

    void unreadablePositionValuesGiveDefaults()
    {
        // Width and Left cannot be read as numbers; Height and Top can.
        StorePlace(QStringLiteral("Form1"), {{"Width", "wide"}, {"Height", "250"}, {"Left", "x"}, {"Top", "12"}});

        TKeptWindow w(QStringLiteral("Form1"), QSize(400, 300));
        QVERIFY(w.Show());
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QRect frame = w.Form.frameGeometry();
        // Each value falls back on its own: width 400 comes from construction, height 250 from the
        // store.
        QCOMPARE(w.Form.size(), QSize(400, 250));
        QCOMPARE(w.Form.geometry().y(), 12); // the inside corner, as stored
        // With Left unreadable, the horizontal place is centred as if nothing had been stored,
        // while Top still applies.
        QCOMPARE(frame.left(), screen.x() + (screen.width() - frame.width()) / 2);
    }

    void restoreOnlyPositionKeepsSize()
    {
        StorePlace(QStringLiteral("frmAbout"), {{"Width", "900"}, {"Height", "700"}, {"Left", "25"}, {"Top", "35"}});

        TKeptWindow about(QStringLiteral("frmAbout"), QSize(340, 160));
        // Set before Show; in these tests the stored place is applied when the window is shown.
        about.Settings.RestoreOnlyPosition = true;
        QVERIFY(about.Show());
        // The stored 900x700 is ignored, and only Left 25 and Top 35 are applied, to the inside
        // corner.
        QCOMPARE(about.Form.size(), QSize(340, 160));
        QCOMPARE(about.Form.geometry().topLeft(), QPoint(25, 35));
    }

    void maximizedComesBackMaximized()
    {
        // Only maximized and Left are stored; "2" is the value that brings the window back
        // maximized.
        StorePlace(QStringLiteral("Form1"), {{"maximized", "2"}, {"Left", "5"}});

        TKeptWindow w(QStringLiteral("Form1"));
        QVERIFY(w.Show());
        QVERIFY(w.Form.windowState().testFlag(Qt::WindowMaximized));
        w.Form.close();
        QSettings after = Raw();
        // Closing while maximized writes "2" again, so the state carries over to the next run.
        QCOMPARE(after.value(QStringLiteral("Form1/maximized")).toString(), QStringLiteral("2"));
    }

    // Nothing is saved for a window whose place was never restored.
    void noSaveBeforeRestore()
    {
        TKeptWindow w(QStringLiteral("Form1"));
        // The window was never shown, so there was no restore, and SavePos leaves the store
        // without a Form1 group.
        w.Settings.SavePos();
        QVERIFY(!Raw().childGroups().contains(QStringLiteral("Form1")));
    }
};

QTEST_MAIN(TestFormSettings)
#include "tst_form_settings.moc"
