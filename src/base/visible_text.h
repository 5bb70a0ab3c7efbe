#pragma once

#include <QString>

// Text from a file or the network shown on a terminal or in a table: the
// control characters (U+0000 to U+001F, U+007F and U+0080 to U+009F: the
// ones that move a terminal's cursor, ring its bell or start its escape
// sequences) are written as "\xHH", their code in hexadecimal; every other
// character stays as it is.
QString WithVisibleControls(const QString &text);
