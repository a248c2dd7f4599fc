#pragma once
// The program's data folder as the windows hand it to the domain library: taken from the platform layer
// (files::dataFolder(), $QELV_HOME or the executable's folder), the one place that reads the
// environment. The same value, with what it remembers of its files, for as long as the program works in
// that folder; a program pointed at another folder since (a test's own) gets a value of its own.
#include "qelv/domain/data_files.h"

dataFiles::Folder programData();
