// A renumbering, a deletion of an enterprise's data, or the completion the program runs as it starts, in
// a process of its own, for the tests that kill it in the middle of its writes (see
// tests/fixtures/kill_point_vfs.h): the program folder comes from QELV_HOME; it says "start" just before
// the change begins and "done" once it has returned.
//   renumbering_child renumber <old number> <new number>
//   renumbering_child delete <number>
//   renumbering_child complete
#include "platform/db/connection.h"
#include "qelv/domain/data_files.h"
#include "qelv/domain/data_layouts.h"
#include "qelv/frame/enterprise_renumbering.h"
#include "tests/fixtures/kill_point_vfs.h"

#include <cstring>
#include <iostream>

int main(int argc, char** argv)
{
    fixtures::installKillPoints();
    dataLayouts::install();
    fixtures::awaitStart();
    if (argc < 2)
        return 2;
    const char* what = argv[1];
    const bool renumber = std::strcmp(what, "renumber") == 0 && argc == 4;
    const bool remove = std::strcmp(what, "delete") == 0 && argc == 3;
    const bool complete = std::strcmp(what, "complete") == 0 && argc == 2;
    if (!renumber && !remove && !complete)
        return 2;
    try {
        std::cout << "start" << std::endl;
        if (complete) {
            enterpriseRenumbering::completeUnfinished();
        } else {
            db::Connection enterprises(db::DataFile{QString::fromLatin1(dataFiles::enterprises)});
            if (renumber)
                enterpriseRenumbering::renumber(enterprises, QString::fromLocal8Bit(argv[2]),
                                                QString::fromLocal8Bit(argv[3]));
            else
                enterpriseRenumbering::removeData(enterprises, QString::fromLocal8Bit(argv[2]));
        }
        std::cout << "done" << std::endl;
    } catch (const std::exception& e) {
        std::cout << "error " << e.what() << std::endl;
        return 1;
    }
    return 0;
}
