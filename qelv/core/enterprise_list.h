#pragma once
// The list of enterprises of the run windows (invoices, notices, collection documents): one row an
// enterprise, its number as the row's text and its full name and what the run adds in the columns
// after it, each row with a check box, cleared at every load, that picks it for a run of the ticked
// ones. The window keeps the count of rows its last load made; the runs walk that many.
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <utility>

class QTreeWidget;

namespace enterpriseList {

// Lays the list out as a report: the captions of its columns, the widths (twips) of the first ones.
void setUp(QTreeWidget* list, const QStringList& captions, const QList<double>& widths);

struct Row {
    QString number;
    QString name;
    QStringList more = {}; // the columns after the name; a null text leaves its column without one
};

// Puts the rows in place of the list's, in their order, and returns how many there are now. More rows
// than the 16-bit count holds throw convert::Error before anything changes, so that the list and the
// window's count never disagree.
std::int16_t fill(QTreeWidget* list, const QList<Row>& rows);

struct Listed {
    QString number;
    QString name;
    bool ticked = false;
    QStringList more = {}; // the columns after the name, as the list shows them now
};

// The first `count` rows, in list order, as a run takes them; rows the list no longer holds are left
// out.
QList<Listed> listed(const QTreeWidget* list, int count);

// What a run gave each enterprise, by its number: the text one column of its row shows.
using ByNumber = QList<std::pair<QString, QString>>;

// Shows each text in `column` of every row whose number matches its enterprise's, as the files compare
// numbers (db::nocaseKey); an enterprise the list no longer holds is left out. The rows are keyed once,
// so a run over the whole county costs one look-up an enterprise, not one comparison a row.
void showInColumn(QTreeWidget* list, int column, const ByNumber& texts);

} // namespace enterpriseList
