#pragma once

#include "results/host_table.h"

#include <QObject>
#include <QPoint>
#include <QString>
#include <QUrl>

#include <functional>

class QAction;
class QMenu;
class QTextEdit;
class TMacVendorTable;

// What the user can do with one host of the drawn log: a click selects the
// host under the pointer, a double click opens its web page, Ctrl+Enter pings
// it in a console and the right button opens the per-host menu `pop`.
// Line k of the log is expected to draw row k of the host list, except where
// the randomized-MAC option leaves rows out (then the address on the line
// finds the row).
class THostActions : public QObject {
    Q_OBJECT
public:
    using TFlag = std::function<bool()>;
    using TTextSink = std::function<void(const QString &)>;
    // Each returns false with a reason when it could not start what it should.
    using TUrlOpener = std::function<bool(const QUrl &, QString *error)>;
    using TPingStarter = std::function<bool(const QString &ip, QString *error)>;
    using TWakeSender = std::function<bool(const QString &mac)>;
    using TMenuShower = std::function<void(QMenu *menu, const QPoint &globalPos)>;
    // Shows a page in the program's own viewer; false when it cannot show pages.
    using TPageViewer = std::function<bool(const QUrl &)>;

    // `hideRandomized` tells whether "Hide devices with randomized MAC
    // addresses" is ticked; `setStatusText` sets status bar panel 1.
    // The log gets no context menu of its own; its events are filtered here.
    THostActions(QTextEdit *memoLog, const THostList *hostList,
                 const TMacVendorTable *vendors, TFlag hideRandomized,
                 TTextSink setStatusText, QObject *parent = nullptr);
    ~THostActions() override;

    // The menu is offered only while results are drawn: attached after a
    // redraw, detached when a run or a refresh starts.
    void AttachMenu(bool attached);
    bool MenuAttached() const { return m_menuAttached; }
    QMenu *pop() const { return m_pop; }

    // The selection: replaced only by a click on a complete row; redraws and
    // table clears leave it as it was.
    const QString &SelectedIP() const { return m_selectedIP; }
    const QString &SelectedHostName() const { return m_selectedHostName; }
    bool SelectedIsHA() const { return m_selectedIsHA; }
    const QString &SelectedMAC() const { return m_selectedMAC; }
    const QString &SelectedVendor() const { return m_selectedVendor; }

    // Handlers; the event filter calls the first three. `pos` is in the
    // coordinates of the log's viewport.
    void MemoLogMouseDown(Qt::MouseButton button, const QPoint &pos);
    void MemoLogDblClick();
    // True when the key was used (Ctrl+Enter); every other key stays with the log.
    bool MemoLogKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void PingInConsole();
    void Openinexternalwebbrowser1Click();
    void CopytoclipboardIPMACHost1Click();
    void WakeOnLan1Click();

    // The page of the selected host: Home Assistant first, then "[HTTP]";
    // empty when it serves neither.
    QUrl SelectedHostUrl() const;
    // Opens the address in the default browser (also where the viewer turns
    // out unable to); what could not be started is told in the error box.
    void OpenUrl(const QUrl &url);

    // Replaceable outside effects (tests record instead of acting). An empty
    // function restores the default: ShellOpen::OpenUrl, ConsolePing::Start,
    // SendMagicPacket, QMenu::popup. What could not be started is told in
    // the error box.
    void SetUrlOpener(TUrlOpener opener) { m_openUrl = std::move(opener); }
    void SetPingStarter(TPingStarter starter) { m_startPing = std::move(starter); }
    void SetWakeSender(TWakeSender sender) { m_sendWake = std::move(sender); }
    void SetMenuShower(TMenuShower shower) { m_showMenu = std::move(shower); }
    // The report viewer: a double click shows the host's page there when it
    // can; without one (or while it cannot) the default browser does.
    void SetPageViewer(TPageViewer viewer) { m_viewPage = std::move(viewer); }

signals:
    void refreshRequested(const QString &ip); // "Refresh this IP"
    void infoRequested();                     // "Info"
    void browseSharesRequested();             // "Browse Shared Folders"
    void saveReportRequested();               // "Save as HTMX Report"
    void saveScanDataRequested();             // "Save SCAN data"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildMenu();
    QAction *AddItem(const QString &caption, const char *objectName);
    // Block number of the line drawn under `pos`, or -1 when the point is
    // beyond the text.
    int LineAt(const QPoint &pos) const;
    int RowForLine(int line) const;

    QTextEdit *m_memo;
    QWidget *m_viewport; // kept: the log may be half destroyed when its last events arrive
    const THostList *m_hosts;
    const TMacVendorTable *m_vendors;
    TFlag m_hideRandomized;
    TTextSink m_setStatus;
    TUrlOpener m_openUrl;
    TPingStarter m_startPing;
    TWakeSender m_sendWake;
    TMenuShower m_showMenu;
    TPageViewer m_viewPage;

    QMenu *m_pop = nullptr;
    bool m_menuAttached = false;

    QString m_selectedIP;
    QString m_selectedHostName;
    bool m_selectedIsHA = false;
    QString m_selectedMAC;
    QString m_selectedVendor;
};
