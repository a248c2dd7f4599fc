/*
 * Builds, fills and reads back the enterprise list of the run windows, and writes run results into
 * one column of it. fill() replaces every row and returns the count the window keeps. listed()
 * reads back up to that many rows with their tick state and extra columns. showInColumn() matches
 * result texts to rows by their case-folded number.
 */
#include "qelv/core/enterprise_list.h"

#include "platform/convert/convert.h"
#include "platform/db/connection.h"
#include "platform/ui/twips.h"

#include <QHash>
#include <QHeaderView>
#include <QTreeWidget>
#include <limits>

namespace enterpriseList {

void setUp(QTreeWidget* list, const QStringList& captions, const QList<double>& widths)
{
    list->setColumnCount(static_cast<int>(captions.size()));
    list->setHeaderLabels(captions);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    // Only as many sections as there are widths get sized; the columns past them keep the header's
    // default width.
    for (int i = 0; i < widths.size(); ++i)
        list->header()->resizeSection(i, ui::px(widths[i]));
}

std::int16_t fill(QTreeWidget* list, const QList<Row>& rows)
{
    if (rows.size() > std::numeric_limits<std::int16_t>::max())
        throw convert::Error(QStringLiteral("溢出：列出的单位多于 32767 个"));
    list->clear();
    std::int16_t count = 0;
    QList<QTreeWidgetItem*> items;
    for (const Row& row : rows) {
        ++count;
        auto* item = new QTreeWidgetItem;
        item->setText(0, row.number);
        item->setText(1, row.name);
        // Extra texts start at column 2. A null entry is skipped, so its cell stays as the new
        // item left it.
        for (int i = 0; i < row.more.size(); ++i)
            if (!row.more[i].isNull())
                item->setText(2 + i, row.more[i]);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        items << item;
    }
    list->addTopLevelItems(items);
    return count;
}

QList<Listed> listed(const QTreeWidget* list, int count)
{
    QList<Listed> out;
    // Stops at whichever is smaller, count or the rows now in the list: a count of 5 over a list
    // of 3 rows yields 3 entries.
    for (int i = 0; i < count && i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        QStringList more;
        for (int c = 2; c < list->columnCount(); ++c)
            more << item->text(c);
        out << Listed{item->text(0), item->text(1), item->checkState(0) == Qt::Checked, more};
    }
    return out;
}

void showInColumn(QTreeWidget* list, int column, const ByNumber& texts)
{
    if (texts.isEmpty())
        return;
    // Two rows may spell one number in other letter case: both show what their enterprise got.
    QMultiHash<QString, QTreeWidgetItem*> rows;
    rows.reserve(list->topLevelItemCount());
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        rows.insert(db::nocaseKey(item->text(0)), item);
    }
    for (const auto& [number, text] : texts) {
        const QString key = db::nocaseKey(number);
        // Walks every item stored under the key, so rows numbered "a1" and "A1" both receive the
        // text.
        for (auto it = rows.constFind(key); it != rows.cend() && it.key() == key; ++it)
            (*it)->setText(column, text);
    }
}

} // namespace enterpriseList
