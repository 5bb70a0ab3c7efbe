// The scan run as the window sees it: starting a run or a refresh, its
// progress, the final drawing of the log, "Show MACs", the interface choice
// and the IP help. The run itself belongs to TScanSession.
#include "app/main_window.h"

#include "app/link_label.h"
#include "app/message_boxes.h"
#include "app/zt_gauge.h"
#include "results/ui/host_actions.h"
#include "results/ui/log_view.h"
#include "scan/progress_text.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

namespace {

const QColor InvalidTargetBack(0xFF, 0xC4, 0xC4);
const QColor DimmedLogText(0x38, 0x57, 0x63);
const QColor GaugeBar(0xFF, 0x00, 0x80);
const QColor GaugeBackScan(0xC5, 0xC5, 0xE2);
const QColor GaugeBackRefresh(0xE6, 0xE6, 0xF2);
const QColor CaretText(0x80, 0x80, 0x80);
const QColor ForeignAddress(0xFF, 0x00, 0x80);
const QColor VpnGrey(0x80, 0x80, 0x80);

void SetBackground(QLineEdit *edit, const QColor &c)
{
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base, c);
    edit->setPalette(pal);
}

void SetTextColour(QLabel *label, const QColor &c)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, c);
    label->setPalette(pal);
}

} // namespace

void TForm1::ConnectScanSession()
{
    connect(&Session, &TScanSession::progress, this, [this](int received, int expected, int, int) {
        // The range first: a gauge ignores a position outside it.
        pbar->setMinValue(0);
        pbar->setMaxValue(qMax(expected, 1));
        pbar->setProgress(qMin(received, qMax(expected, 1)));
    });
    connect(&Session, &TScanSession::elapsed, this, [this](quint32 seconds) {
        lbProgress->setText(ProgressLabelText(Session.ProgressDone, Session.ProgressTotal, seconds));
    });
    connect(&Session, &TScanSession::completed, this, &TForm1::RenderHostLog);

    connect(edIP, &QLineEdit::textChanged, this, &TForm1::edIPChange);
    connect(cbNetInterface, &QComboBox::currentTextChanged, this, &TForm1::cbNetInterfaceChange);
    connect(cbxShowMACs, &QCheckBox::toggled, this, &TForm1::cbxShowMACsClick);
    connect(btnIpHelp, &QToolButton::clicked, this, &TForm1::btnIpHelpClick);
}

void TForm1::AttachLogMenu(bool on)
{
    LogMenuAttached = on;
    if (HostActions)
        HostActions->AttachMenu(on);
}

void TForm1::SetWaitCursor(bool on)
{
    if (on == m_waitCursor)
        return;
    m_waitCursor = on;
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void TForm1::BeginBusy()
{
    MemoLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    AttachLogMenu(false);
    EnableDisableControls(false);
    SetWaitCursor(true);
}

void TForm1::edIPKeyDown(int key)
{
    // Enter with any modifier acts as START SCAN, but only while the button
    // could be pressed: not during the IP help or the start-up refresh.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && btnSCAN->isEnabled())
        btnSCANClick();
}

void TForm1::edIPChange()
{
    SetBackground(edIP, Qt::white);
}

void TForm1::btnSCANClick()
{
    // edIP stays enabled during a run, so Enter can get here: the run in
    // progress goes on and this start is dropped.
    if (ScanInProgress)
        return;

    {
        TScanInput check;
        ParseScanInput(edIP->text(), check, SelectedLocalIP);
        if (check.ipScanMode == ipsInvalid) {
            LastScanMode = ipsInvalid;
            SetBackground(edIP, InvalidTargetBack);
            ShowErrorBox(QStringLiteral("Błędne dane do skanowania!"));
            edIP->selectAll();
            edIP->setFocus(Qt::OtherFocusReason);
            return;
        }
    }

    if (ClearLogOnNextScan) {
        MemoLog->clear();
        ClearLogOnNextScan = false;
    }
    if (cbxClearScanDataOnStart->isChecked()) {
        MemoLog->clear(); // the session empties the table
    } else {
        QTextCursor all(MemoLog->document());
        all.select(QTextCursor::Document);
        QTextCharFormat dim;
        dim.setForeground(DimmedLogText);
        all.mergeCharFormat(dim);
    }

    PageControl->setCurrentWidget(tbScaner);
    BeginBusy();
    pbar->setBarColor(GaugeBar);
    pbar->setBackColor(GaugeBackScan);
    pbar->setProgress(0);
    lbProgress->setText(QStringLiteral("0%"));

    Session.ClearOnScanStart = cbxClearScanDataOnStart->isChecked();
    Session.DisableUPnP = cbxDisableUPnP->isChecked();
    Session.HidePhantomHostsARP = cbxHidePhantomHostsARP->isChecked();
    // Records may arrive (and be counted) while Start is still starting probes.
    if (Session.Start(edIP->text(), ReadSpeedPreset()) != TScanSession::TStartResult::Started) {
        EnableDisableControls(true);
        SetWaitCursor(false);
        return;
    }

    StatusPanel1->setText(QStringLiteral("scan range: %1%2 - %1%3")
                              .arg(ScanBaseIP, QString::number(ScanStart), QString::number(ScanEnd)));
    pbar->setMinValue(0);
    pbar->setMaxValue(qMax(Session.ResultsExpected, 1));
    pbar->setProgress(qMin(Session.ResultsReceived, pbar->maximum()));
    // The pane is frozen until the final drawing.
    MemoLog->setUpdatesEnabled(false);
}

void TForm1::RefreshIP1Click(const QString &ip)
{
    if (ScanInProgress)
        return;
    SavedCaretLine = MemoLog->textCursor().blockNumber();
    BeginBusy();
    pbar->setMinValue(0);
    pbar->setMaxValue(1);
    pbar->setProgress(0);
    pbar->setBarColor(GaugeBar);
    pbar->setBackColor(GaugeBackRefresh);
    lbProgress->setText(QStringLiteral("0%"));
    Session.HidePhantomHostsARP = cbxHidePhantomHostsARP->isChecked();
    if (!Session.RefreshIP(ip)) {
        EnableDisableControls(true);
        SetWaitCursor(false);
    }
}

void TForm1::RenderHostLog()
{
    MemoLog->clear();
    MemoLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // One block per host line: the host actions map a clicked block to its row.
    MemoLog->setLineWrapMode(QTextEdit::NoWrap);

    Session.HidePhantomHostsARP = cbxHidePhantomHostsARP->isChecked();
    Session.PrepareRender();
    const TComposedLog log =
        Session.Compose(Session.RenderOptions(cbxShowMACs->isChecked(), cbxRandomMacDisable->isChecked()));
    DrawComposedLog(MemoLog, log);

    const int hidden = log.HiddenRandomCount;
    lbRandomMacCnt->setText(QStringLiteral("Randomized MACs hidden: %1").arg(hidden));
    lbRandomMacCnt->setVisible(hidden > 0);
    lbTrojkat->setVisible(hidden > 0);

    MemoLog->setTextColor(CaretText);
    AttachLogMenu(true);
    EnableDisableControls(true);
    SetWaitCursor(false);
    if (!MemoLog->updatesEnabled())
        MemoLog->setUpdatesEnabled(true);

    const QTextBlock line = MemoLog->document()->findBlockByNumber(SavedCaretLine);
    if (line.isValid()) {
        QTextCursor c(line);
        MemoLog->setTextCursor(c);
    }
}

void TForm1::cbxShowMACsClick()
{
    if (HostList.isEmpty() || ScanInProgress)
        return;
    SavedCaretLine = MemoLog->textCursor().blockNumber();
    MemoLog->setUpdatesEnabled(false);
    RenderHostLog();
    btnSCAN->setFocus(Qt::OtherFocusReason);
}

void TForm1::cbNetInterfaceChange()
{
    QString address = cbNetInterface->currentText().trimmed();
    SetTextColour(lbVPN, VpnGrey);
    const int blank = address.lastIndexOf(u' ');
    if (blank >= 0)
        address = address.mid(blank + 1).trimmed();
    SelectedLocalIP = address;
    lbVPN->hide();
    // A VPN interface takes its own branch here once VPN detection exists.
    if (!ZtUDPS1->pcIPs().contains(address)) {
        SetTextColour(lbVPN, ForeignAddress);
        lbVPN->show();
    }
}

void TForm1::btnIpHelpClick()
{
    EnableDisableControls(false);
    // The log no longer shows hosts: a right click must not offer to
    // refresh one (that would redraw the log under the typing).
    AttachLogMenu(false);
    MemoLog->clear();
    // A close request raises the flag and ends the whole help, not just a row.
    TypewriterStop = false;
    for (const TIpHelpRow &row : IpHelpRows) {
        if (TypewriterStop)
            break;
        if (row.TwoEmptyLinesFirst) {
            QTextCursor c(MemoLog->document());
            c.movePosition(QTextCursor::End);
            c.insertBlock();
            c.insertBlock();
        }
        TypewriterDisplay(MemoLog, QString::fromUtf8(row.Msg), QColor(QRgb(row.Color)),
                          QColor(QRgb(row.CursorColor)), row.Styl, QStringLiteral("Consolas"), 12,
                          TypewriterDelayMS, TypewriterStop);
    }
    EnableDisableControls(true);
}
