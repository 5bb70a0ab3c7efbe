#pragma once

#include <QString>

// A name from the network longer than this is no name; it only bloats the
// log line, so it is cut here.
constexpr qsizetype kMaxHostNameChars = 256;

// The one cleaning step every host name passes before it is shown or stored:
// control characters become "?", and the name is reduced to what code page
// 1250 can hold (other characters become "?"). Empty stays empty; the only
// error text is "error#1001".
QString CleanHostName(const QString &text);
