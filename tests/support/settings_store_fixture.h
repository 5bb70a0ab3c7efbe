#pragma once

#include "platform/settings_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>

// A settings store of the test's own (its own program name, under the test's
// own HOME), emptied between cases; the real user's store is never touched.
class TSettingsStoreFixture {
public:
    // Call from initTestCase.
    bool Open(const QString &programName)
    {
        QCoreApplication::setApplicationName(programName);
        m_storeFile = Raw().fileName();
        return !m_storeFile.isEmpty();
    }

    // The store as another process sees it.
    static QSettings Raw()
    {
        return QSettings(QSettings::NativeFormat, QSettings::UserScope, TSettingsStore::StoreName());
    }

    // The file behind the store (a test may put a folder in its place).
    const QString &StoreFile() const { return m_storeFile; }

    void Clear()
    {
        QDir(m_storeFile).removeRecursively();
        QFile::remove(m_storeFile);
        QSettings s = Raw();
        s.clear();
        s.sync();
    }

private:
    QString m_storeFile;
};
