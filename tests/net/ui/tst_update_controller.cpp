// The update check in status panel 1 and the update wizard, against a
// loopback HTTPS server with the test certificate.
#include "widgets/link_label.h"
#include "net/ui/update_controller.h"
#include "net/ui/update_wizard.h"
#include "support/find_widget.h"
#include "support/https_test_server.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// The version string handed to every controller; the expected label texts quote it verbatim, so
// changing it changes those texts too.
const QString kVer = QStringLiteral("ver: 2.0.14");
// Package body served at /p.deb: 14 bytes repeated 500 times, 7000 bytes in all; the good control
// files advertise its SHA-256.
const QByteArray kPackage = QByteArray("package bytes\n").repeated(500);

// Builds a control file body: version, package address, the hex SHA-256 of data, and two notes
// lines, the second holding tags that must stay literal text. Passing bytes other than the served
// package gives a file whose checksum cannot match the download.
QByteArray Control(const QByteArray &version, const QString &package, const QByteArray &data)
{
    return "version: " + version + "\npackage: " + package.toLatin1() + "\nsha256: "
           + QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex()
           + "\nnotes: Shares from the log menu.\nnotes: <i>not markup</i>\n";
}

} // namespace

// Each test function checks its own case: version, panel texts, one check only, the wizard, or
// package file names. The tests share one loopback HTTPS server that lives for the whole run, so
// they compare its request count before and after, not as a total.
class TstUpdateController : public QObject {
    Q_OBJECT
private:
    // Created in initTestCase and deleted in cleanupTestCase, so every test function shares it;
    // its Requests counter keeps growing across them, which is why tests compare differences.
    THttpsTestServer *m_server = nullptr;

    // Label is declared before Controller, so it is built first and its address is valid when
    // Controller takes it; members are destroyed in reverse, so the controller goes before its
    // label.
    struct TPanel {
        TClickableLabel Label;
        TUpdateController Controller {&Label, kVer};
    };
    // Builds a fresh panel and runs one check to its end: an empty path leaves the control address
    // empty, and the test authority is added before FormShow starts the check. The spy exists
    // before FormShow, so a result signalled at once is still caught; with no signal in 15 s the
    // whole run aborts.
    std::unique_ptr<TPanel> Checked(const QString &path)
    {
        auto p = std::make_unique<TPanel>();
        p->Controller.SetControlUrl(path.isEmpty() ? QUrl() : QUrl(m_server->Url(path)));
        p->Controller.SetExtraAuthorities(TestAuthority());
        QSignalSpy done(&p->Controller, &TUpdateController::updateChecked);
        p->Controller.FormShow();
        if (!done.wait(15000))
            qFatal("no update check result");
        return p;
    }

private slots:
    void initTestCase()
    {
        if (!QSslSocket::supportsSsl())
            QSKIP("no TLS backend");
        m_server = new THttpsTestServer;
        QVERIFY(m_server->Listening());
        // Three control files: a newer version, the running version, and a newer version whose
        // checksum is of other bytes; all point at the same package.
        m_server->Answers[QStringLiteral("/newer.txt")] = {200, Control("2.1.0", m_server->Url("/p.deb"), kPackage), {}};
        m_server->Answers[QStringLiteral("/same.txt")] = {200, Control("2.0.14", m_server->Url("/p.deb"), kPackage), {}};
        m_server->Answers[QStringLiteral("/badsum.txt")] = {200, Control("2.1.0", m_server->Url("/p.deb"), "other"), {}};
        m_server->Answers[QStringLiteral("/p.deb")] = {200, kPackage, {}};
    }
    void cleanupTestCase() { delete m_server; }

    void panelTexts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text");
        QTest::newRow("no server set") << "" << "No update server set: update check off (Do VE Vezover ver: 2.0.14)";
        QTest::newRow("current") << "/same.txt" << "It's current ver. of Do VE Vezover ver: 2.0.14";
        // /none.txt has no prepared answer, so the check fails and the label falls back to the
        // current-version text with an error note.
        QTest::newRow("unreadable") << "/none.txt" << "It's current ver. of Do VE Vezover ver: 2.0.14 (web check error)";
    }
    void panelTexts()
    {
        QFETCH(QString, path);
        QFETCH(QString, text);
        // Taken before the check, so only this row's request is counted.
        const int before = m_server->Requests;
        auto p = Checked(path);
        QCOMPARE(p->Label.text(), text);
        // Plain text format, so nothing in these texts can be taken as markup.
        QCOMPARE(p->Label.textFormat(), Qt::PlainText);
        QVERIFY(!p->Controller.UpdateAvailable);
        // Nobody is asked without an address.
        QCOMPARE(m_server->Requests - before, path.isEmpty() ? 0 : 1);
    }

    void newerVersion()
    {
        auto p = Checked(QStringLiteral("/newer.txt"));
        QVERIFY(p->Controller.UpdateAvailable);
        QCOMPARE(p->Controller.UpdateVersionInfo, QStringLiteral("2.1.0"));
        QCOMPARE(p->Label.textFormat(), Qt::RichText);
        // The ampersands come escaped because this text is rich text.
        QVERIFY(p->Label.text().contains(QStringLiteral("Click &amp;&amp; get update: ver.2.1.0")));
        QVERIFY(p->Label.text().contains(QStringLiteral("#ff0044")));
        // The pointing hand shows the label can be clicked while the update text is up.
        QCOMPARE(p->Label.cursor().shape(), Qt::PointingHandCursor);
        // It blinks while it shows; a later plain text stops it.
        QTRY_VERIFY_WITH_TIMEOUT(!p->Label.text().contains(QStringLiteral("#ff0044")), 3000);
        // Format first, then text, as other writers of the label do it; 1400 ms later the text
        // must still be untouched.
        p->Label.setTextFormat(Qt::PlainText);
        p->Label.setText(QStringLiteral("Selected IP: 192.0.2.1 []"));
        QTest::qWait(1400);
        QCOMPARE(p->Label.text(), QStringLiteral("Selected IP: 192.0.2.1 []"));
    }

    void onceOnly()
    {
        auto p = Checked(QStringLiteral("/same.txt"));
        const int requests = m_server->Requests;
        // The controller's timer is looked up by object name; its tag of 1 marks that the one
        // check has run.
        auto *timer3 = W<QTimer>(&p->Controller, "Timer3");
        QCOMPARE(timer3->property("tag").toInt(), 1);
        // Shown again: no second check.
        p->Controller.FormShow();
        // The timer is not started again, and in the next 300 ms no request reaches the server.
        QVERIFY(!timer3->isActive());
        QTest::qWait(300);
        QCOMPARE(m_server->Requests, requests);
        // A second message and a second status call change nothing.
        p->Label.setText(QStringLiteral("scan range"));
        // With the flag forced, a fresh message would show update text, so an unchanged label
        // proves both calls are ignored after the first check.
        p->Controller.UpdateAvailable = true;
        p->Controller.UpdateCheckedMessage();
        p->Controller.ShowUpdateStatus();
        QCOMPARE(p->Label.text(), QStringLiteral("scan range"));
    }

    void wizard_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("statePart");
        QTest::newRow("verified") << "/newer.txt" << true << "verified (SHA-256) and saved to";
        QTest::newRow("digest mismatch") << "/badsum.txt" << false << "does not match the SHA-256 checksum";
    }
    void wizard()
    {
        QFETCH(QString, path);
        QFETCH(bool, saved);
        QFETCH(QString, statePart);
        // A fresh folder for each row, so a file left by one row cannot pass the next.
        QTemporaryDir dir;
        QString opened;
        TUpdateWizard w(QUrl(m_server->Url(path)), QStringLiteral("2.0.14"), TestAuthority());
        w.SetDownloadFolder(dir.path());
        // The opener does not start the package; it only records which file it was asked to open
        // and reports success.
        w.SetOpener([&opened](const QString &file, QString *) {
            opened = file;
            return true;
        });
        w.show();
        auto *state = W<QLabel>(&w, "lbUpdateState");
        auto *download = W<QPushButton>(&w, "btnUpdateDownload");
        // The download button shows only once the control file has been read; this waits up to 10
        // s for it.
        QTRY_VERIFY_WITH_TIMEOUT(download->isVisible(), 10000);
        QVERIFY(state->text().contains(QStringLiteral("New version 2.1.0 is available (this is ver: 2.0.14)")));
        // Each notes line becomes one line of plain text, tags kept as written.
        QCOMPARE(W<QPlainTextEdit>(&w, "mmUpdateNotes")->toPlainText(),
                 QStringLiteral("Shares from the log menu.\n<i>not markup</i>"));
        download->click();
        QTRY_VERIFY_WITH_TIMEOUT(state->text().contains(statePart), 10000);
        const QString file = dir.filePath(QStringLiteral("p.deb"));
        QCOMPARE(QFile::exists(file), saved);
        // Neither a finished nor a failed download may leave the partial file behind.
        QVERIFY(!QFile::exists(file + QStringLiteral(".part")));
        auto *install = W<QPushButton>(&w, "btnUpdateInstall");
        QCOMPARE(install->isVisible(), saved);
        if (saved) {
            install->click();
            QCOMPARE(opened, file);
        }
    }

    void wizardWithoutServer()
    {
        // Empty address and no extra authorities: the wizard must say so without a download
        // button.
        TUpdateWizard w(QUrl(), QStringLiteral("2.0.14"), {});
        QVERIFY(W<QLabel>(&w, "lbUpdateState")->text().startsWith(QStringLiteral("No update server is set")));
        QVERIFY(!W<QPushButton>(&w, "btnUpdateDownload")->isVisible());
    }

    void panelClickOpensWizard()
    {
        auto p = Checked(QString());
        QString seen;
        // The click opens the wizard in a nested modal loop, so emit returns only after the dialog
        // closes; this timer fires inside that loop, records the dialog's name and rejects it. Had
        // the click not blocked, the comparison after emit would run before the timer and fail.
        QTimer::singleShot(200, this, [&seen] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                seen = d->objectName();
                d->reject();
            }
        });
        emit p->Label.clicked();
        QCOMPARE(seen, QStringLiteral("WebUpdateWizard1"));
    }

    void packageFileNames_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "https://u.example/dl/dovevezover_2.1.0_amd64.deb" << "dovevezover_2.1.0_amd64.deb";
        QTest::newRow("no name") << "https://u.example/" << "dovevezover-update";
        // The decoded name ../../bashrc x must come out as bashrcx, with no folder steps and no
        // blank left.
        QTest::newRow("hidden, odd letters") << "https://u.example/..%2F..%2Fbashrc%20x" << "bashrcx";
    }
    void packageFileNames()
    {
        QFETCH(QString, url);
        QFETCH(QString, name);
        QCOMPARE(TUpdateWizard::PackageFileName(QUrl(url)), name);
    }
};

QTEST_MAIN(TstUpdateController)
#include "tst_update_controller.moc"
