#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

// What the device memory tells about one host line of a run, as the log and
// the report show it. The texts are the user's or the network's: plain,
// never markup.
struct TLineMark {
    bool New = false;        // first seen on this network by this run
    QString PreviousAddress; // where the device was seen last, when it moved; else empty
    QString Label;           // the user's name for the device; empty: none

    bool IsEmpty() const { return !New && PreviousAddress.isEmpty() && Label.isEmpty(); }
    bool operator==(const TLineMark &o) const
    {
        return New == o.New && PreviousAddress == o.PreviousAddress && Label == o.Label;
    }
};

// A known device of the scanned network that a run did not see.
struct TNotSeenDevice {
    QString MAC; // empty: a device known by its address
    QString LastAddress;
    QString LastName;
    QString Label;
    QDateTime LastSeen;
};

// The marks of the last run: by host address, and the known devices it did
// not see. Empty when nothing was remembered (the memory off or failed).
struct TShownMarks {
    QHash<QString, TLineMark> Hosts; // by address as the host line shows it
    QList<TNotSeenDevice> NotSeen;
    // The run was compared with the memory: a "not seen" line follows the
    // host lines even when it counts none.
    bool Compared = false;

    bool IsEmpty() const { return !Compared && Hosts.isEmpty() && NotSeen.isEmpty(); }
};

// The word of a new device in the text forms.
inline constexpr const char *NewMarkText = "NEW";

// "was .23" when the earlier address shares its first three parts with the
// current one, else "was 10.0.0.5".
QString WasAddressText(const QString &current, const QString &previous);

// When a device was seen, as the window and the report show it: local
// date and time to the minute ("2026-12-13 18:20"); empty when unknown.
QString SeenTimeText(const QDateTime &when);
