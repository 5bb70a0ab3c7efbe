// Test programs link the viewer window in: TReportViewer makes it here
// instead of loading the module from beside the window program.
#include "reports/ui/report_viewer.h"
#include "reports/ui/report_viewer_window.h"

namespace {

TReportPage *MakeLinkedViewer(QWidget *mainWindow)
{
    return new TfrmWebBorwser(mainWindow);
}

const bool registered = (TReportViewer::SetPageMaker(MakeLinkedViewer), true);

} // namespace
