#pragma once
// The desktop's opener ("xdg-open") for tests: a script in `folder` that
// writes down the one argument it was given, first on PATH while this lives.
// The PATH before it comes back at the end.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QtTest>

class TFakeOpener {
public:
    // `pathAfter` is what PATH holds behind the folder (the caller's PATH
    // when empty).
    explicit TFakeOpener(const QString &folder, const QByteArray &pathAfter = {})
        : m_note(QDir(folder).filePath(QStringLiteral("opened"))), m_savedPath(qgetenv("PATH"))
    {
        QFile opener(QDir(folder).filePath(QStringLiteral("xdg-open")));
        m_ready = opener.open(QIODevice::WriteOnly)
            && opener.write(("#!/bin/sh\necho \"$1\" > '" + m_note + "'\n").toUtf8()) > 0;
        opener.close();
        m_ready = m_ready && opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(folder) + ':' + (pathAfter.isEmpty() ? m_savedPath : pathAfter));
    }
    ~TFakeOpener() { qputenv("PATH", m_savedPath); }
    TFakeOpener(const TFakeOpener &) = delete;
    TFakeOpener &operator=(const TFakeOpener &) = delete;

    bool Ready() const { return m_ready; }
    // What the opener was given; it runs detached, so this waits up to 5 s
    // for it. Empty when it was not run.
    QString Opened() const
    {
        QFile f(m_note);
        if (!QTest::qWaitFor([&f] { return f.exists() && f.size() > 0; }, 5000) || !f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).trimmed();
    }

private:
    QString m_note;
    QByteArray m_savedPath;
    bool m_ready = false;
};
