#pragma once

#include <QList>
#include <QString>

// What discovery keeps of one SSDP answer: the address it came from and the
// LOCATION it named. Nothing else of the datagram is needed later.
struct TSSDPAnswer {
    QString Sender;   // dotted IPv4 address of the device that answered
    QString Location; // the LOCATION URL as it stood, trimmed

    bool operator==(const TSSDPAnswer &other) const
    {
        return Sender == other.Sender && Location == other.Location;
    }
};

using TSSDPAnswers = QList<TSSDPAnswer>;
