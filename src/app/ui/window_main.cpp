// The window program: started by `dovevezover` with the user's command line.
#include "app/program_name.h"
#include "app/ui/main_window.h"
#include "net/share_browser.h"
#include "platform/file_associations.h"
#include "platform/process_setup.h"
#include "platform/termination_signals.h"
#include "reports/hand_off.h"
#include "reports/one_instance.h"
#include "reports/ui/report_viewer.h"
#include "results/vendor_table.h"

#include <QApplication>
#include <QProxyStyle>
#include <QSessionManager>
#include <QStyleFactory>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace {

// The application's hint timing: 500 ms before a hint shows, 100 ms between
// neighbouring controls.
class TAppStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay)
            return 500;
        if (hint == SH_ToolTip_FallAsleepDelay)
            return 100;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Runs `work` from the event loop once the window has been exposed and has
// painted for the first time: what can wait does not delay the first sight
// of the window.
class TAfterFirstPaint : public QObject {
public:
    TAfterFirstPaint(QWindow *window, std::function<void()> work) : QObject(window), m_work(std::move(work))
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The widgets paint while the exposure is handled; the timer fires after.
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                m_work();
                deleteLater();
            });
        }
        return false;
    }

private:
    std::function<void()> m_work;
};

} // namespace

int main(int argc, char *argv[])
{
    TReportViewer::PrepareProcess();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(ProgramName());
    PrepareProcess();
    QApplication::setStyle(new TAppStyle(QStyleFactory::create(QStringLiteral("Fusion"))));

    // A copy started while the program runs gives its file to the running
    // instance, which comes to the front, and ends here.
    TZtOneInstance instance;
    if (HandOverToRunningInstance(instance, QCoreApplication::arguments()))
        return 0;
    TForm1 form;
    form.AttachOneInstance(&instance);
    // The session manager asks for the data at checkpoints as well as at
    // log-off, so that only saves; its end of the application, like a
    // termination signal, closes at once (TForm1::eventFilter), settings and
    // window place saved.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &form,
                     [&form](QSessionManager &) { form.SaveSessionState(); });
    TTerminationWatcher watcher;
    QObject::connect(&watcher, &TTerminationWatcher::terminationRequested, &form,
                     [&form](int) { form.EndSessionClose(); });

    form.show();
    // Once the window shows: its icon and the address field's clear button
    // (TForm1::FinishAfterFirstPaint); the desktop opens reports and scan
    // data files with this program; a moved program registers again. An installed one
    // finds the system's records and writes nothing (writing them refreshes
    // the desktop's databases, which takes a while). The vendor table's
    // index is built in the background, ready long before a run needs it.
    new TAfterFirstPaint(form.windowHandle(), [&form] {
        form.FinishAfterFirstPaint();
        FileAssociations::RegisterWhenMissing(LauncherPath());
        TMacVendorTable::PrepareEmbedded();
    });
    const int rc = app.exec();
    // An abandoned share listing may still be inside the SMB library; it
    // ends by its own time-out, and the library must not be torn down under it.
    WaitForShareAttempts(3000);
    return rc;
}
