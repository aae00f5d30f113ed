#pragma once

#include <QString>

namespace quorvane {

// Creates the folder and each missing parent readable by the user only
// (0700, whatever the process umask), since what the program keeps in its
// folders is private: the history, copied images, the settings. Folders
// that exist already are left as they are. True when `path` is a folder at
// the end.
bool makePrivateFolders(const QString& path);

}  // namespace quorvane
