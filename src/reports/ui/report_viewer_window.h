#pragma once

#include "reports/ui/report_page.h"

#include <QString>
#include <QUrl>

#include <functional>

class QCheckBox;
class QLineEdit;
class QTabWidget;
class QToolButton;
class QWebEngineNewWindowRequest;
class QWebEngineProfile;
class QWebEngineView;
class TClickableLabel;
class TViewerPage;
class TZtFormSR;

// The report viewer "WEB Browser": the program's own small browser on Qt
// WebEngine. It shows HTML reports (from their copies in the private
// temporary folder) and the web pages of scanned hosts, and turns a report's
// "wol:" links into Wake-on-LAN packets. A window of its own (own task-bar
// entry); closing it only hides it, and it never keeps the program running.
//
// Report pages run no script and reach nothing beyond themselves: no other
// local file, no remote address, no frame, and they never navigate on their
// own. Host pages are browsed normally. Only the program itself opens local
// files in it, and no address is ever handed to another program.
class TfrmWebBorwser : public TReportPage {
    Q_OBJECT
public:
    // `mainWindow` is brought back when the viewer closes while it is minimized.
    explicit TfrmWebBorwser(QWidget *mainWindow);
    ~TfrmWebBorwser() override;

    // The web view reported a successful start (its first page, about:blank,
    // loaded); false while it starts, and for the rest of the run when it failed.
    bool EdgeBrowserCreated() const override { return FEdgeBrowserCreated; }
    // The start has ended either way.
    bool CreationFinished() const override { return FCreationFinished; }

    // The report shown last; the address field shows it while a local page is shown.
    QString CurrentReportPath;
    // The program was started with a report: FOnEdgeIsReady is called once,
    // after the first successful page load.
    bool StartedWithReport = false;
    std::function<void()> FOnEdgeIsReady;

    // Navigates to the address and shows the window (not modal).
    void Navigate(const QUrl &url) override;
    void SetCurrentReportPath(const QString &path) override { CurrentReportPath = path; }
    void SetOnEdgeIsReady(bool startedWithReport, std::function<void()> onEdgeIsReady) override
    {
        StartedWithReport = startedWithReport;
        FOnEdgeIsReady = std::move(onEdgeIsReady);
    }

    // Replaceable outside effects (tests record instead): the Wake-on-LAN
    // send and the file manager. Empty functions restore SendMagicPacket and
    // ShowInFileManager.
    void SetWakeSender(std::function<bool(const QString &mac)> sender) { FSendWake = std::move(sender); }
    void SetFileRevealer(std::function<void(const QString &path)> revealer) { FReveal = std::move(revealer); }

    void FormCreate();
    void FormShow();
    void FormClose();
    void cbxAlwaysOnTopClick();
    void Image1Click();
    void Image2Click();
    void btnOpenReportClick();
    void EdgeBrowser1CreateWebViewCompleted(bool ok);
    void EdgeBrowser1NavigationCompleted(bool ok);
    void EdgeBrowser1DocumentTitleChanged(const QString &title);
    void EdgeBrowser1NewWindowRequested(QWebEngineNewWindowRequest &request);

signals:
    void navigationCompleted(bool ok);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildWindow();
    void SetAddressText(const QString &text, const QColor &color);

    QWidget *FMainWindow;
    TClickableLabel *Image1 = nullptr;
    TClickableLabel *Image2 = nullptr;
    QCheckBox *cbxAlwaysOnTop = nullptr;
    QLineEdit *Edit1 = nullptr;
    QToolButton *btnOpenReport = nullptr;
    QTabWidget *PageControl = nullptr;
    QWidget *tabWEB = nullptr;
    QWebEngineProfile *FProfile = nullptr;
    TViewerPage *FPage = nullptr;
    QWebEngineView *EdgeBrowser1 = nullptr;
    TZtFormSR *ZtFormSR1 = nullptr;

    bool FEdgeBrowserCreated = false;
    bool FCreationFinished = false;
    bool bEdgeInitialized = false;
    std::function<bool(const QString &)> FSendWake;
    std::function<void(const QString &)> FReveal;
};
