/*
 * Keeps one Folder per data-folder path, building a new one whenever files::dataFolder() returns
 * another path.
 */
#include "qelv/core/program_data.h"

#include "platform/files/files.h"

#include <optional>

dataFiles::Folder programData()
{
    static std::optional<dataFiles::Folder> folder;
    const QString path = files::dataFolder();
    if (!folder || folder->path() != path)
        folder.emplace(path);
    return *folder;
}
