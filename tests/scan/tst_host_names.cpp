/*
 * Data-driven tests for four host-name helpers: CleanHostName, the code page 1250 codec,
 * IsPoorHostName and ServerProductFromHeader. Each *_data slot builds rows of input and expected
 * output. The slot of the same name fetches a row and compares a single call against it, so adding
 * a case needs only a new row. No state is shared between the slots.
 */
#include "base/code_page_1250.h"
#include "base/host_name.h"
#include "scan/probe_thread.h"
#include "scan/tcp_probes.h"

#include <QtTest>

class TstHostNames : public QObject {
    Q_OBJECT
private slots:
    void cleanHostName_data();
    void cleanHostName();
    void codePageRoundTrip();
    void isPoorHostName_data();
    void isPoorHostName();
    void serverProduct_data();
    void serverProduct();
};

void TstHostNames::cleanHostName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("clean");
    QTest::newRow("empty stays empty") << QString() << QString();
    QTest::newRow("plain") << "mypc.local" << "mypc.local";
    QTest::newRow("tab") << "my\tpc" << "my?pc";
    // C0 control characters such as U+0001 and U+001F each become one '?'. The tab row above shows
    // that whitespace controls are treated the same way.
    QTest::newRow("control chars") << QString::fromUtf16(u"a\u0001b\u001fc") << "a?b?c";
    // DEL (U+007F) and C1 controls (U+0080 to U+009F) are also replaced one for one. Here four
    // characters give four '?'.
    QTest::newRow("DEL and C1") << QString::fromUtf16(u"x\u007f\u0080\u0085\u009fy") << "x????y";
    // NBSP is a printable character present in the code page, so it passes unchanged even though
    // it looks like a blank.
    QTest::newRow("NBSP kept") << QString::fromUtf16(u"a\u00a0b") << QString::fromUtf16(u"a\u00a0b");
    QTest::newRow("Polish letters kept")
        << QString::fromUtf16(u"Zażółć-gęślą-jaźń-ŁÓDŹ") << QString::fromUtf16(u"Zażółć-gęślą-jaźń-ŁÓDŹ");
    QTest::newRow("Czech kept") << QString::fromUtf16(u"Příliš") << QString::fromUtf16(u"Příliš");
    QTest::newRow("euro kept") << QString::fromUtf16(u"€uro") << QString::fromUtf16(u"€uro");
    QTest::newRow("CJK") << QString::fromUtf16(u"pc漢字") << "pc??";
    // The literal is split so that the two '?' and the '-' are never read as a trigraph sequence.
    QTest::newRow("Cyrillic") << QString::fromUtf16(u"пк-1") << "?" "?-1";
    QTest::newRow("Latin-1 outside 1250") << QString::fromUtf16(u"Señor") << "Se?or";
    // A character outside the BMP is a surrogate pair of two QChars, yet it gives a single '?', so
    // the cleaning works on code points.
    QTest::newRow("astral character is one ?") << QString::fromUtf16(u"a\U0001F600b") << "a?b";
    // An unpaired high surrogate still yields one '?' rather than being dropped or read past.
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << "?";
}

void TstHostNames::cleanHostName()
{
    QFETCH(QString, text);
    QFETCH(QString, clean);
    QCOMPARE(CleanHostName(text), clean);
}

void TstHostNames::codePageRoundTrip()
{
    // Every byte of the code page comes back as itself.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = CodePage1250::Decode(all);
    QCOMPARE(text.size(), 256);
    // Decoding all 256 bytes gives 256 characters that encode back to the same bytes, so the
    // mapping is one-to-one over the whole byte range.
    QCOMPARE(CodePage1250::Encode(text), all);
    QCOMPARE(text.at(0xB9), QChar(0x0105)); // ą
    QCOMPARE(text.at(0xA3), QChar(0x0141)); // Ł
}

void TstHostNames::isPoorHostName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("poor");
    QTest::newRow("good") << "mypc" << "10.0.0.1" << false;
    // Three characters count as poor while the four-character "mypc" does not, which puts the
    // cutoff at a length of four.
    QTest::newRow("three chars") << "abc" << "10.0.0.1" << true;
    QTest::newRow("empty") << "" << "10.0.0.1" << true;
    QTest::newRow("Image") << "Image" << "10.0.0.1" << true;
    QTest::newRow("image any case") << "iMAGE" << "10.0.0.1" << true;
    // "Image" and "localhost" are matched against the whole name without regard to case, so a
    // suffix makes the name acceptable.
    QTest::newRow("Image with suffix") << "Image.local" << "10.0.0.1" << false;
    QTest::newRow("localhost") << "LocalHost" << "10.0.0.1" << true;
    QTest::newRow("address") << "10.0.0.1" << "10.0.0.1" << true;
    // Only the bare address counts as poor. The scanner's "address AS_HOST" text is not equal to
    // it.
    QTest::newRow("AS_HOST text") << "10.0.0.1 AS_HOST" << "10.0.0.1" << false;
}

void TstHostNames::isPoorHostName()
{
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(bool, poor);
    QCOMPARE(IsPoorHostName(name, address), poor);
}

void TstHostNames::serverProduct_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("product");
    QTest::newRow("nginx") << "Server: nginx/1.24.0" << "nginx";
    QTest::newRow("lighttpd") << "Server: lighttpd" << "lighttpd";
    QTest::newRow("IIS") << "Server: Microsoft-IIS/10.0" << "Microsoft-IIS";
    QTest::newRow("Apache") << "Server: Apache/2.4.57 (Unix)" << "Apache";
    // The value is cut at whichever of ',', ':', '/' or blank comes first. Here that is the comma,
    // giving "a".
    QTest::newRow("earliest stop") << "Server: a,b:c" << "a";
    QTest::newRow("colon first") << "Server: x:y/z" << "x";
    // Blanks after the colon are skipped, then the value stops at the blank before the slash,
    // giving "Boa".
    QTest::newRow("blank before slash") << "Server:  Boa /0.94\t" << "Boa";
    QTest::newRow("no blank") << "Server:thttpd" << "thttpd";
    QTest::newRow("empty value") << "Server:" << "";
    // The header name must begin the line and match "Server:" exactly in case, so these three rows
    // give an empty product.
    QTest::newRow("lower case") << "server: nginx" << "";
    QTest::newRow("leading blank") << " Server: nginx" << "";
    QTest::newRow("other header") << "X-Server: nginx" << "";
}

void TstHostNames::serverProduct()
{
    QFETCH(QString, line);
    QFETCH(QString, product);
    QCOMPARE(ServerProductFromHeader(line), product);
}

QTEST_GUILESS_MAIN(TstHostNames)
#include "tst_host_names.moc"
