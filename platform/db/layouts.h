#pragma once
// The layer's part in the layouts of the program's database files. Each kind of file states its layout
// in SQLite's PRAGMA user_version; what the kinds are, their versions today and the steps from one to
// the next are the program's (given once with useLayouts). Every file a connection opens, or attaches,
// is checked before anything is written to it, each time the layer opens its handle:
// - a file of a kind known whose version is newer than the program knows is refused, naming it, and
//   nothing in it is written (the journal's settings are not even made);
// - one whose version is older is brought up to today's in one transaction of its own, on a connection
//   of its own, before the connection that opened it uses it: all steps, and the version, or none;
// - a file of no kind known (a transient file, a test's own) is opened as it is.
// A file of a kind known whose version is newer is not changed as a file either: from useLayouts on,
// the files layer refuses, with the same message, to copy it, copy or rename another over it, rename or
// remove it (see files::setChangeRefusal), and a compaction leaves it as it is.
#include <QList>
#include <QString>
#include <optional>

namespace db {

class Connection;

class Layouts {
public:
    virtual ~Layouts() = default;
    // Today's version of the kind the file's name tells ("qelvkz2004.mdb"); none for a name of no kind.
    virtual std::optional<int> current(const QString& fileName) const = 0;
    // Brings the file, of the kind its name tells, from `version` up to today's layout, inside the
    // transaction the layer holds on it; the layer then states today's version. Throws db::Error.
    virtual void upgrade(Connection& file, int version) const = 0;

    // Files beside it that the upgrade of the file at `path` from `version` moves records into, so that
    // both change in its one transaction: the layer brings each up to its own layout and attaches it
    // under `schema` before the transaction begins. One that does not exist is left out.
    struct Companion {
        QString path;
        QString schema;
    };
    virtual QList<Companion> companions(const QString& path, int version) const
    {
        (void)path;
        (void)version;
        return {};
    }
};

// The program's layouts, for every connection from now on; null for none. Not owned: it lives as long
// as the program.
void useLayouts(const Layouts* layouts);

// For the layer: today's version of the file at `path`, none when no layouts are given or the file is
// of no kind known.
std::optional<int> currentLayout(const QString& path);
// For the layer: refuses (db::Error naming the file) a version newer than `today`.
void refuseNewer(const QString& path, int version, int today);
// For the layer: brings the file at `path` from its version up to `today`, on a connection of its own.
void bringUp(const QString& path, int today);

} // namespace db
