// Builds one shipped database file: runs an SQL script into a new SQLite file (replacing an older
// build output, never a file of a program folder: it writes only into the build tree), then opens it as
// the program does, so that the program's own layout steps bring it up to today's layout: a change to
// a kind's layout is a step in qelv/domain/data_layouts.cpp alone, and the shipped files follow it.
#include "platform/db/connection.h"
#include "qelv/domain/data_layouts.h"

#include <QString>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: qelv-mkdb script.sql out.mdb\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "qelv-mkdb: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string out = argv[2];
    const std::string tmp = out + ".part";
    std::remove(tmp.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(tmp.c_str(), &db) != SQLITE_OK) {
        std::fprintf(stderr, "qelv-mkdb: cannot create %s\n", tmp.c_str());
        return 1;
    }
    char* err = nullptr;
    // The script states the layout version it was written for (PRAGMA user_version); a script that
    // states none is refused.
    const std::string script = "PRAGMA journal_mode=DELETE; BEGIN;\n" + ss.str() + "\nCOMMIT;";
    int version = 0;
    if (sqlite3_exec(db, script.c_str(), nullptr, nullptr, &err) != SQLITE_OK ||
        sqlite3_exec(
            db, "PRAGMA user_version",
            [](void* out, int, char** values, char**) {
                *static_cast<int*>(out) = values[0] ? std::atoi(values[0]) : 0;
                return 0;
            },
            &version, &err) != SQLITE_OK ||
        version < 1) {
        std::fprintf(stderr, "qelv-mkdb: %s: %s\n", argv[1],
                     err ? err : "the script states no layout version (PRAGMA user_version)");
        sqlite3_free(err);
        sqlite3_close(db);
        std::remove(tmp.c_str());
        return 1;
    }
    sqlite3_close(db);
    if (std::rename(tmp.c_str(), out.c_str()) != 0) {
        std::fprintf(stderr, "qelv-mkdb: cannot write %s\n", out.c_str());
        return 1;
    }
    try {
        dataLayouts::install();
        db::Connection file;
        file.openPath(QString::fromStdString(out));
        file.scalar(QStringLiteral("PRAGMA user_version"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qelv-mkdb: %s: %s\n", out.c_str(), e.what());
        std::remove(out.c_str());
        return 1;
    }
    return 0;
}
