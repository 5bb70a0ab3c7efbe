/*
 * Builds a frameless, modal About dialog in code: a dark outer frame holds the icon, name and
 * version above a strip with the OK button. With no title bar to drag, the constructor installs
 * the dialog as event filter on the frame, the strip and the three labels. eventFilter then turns
 * a left-button press, the moves and the release on any of them into moving the window. The fixed
 * size comes from the layout's size hint, and TZtFormSR restores only the position.
 */
#include "app/ui/about_dialog.h"

#include "widgets/app_icons.h"
#include "app/app_version.h"
#include "widgets/form_settings.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAbout::TfrmAbout(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("Do VE Vezover"));
    // Its icon is the main window's, the application's.
    setModal(true);

    auto *outer = new QFrame(this);
    outer->setObjectName(QStringLiteral("pnlAbout"));
    // The sheet picks out the two frames by object name, so those names must match it; its QLabel
    // rule gives every label light text on a transparent background, which lbVersion's own sheet
    // overrides for colour.
    outer->setStyleSheet(QStringLiteral(
        "#pnlAbout { background: #1B2430; border: 1px solid #3C4A5C; }"
        "QLabel { color: #E8EEF4; background: transparent; }"
        "#pnlButtons { background: #243040; border-top: 1px solid #3C4A5C; }"));
    // The outer frame fills the dialog with zero margins, so the border the sheet draws is the
    // window's edge.
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(outer);

    auto *body = new QVBoxLayout(outer);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(22, 22, 28, 18);
    top->setSpacing(18);
    imgLogo = new QLabel(outer);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setPixmap(AppIconPixmap(72));
    imgLogo->setFixedSize(72, 72);
    top->addWidget(imgLogo, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    lbName = new QLabel(QStringLiteral("Do VE Vezover"), outer);
    lbName->setObjectName(QStringLiteral("lbName"));
    QFont nameFont = lbName->font();
    nameFont.setPointSize(nameFont.pointSize() + 7);
    nameFont.setBold(true);
    lbName->setFont(nameFont);
    lbVersion = new QLabel(QStringLiteral("Version ") + AppVersionNumber(), outer);
    lbVersion->setObjectName(QStringLiteral("lbVersion"));
    lbVersion->setStyleSheet(QStringLiteral("color: #9FB3C8;"));
    texts->addWidget(lbName);
    texts->addWidget(lbVersion);
    texts->addStretch(1);
    top->addLayout(texts, 1);
    body->addLayout(top);

    auto *buttons = new QFrame(outer);
    buttons->setObjectName(QStringLiteral("pnlButtons"));
    auto *bl = new QHBoxLayout(buttons);
    bl->setContentsMargins(12, 8, 12, 8);
    bl->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("OK"), buttons);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnOK->setAutoDefault(true);
    btnOK->setMinimumWidth(88);
    bl->addWidget(btnOK);
    body->addWidget(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    for (QWidget *w : {static_cast<QWidget *>(imgLogo), static_cast<QWidget *>(outer),
                       static_cast<QWidget *>(buttons), static_cast<QWidget *>(lbName),
                       static_cast<QWidget *>(lbVersion)})
        w->installEventFilter(this);

    // The width is at least 340 px and the height is whatever the layout needs: a hint of 300 x
    // 140 becomes 340 x 140.
    setFixedSize(sizeHint().expandedTo(QSize(340, 0)));

    ZtFormSR1 = new TZtFormSR(this);
    ZtFormSR1->RestoreOnlyPosition = true;
}

void TfrmAbout::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Focus goes to OK on every show, so Enter closes it.
    btnOK->setFocus(Qt::OtherFocusReason);
}

bool TfrmAbout::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton) {
            m_dragging = true;
            // The offset from the window's top-left to the cursor is kept so the window follows
            // the cursor without jumping: a press at global (500, 300) on a window at (420, 260)
            // stores (80, 40).
            m_dragOffset = me->globalPosition().toPoint() - frameGeometry().topLeft();
            return true;
        }
        break;
    }
    case QEvent::MouseMove:
        if (m_dragging) {
            move(static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - m_dragOffset);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_dragging && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            m_dragging = false;
            return true;
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
