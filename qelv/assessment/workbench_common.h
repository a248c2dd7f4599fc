#pragma once
// What the workbench's files share: the captions by which its month grid's columns are known, and
// which row and which month file a move or a command is on. Only frmKaiPiao's own files include it.
#include "platform/db/recordset.h"
#include "platform/files/files.h"
#include "qelv/domain/data_files.h"

#include <QDate>
#include <QString>

namespace workbench {

// The month grid's fee column, its yes/no column, and what the captions of its equivalent columns hold.
inline const char* const feeCaption = "收费金额";
inline const char* const yesNoCaption = "是否单独列为收费项目";
inline const char* const equivalentMark = "当量";

inline QString titled(const char* text)
{
    return QString::fromUtf8(text);
}

// Whether the recordset stands on a row.
inline bool onRow(const db::Recordset& rs)
{
    return !rs.isBOF() && !rs.isEOF() && rs.currentIndex() >= 0;
}

// The month's discharge-data file, as the data folder has it.
inline QString monthFilePath(const QDate& month)
{
    return files::dataFile(dataFiles::monthData(month));
}

} // namespace workbench
