// The update check against the lab's update server .120 (HTTPS with a
// certificate of the lab's test authority, /run/<prefix>/tls/ca.pem, which
// only these tests trust).
#include "widgets/link_label.h"
#include "net/ui/update_controller.h"
#include "net/ui/update_wizard.h"
#include "support/find_widget.h"

#include <QFile>
#include <QLabel>
#include <QNetworkInterface>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Base address on the lab's update server. Rows append the file to fetch.
const QString kBase = QStringLiteral("https://198.18.0.120/dovevezover/");

QList<QSslCertificate> LabAuthority()
{
    // VV_LAB_PREFIX picks the directory under /run, "vvlab" by default. An unreadable file gives
    // an empty list.
    QFile f(QStringLiteral("/run/%1/tls/ca.pem").arg(qEnvironmentVariable("VV_LAB_PREFIX", QStringLiteral("vvlab"))));
    return f.open(QIODevice::ReadOnly) ? QSslCertificate::fromData(f.readAll()) : QList<QSslCertificate>();
}

} // namespace

class LabUpdateCheck : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!QNetworkInterface::allAddresses().contains(QHostAddress(QStringLiteral("198.18.0.10"))))
            QSKIP("not inside the lab");
        // Fails early if the authority is missing, which would otherwise show up only as check
        // errors in the rows.
        QVERIFY(!LabAuthority().isEmpty());
    }

    void panel_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QString>("text");
        // The label holds markup, so the ampersands of the text appear as entities.
        QTest::newRow("newer") << kBase + "update.txt" << true << "Click &amp;&amp; get update: ver.2.1.0";
        QTest::newRow("current") << kBase + "current.txt" << true << "It's current ver. of Do VE Vezover ver: 2.0.14";
        // Without the lab authority the HTTPS check fails, and the panel falls back to the current
        // version with an error note.
        QTest::newRow("untrusted server") << kBase + "update.txt" << false
                                          << "It's current ver. of Do VE Vezover ver: 2.0.14 (web check error)";
        QTest::newRow("unreachable server") << "https://198.18.0.26/dovevezover/update.txt" << true
                                            << "It's current ver. of Do VE Vezover ver: 2.0.14 (web check error)";
        // An empty URL turns the check off but still reports the version.
        QTest::newRow("no server set") << "" << true << "No update server set: update check off (Do VE Vezover ver: 2.0.14)";
    }
    void panel()
    {
        QFETCH(QString, url);
        QFETCH(bool, trusted);
        QFETCH(QString, text);
        TClickableLabel label;
        TUpdateController c(&label, QStringLiteral("ver: 2.0.14"));
        c.SetControlUrl(QUrl(url));
        if (trusted)
            c.SetExtraAuthorities(LabAuthority());
        // The spy is made before FormShow, so a check that finishes at once is still caught.
        QSignalSpy done(&c, &TUpdateController::updateChecked);
        c.FormShow();
        // Twenty seconds leave room for the unreachable server to time out.
        QVERIFY(done.wait(20000));
        QVERIFY2(label.text().contains(text), qPrintable(label.text()));
    }

    void wizard_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("statePart");
        QTest::addColumn<bool>("saved");
        QTest::newRow("verified") << "update.txt" << "verified (SHA-256) and saved to" << true;
        QTest::newRow("digest mismatch refused") << "badsum.txt" << "does not match the SHA-256 checksum" << false;
    }
    void wizard()
    {
        QFETCH(QString, file);
        QFETCH(QString, statePart);
        QFETCH(bool, saved);
        // The download goes to a fresh temporary folder, removed when the test ends.
        QTemporaryDir dir;
        TUpdateWizard w(QUrl(kBase + file), QStringLiteral("2.0.14"), LabAuthority());
        w.SetDownloadFolder(dir.path());
        w.show();
        auto *download = W<QPushButton>(&w, "btnUpdateDownload");
        // The download button shows once the update file has been read.
        QTRY_VERIFY_WITH_TIMEOUT(download->isVisible(), 15000);
        download->click();
        auto *state = W<QLabel>(&w, "lbUpdateState");
        QTRY_VERIFY_WITH_TIMEOUT(state->text().contains(statePart), 15000);
        // The package is kept only when its SHA-256 digest matches.
        QCOMPARE(QFile::exists(dir.filePath(QStringLiteral("dovevezover_2.1.0_all.deb"))), saved);
    }
};

QTEST_MAIN(LabUpdateCheck)
#include "lab_update_check.moc"
