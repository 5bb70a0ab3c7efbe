// TForm1: what the user does with a host in the log.
#include "app/main_window.h"

#include "app/app_icons.h"
#include "app/link_label.h"
#include "results/ui/host_actions.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QTextEdit>

#include <utility>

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

    // Pictures beside the menu's entries, drawn like the window's other ones.
    const std::pair<const char *, QIcon> pictures[] = {
        {"Openinexternalwebbrowser1", WebBrowserIcon()}, {"PingthisIP1", PingConsoleIcon()},
        {"SaveallasHTMLReport1", HtmlReportIcon()},      {"SaveSCANdata1", SaveDataIcon()},
        {"RefreshIP1", RefreshIcon()},                   {"WakeOnLan1", WakeOnLanIcon()},
        {"CopytoclipboardIPMACHost1", CopyIcon()},       {"BrowseSharedFolders1", SharedFoldersIcon()},
        {"Info1", InfoIcon()},
    };
    for (const auto &[name, icon] : pictures)
        if (auto *action = HostActions->pop()->findChild<QAction *>(QString::fromLatin1(name)))
            action->setIcon(icon);
}
