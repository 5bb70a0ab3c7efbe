#pragma once

#include "results/host_mark.h"
#include "results/host_table.h"

#include <QList>
#include <QString>

class TMacVendorTable;

// One piece of a drawn host line: text with its character format, or an
// icon snippet (embedded item name). Texts are plain, never markup.
struct TLogSegment {
    enum class TKind { Text, Icon };
    TKind Kind = TKind::Text;
    QString Text;
    QString Icon;        // snippet item name, for TKind::Icon
    int PointSize = 0;   // 0 = leave as is
    quint32 Rgb = 0;     // 0xRRGGBB
    bool Italic = false;
    bool Underline = false;

    static TLogSegment MakeText(const QString &text, int pointSize, quint32 rgb,
                                bool italic = false, bool underline = false)
    {
        TLogSegment s;
        s.Text = text;
        s.PointSize = pointSize;
        s.Rgb = rgb;
        s.Italic = italic;
        s.Underline = underline;
        return s;
    }
    static TLogSegment MakeIcon(const QString &itemName)
    {
        TLogSegment s;
        s.Kind = TKind::Icon;
        s.Icon = itemName;
        return s;
    }
};

struct TLogLine {
    QString IP;
    int RowIndex = -1; // index into the host list
    QList<TLogSegment> Segments;
    int NameSegment = -1;       // the segment that shows the host's name
    bool HomeAssistant = false; // a Home Assistant server that answered
    // What the line tells, as text: the name shown ("no host name" for a
    // nameless host), the MAC (the PC's own when its row has none) and the
    // vendor text (the randomized-MAC note included).
    QString ShownName;
    QString MAC;
    QString Vendor;
    // What the device memory tells about the host (empty without it).
    TLineMark Mark;
    QString PlainText() const; // icons contribute nothing
};

struct TRenderOptions {
    bool ShowMacs = false;
    bool HideRandomized = false;
    QString PcIP;  // the PC's own address
    QString PcMAC; // its MAC, twelve hex digits
    // The device memory's marks by address; none: the lines as without it.
    QHash<QString, TLineMark> Marks;
};

// A whole drawing of the host list. Lines are separated by a line break; when
// EndsWithBreak is set the text also ends with one (the last row was hidden).
struct TComposedLog {
    QList<TLogLine> Lines;
    int HiddenRandomCount = 0;
    bool EndsWithBreak = false;
};

// Icon snippet item names.
inline constexpr const char *IconMonitor = "monitorek14x14.rtf";
inline constexpr const char *IconHeart = "heart2.rtf";
inline constexpr const char *IconWeb = "web.rtf";
inline constexpr const char *IconChevron = "control-double2-000-small.rtf";
inline constexpr const char *IconNew = "new_device.rtf";

// Composes the lines of a host list one row at a time, top to bottom, so a
// large list can be composed and drawn a part at a time. Rows with a MAC and
// no vendor column get the vendor column appended, as the drawing has
// always done.
class THostLogComposer {
public:
    THostLogComposer(const TMacVendorTable &vendors, const TRenderOptions &options)
        : m_vendors(&vendors), m_options(options)
    {
    }
    // The line of rows[j], the row after the last one composed; false (and
    // counted in HiddenRandomCount) when the options hide it.
    bool ComposeLine(THostList &rows, qsizetype j, TLogLine &line);

    int HiddenRandomCount = 0;

private:
    const TMacVendorTable *m_vendors;
    TRenderOptions m_options;
    int m_number = 1; // of the next line shown
};

// Composes one line per row (see THostLogComposer).
TComposedLog ComposeHostLog(THostList &rows, const TMacVendorTable &vendors,
                            const TRenderOptions &options);
