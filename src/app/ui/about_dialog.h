#pragma once

#include <QDialog>
#include <QPoint>

class QLabel;
class QPushButton;
class TZtFormSR;

// The About window: no border, the program's name, icon and version, an OK
// button. OK or Esc closes it; the left mouse button on the picture or the
// panels drags it. Its place (not its size) is remembered.
class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *parent = nullptr);

    QLabel *imgLogo = nullptr;
    QLabel *lbName = nullptr;
    QLabel *lbVersion = nullptr;
    QPushButton *btnOK = nullptr;
    TZtFormSR *ZtFormSR1 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool m_dragging = false;
    QPoint m_dragOffset;
};
