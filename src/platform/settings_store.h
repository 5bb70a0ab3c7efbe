#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <utility>

// The program's settings: the current user's native store named after the
// program (HKCU\Software\<name> on Windows, ~/.config/<name>.conf elsewhere).
// Values may live in a group (a window's place lives in the group named
// after the window). Every call opens the store afresh and every write is
// flushed at once, so an abrupt end loses nothing already saved.
//
// Every failure is swallowed: reads give their default, writes give false.
// An empty name reads as the default and writes nothing.
class TSettingsStore {
public:
    explicit TSettingsStore(const QString &group = QString()) : m_group(group) {}

    // A store of the current user that other programs of the maker share,
    // named by organisation and application: the registry key
    // Software/<organisation>/<application> of the user on Windows,
    // ~/.config/<organisation>/<application>.conf elsewhere.
    static TSettingsStore Shared(const QString &organisation, const QString &application);

    // Booleans are stored as the integer 0 or 1; any non-zero integer reads
    // as true, and a value that is no integer reads as the default.
    bool ReadBool(const QString &name, bool defaultValue) const;
    // Text values; a value of another kind reads as the default.
    QString ReadText(const QString &name, const QString &defaultValue) const;
    // Integers are stored as decimal text; text that is no whole decimal
    // number (and a missing value) reads as the default.
    int ReadInt(const QString &name, int defaultValue) const;

    // Raw bytes, as they were stored; empty when missing or of another kind.
    QByteArray ReadBytes(const QString &name) const;

    bool SaveBool(const QString &name, bool value);
    bool SaveText(const QString &name, const QString &value);
    bool SaveInt(const QString &name, int value);
    bool SaveBytes(const QString &name, const QByteArray &value);
    // Several integers at once, with one flush.
    bool SaveInts(std::initializer_list<std::pair<const char *, int>> values);

    // The store's name: the program's name (QCoreApplication::applicationName).
    static QString StoreName();
    // Where the store lives, for people (a file path, or the registry key).
    static QString Location();

private:
    bool Write(const QString &name, const QVariant &value);

    QString m_group;
    QString m_organisation; // empty: the program's own store
    QString m_application;
};
