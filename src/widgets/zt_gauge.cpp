/*
 * Paints a progress bar in its own colours: a background, a bar as long as the value's share of
 * the range, and an optional border. Each setter repaints at once.
 */
#include "widgets/zt_gauge.h"

#include <QPainter>

TZtGauge::TZtGauge(QWidget *parent) : QProgressBar(parent)
{
    setTextVisible(false);
    setRange(0, 100);
    setValue(0);
    setMinimumHeight(10);
}

void TZtGauge::setBarColor(const QColor &c)
{
    m_bar = c;
    update();
}

void TZtGauge::setBackColor(const QColor &c)
{
    m_back = c;
    update();
}

void TZtGauge::setBorderColor(const QColor &c)
{
    m_border = c;
    update();
}

void TZtGauge::setBorderVisible(bool on)
{
    m_borderVisible = on;
    update();
}

void TZtGauge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, m_back);
    const qint64 span = qint64(maximum()) - minimum();
    if (span > 0) {
        const qint64 done = qBound<qint64>(0, qint64(value()) - minimum(), span);
        // The bar sits one pixel inside each edge; for example, a width of 102 with range 0..100
        // and value 50 gives 100*50/100 = 50 pixels. The qint64 product cannot overflow.
        const int w = int((r.width() - 2) * done / span);
        if (w > 0)
            p.fillRect(QRect(r.left() + 1, r.top() + 1, w, r.height() - 2), m_bar);
    }
    if (!m_borderVisible)
        return;
    p.setPen(m_border);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0, 0, -1, -1));
}
