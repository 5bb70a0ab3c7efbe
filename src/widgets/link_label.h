#pragma once

#include <QLabel>

// A label that reports a left click (status panel, header logo).
class TClickableLabel : public QLabel {
    Q_OBJECT
public:
    explicit TClickableLabel(const QString &text = QString(), QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// The maker's link in the header: while the mouse is over it the text turns
// bold, underlined and blue and moves 5 pixels left; it returns on leave.
// Without a link it is plain text and does not react to the mouse.
class TLinkLabel : public TClickableLabel {
    Q_OBJECT
public:
    explicit TLinkLabel(const QString &text, QWidget *parent = nullptr);
    bool IsHot() const { return m_hot; }
    void SetLinkEnabled(bool enabled);
    // Colour of the text while the mouse is elsewhere.
    void SetNormalColor(const QColor &c);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void SetHot(bool hot);
    void ApplyLook();
    bool m_hot = false;
    bool m_linkEnabled = true;
    QColor m_normal;
};
