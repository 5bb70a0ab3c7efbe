/*
 * Builds a read-only, row-selectable table of known devices that were not seen, one row per device
 * with five text columns. The table sits under a heading with their count and above a Close
 * button. Every cell except the time passes through WithVisibleControls, and Table() gives access
 * to the table.
 */
#include "memory/ui/not_seen_dialog.h"

#include "base/visible_text.h"
#include "memory/device_records.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

TNotSeenDialog::TNotSeenDialog(const QList<TNotSeenDevice> &devices, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NotSeenDevices"));
    setWindowTitle(QStringLiteral("Known devices not seen this time"));
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(NotSeenText(int(devices.size())), this);
    heading->setTextFormat(Qt::PlainText);
    layout->addWidget(heading);

    const QStringList columns{QStringLiteral("Last name"), QStringLiteral("Label"), QStringLiteral("Last address"),
                              QStringLiteral("MAC"), QStringLiteral("Last seen")};
    // Rows and columns exist before the loop, so setItem can fill every cell; an empty list gives
    // a table with headers only.
    m_table = new QTableWidget(int(devices.size()), int(columns.size()), this);
    m_table->setObjectName(QStringLiteral("NotSeenTable"));
    m_table->setHorizontalHeaderLabels(columns);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->setVisible(false);
    m_table->horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < devices.size(); ++r) {
        const TNotSeenDevice &d = devices.at(r);
        // Names come from the network or the user: items show plain text,
        // control characters made visible so a row stays one line.
        const QString cells[] = {WithVisibleControls(d.LastName), WithVisibleControls(d.Label),
                                 WithVisibleControls(d.LastAddress), WithVisibleControls(d.MAC),
                                 SeenTimeText(d.LastSeen)};
        // cells has as many entries as there are columns (five), so column c of row r matches
        // header c.
        for (int c = 0; c < int(std::size(cells)); ++c)
            m_table->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    // Runs after all items are set, so each width fits its longest cell; the last column still
    // stretches to fill the dialog.
    m_table->resizeColumnsToContents();
    layout->addWidget(m_table);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(640, 320);
}
