#pragma once

#include <QColor>
#include <QProgressBar>

// Horizontal bar gauge: minimum, maximum, progress, bar and background
// colours and a border; nothing else.
class TZtGauge : public QProgressBar {
    Q_OBJECT
public:
    explicit TZtGauge(QWidget *parent = nullptr);

    void setBarColor(const QColor &c);
    void setBackColor(const QColor &c);
    void setBorderColor(const QColor &c);
    // The single border line around the gauge (on by default).
    void setBorderVisible(bool on);
    bool borderVisible() const { return m_borderVisible; }
    QColor barColor() const { return m_bar; }
    QColor backColor() const { return m_back; }

    void setMinValue(int v) { setMinimum(v); }
    void setMaxValue(int v) { setMaximum(v); }
    void setProgress(int v) { setValue(v); }
    int progress() const { return value(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_bar{0xFF, 0x00, 0x80};
    QColor m_back{0xE6, 0xE6, 0xF2};
    QColor m_border{0xA0, 0xA0, 0xB4};
    bool m_borderVisible = true;
};
