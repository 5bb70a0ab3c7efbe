#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// The update control file: a small UTF-8 text the update server publishes
// over HTTPS. One "key: value" per line; "#" starts a comment line; blank
// lines and unknown keys are ignored, so later versions may add keys.
//
//   # Do VE Vezover update control file
//   version: 2.1.0
//   package: https://updates.example.org/dovevezover_2.1.0_amd64.deb
//   sha256: 9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08
//   notes: Shares of Samba and Windows hosts listed from the log menu.
//   notes: NetBIOS names for Windows PCs.
//
// version  1 to 4 whole numbers (0..65535) joined by dots, compared number
//          by number with the program's own "major.minor.build"; required once
// package  https address of the package (no user name or password in it); required once
// sha256   64 hexadecimal digits, the package's SHA-256; required once
// notes    release notes, one line each, in order (at most 200 lines of 500 characters)

constexpr qsizetype kMaxControlFileBytes = 64 * 1024;

struct TUpdateControlFile {
    QString Version;
    QUrl Package;
    QByteArray Sha256; // 32 raw bytes
    QString Notes;     // lines joined by "\n"
};

// False with `error` naming the first fault (the line, the key).
bool ParseUpdateControlFile(const QByteArray &text, TUpdateControlFile &out, QString *error = nullptr);

// Compares two version texts number by number (a missing number counts as
// 0): negative, 0 or positive. A text that is no version sorts below every
// valid one.
int CompareVersions(const QString &a, const QString &b);
bool IsVersionText(const QString &text);
