#pragma once
// The layout of each kind of data file, and the one place where a file of an older layout is brought up
// to today's. A file states its layout in SQLite's PRAGMA user_version. The database layer asks here
// whenever it opens a file (see platform/db/layouts.h): a file of an older version is brought up step by
// step in one transaction before anything reads it, one of a newer version is refused and left as it is.
//
// Version 1 is what every file of the program stated before the program read it, whichever of the
// layouts of that time it had (the build stamped 1 on all of them, and the files copied from them
// carried it); version 0 is a file that states none (made by another tool). So the step from 1 looks at
// what the file holds and makes what it lacks; every later step knows exactly what it starts from.
//
// A change to a kind's layout is a new step at the end of its list here, and nowhere else: the build
// makes each shipped file from its SQL (data/sql, which states the version it was written for) and
// brings it up through these same steps (data/mkdb.cpp), and the tests hold the files of every earlier
// layout, brought up, to the shipped ones.
#include "qelv/domain/data_files.h"

namespace db {
class Connection;
class Layouts;
} // namespace db

namespace dataLayouts {

// Today's version of the kind.
int current(dataFiles::Kind kind);

// Brings an open file of the kind from `version` (0 is taken for 1) to today's layout, step by step,
// inside the transaction the caller holds, and states today's version. Throws db::Error.
void bringUp(db::Connection& file, dataFiles::Kind kind, int version);

// The program's layouts, for the database layer: every file it opens from now on is checked. Each
// program calls it once before it opens a data file.
const db::Layouts& layouts();
void install();

} // namespace dataLayouts
