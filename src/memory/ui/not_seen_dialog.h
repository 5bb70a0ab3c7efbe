#pragma once

#include "results/host_mark.h"

#include <QDialog>

class QTableWidget;

// The known devices a run did not see: last name, label, last address, MAC
// and when each was seen last. Every text is shown as plain text.
class TNotSeenDialog : public QDialog {
    Q_OBJECT
public:
    TNotSeenDialog(const QList<TNotSeenDevice> &devices, QWidget *parent = nullptr);

    QTableWidget *Table() const { return m_table; }

private:
    QTableWidget *m_table = nullptr;
};
