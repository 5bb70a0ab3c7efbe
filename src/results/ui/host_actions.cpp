/*
 * Turns clicks and keys on the host log edit into actions on the host shown under them. Event
 * filters on the edit and its viewport pass presses to MemoLogMouseDown. It maps the point to a
 * text block and the block to a host row, then copies that row's address, name, HA flag, MAC and
 * vendor into the m_selected fields, and a right click opens the menu. Several menu items, the
 * double click and Ctrl+Enter read those fields, so they act on the last complete host clicked.
 * Optional callbacks, when set, take the place of the platform calls for opening URLs, pinging,
 * waking, viewing pages and showing the menu.
 */
#include "results/ui/host_actions.h"

#include "widgets/message_boxes.h"
#include "platform/console_ping.h"
#include "platform/shell_open.h"
#include "net/wake_on_lan.h"
#include "results/vendor_table.h"
#include "base/ipv4.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace {

QString WithoutLineBreaks(QString text)
{
    // CR and LF are stripped so the status text, the clipboard line and URLs stay on one line.
    text.remove(u'\r');
    text.remove(u'\n');
    return text;
}

} // namespace

THostActions::THostActions(QTextEdit *memoLog, const THostList *hostList,
                           const TMacVendorTable *vendors, TFlag hideRandomized,
                           TTextSink setStatusText, QObject *parent)
    : QObject(parent),
      m_memo(memoLog),
      m_viewport(memoLog->viewport()),
      m_hosts(hostList),
      m_vendors(vendors),
      m_hideRandomized(std::move(hideRandomized)),
      m_setStatus(std::move(setStatusText))
{
    // BuildMenu parents the menu to m_memo, so it must run after the initializer list has set
    // m_memo.
    setObjectName(QStringLiteral("HostActions"));
    BuildMenu();
    // The right button belongs to `pop` alone, so the menu shows once; the
    // request is not handed on to the window either.
    m_memo->setContextMenuPolicy(Qt::PreventContextMenu);
    m_viewport->installEventFilter(this);
    m_memo->installEventFilter(this);
    // The filters go before the log does: its own destruction must not
    // call back into a half-destroyed edit.
    connect(m_memo, &QObject::destroyed, this, [this] {
        // Once these are null, eventFilter and the destructor leave the dead edit alone.
        m_memo = nullptr;
        m_viewport = nullptr;
    });
}

THostActions::~THostActions()
{
    // When the edit is already gone, its viewport went with it and there is nothing to unhook.
    if (m_memo) {
        m_viewport->removeEventFilter(this);
        m_memo->removeEventFilter(this);
    }
}

QAction *THostActions::AddItem(const QString &caption, const char *objectName)
{
    QAction *action = m_pop->addAction(caption);
    action->setObjectName(QString::fromLatin1(objectName));
    return action;
}

void THostActions::BuildMenu()
{
    // The menu is a child of the edit and is destroyed with it.
    m_pop = new QMenu(m_memo);
    m_pop->setObjectName(QStringLiteral("pop"));

    // This item must stay first: MemoLogMouseDown enables or disables it through actions().at(0).
    connect(AddItem(QStringLiteral("Open in external web browser"), "Openinexternalwebbrowser1"),
            &QAction::triggered, this, &THostActions::Openinexternalwebbrowser1Click);
    m_pop->addSeparator();
    connect(AddItem(QStringLiteral("Ping this IP  (CTRL+ENTER)"), "PingthisIP1"),
            &QAction::triggered, this, &THostActions::PingInConsole);
    m_pop->addSeparator();
    connect(AddItem(QStringLiteral("Save as HTMX Report"), "SaveallasHTMLReport1"), &QAction::triggered, this,
            &THostActions::saveReportRequested);
    connect(AddItem(QStringLiteral("Save SCAN data"), "SaveSCANdata1"), &QAction::triggered, this,
            &THostActions::saveScanDataRequested);
    m_pop->addSeparator();
    connect(AddItem(QStringLiteral("Refresh this IP"), "RefreshIP1"), &QAction::triggered, this,
            [this] { emit refreshRequested(m_selectedIP); });
    connect(AddItem(QStringLiteral("Wake On Lan"), "WakeOnLan1"), &QAction::triggered, this,
            &THostActions::WakeOnLan1Click);
    m_pop->addSeparator();
    connect(AddItem(QStringLiteral("Copy to clipboard"), "CopytoclipboardIPMACHost1"),
            &QAction::triggered, this, &THostActions::CopytoclipboardIPMACHost1Click);
    connect(AddItem(QStringLiteral("Browse Shared Folders"), "BrowseSharedFolders1"),
            &QAction::triggered, this, &THostActions::browseSharesRequested);
    m_pop->addSeparator();
    connect(AddItem(QStringLiteral("Info"), "Info1"), &QAction::triggered, this,
            &THostActions::infoRequested);
}

void THostActions::AttachMenu(bool attached)
{
    // While detached, right clicks are ignored entirely; an open menu is closed.
    m_menuAttached = attached;
    if (!attached)
        m_pop->close();
}

int THostActions::LineAt(const QPoint &pos) const
{
    const QTextCursor cursor = m_memo->cursorForPosition(pos);
    const QTextBlock block = cursor.block();
    if (!block.isValid())
        return -1;
    // cursorForPosition always answers with the nearest character; a point
    // above or below every line has none under it.
    const QPointF docPos(pos.x() + m_memo->horizontalScrollBar()->value(),
                         pos.y() + m_memo->verticalScrollBar()->value());
    const QRectF rect = m_memo->document()->documentLayout()->blockBoundingRect(block);
    if (docPos.y() < rect.top() || docPos.y() >= rect.bottom())
        return -1;
    return block.blockNumber();
}

int THostActions::RowForLine(int line) const
{
    // Without hiding, or with no hide callback set, line n is row n.
    if (!(m_hideRandomized && m_hideRandomized()))
        return line;
    // Hidden rows shift the lines: the address after "[nnn] " names the row.
    // The icon is an object character and may touch a 15-character address.
    QString text = m_memo->document()->findBlockByNumber(line).text();
    text.remove(QChar::ObjectReplacementCharacter);
    const QStringList pieces = text.split(u' ');
    if (pieces.size() < 2)
        return -1;
    const int row = FindHostRow(*m_hosts, pieces.at(1).trimmed());
    return row >= 0 ? row : line;
}

void THostActions::MemoLogMouseDown(Qt::MouseButton button, const QPoint &pos)
{
    const bool right = button == Qt::RightButton;
    if (right && !m_menuAttached)
        return;
    if (!m_hosts)
        return;
    const int line = LineAt(pos);
    // Lines beyond the host count, such as trailing summary text, select nothing.
    if (line < 0 || line >= m_hosts->size())
        return;
    const int row = RowForLine(line);
    if (row < 0)
        return;

    if (right) {
        // Moving the caret to the clicked line shows which host the menu will act on.
        QTextCursor cursor(m_memo->document()->findBlockByNumber(line));
        m_memo->setTextCursor(cursor);
    }

    const THostRow &host = m_hosts->at(row);
    // An incomplete row leaves the previous selection in place.
    if (!host.IsComplete())
        return;
    m_selectedIP = WithoutLineBreaks(host.IP());
    m_selectedHostName = WithoutLineBreaks(host.HostName());
    m_selectedIsHA = IsTrueText(WithoutLineBreaks(host.Column(THostColumn::IsHA)));
    m_selectedMAC = WithoutLineBreaks(host.MAC());
    // The vendor comes from the MAC table, not from the row's vendor column.
    m_selectedVendor = m_vendors ? m_vendors->LookupVendor(m_selectedMAC) : QString();

    if (right) {
        // The browser item is usable only when SelectedHostUrl finds a service.
        m_pop->actions().at(0)->setEnabled(!SelectedHostUrl().isEmpty());
        const QPoint at = m_memo->viewport()->mapToGlobal(pos);
        if (m_showMenu)
            m_showMenu(m_pop, at);
        else
            m_pop->popup(at); // does not block: the handler returns at once
        return;
    }
    if (!m_setStatus)
        return;
    if (m_selectedIsHA)
        m_setStatus(QStringLiteral("Selected Home Assistant: ") + m_selectedHostName + " ("
                    + m_selectedIP + ") [" + m_selectedMAC + "]");
    else
        m_setStatus(QStringLiteral("Selected IP: ") + m_selectedIP + " [" + m_selectedMAC + "]");
}

void THostActions::OpenUrl(const QUrl &url)
{
    QString error;
    const bool opened = m_openUrl ? m_openUrl(url, &error) : ShellOpen::OpenUrl(url, &error);
    if (!opened)
        ShowErrorBox(error);
}

QUrl THostActions::SelectedHostUrl() const
{
    // Home Assistant servers open on port 8123, and "[HTTP]" hosts at their root. Otherwise the
    // URL is empty, which disables the browser item and makes a double click show an error.
    if (m_selectedIsHA)
        return QUrl(QStringLiteral("http://") + m_selectedIP + QStringLiteral(":8123/"));
    if (m_selectedHostName.contains(QLatin1String("[HTTP]")))
        return QUrl(QStringLiteral("http://") + m_selectedIP + QStringLiteral("/"));
    return QUrl();
}

void THostActions::MemoLogDblClick()
{
    // Before any host has been selected, a double click does nothing.
    if (m_selectedIP.isEmpty())
        return;
    const QUrl url = SelectedHostUrl();
    if (url.isEmpty()) {
        ShowErrorBox(QStringLiteral("Brak znanej usługi HTTP dla tego hosta."));
        return;
    }
    // When m_viewPage takes the page it returns true; only otherwise does the URL go to the
    // external browser.
    if (m_viewPage && m_viewPage(url))
        return;
    OpenUrl(url);
}

void THostActions::Openinexternalwebbrowser1Click()
{
    const QUrl url = SelectedHostUrl();
    if (!url.isEmpty())
        OpenUrl(url);
}

bool THostActions::MemoLogKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // Both Return and the keypad Enter count, but only with Ctrl; returning true keeps the edit
    // from handling the key as well.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (modifiers & Qt::ControlModifier)) {
        PingInConsole();
        return true;
    }
    return false;
}

void THostActions::PingInConsole()
{
    // An empty selection fails the address check, so nothing is started.
    if (!IsValidIPv4(m_selectedIP))
        return;
    QString error;
    const bool started = m_startPing ? m_startPing(m_selectedIP, &error)
                                     : ConsolePing::Start(m_selectedIP, &error);
    if (!started)
        ShowErrorBox(error);
}

void THostActions::CopytoclipboardIPMACHost1Click()
{
    // The line reads as "name ip  [MAC]   vendor", with the exact blanks shown.
    QGuiApplication::clipboard()->setText(m_selectedHostName + " " + m_selectedIP + "  ["
                                          + m_selectedMAC + "]   " + m_selectedVendor);
}

void THostActions::WakeOnLan1Click()
{
    // m_sendWake, when set, replaces SendMagicPacket and gets the selected MAC as it is.
    if (m_sendWake)
        m_sendWake(m_selectedMAC);
    else
        SendMagicPacket(m_selectedMAC);
}

bool THostActions::eventFilter(QObject *watched, QEvent *event)
{
    // After the edit's destruction only the base handling is left.
    if (!m_memo)
        return QObject::eventFilter(watched, event);
    if (watched == m_viewport) {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto *me = static_cast<QMouseEvent *>(event);
            // Left presses also select a host and update the status text, but only right presses
            // are swallowed.
            MemoLogMouseDown(me->button(), me->position().toPoint());
            // The log has nothing of its own to do with the right button.
            return me->button() == Qt::RightButton;
        }
        if (event->type() == QEvent::MouseButtonDblClick) {
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
                MemoLogDblClick();
            // The double click is passed on, so the edit still does its own word selection.
            return false;
        }
    } else if (watched == m_memo && event->type() == QEvent::KeyPress) {
        const auto *ke = static_cast<QKeyEvent *>(event);
        return MemoLogKeyDown(ke->key(), ke->modifiers());
    }
    return QObject::eventFilter(watched, event);
}
