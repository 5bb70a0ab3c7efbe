// TForm1: what the user does with a host in the log.
#include "app/main_window.h"

#include "app/link_label.h"
#include "results/ui/host_actions.h"

#include <QCheckBox>
#include <QTextEdit>

void TForm1::ConnectHostActions()
{
    HostActions = new THostActions(
        MemoLog, &Session.HostList, &Session.MacVendorList,
        [this] { return cbxRandomMacDisable->isChecked(); },
        [this](const QString &text) {
            // Host names come from the network: shown as they are, never as markup.
            StatusPanel1->setTextFormat(Qt::PlainText);
            StatusPanel1->setText(text);
        },
        this);
    connect(HostActions, &THostActions::refreshRequested, this, &TForm1::RefreshIP1Click);
    connect(HostActions, &THostActions::infoRequested, this, &TForm1::Info1Click);
    HostActions->AttachMenu(LogMenuAttached);
}
