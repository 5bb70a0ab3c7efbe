#include "widgets/link_label.h"

#include <QMouseEvent>

namespace {
constexpr int HotShift = 5;
}

TClickableLabel::TClickableLabel(const QString &text, QWidget *parent) : QLabel(text, parent) {}

void TClickableLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

TLinkLabel::TLinkLabel(const QString &text, QWidget *parent) : TClickableLabel(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    // Right-aligned with room kept on the left: the hot state moves that
    // room to the right, so the text shifts left while the header's layout
    // stays still.
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_normal = palette().color(QPalette::WindowText);
    ApplyLook();
}

void TLinkLabel::SetNormalColor(const QColor &c)
{
    m_normal = c;
    ApplyLook();
}

void TLinkLabel::ApplyLook()
{
    QFont f = font();
    f.setBold(m_hot);
    f.setUnderline(m_hot);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, m_hot ? QColor(0x4D, 0x9B, 0xFF) : m_normal);
    setPalette(pal);
    // Room for the bold text so the label never changes its width.
    QFont bold = f;
    bold.setBold(true);
    const int textWidth = QFontMetrics(bold).horizontalAdvance(text());
    setMinimumWidth(textWidth + HotShift + 2);
    if (m_hot)
        setContentsMargins(0, 0, HotShift, 0);
    else
        setContentsMargins(HotShift, 0, 0, 0);
}

void TLinkLabel::SetLinkEnabled(bool enabled)
{
    m_linkEnabled = enabled;
    if (enabled)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    SetHot(false);
}

void TLinkLabel::SetHot(bool hot)
{
    hot = hot && m_linkEnabled;
    if (hot == m_hot)
        return;
    m_hot = hot;
    ApplyLook();
}

void TLinkLabel::enterEvent(QEnterEvent *event)
{
    SetHot(true);
    TClickableLabel::enterEvent(event);
}

void TLinkLabel::leaveEvent(QEvent *event)
{
    SetHot(false);
    TClickableLabel::leaveEvent(event);
}
