#pragma once

#include <QString>

// Dotted-quad IPv4 text as the scanner reads it: four parts, each a whole
// decimal number 0..255 (an optional sign, no other notation).

// A whole number: plain decimal digits with an optional sign that fit an int.
bool ParseWholeNumber(const QString &text, int &value);

bool IsValidIPv4(const QString &text);

// The numeric value of an address that IsValidIPv4 accepts, its parts read as
// decimal ("010" is ten: socket parsers would read it as octal, or refuse it).
// False for any other text.
bool IPv4Value(const QString &text, quint32 &value);

// The text up to and including its third "."; empty with fewer dots.
QString IpPrefix3(const QString &text);

// "a.b.c.d" of a value.
QString IPv4Text(quint32 value);
