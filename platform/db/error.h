#pragma once
// The database layer's failures and the operator's texts of those its callers tell apart. Every
// failure of SQLite, of a recordset or of a statement reaches the caller as a db::Error.
#include "platform/error/error.h"

#include <QString>

namespace db {

// A database failure.
class Error : public platform::Error {
public:
    using platform::Error::Error;
};

// A row changed or deleted by another program since a recordset read it, which the recordset's update
// or delete therefore refused: nothing was written.
class RowChanged : public Error {
public:
    using Error::Error;
};

// The operator-facing texts of the errors callers test for.
namespace messages {
inline const char* const noCurrentRecord =
    "BOF 或 EOF 中有一个是“真”，或者当前的记录已被删除，所请求的操作要求一个当前的记录。";
// The beginnings of the descriptions of values a column refuses; the field and value follow.
inline const char* const typeMismatch = "数据类型不匹配";
inline const char* const overflow = "溢出";
inline const char* const fieldTooSmall = "字段太小而不能接受所要添加的数据的数量。试着插入或粘贴较少的数据。";
// A row the table refuses because a unique key would repeat; SQLite's reason follows.
inline const char* const duplicateValue = "值重复";
// A required field left empty; SQLite's reason follows.
inline const char* const requiredField = "字段不能为空";
// Writing through a recordset that is not updatable.
inline const char* const readOnly = "当前记录集不支持更新。这可能是提供者的限制，也可能是选定锁定类型的限制。";
// A field name or index that the recordset does not have.
inline const char* const itemNotFound = "在对应所需名称或序数的集合中，未找到项目。";
// An edit of a row that changed since it was read (RowChanged): it is dropped, the row shows what it
// was read with.
inline const char* const rowChanged = "该记录在读出之后已被别处修改或删除（例如同时运行的另一个程序），"
                                      "本次修改没有写入，已放弃。请按“刷新”读出现在的内容后再修改。";
// A delete of such a row.
inline const char* const rowChangedNotDeleted = "该记录在读出之后已被别处修改（例如同时运行的另一个程序），"
                                                "没有删除。请按“刷新”读出现在的内容后再决定。";
// Any use of a connection that has been closed.
inline const char* const closed = "对象关闭时，不允许操作。";
} // namespace messages

} // namespace db
